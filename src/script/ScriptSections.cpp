// Sections, exec and globals: the compile-time side (headers, forward
// references, global declarations) and the host's section look-ups.
#include <cstring>

#include "script/ScriptCompiler.h"
#include "script/ScriptLexer.h"

using namespace ScriptLexer;

namespace {

// The stored bracketed name equals the text over the stored length.
bool SectionNameMatches(const SectionEntry& e, const char* Text, int Length)
{
    // Text points into the source with no terminator of its own, so the length test is what keeps
    // "[ab]" from matching a stored "[abc]".
    return e.Length == Length && CompareNoCase(Text, e.Name, e.Length) == 0;
}

} // namespace

// header -> "[" { any character but "]" } "]"
bool CScriptCompiler::DefineSection()
{
    const char* open = S;
    const char* close = std::strchr(open, ']');
    if (!close)
        return Fail(ERR_NO_SECTION, open);
    const int length = static_cast<int>(close - open) + 1;
    if (length > MAX_SECTION_NAME_LENGTH)
        return Fail(ERR_SECTION_NAME_TOO_LONG, open);
    // An earlier exec may have entered this name already. Filling in that entry, rather than
    // adding one, keeps valid the index its T_EXEC carries; an entry that already has an offset
    // means a duplicate header.
    for (int i = 0; i < M.SectionTotal; ++i) {
        SectionEntry& e = M.Sections[i];
        if (!SectionNameMatches(e, open, length))
            continue;
        if (e.CodeOffset != SECTION_NOT_DEFINED)
            return Fail(ERR_SECTION_EXISTS, open);
        e.CodeOffset = static_cast<uint16_t>(N);
        S = close + 1;
        return true;
    }
    // Tested only after the search, so a full table still accepts the header of a section that an
    // exec has entered.
    if (M.SectionTotal == MAX_SECTIONS)
        return Fail(ERR_TOO_MANY_SECTIONS, open);
    SectionEntry& e = M.Sections[M.SectionTotal];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.Name, open, length);
    e.Length = static_cast<uint8_t>(length);
    e.CodeOffset = static_cast<uint16_t>(N);
    ForwardUse[M.SectionTotal] = nullptr;
    ++M.SectionTotal;
    S = close + 1;
    return true;
}

// exec-statement -> "exec" "[" { letter | digit | "_" | "@" } "]" ";"
bool CScriptCompiler::ExecStatement()
{
    const char* open = SkipBlanks(S + 4);
    if (*open != '[')
        return Fail(ERR_NO_SECTION, open);
    const char* close = NameEnd(open + 1);
    if (*close != ']')
        return Fail(ERR_UNBALANCED, close);
    const int length = static_cast<int>(close - open) + 1;
    if (length > MAX_SECTION_NAME_LENGTH)
        return Fail(ERR_SECTION_NAME_TOO_LONG, open);
    // The operand is the table index, not a code offset, because a section further on has no
    // offset yet.
    const int index = ResolveExecSection(open, length, close + 1);
    if (index < 0 || !Emit(T_EXEC) || !Emit(static_cast<uint16_t>(index)))
        return false;
    if (close[1] != ';')
        return Fail(ERR_NO_TERMINATOR, close + 1);
    S = close + 2;
    return true;
}

// Yields the table index for an exec, adding an undefined entry when the header is still ahead. On
// failure the comma expressions report the error through Fail and hand back -1.
int CScriptCompiler::ResolveExecSection(const char* Name, int Length, const char* After)
{
    for (int i = 0; i < M.SectionTotal; ++i)
        if (SectionNameMatches(M.Sections[i], Name, Length))
            return i;
    // A section defined later: its header must be the first occurrence of
    // exactly these characters ahead, and must begin a line.
    char name[MAX_SECTION_NAME_LENGTH + 1];
    // ExecStatement has limited Length to MAX_SECTION_NAME_LENGTH, which leaves room for the
    // terminator that strstr needs.
    std::memcpy(name, Name, Length);
    name[Length] = 0;
    const char* found = std::strstr(After, name);
    if (!found)
        return Fail(ERR_NO_SECTION, Name), -1;
    const char* p = found;
    while (p > Text && (p[-1] == ' ' || p[-1] == '\t'))
        --p;
    if (p == Text || p[-1] != '\n')
        return Fail(ERR_NO_SECTION, Name), -1;
    if (M.SectionTotal == MAX_SECTIONS)
        return Fail(ERR_TOO_MANY_SECTIONS, Name), -1;
    SectionEntry& e = M.Sections[M.SectionTotal];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.Name, Name, Length);
    e.Length = static_cast<uint8_t>(Length);
    // This mark lets DefineSection complete the entry later, and makes SectionStart answer -1
    // until then.
    e.CodeOffset = SECTION_NOT_DEFINED;
    ForwardUse[M.SectionTotal] = Name;
    return M.SectionTotal++;
}

