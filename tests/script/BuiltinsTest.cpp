// The 21 built-in functions: names, order, argument counts and results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScriptTestSupport.h"

namespace {

// Compiles expressions into one-line scripts, runs them and compares the doubles they leave in
// variables. Tests of single results hand an expression to Value, which assigns it to r on a
// machine of its own, so no variable carries over between calls. Tests that set an argument, run
// twice or read the function table build the machine themselves. Results are read only after
// Compile and Run.
double Value(const std::string& expression)
{
    CTestMachine m;
    const std::string text = "r = " + expression + ";";
    EXPECT_EQ(m.Compile(text.c_str()), 0) << text;
    EXPECT_EQ(m.Run(), ERR_NONE) << text;
    return m.Value("r");
}

TEST(Builtins, TableIsSortedAndComplete)
{
    CTestMachine m;
    const char* expected[] = {"abs(", "acos(", "asin(", "atan(", "clamp(", "cos(", "cosh(",
                              "exp(", "int(",  "ln(",   "log(",  "max(",   "min(", "pow(",
                              "rnd(", "sin(",  "sinh(", "sqrt(", "srnd(",  "tan(", "tanh("};
    // Runs parallel to the names above: max, min and pow take two arguments, rnd takes none and
    // the rest take one.
    const int counts[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 0, 1, 1, 1, 1, 1, 1};
    // Must stop the test on a mismatch, because the loop indexes the table up to entry 20.
    ASSERT_EQ(m.FunctionCount(), 21);
    for (int i = 0; i < 21; ++i) {
        const FunctionEntry& e = m.FunctionAt(i);
        EXPECT_EQ(std::string(e.Name, e.Length), expected[i]) << i;
        EXPECT_EQ(e.ArgumentCount, counts[i]) << expected[i];
        EXPECT_EQ(e.Kind, FN_BUILTIN) << expected[i];
        EXPECT_EQ(e.Object, nullptr) << expected[i];
    }
}

struct BuiltinCase {
    const char* Expression;
    double Expected;
};

const double Inf = std::numeric_limits<double>::infinity();

// int cuts toward zero, so -2.7 gives -2, and clamp limits to 0..1. The last case shows that
// function names ignore case: ABS(-1) + Max(1, 2) is 1 + 2.
const BuiltinCase BuiltinCases[] = {
    {"int(-2.7)", -2},    {"int(2.7)", 2},
    {"int(3)", 3},        {"clamp(1.5)", 1},
    {"clamp(-3)", 0},     {"clamp(0.25)", 0.25},
    {"clamp(1)", 1},      {"max(2, 5)", 5},
    {"max(5, 2)", 5},     {"min(2, 5)", 2},
    {"min(5, 2)", 2},     {"ln(0)", -Inf},
    {"log(10)", 1},       {"log(1000)", 3},
    {"acos(1)", 0},       {"abs(-3)", 3},
    {"pow(2, 10)", 1024}, {"2 ^ 0.5", std::sqrt(2.0)},
    {"exp(0)", 1},        {"sqrt(16)", 4},
    {"srnd(7)", 0},       {"ABS(-1) + Max(1, 2)", 3},
};

TEST(Builtins, GiveTheirDocumentedResults)
{
    for (const BuiltinCase& c : BuiltinCases)
        EXPECT_EQ(Value(c.Expression), c.Expected) << c.Expression;
}

TEST(Builtins, MatchTheCLibraryBitForBit)
{
    struct Pair {
        const char* Name;
        // The double signature also picks the right overload of each std function.
        double (*Reference)(double);
    };
    const Pair pairs[] = {{"abs", std::fabs},  {"acos", std::acos}, {"asin", std::asin}, {"atan", std::atan},
                          {"cos", std::cos},   {"cosh", std::cosh}, {"exp", std::exp},   {"ln", std::log},
                          {"log", std::log10}, {"sin", std::sin},   {"sinh", std::sinh}, {"sqrt", std::sqrt},
                          {"tan", std::tan},   {"tanh", std::tanh}};
    const double arguments[] = {0.3, -0.7, 2.5, 1e-3, 100.25};
    for (const Pair& p : pairs) {
        for (double a : arguments) {
            CTestMachine m;
            // The argument reaches the script through variable a and not as digits in the text, so
            // number parsing cannot change its bits.
            const std::string text = std::string("r = ") + p.Name + "(a);";
            ASSERT_EQ(m.Compile(text.c_str()), 0) << text;
            *m.VariableCell("a") = a;
            ASSERT_EQ(m.Run(), ERR_NONE);
            const double expected = p.Reference(a);
            // Arguments such as 2.5 for acos or -0.7 for ln give NaN, whose bits may differ, so
            // any two NaNs count as a match.
            EXPECT_TRUE(SameBits(m.Value("r"), expected) || (std::isnan(expected) && std::isnan(m.Value("r"))))
                << p.Name << "(" << a << ")";
        }
    }
}

TEST(Builtins, IntOfNegativeHalfIsMinusZero)
{
    const double r = Value("int(-0.5)");
    EXPECT_EQ(r, 0.0);
    // -0.0 equals 0.0 in the comparison above, so only the sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(r));
}

TEST(Builtins, NaNPassesThroughClampAndTheFirstArgumentOfMax)
{
    EXPECT_TRUE(std::isnan(Value("clamp(0/0)")));
    // A comparison with NaN is false, so the second argument never replaces the first: max(NaN, 1)
    // stays NaN and max(1, NaN) stays 1.
    EXPECT_TRUE(std::isnan(Value("max(0/0, 1)")));
    EXPECT_EQ(Value("max(1, 0/0)"), 1.0);
    EXPECT_TRUE(std::isnan(Value("sqrt(-1)")));
    EXPECT_TRUE(std::isnan(Value("int(0/0)")));
}

TEST(Builtins, RndIsRepeatableAfterEqualSeeds)
{
    CTestMachine m;
    // The script seeds itself, so the second Run starts the same sequence again.
    ASSERT_EQ(m.Compile("srnd(3); a = rnd(); b = rnd(); c = rnd(); ok = 1;"
                        "for (i = 0; i < 2000; i++) { v = rnd(); if (v < 0 | v > 1) ok = 0; }"),
              0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    const double a = m.Value("a"), b = m.Value("b"), c = m.Value("c");
    EXPECT_EQ(m.Value("ok"), 1.0);
    EXPECT_FALSE(a == b && b == c);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("a"), a);
    EXPECT_EQ(m.Value("b"), b);
    EXPECT_EQ(m.Value("c"), c);
    // Every value is a 15-bit integer over 32767.
    EXPECT_EQ(std::round(a * 32767.0) / 32767.0, a);
}

TEST(Builtins, SrndAcceptsValuesNoIntegerHolds)
{
    // Seeding with NaN, infinities or huge values must neither trap nor
    // fall outside the generator's range.
    EXPECT_EQ(Value("srnd(0/0) + srnd(1/0) + srnd(-1e300)"), 0.0);
    const double r = Value("rnd()");
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, 1.0);
}

} // namespace
