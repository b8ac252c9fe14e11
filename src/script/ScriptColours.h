#pragma once
// What the script field colours, found with the compiler's own rules and
// tables: its keywords (ScriptLexer.h), the function table of a machine (the
// built-ins and whatever its host registered), numbers as ScanDecimal reads
// them, comments, strings and section headers. Also where an offset of a
// script lies, as a line and a column, and where a section's header is.
//
// Texts are UTF-16 code units, each read as its low byte exactly as the
// script compiler is given them (see curves/NarrowText.h), so positions are
// the same in both.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CScriptMachine;

enum EScriptSpan : uint8_t {
    SPAN_KEYWORD = 1,
    SPAN_NUMBER,
    SPAN_COMMENT,
    SPAN_STRING,
    SPAN_SECTION,
    SPAN_BUILTIN, // a function of the language itself
    SPAN_HOST,    // a function the host registered
};

struct ScriptSpan {
    int Start = 0; // in code units of the text coloured
    int Length = 0;
    uint8_t Kind = 0;
    bool operator==(const ScriptSpan&) const = default;
};

// The state a line starts in: a string may run over several lines.
enum EScriptLineState : int {
    LINE_PLAIN = 0,
    LINE_IN_STRING = 1,
};

class CScriptColours {
public:
    // Function names come from machine's table, as the compiler looks them
    // up (none without a machine). The machine must outlive this object; its
    // table must not change while lines are coloured.
    explicit CScriptColours(const CScriptMachine* machine) : machine_(machine) {}

    // Appends the spans of one line (no line break inside: a break ends a
    // comment, and a section header starts a line) that starts in state;
    // returns the state the next line starts in.
    int ColourLine(std::u16string_view line, int state, std::vector<ScriptSpan>& out) const;

    // Every span of a whole text, its lines split at "\r\n", '\r' and '\n';
    // positions count from the start of the text.
    void ColourText(std::u16string_view text, std::vector<ScriptSpan>& out) const;

private:
    const CScriptMachine* machine_;
    mutable std::string narrow_; // the line as the compiler reads it
};

// The 1-based line and column of a code-unit offset: every "\r\n", lone
// '\r' and lone '\n' ends a line; the column counts code units (a tab is
// one). An offset past the end is taken as the end.
struct ScriptPlace {
    int Line = 1;
    int Column = 1;
};
ScriptPlace ScriptTextPlace(std::u16string_view text, int offset);

// The offset of the header of the section name ("[Init]", brackets
// included, case ignored) where it starts a line of text outside strings
// and comments, or -1; length receives the header's length.
int FindSectionHeader(std::u16string_view text, std::string_view name, int& length);
