#pragma once
// The script field's automatic indentation, as pure text edits: "}" takes
// back the tab before it, Tab indents a block of lines and
// Shift+Tab takes a level away, Return indents the
// new line by the brace depth. The main dialog applies each result to the
// field as a whole new text and selection.

#include <string>
#include <string_view>

struct ScriptEdit {
    std::u16string text;
    int selStart = 0;
    int selEnd = 0;
};

// Brace depth of text[0, end): "{" adds 1, "}" subtracts 1, never below 0.
int BraceDepth(std::u16string_view text, std::size_t end = std::u16string_view::npos);

// Typing "}" with the selection (s, e): inside a block, a tab just before s
// becomes the brace; otherwise the brace goes in at s. The selected text is
// never replaced.
ScriptEdit TypeCloseBrace(std::u16string_view text, int s, int e);

// Shift+Tab with the selection (s, e): one tab taken from the start of every
// line the selection touches (the caret's line when nothing is selected),
// the selection following its text. Lines without a leading tab stay.
ScriptEdit PressShiftTab(std::u16string_view text, int s, int e);

// Tab with the selection (s, e): a tab at e when nothing is selected (or s
// is at the end); otherwise a tab at the start of every line the selection
// touches, the selection following its text.
ScriptEdit PressTab(std::u16string_view text, int s, int e);
