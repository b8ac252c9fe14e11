// Operator priorities and results, unary rules, assignment order, runs,
// the stop request and the statement hook.
#include <gtest/gtest.h>

#include <limits>

#include "ScriptTestSupport.h"

namespace {

// Runs "setup r = expression;" and gives r.
double Evaluate(const std::string& expression, const char* setup = "")
{
    // A new machine for each call, so variables changed by one setup cannot reach the next case.
    CTestMachine m;
    const std::string text = std::string(setup) + " r = " + expression + ";";
    EXPECT_EQ(m.Compile(text.c_str()), 0) << text;
    EXPECT_EQ(m.ErrorCode(), ERR_NONE) << text;
    EXPECT_EQ(m.Run(), ERR_NONE) << text;
    return m.Value("r");
}

struct ValueCase {
    const char* Expression;
    const char* Setup;
    double Expected;
};

const double Inf = std::numeric_limits<double>::infinity();

// Operators of equal priority group from the left, even powers: 2^3^2 is 8^2 = 64. Unary minus
// binds tighter than ^, so -2^2 is 4. Multiplication comes before %: 7 % 4 * 2 is 7 % 8 = 7. & and
// | share one level, which makes 1 | 0 & 0 equal (1 | 0) & 0 = 0. The sign of a remainder follows
// the left operand. Operands are evaluated left to right, so i++ + i with i = 5 is 5 + 6.
const ValueCase ValueCases[] = {
    {"1+2*3", "", 7},
    {"(1+2)*3", "", 9},
    {"2^3^2", "", 64},
    {"-2^2", "", 4},
    {"8-3-2", "", 3},
    {"16/4/2", "", 2},
    {"7 % 4 * 2", "", 7},
    {"7 * 4 % 5", "", 3},
    {"2 + 7 % 4", "", 5},
    {"1 | 0 & 0", "", 0},
    {"0 & 1 | 1", "", 1},
    {"7 % -3", "", 1},
    {"-7 % 3", "", -1},
    {"1/0", "", Inf},
    {"-1/0", "", -Inf},
    {"!-x", "x = 0;", 1},
    {"!-x", "x = 2;", 0},
    {"!a == b", "a = 0; b = 1;", 1},
    {"-a^2", "a = 3;", 9},
    {"+a - +2", "a = 3;", 1},
    {"3 < 4 == 1", "", 1},
    {"2 >= 2", "", 1},
    {"2 <= 1", "", 0},
    {"2 != 2", "", 0},
    {"2 > 1 > 0", "", 1},
    {"0.5 & 2", "", 1},
    {"0 | -0", "", 0},
    // Six and seven operands of strictly rising priority on one level.
    {"a & b == c < d + e % f", "a = 1; b = 1; c = 0; d = 1; e = 5; f = 3;", 1},
    {"1 == 1 < 2 + 3 % 4 * 5 ^ 2", "", 1},
    {"0 | 2 == 3 < 4 + 5 % 6 * 7 ^ 2", "", 0},
    {"((((1)+2)*3)-4)/5", "", 1},
    {"i++ + i", "i = 5;", 11},
    {"++i + i", "i = 5;", 12},
    {"i-- - i", "i = 5;", 1},
    {"--i * i", "i = 5;", 16},
    {"SIN(0) + Cos(0)", "", 1},
};

TEST(Evaluator, ComputesOperatorsWithTheirPriorities)
{
    for (const ValueCase& c : ValueCases)
        EXPECT_EQ(Evaluate(c.Expression, c.Setup), c.Expected) << c.Setup << " r = " << c.Expression;
}

TEST(Evaluator, NaNComparesUnequalAndCountsAsTrue)
{
    EXPECT_EQ(Evaluate("x == x", "x = 0/0;"), 0.0);
    EXPECT_EQ(Evaluate("x != x", "x = 0/0;"), 1.0);
    EXPECT_EQ(Evaluate("!x", "x = 0/0;"), 0.0);
    // A value is true when it differs from zero, and NaN does.
    EXPECT_EQ(Evaluate("x & 1", "x = 0/0;"), 1.0);
}

TEST(Evaluator, NegationIsAMultiplicationByMinusOne)
{
    // -1.0 * NaN gives the NaN operand back unchanged, where a sign flip
    // would change its sign bit.
    CTestMachine m;
    ASSERT_EQ(m.Compile("x = 0/0; y = -x;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_TRUE(std::isnan(m.Value("y")));
    // volatile makes the multiplication happen at run time, so the compiler cannot fold it or turn
    // it into a sign flip.
    volatile double minusOne = -1.0;
    EXPECT_TRUE(SameBits(m.Value("y"), minusOne * m.Value("x")));
    EXPECT_FALSE(SameBits(m.Value("y"), -m.Value("x")));
    EXPECT_TRUE(std::signbit(Evaluate("-x", "x = 0;")));
}

TEST(Evaluator, ConditionOfMinusZeroIsFalse)
{
    CTestMachine m;
    // -0 has a bit set but compares equal to zero, so the else branch runs; NaN does not compare
    // equal, so b becomes 1.
    ASSERT_EQ(m.Compile("z = -0; if (z) a = 1; else a = 2; n = 0/0; if (n) b = 1; else b = 2;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("a"), 2.0);
    EXPECT_EQ(m.Value("b"), 1.0);
}

struct StatementCase {
    const char* Text;
    const char* Variable;
    double Expected;
};

// A compound assignment evaluates its right side before reading the target: in x += x++ the right
// side gives 5 and leaves x at 6, so the result is 6 + 5 = 11. An else belongs to the nearest if,
// which is why x = 3 ends with y = 2. In the last case &b is 1 because b is the second variable to
// appear.
const StatementCase StatementCases[] = {
    {"x = 5; x += x++;", "x", 11},
    {"x = 7; x -= 2;", "x", 5},
    {"x = 7; x *= 3;", "x", 21},
    {"x = 7; x /= 2;", "x", 3.5},
    {"x = 7; x /= 0;", "x", Inf},
    {"x = -7; x %= 3;", "x", -1},
    {"i = 0; s = 0; while (i < 10) { s += i; i++; }", "s", 45},
    {"s = 0; for (i = 1; i <= 4; i++) s = s * 10 + i;", "s", 1234},
    {"s = 0; for (i = 0; i < 3; i += 1) for (j = 0; j < 3; ++j) s++;", "s", 9},
    {"x = 3; if (x > 2) if (x > 5) y = 1; else y = 2;", "y", 2},
    {"x = 1; if (x) y = 1; else if (x == 2) y = 2; else y = 3;", "y", 1},
    {"x = 2; if (x == 1) y = 1; else if (x == 2) y = 2; else y = 3;", "y", 2},
    {"i = 5; i++;", "i", 6},
    {"a = 1; b = &a; c = &b;", "c", 1},
};

TEST(Evaluator, RunsStatements)
{
    for (const StatementCase& c : StatementCases) {
        CTestMachine m;
        ASSERT_EQ(m.Compile(c.Text), 0) << c.Text;
        EXPECT_EQ(m.Run(), ERR_NONE) << c.Text;
        EXPECT_EQ(m.Value(c.Variable), c.Expected) << c.Text;
    }
}

// A host whose functions count their calls.
class CCountingHost : public CTestMachine {
public:
    int Calls = 0;
    double Count(double v)
    {
        ++Calls;
        return v;
    }
    // Each argument lands in its own decimal digit, so swapped or lost arguments change the result
    // visibly.
    double Sum4(double a, double b, double c, double d) { return a * 1000 + b * 100 + c * 10 + d; }
    double Stop()
    {
        RequestStop();
        return 7;
    }
    // The returned 1 must not reach the script: once the error code is set, the expression counts
    // as 0.
    double Fail()
    {
        SetErrorCode(99);
        return 1;
    }
    // Evaluates its argument twice, as the derivative functions of curves do.
    double Twice(int& position)
    {
        const int start = position;
        const double first = EvaluateExpression(position, T_CLOSE);
        // EvaluateExpression moves position on, so it has to go back for the second pass. That
        // pass leaves it behind the argument, where the caller carries on.
        position = start;
        const double second = EvaluateExpression(position, T_CLOSE);
        return first + second;
    }
    // Call this before Compile, which rejects calls to functions it does not know. FN_HOST
    // functions receive finished values, while the FN_HOST_RAW one receives the code position and
    // evaluates its argument itself.
    void Register()
    {
        ASSERT_TRUE(RegisterFunction("f", 1, FN_HOST, this, &CCountingHost::Count));
        ASSERT_TRUE(RegisterFunction("Sum4", 4, FN_HOST, this, &CCountingHost::Sum4));
        ASSERT_TRUE(RegisterFunction("Stop", 0, FN_HOST, this, &CCountingHost::Stop));
        ASSERT_TRUE(RegisterFunction("Fail", 0, FN_HOST, this, &CCountingHost::Fail));
        ASSERT_TRUE(RegisterFunction("Twice", 1, FN_HOST_RAW, this, &CCountingHost::Twice));
    }
};

TEST(Evaluator, AndOrEvaluateBothSides)
{
    CCountingHost m;
    m.Register();
    ASSERT_EQ(m.Compile("a = 0 & f(1); b = 1 | f(2);"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    // Both calls happen although the left operands already decide the results: & and | never skip
    // their right side.
    EXPECT_EQ(m.Calls, 2);
    EXPECT_EQ(m.Value("a"), 0.0);
    EXPECT_EQ(m.Value("b"), 1.0);
}

TEST(Evaluator, CallsHostFunctionsWithArgumentsInOrder)
{
    CCountingHost m;
    m.Register();
    // x is never set and reads as 0, so b is 1 + 1. In the nested call the inner Twice gives 4 on
    // each pass and the outer one 8, doubled to 16.
    ASSERT_EQ(m.Compile("a = -Sum4(1, 2, 3, 4); b = Twice(x + 1) ; c = Twice(Twice(2)) * 2;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("a"), -1234.0);
    EXPECT_EQ(m.Value("b"), 2.0);
    EXPECT_EQ(m.Value("c"), 16.0);
}

TEST(Evaluator, HostErrorStopsTheRunAndAssignmentStoresZero)
{
    CCountingHost m;
    m.Register();
    ASSERT_EQ(m.Compile("x = 5; x += Fail(); y = 1;"), 0);
    EXPECT_EQ(m.Run(), 99);
    EXPECT_EQ(m.ErrorCode(), 99);
    EXPECT_EQ(m.Value("x"), 5.0); // 0.0 + 5
    EXPECT_EQ(m.Value("y"), 0.0);
}

TEST(Evaluator, StopRequestEndsTheRunBeforeTheNextStatement)
{
    CCountingHost m;
    m.Register();
    ASSERT_EQ(m.Compile("a = Stop(); b = 1;"), 0);
    EXPECT_EQ(m.Run(), ERR_STOPPED);
    // The statement that asked for the stop still finishes and stores its 7.
    EXPECT_EQ(m.Value("a"), 7.0);
    EXPECT_EQ(m.Value("b"), 0.0);
    // A request made before a run is cleared by it.
    m.RequestStop();
    EXPECT_EQ(m.Run(), ERR_STOPPED); // Stop() asks again during this run
    CTestMachine plain;
    ASSERT_EQ(plain.Compile("a = 1;"), 0);
    plain.RequestStop();
    EXPECT_EQ(plain.Run(), ERR_NONE);
    EXPECT_EQ(plain.Value("a"), 1.0);
}

struct HookBudget {
    int Calls = 0;
    int Limit = 0;
};

// context must point to a HookBudget that outlives the run. From the call that reaches Limit on,
// each call asks for a stop.
void CountAndStop(CScriptMachine& machine, void* context)
{
    auto* budget = static_cast<HookBudget*>(context);
    if (++budget->Calls >= budget->Limit)
        machine.RequestStop();
}

TEST(Evaluator, StatementHookCanStopAnEndlessLoop)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("while (1) n++;"), 0);
    HookBudget budget;
    budget.Limit = 50;
    // The hook runs at each tenth statement, so its 50th call comes at statement 500 and stops the
    // run before that one executes. The 499 done are 166 full rounds of three plus one more test,
    // which leaves n at 166.
    m.SetStatementHook(&CountAndStop, &budget, 10);
    EXPECT_EQ(m.Run(), ERR_STOPPED);
    EXPECT_EQ(budget.Calls, 50);
    EXPECT_EQ(m.Value("n"), 166.0); // 499 statements: test, n++, jump
    m.SetStatementHook(nullptr, nullptr);
    ASSERT_EQ(m.Compile("n = 0; while (n < 1000) n++;"), 0);
    EXPECT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(budget.Calls, 50);
}

TEST(Evaluator, StatementHookSeesEveryStatementWithIntervalOne)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("a = 1; b = 2; c = 3;"), 0);
    HookBudget budget;
    budget.Limit = 1000;
    m.SetStatementHook(&CountAndStop, &budget, 1);
    EXPECT_EQ(m.Run(), ERR_NONE);
    // Only the three assignments count; the end of the program is no statement to the hook.
    EXPECT_EQ(budget.Calls, 3);
}

TEST(Evaluator, RunFromAnyPositionStaysInsideTheCode)
{
    // A host may hand Run or EvaluateExpression a position in the middle of
    // a statement or of a literal; the words found there must never lead
    // outside the code or the tables (the sanitizer run checks this).
    CCountingHost m;
    m.Register();
    // Mixes sections, exec, a loop, branches and ordinary and raw host calls. The words of 0.1 are
    // not zero, so starting inside that literal meets arbitrary values.
    ASSERT_EQ(m.Compile("[A]{ x = 0.1 + sin(y) * -Sum4(1, 2.5, &x, 4) ^ 2; i++; }\n"
                        "[B]{ while (i < 5) { exec [A]; if (!x) y--; else y += Twice(x % 3); } }"),
              0);
    HookBudget budget;
    // Bounds each start, since one that lands in the loop might otherwise never end. Calls goes
    // back to 0 for each position.
    budget.Limit = 200;
    for (int position = 0; position < m.CodeLength(); ++position) {
        budget.Calls = 0;
        m.SetStatementHook(&CountAndStop, &budget, 1);
        // The result is ignored on purpose: from the middle of a statement an error is as
        // acceptable as success.
        m.Run(position);
        int at = position;
        m.EvaluateExpression(at, T_SEMICOLON);
        EXPECT_GE(at, 0);
        EXPECT_LE(at, m.CodeLength() + 8) << position;
    }
}

TEST(Evaluator, RunOutsideTheCodeIsRefused)
{
    CTestMachine m;
    // Without code a run does nothing and succeeds. Once there is code, a start must lie from 0 to
    // CodeLength() - 1.
    EXPECT_EQ(m.Run(), ERR_NONE); // nothing to run
    ASSERT_EQ(m.Compile("a = 1;"), 0);
    EXPECT_EQ(m.Run(-1), ERR_NO_SECTION);
    EXPECT_EQ(m.Run(m.CodeLength()), ERR_NO_SECTION);
    EXPECT_EQ(m.Value("a"), 0.0);
}

} // namespace
