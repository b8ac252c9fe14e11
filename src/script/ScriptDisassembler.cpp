// Listing of code words, driven by the one code-word table.
#include "script/ScriptDisassembler.h"

#include <cstdio>

#include "script/ScriptCodes.h"
#include "script/ScriptPostfix.h"

namespace {

// Turns code words and postfix operations into text, one line per item. Both listings walk their
// input from front to back and append finished lines to a string, taking names and operand layout
// from shared tables rather than from cases of their own. For infix words, the table entry found
// for a word decides how many words the item covers, and a word with no entry starts a bare
// literal. For postfix operations, the family gives the name and a set of flags that select the
// operands to print.
const CodeWordInfo* Find(uint16_t word)
{
    for (const CodeWordInfo& info : CodeWords)
        if (word >= info.First && word < info.First + info.Count)
            return &info;
    return nullptr;
}

// The fields of a postfix operation in the order a listing shows them.
struct OperandField {
    uint16_t Flag;
    const char* Format;
    int (*Read)(const PostfixOp&);
};
// The array order is the print order. K, Slot and Target each appear under several flags because
// their meaning depends on the operation. The value entry has no reader, since readers return int
// and a literal is a double.
constexpr OperandField OperandFields[] = {
    {OPND_K_SLOT, " slot %d", [](const PostfixOp& o) { return static_cast<int>(o.K); }},
    {OPND_SLOT, " slot %d", [](const PostfixOp& o) { return static_cast<int>(o.Slot); }},
    {OPND_VALUE, " %.17g", nullptr},
    {OPND_K_COUNT, " args %d", [](const PostfixOp& o) { return static_cast<int>(o.K); }},
    {OPND_FUNCTION, " function %d", [](const PostfixOp& o) { return static_cast<int>(o.Target); }},
    {OPND_SECTION, " section %d", [](const PostfixOp& o) { return static_cast<int>(o.Target); }},
    {OPND_CODE, " code %d", [](const PostfixOp& o) { return static_cast<int>(o.Code); }},
    {OPND_LEVEL, " level %d", [](const PostfixOp& o) { return static_cast<int>(o.Level); }},
    {OPND_TARGET, " -> %d", [](const PostfixOp& o) { return static_cast<int>(o.Target); }},
    {OPND_AFTER, " until %d", [](const PostfixOp& o) { return static_cast<int>(o.Slot); }},
    {OPND_BUILTIN, " builtin", [](const PostfixOp&) { return 0; }},
    {OPND_K_TARGET, " to slot %d", [](const PostfixOp& o) { return static_cast<int>(o.K); }},
};

} // namespace

std::string DisassembleCode(const uint16_t* Code, int Length)
{
    std::string out;
    char line[96];
    int i = 0;
    while (i < Length) {
        const uint16_t w = Code[i];
        const CodeWordInfo* info = Find(w);
        const int at = i;
        if (!info || info->Shape == SHAPE_LITERAL) {
            // A marked literal takes five words, a bare one four. With Length 14, a bare literal
            // at 10 just fits (10 + 4 = 14), while a marked one does not (11 + 4 = 15). The
            // listing then stops, as no further item boundary is known.
            const int first = info ? i + 1 : i;
            if (first + 4 > Length) {
                std::snprintf(line, sizeof line, "%d: truncated literal\n", at);
                out += line;
                break;
            }
            std::snprintf(line, sizeof line, "%d: %s%.17g\n", at, info ? "T_LITERAL " : "",
                          DecodeLiteral(Code + first));
            i = first + 4;
        } else if (info->Shape == SHAPE_OFFSET || info->Shape == SHAPE_INDEX) {
            // An operand cut off by the end of the code is shown as 0 instead of being read past
            // the array.
            const int operand = i + 1 < Length ? Code[i + 1] : 0;
            // Offsets count from the word after the operand, as in StatementBody: a jump at 10
            // with offset -6 goes to 10 + 2 - 6 = 6.
            if (info->Shape == SHAPE_OFFSET)
                std::snprintf(line, sizeof line, "%d: %s %+d (-> %d)\n", at, info->Name, DecodeOffset(operand),
                              at + 2 + DecodeOffset(operand));
            else
                std::snprintf(line, sizeof line, "%d: %s %d\n", at, info->Name, operand);
            i += 2;
        } else if (w >= T_OPERATOR && w <= T_END_PROGRAM) {
            std::snprintf(line, sizeof line, "%d: %s \"%s\"\n", at, info->Name, Operators[w - T_OPERATOR].Text);
            ++i;
        } else if (info->Count > 1) {
            std::snprintf(line, sizeof line, "%d: %s + %u\n", at, info->Name, static_cast<unsigned>(w - info->First));
            ++i;
        } else {
            std::snprintf(line, sizeof line, "%d: %s\n", at, info->Name);
            ++i;
        }
        out += line;
    }
    return out;
}

std::string DisassemblePostfix(const PostfixOp* Ops, int Count)
{
    std::string out;
    char line[160];
    for (int i = 0; i < Count; ++i) {
        const PostfixOp& o = Ops[i];
        // Checked first because the kind indexes the family table below.
        if (o.Op >= POSTFIX_OP_KINDS) {
            std::snprintf(line, sizeof line, "%d: unknown %d\n", i, o.Op);
            out += line;
            continue;
        }
        const PostfixFamilyInfo& f = PostfixFamilies[PostfixOpOf.Family[o.Op]];
        const int k = MemberOf(o.Op);
        int n = std::snprintf(line, sizeof line, "%d: %s", i, f.Name);
        const auto add = [&](const char* format, auto... values) {
            // snprintf returns the length the full text would have had, so n can pass the buffer
            // size. From then on nothing is added, and the line stays cut but terminated.
            if (n >= 0 && n < static_cast<int>(sizeof line))
                n += std::snprintf(line + n, sizeof line - n, format, values...);
        };
        // The member number k is read per family: an index into the operator or assignment texts,
        // or one less than the arity, so k = 1 prints 2.
        if (f.Family == FAMILY_OPERATOR)
            add(" \"%s\"", Operators[k].Text);
        else if (f.Family == FAMILY_ASSIGN)
            add(" \"%s\"", AssignTexts[k]);
        else if (f.Family == FAMILY_ARITY)
            add(" %d", k + 1);
        for (const OperandField& field : OperandFields) {
            if (!(f.Operands & field.Flag))
                continue;
            // Must come before the call through Read, which is null for this field.
            if (field.Flag == OPND_VALUE)
                add(field.Format, o.Value);
            else
                add(field.Format, field.Read(o));
        }
        out += line;
        out += '\n';
    }
    return out;
}
