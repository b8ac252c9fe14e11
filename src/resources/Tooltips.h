#pragma once
// The French tooltip of every control of the main dialog and of the menu
// bar's drop-down buttons, by identifier.

namespace res {

// The tooltip of the control or drop-down button id (UTF-8), or nullptr.
const char* ControlTooltip(int id);

} // namespace res
