#pragma once
// The main dialog's template (dialog 132) as data: every control with its
// identifier, kind, initial text and state. Positions are not kept: the
// dialog's layout places every control that is ever shown.

namespace res {

enum class ControlKind {
    Edit,        // one-line edit field
    ScriptEdit,  // multi-line edit that wants Return, with auto scroll
    SortedCombo, // drop-down combobox with an editable text, sorted list
    CheckBox,    // auto check box
    Static,      // text label
    Window,      // a plain child window (a view or the swatch) attached to a static
};

struct ControlDef {
    int id;
    ControlKind kind;
    const char* text;
    bool hidden;   // initially hidden
    bool disabled; // initially disabled
};

// The control of dialog 132 (138 x 157 dialog units in the template, full
// screen at run time) with this identifier, or nullptr.
const ControlDef* FindMainDialogControl(int id);

} // namespace res
