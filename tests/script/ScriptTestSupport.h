#pragma once
// Small helpers shared by the script tests.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/ScriptDisassembler.h"
#include "script/ScriptMachine.h"

// A variable's value as bits, for comparing runs of the same script in
// different forms. Every NaN counts as one value: when both operands of an
// operation are NaN the result is one of them, and which one depends on the
// order the compiler put the operands in (it differs between optimisation
// levels of the same evaluator); the language says only that it is NaN.
// Everything else, the sign of zero included, must match to the bit.
inline uint64_t ValueBits(double v)
{
    if (std::isnan(v))
        return 0x7FF8000000000000ull;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A machine with a global table of its own, freed with it.
class CTestMachine : public CScriptMachine {
public:
    CTestMachine() { Table = SetGlobalTable(nullptr); }
    ~CTestMachine() override { delete Table; }
    GlobalTable* Table;

    std::vector<uint16_t> Words() const
    {
        return CodeWords() ? std::vector<uint16_t>(CodeWords(), CodeWords() + CodeLength()) : std::vector<uint16_t>();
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
