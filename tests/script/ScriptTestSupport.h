#pragma once
// Small helpers shared by the script tests.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptDisassembler.h"
#include "ScriptMachine.h"

// A machine with a global table of its own, freed with it.
class CTestMachine : public CScriptMachine {
public:
    CTestMachine() { Table = SetGlobalTable(nullptr); }
    ~CTestMachine() override { delete Table; }
    GlobalTable* Table;

    std::vector<uint16_t> Words() const
    {
        return CodeWords() ? std::vector<uint16_t>(CodeWords(), CodeWords() + CodeLength())
                           : std::vector<uint16_t>();
    }
    std::string Listing() const { return CodeWords() ? DisassembleCode(CodeWords(), CodeLength()) : "(no code)"; }
    double Value(const char* name) const
    {
        const double* cell = VariableCell(name);
        return cell ? *cell : std::nan("");
    }
};

inline std::vector<uint16_t> LiteralWords(double v)
{
    uint16_t w[4];
    EncodeLiteral(v, w);
    std::vector<uint16_t> out;
    if (w[0] != 0)
        out.push_back(T_LITERAL);
    out.insert(out.end(), w, w + 4);
    return out;
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