// global-statement -> "global" item { "," item } ";"     item -> name [ "=" number ]
bool CScriptCompiler::GlobalStatement()
{
    S += 6;
    for (;;) {
        while (*S == ' ' || *S == '\t' || *S == ',')
            ++S;
        if (!IsNameStart(*S))
            return Fail(ERR_EXPRESSION_EXPECTED, S);
        const char* name = S;
        const char* end = NameEnd(S);
        const int length = static_cast<int>(end - name);
        const int slot = Variable(name, end);
        if (slot < 0)
            return false;
        if (!M.GlobalVariables)
            return Fail(ERR_NO_GLOBAL_SPACE, name);
        // A reference to the slot's pointer, so the assignment further down redirects the slot
        // itself. The value is read now because giving back the local clears it.
        double*& cell = M.Slots[slot];
        const double current = *cell;
        if (M.LocalsUsed > 0 && cell == &M.Locals[M.LocalsUsed - 1]) {
            // The local just made for this name is not needed after all.
            --M.LocalsUsed;
            M.Locals[M.LocalsUsed] = 0.0;
        }
        GlobalEntry* entry = nullptr;
        // Entries fill from the front and a zero Length ends the used part, so reaching one proves
        // the name is new. A new entry inherits the slot's current value, while a name found keeps
        // the value it has.
        for (GlobalEntry& g : M.GlobalVariables->Entries) {
            if (g.Length == 0) {
                g.Value = current;
                std::memset(g.Name, 0, sizeof g.Name);
                std::memcpy(g.Name, name, length);
                g.Length = static_cast<uint8_t>(length);
                entry = &g;
                break;
            }
            if (g.Length == length && CompareNoCase(name, g.Name, length) == 0) {
                entry = &g;
                break;
            }
        }
        if (!entry)
            return Fail(ERR_TOO_MANY_GLOBALS, name);
        cell = &entry->Value;
        S = SkipBlanks(end);
        if (*S == '=') {
            // As the C library reads it: leading white space and a sign.
            const char* p = S + 1;
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
                ++p;
            // For "= -2.5" digits points at the 2 to test for a number, but conversion starts at p
            // to include the sign. Without digits the value becomes 0 and only the "=" is passed,
            // so "global a = ;" succeeds and "global a = b;" fails with ERR_NO_TERMINATOR.
            const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
            const char* numberEnd = ScanDecimal(digits, true);
            if (numberEnd != digits) {
                entry->Value = ConvertDecimal(p, numberEnd);
                S = numberEnd;
            } else {
                entry->Value = 0.0;
                S = S + 1;
            }
        }
        S = SkipBlanks(S);
        if (*S == ',')
            continue;
        if (*S != ';')
            return Fail(ERR_NO_TERMINATOR, S);
        ++S;
        return true;
    }
}

// The comparison runs over the stored length only, so text after the closing bracket is ignored:
// "[init] x" finds "[init]".
int CScriptMachine::FindSection(const char* Name) const
{
    if (!Name)
        return -1;
    for (int i = 0; i < SectionTotal; ++i)
        if (CompareNoCase(Name, Sections[i].Name, Sections[i].Length) == 0)
            return i;
    return -1;
}

// A null name means offset 0, the start of the code; an unknown or still undefined section gives
// -1, which RunSection turns into ERR_NO_SECTION without running anything.
int CScriptMachine::SectionStart(const char* Name) const
{
    if (!Name)
        return 0;
    const int index = FindSection(Name);
    if (index < 0 || Sections[index].CodeOffset == SECTION_NOT_DEFINED)
        return -1;
    return Sections[index].CodeOffset;
}

int CScriptMachine::RunSection(const char* Name)
{
    const int start = SectionStart(Name);
    if (start < 0) {
        Error = ERR_NO_SECTION;
        return Error;
    }
    return Run(start);
}
