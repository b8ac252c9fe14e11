// Built-in functions of the language. The table is sorted by name (case
// ignored, "(" included) because the function look-up is a binary search.
#include "script/ScriptBuiltins.h"

#include <cmath>
#include <cstdint>

#include "script/ScriptLexer.h"

namespace {

// A linear congruential generator with 15-bit output, the classic one.
uint32_t RandomState = 1;

double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
// Limits x to 0..1. NaN fails both comparisons and comes back unchanged.
double Clamp(double x)
{
    if (x >= 1.0)
        return 1.0;
    if (x <= 0.0)
        return 0.0;
    return x;
}
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
// Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
double Int(double x) { return x > 0.0 ? std::floor(x) : std::ceil(x); }
double Ln(double x) { return std::log(x); }
// In scripts "log(" is base 10, so log(100) is 2; the natural logarithm is "ln(".
double Log(double x) { return std::log10(x); }
// A comparison with NaN is false, so the first argument is returned whenever either one is NaN;
// Min does the same.
double Max(double a, double b) { return a < b ? b : a; }
double Min(double a, double b) { return a > b ? b : a; }
double Pow(double a, double b) { return std::pow(a, b); }
// Both ends are possible: 0 gives 0.0 and 32767 gives 1.0.
double Rnd() { return static_cast<double>(NextScriptRandom()) * (1.0 / 32767.0); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Srnd(double x)
{
    // The fraction is dropped; values no integer can hold (NaN, infinities,
    // beyond 64 bits) seed with 0 instead of converting out of range.
    int64_t whole = 0;
    if (x > -9.2e18 && x < 9.2e18)
        whole = static_cast<int64_t>(x);
    // Only the low 32 bits reach the seed: 2.9 seeds with 2, and -1 with 0xFFFFFFFF.
    SeedScriptRandom(static_cast<unsigned>(static_cast<uint64_t>(whole)));
    return 0.0;
}
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }


} // namespace

// The text must be a string literal, because sizeof then counts its characters: "abs(" gives 4,
// with the parenthesis and without the final zero. The number after it is the argument count and
// must agree with the Builtin member that is set.
#define B1(text, fn)                                                                                                   \
    {                                                                                                                  \
        text, sizeof(text) - 1, 1, FN_BUILTIN, nullptr, { .Builtin1 = fn }                                             \
    }
#define B2(text, fn)                                                                                                   \
    {                                                                                                                  \
        text, sizeof(text) - 1, 2, FN_BUILTIN, nullptr, { .Builtin2 = fn }                                             \
    }
#define B0(text, fn)                                                                                                   \
    {                                                                                                                  \
        text, sizeof(text) - 1, 0, FN_BUILTIN, nullptr, { .Builtin0 = fn }                                             \
    }

// "(" sorts before the letters, so "cos(" must precede "cosh(". A new entry goes at its sorted
// place, and BUILTIN_FUNCTION_COUNT has to grow with it.
const FunctionEntry BuiltinFunctions[BUILTIN_FUNCTION_COUNT] = {
    B1("abs(", Abs),   B1("acos(", Acos), B1("asin(", Asin), B1("atan(", Atan), B1("clamp(", Clamp), B1("cos(", Cos),
    B1("cosh(", Cosh), B1("exp(", Exp),   B1("int(", Int),   B1("ln(", Ln),     B1("log(", Log),     B2("max(", Max),
    B2("min(", Min),   B2("pow(", Pow),   B0("rnd(", Rnd),   B1("sin(", Sin),   B1("sinh(", Sinh),   B1("sqrt(", Sqrt),
    B1("srnd(", Srnd), B1("tan(", Tan),   B1("tanh(", Tanh),
};

#undef B0
#undef B1
#undef B2

// Without a call to this, the state starts at 1 and every run yields the same sequence.
void SeedScriptRandom(unsigned seed) { RandomState = seed; }

int NextScriptRandom()
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 1 the new
    // state is 1103527590.
    RandomState = RandomState * 1103515245u + 12345u;
    // Takes bits 16 to 30, since the low bits of such a generator repeat after short periods;
    // state 1103527590 gives 16838.
    return static_cast<int>((RandomState >> 16) & 0x7FFF);
}
