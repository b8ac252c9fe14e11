// Listing of code words, driven by the one code-word table.
#include "script/ScriptDisassembler.h"

#include <cstdio>

#include "script/ScriptCodes.h"

namespace {

const CodeWordInfo* Find(uint16_t word)
{
    for (const CodeWordInfo& info : CodeWords)
        if (word >= info.First && word < info.First + info.Count)
            return &info;
    return nullptr;
}

} // namespace

const char* CodeWordName(uint16_t Word)
{
    const CodeWordInfo* info = Find(Word);
    return info ? info->Name : "literal";
}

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
            const int operand = i + 1 < Length ? Code[i + 1] : 0;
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
