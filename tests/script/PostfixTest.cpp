// The postfix form, interpreted and as machine code, and the infix words
// must run every script to the same error codes and the same values, bit for
// bit, side effects included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "script/ScriptBuiltins.h"
#include "script/ScriptNative.h"
#if GRAFIVO_NATIVE_CODE
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <iterator>
#endif
#include "script/ScriptPostfix.h"
#include "ScriptTestSupport.h"

namespace {

class CHost : public CTestMachine {
public:
    int Calls = 0;
    double Count(double v) { return v + ++Calls; }
    double Fail(double v)
    {
        if (v > 2)
            SetErrorCode(77);
        return v;
    }
    // Of two arguments, and order-sensitive: fails on a first one above 8.
    double Mix(double a, double b)
    {
        if (a > 8)
            SetErrorCode(66);
        return a * 10 + b + ++Calls;
    }
    double Twice(int& position)
    {
        const int start = position;
        const double a = EvaluateExpression(position, T_CLOSE);
        position = start;
        return a + EvaluateExpression(position, T_CLOSE);
    }
    // A host that runs code of its own machine in the middle of a statement.
    double Nested(double v)
    {
        RunSection("[S]");
        return v + Position();
    }
    // Asks for a stop in the middle of a statement, which still ends.
    double Halt(double v)
    {
        RequestStop();
        return v;
    }
    // Read and write a variable given by reference (&name), as the fractal
    // hosts do, in the middle of a statement.
    double Peek(double slot)
    {
        const double* cell = SlotCell(static_cast<int>(slot));
        return cell ? *cell : -1;
    }
    double Poke(double slot, double v)
    {
        double* cell = SlotCell(static_cast<int>(slot));
        if (cell)
            *cell = v;
        return v + 1;
    }
    // Where the running statement starts, as hooks and hosts see it.
    int Position() const { return InstructionPosition; }
};

struct Trace {
    std::vector<int> Errors;
    std::vector<int> Positions;
    std::vector<int> HookPositions; // what the hook saw, at each of its calls
    std::vector<std::string> Values;
};

void Record(const CHost& m, Trace& t)
{
    t.Errors.push_back(m.ErrorCode());
    t.Positions.push_back(m.Position());
    for (int i = 0; i < m.NameCount(); ++i) {
        const NameEntry& e = m.NameAt(i);
        t.Values.push_back(std::string(e.Name, e.Length) + "=" + std::to_string(ValueBits(*m.SlotCell(e.Slot))));
    }
}

struct StopAfter {
    int Left;
    bool ReportError;                 // set an error code instead of asking for a stop
    std::vector<int>* Seen = nullptr; // the position at each call
};

void Stopper(CScriptMachine& m, void* context)
{
    auto& budget = *static_cast<StopAfter*>(context);
    if (budget.Seen)
        budget.Seen->push_back(static_cast<const CHost&>(m).Position());
    if (--budget.Left > 0)
        return;
    if (budget.ReportError)
        m.SetErrorCode(88);
    else
        m.RequestStop();
}

// The hook comes every interval statements: 1 makes every statement take
// the long way through it, 2 and 3 leave machine code at every kind of
// statement boundary (after a branch, a loop's turn, a call), wider ones
// let most run as they do without one.
enum class Form { Infix, Postfix, Native };

Trace RunAs(const std::string& text, Form form, int stopAfter, bool reportError = false, int interval = 1)
{
    CHost m;
    const bool postfix = form != Form::Infix;
    m.SetPostfixEnabled(postfix);
    m.SetNativeEnabled(form == Form::Native);
    m.RegisterFunction("Count", 1, FN_HOST, &m, &CHost::Count);
    m.RegisterFunction("Fail", 1, FN_HOST, &m, &CHost::Fail);
    m.RegisterFunction("Mix", 2, FN_HOST, &m, &CHost::Mix);
    m.RegisterFunction("Twice", 1, FN_HOST_RAW, &m, &CHost::Twice);
    m.RegisterFunction("Nested", 1, FN_HOST, &m, &CHost::Nested);
    m.RegisterFunction("Halt", 1, FN_HOST, &m, &CHost::Halt);
    m.RegisterFunction("Peek", 1, FN_HOST, &m, &CHost::Peek);
    m.RegisterFunction("Poke", 2, FN_HOST, &m, &CHost::Poke);
    // Every run has a budget, so that the endless loops below end.
    Trace t;
    StopAfter budget{stopAfter, reportError, &t.HookPositions};
    m.SetStatementHook(&Stopper, &budget, interval);
    SeedScriptRandom(5);
    m.Compile(text.c_str());
    Record(m, t);
    EXPECT_EQ(m.RunsPostfix(), postfix && m.HasCode()) << text;
    if (form != Form::Native) {
        EXPECT_FALSE(m.RunsNative()) << text;
    }
    m.Run();
    Record(m, t);
    for (int i = 0; i < m.SectionCount(); ++i) {
        const std::string name(m.SectionAt(i).Name, m.SectionAt(i).Length);
        m.RunSection(name.c_str());
        Record(m, t);
    }
    return t;
}

const char* const Scripts[] = {
    "y = 2*sin(x)+1; z = x*x*x - 2*x + 1; w = -2^2 + 2^3^2 - 7 % 4 * 2;",
    "i = 5; a = i++ + i; b = ++i + i; c = i-- - --i; x = 5; x += x++; y = 3; y -= y--; z = 2; z *= ++z;",
    "a = 1 | 0 & 0; b = !-a == 0; c = 0/0; d = c == c; e = -c; f = !c; g = 7 % -3; h = -7 % 3;",
    "a = 1 == 1 < 2 + 3 % 4 * 5 ^ 2; b = 0 | 2 == 3 < 4 + 5 % 6 * 7 ^ 2; c = a & b == c < d + e % f;",
    "s = 0; for (i = 0; i < 20; i++) { if (i % 3 == 0) continue1 = 1; else s += i; while (s > 50) s -= 7; }",
    "zr = 0; zi = 0; n = 0; while (n < 64 & zr*zr + zi*zi <= 4) { t = zr*zr - zi*zi - 0.7; zi = 2*zr*zi + 0.3; zr = t; "
    "n++; }",
    "a = Count(1) + Count(2) * Count(3); b = 0 & Count(4); c = Twice(a + Count(0)) + Twice(Twice(1));",
    "a = 1; a += Fail(3); b = 2; c = Fail(1) + Fail(5); d = 4;",
    "srnd(3); a = rnd(); b = rnd() + rnd() * rnd(); c = max(rnd(), min(rnd(), 0.5)) + int(-rnd());",
    "a = ((((((1 + 2) * 3) - 4) / 5) ^ 2) % 3); b = -(a) + !(a - a) + (((a)));",
    "r = &a + &b; a = \"one\" + \"two\"; b = Pair + 1;",
    "[A]{ n = n + 1; x = ((((n)))) + sin((((n)))); exec [A]; }",
    "[A]{ n = n + 1; if (n < 300) exec [B]; }\n[B]{ m = ((((((((n)))))))) * 2; exec [A]; }",
    "[A]{ k = k + 1; x = Twice(((k))); exec [A]; }",
    "[Init]{ g = 5; } [body]{ y = g * x; g++; }\n[End]{ exec [Init]; }",
    "while (1) { n++; m = n * 2; }",
    "for (i = 0; i < 1000; i++) { exec [S]; }\n[S]{ s = s + i; }",
    "x = 1; if (x) if (0) y = 1; else y = 2; else y = 3; z = y;",
    // Operands read next to their operator, by every operator.
    "a = 3; b = -0.5; c = a*b - a/b + a-b + a%b + a^b + (a<b) + (a>b) + (a<=b) + (a>=b) + (a==b) + (a!=b) + (a&b) + "
    "(a|b);"
    " d = 2*a - 2/a + 2-a + 2%a + 2^a + (2<a) + (2>a) + (2<=a) + (2>=a) + (2==a) + (2!=a) + (0&a) + (0|a);"
    " e = a*2 - a/0 + a-2 + a%0 + a^0.5 + (a<2) + (a>2) + (a<=3) + (a>=3) + (a==3) + (a!=3) + (a&0) + (a|0);"
    " f = -a*b + !a*2 + a*b*c - 2*a*b + sin(a*b) + max(a*b, 2-a) + a*b*b; a = a - a*b - 3*a;",
    "i = 1; a = i*i++ + i; b = 2*i++ * i; c = i-- - i*i; d = i*3 + i++;",
    "[M]{ a = 1; b = Nested(a) + 1; c = Nested(b); exec [S]; }\n[S]{ k = k + 1; m = k * 2; }",
    "[M]{ a = Nested(1); }\n[S]{ k = k + 1; if (k < 3) exec [S]; }",
    // Statements that are one copy, one step or one jump.
    "i = 3; j = i; i--; --i; ++i; (i++); j = (i); k = ((j)); m += j; m = m; while (i < 9) i++; j = k; i = i;",
    "a = 5; b = 3; a += b; a -= b; a *= b; a /= b; a %= b; a += a; b -= b; b *= a; b /= b; a %= a;",
    "a = max(2, 3) + min(4, 5) * max(6, 7); b = Count(Count(2) + Count(3)) + Count(4); c = 1 + Fail(3) + 2;",
    // The last operator stores or branches itself, by every operator.
    "a = 3; b = -0.5; c = 2; c = a*b - c; d = a - b; d = d*d / a; e = a%b; e = a^b; f = b<a; f = b>a; f = a<=b;"
    " f = a>=b; f = a==b; f = a!=b; f = b&a; f = a|b; a = a + a; b = 2*b + a; g = 7; g = 1 + (g = 2) * g;",
    "a = 2; b = 0.5; n = 0; while (n < 9 & a*b != 1) { a = a*a - b; b = b + n; n++; } if (a > b) c = 1; if (a - b) c = "
    "2;"
    " if (a == a | b) c = c + a; else c = 4; for (i = 9; i - 3; i--) d = d + i; while (0/0 != 0/0 & i >= 0) i--;"
    " if (a*b < a+b) c = 5; if (a+b < a*b) c = 6; while (a - b > n*n) n++; while (2*n >= n*n - 5) n++;",
    "a = 1; b = 7; d = Count(1) - b; b = Fail(5) + a; c = 3;",
    "c = 2; c = Fail(4) * c; d = 1;",
    "e = 5; if (Count(1) < Fail(9)) e = 1; f = 3;",
    "x = 2; while (Fail(x) > 0 & x < 9) x = Fail(x) + x;",
    // Host methods of two constants, beside other values and as statements.
    "a = 1 + Mix(2, 3) * Mix(4, 5); Mix(6, 7); b = a - Mix(1, Mix(2, 3)); c = max(1, 2) + Mix(3, 4); d = Mix(a, 2);"
    " e = 5; while (Mix(1, 2) < 40) e++; f = 7; f = 1 + Mix(9, 1); g = 2;",
    "h = 3; h += Mix(9, 0.5); k = 1;",
    // Comparisons, logic and branches on NaN, infinities and signed zeros.
    "n = 0/0; p = 1/0; z = -0; a = n < 1; b = n > 1; c = n <= 1; d = n >= 1; e = n == n; f = n != n; g = n & 1;"
    " h = n | 0; k = 0 | z; m = z & 1; q = !n + !z; if (n) r = 1; if (z) r = 2; while (n) r = 3; s = -n; t = p - p;"
    " u = z == 0; v = p > n | n < p; w = -z; x = z * -1; y = n % 2 + p % 2 + 2 % p + 2 ^ n + n ^ 0 + p ^ -1;",
    "a = 0/0; a += 1; b = 1/0; b -= b; c = -0; c *= -1; d = 5; d /= 0; e = 7; e %= 0; f = 0/0; f %= 2; g = 3; g ^= 2;",
    // More values than there are registers, beside statements that have few.
    "a = 1; b = 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + (9 + (10 + (11 + (12 + (13 + (14 + (15 + a)))))))))))))); c = b "
    "* 2;"
    " d = a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - (a - a)))))))))))))));",
    // Calls with values waiting below their arguments.
    "a = 1 + 2 * (3 - Mix(4, 5 + Count(6))) / (7 + max(8, 9 - min(10, Count(11) * 2))); b = a * (a + (a - Count(a)));",
    "a = 1 + 2 * (3 + (4 - Mix(9, 5))); b = 2;",
    // A failing host call 13 to 15 values deep, a host call of two constants after it.
    "a = 5; b = 1; x = 3; b = 1 * (2 - (3 + (4 * (5 - (6 + (7 * (8 - (9 + (10 * (11 - (12 + (Fail(x) + a)))))))))))) + "
    "Mix(1, 2); c = 4;",
    "a = 5; b = 1; x = 3; b = 1 * (2 - (3 + (4 * (5 - (6 + (7 * (8 - (9 + (10 * (11 - (12 + (13 * (Fail(x) + "
    "a))))))))))))) + Mix(1, 2); c = 4;",
    "a = 5; b = 1; x = 3; b = 1 * (2 - (3 + (4 * (5 - (6 + (7 * (8 - (9 + (10 * (11 - (12 + (13 * (14 - (Fail(x) + "
    "a)))))))))))))) + Mix(1, 2); c = 4;",
    "a = 5; b = 1; x = 3; b += 1 * (2 - (3 + (4 * (5 - (6 + (7 * (8 - (9 + (10 * (11 - (12 + (13 * (Fail(x) + "
    "a))))))))))))) * Mix(1, 2) - Mix(3, 4); c = 4;",
    "a = 5; b = 1; x = 3; if (1 * (2 - (3 + (4 * (5 - (6 + (7 * (8 - (9 + (10 * (11 - (12 + (13 * (Fail(x) + "
    "a))))))))))))) < Mix(1, 2)) b = 2; c = 4;",
    // A host that asks for a stop: the statement ends, the next does not run.
    "a = 1; b = Halt(2) + 3; c = 4;",
    "i = 0; while (i < 10) { i++; if (i == 4) Halt(i); j = i; }",
    // Values a loop carries from one statement and one round to the next,
    // beside calls, deep statements and hosts that read and write them.
    "a = 0.5; b = 0.25; n = 0; while (n < 6) { t = a*a - b*b + 0.1; b = 2*a*b - sin(t); a = t; n++; } c = a + b + n;",
    "a = 1; b = 2; n = 0; while (n < 5) { a = a + b; c = 1 + (a + (2 + (b + (3 + (a + (4 + (b + (5 + (a + (6 + "
    "b))))))))));"
    " b = b * 0.5 - c * a; n += 1; } d = a - b;",
    "a = 1; b = 2; i = 0; while (i < 5) { a = a + b; Poke(&b, a * 2); b = b + Peek(&a); a -= Poke(&a, b) / 8; i++; }",
    "a = 3; i = 0; while (i < 4) { a %= 2.5; a += i; b = a ^ 2; a *= b; a /= 3; a = -a; i = i + 1; } c = a;",
    "i = 0; j = 0; for (i = 0; i < 4; i++) { for (j = 0; j < i; j++) s = s + i * j; s = s - j; } t = s + i + j;",
    "x = 1; n = 0; while (n < 5) { n++; if (n == 3) x = x * 2; else x = x + n; y = x; } while (x > 0) x -= n + x;",
    // Truth values met by every kind of use: stored, counted, negated,
    // passed, combined, compared, branched on.
    "a = 2; b = 3; n = 0/0; c = (a < b) + 1; d = -(a < b); e = sin(a < b) + max(a > b, a <= b); f = !(a < b) | (a == a)"
    " & (b != 3); g = (a < b) * (b > a) - (a >= b) / 2; h = 0; while ((a < b) & (h < 3) | (n < n)) h++;"
    " if (!(a > b)) k = Count(a < b) + Mix(b >= a, n == n); m = pow(a < b, 2) % 3; p = (a < b) == (b > a); q = !n & "
    "!(!b);",
};

TEST(Postfix, RunsEveryScriptAsTheInfixWordsDo)
{
    for (const char* text : Scripts) {
        for (int interval : {1, 2, 3, 13}) {
            for (int stop : {1, 7, 100, 20000}) {
                for (bool reportError : {false, true}) {
                    const Trace plain = RunAs(text, Form::Infix, stop, reportError, interval);
                    for (Form form : {Form::Postfix, Form::Native}) {
                        const Trace fast = RunAs(text, form, stop, reportError, interval);
                        const std::string row = std::string(form == Form::Native ? "native: " : "postfix: ") + text +
                                                " hook every " + std::to_string(interval) + ", stop after " +
                                                std::to_string(stop) + (reportError ? " (error)" : "");
                        EXPECT_EQ(fast.Errors, plain.Errors) << row;
                        EXPECT_EQ(fast.Values, plain.Values) << row;
                        EXPECT_EQ(fast.Positions, plain.Positions) << row;
                        EXPECT_EQ(fast.HookPositions, plain.HookPositions) << row;
                    }
                }
            }
        }
    }
}

// Two names bound to one cell are one variable in every form: what the
// code writes through one name, it reads through the other at once.
TEST(Postfix, NamesBoundToOneCellShareItInEveryForm)
{
    const char* const texts[] = {
        "p = 1; i = 0; while (i < 4) { p = p + 1; q = q * 3; r = p + q; i++; } s = q - p;",
        "p = 2; q += p; r = p * q; p = r - q; s = q / p + p * q;",
        "i = 0; while (i < 3) { q = i + 0.5; p = p * q + q * p; i = i + 1; r = q; }",
    };
    for (const char* text : texts) {
        std::vector<uint64_t> plain;
        for (Form form : {Form::Infix, Form::Postfix, Form::Native}) {
            CHost m;
            m.SetPostfixEnabled(form != Form::Infix);
            m.SetNativeEnabled(form == Form::Native);
            double shared = 0, r = 0, s = 0;
            m.BindVariable("p", &shared);
            m.BindVariable("q", &shared);
            m.BindVariable("r", &r);
            m.BindVariable("s", &s);
            ASSERT_EQ(m.Compile(text), 0) << text;
            ASSERT_EQ(m.Run(), ERR_NONE) << text;
            const std::vector<uint64_t> values{ValueBits(shared), ValueBits(r), ValueBits(s)};
            if (form == Form::Infix)
                plain = values;
            else
                EXPECT_EQ(values, plain) << text << (form == Form::Native ? " (native)" : " (postfix)");
        }
    }
}

// A curve runs the same section once per point. Every such run must still
// be a whole run: the stop request and the error cleared, the hook's count
// kept across runs, a host's error and stop reported, the code of the last
// compilation run, and positions outside the code refused.
TEST(Postfix, RepeatedRunsOfOneSectionAreWholeRuns)
{
    std::vector<std::string> plain;
    for (Form form : {Form::Infix, Form::Postfix, Form::Native}) {
        CHost m;
        m.SetPostfixEnabled(form != Form::Infix);
        m.SetNativeEnabled(form == Form::Native);
        double x = 0, y = 0;
        // As a curve sets itself up for a new text.
        const auto setup = [&](const char* text) {
            m.Reset();
            m.RegisterFunction("Fail", 1, FN_HOST, &m, &CHost::Fail);
            m.RegisterFunction("Halt", 1, FN_HOST, &m, &CHost::Halt);
            m.RegisterFunction("Nested", 1, FN_HOST, &m, &CHost::Nested);
            m.BindVariable("x", &x);
            m.BindVariable("y", &y);
            return m.Compile(text);
        };
        std::vector<std::string> log;
        const auto run = [&](const char* section) {
            const int error = m.Run(section ? m.SectionStart(section) : -1);
            log.push_back(std::to_string(error) + " y=" + std::to_string(ValueBits(y)) + " at " +
                          std::to_string(m.Position()));
            return error;
        };
        ASSERT_EQ(setup("[body]{ y = Fail(x) * 2 + y; y = y - 1; }\n[T]{ y = Halt(x) + 1; y = 5; }"), 0);
        EXPECT_EQ(run(nullptr), ERR_NO_SECTION);
        for (int i = 0; i < 6; ++i) { // x = 3 fails on its way, then the runs go on as before
            x = i == 3 ? 3 : 1;
            EXPECT_EQ(run("[body]"), i == 3 ? 77 : ERR_NONE) << i;
        }
        EXPECT_EQ(run(nullptr), ERR_NO_SECTION);
        EXPECT_EQ(m.Run(m.CodeLength()), ERR_NO_SECTION);
        // A stop asked for in one run ends only that run; one asked for
        // between runs is forgotten by the next.
        EXPECT_EQ(run("[T]"), ERR_STOPPED);
        EXPECT_EQ(run("[T]"), ERR_STOPPED);
        EXPECT_EQ(run("[body]"), ERR_NONE);
        m.RequestStop();
        EXPECT_EQ(run("[body]"), ERR_NONE);
        // The hook counts statements across runs.
        int calls = 0;
        m.SetStatementHook([](CScriptMachine&, void* c) { ++*static_cast<int*>(c); }, &calls, 3);
        for (int i = 0; i < 9; ++i)
            run("[body]");
        EXPECT_EQ(calls, 6);
        m.SetStatementHook(nullptr, nullptr);
        // A host that runs a section of its machine from inside a run.
        ASSERT_EQ(setup("[body]{ y = Nested(x) + 1; }\n[S]{ k = k + 1; }"), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(run("[body]"), ERR_NONE);
        EXPECT_EQ(m.Value("k"), 3);
        // New code replaces the old for the runs after it, and so does a
        // function table that changed under it.
        ASSERT_EQ(setup("[body]{ y = x * 3; }"), 0);
        x = 2;
        run("[body]");
        EXPECT_EQ(y, 6);
        m.RegisterFunction("Count", 1, FN_HOST, &m, &CHost::Count);
        x = 5;
        run("[body]");
        EXPECT_EQ(y, 15);
        if (form == Form::Infix)
            plain = log;
        else
            EXPECT_EQ(log, plain) << (form == Form::Native ? "native" : "postfix");
    }
}

TEST(Postfix, NestingLimitFallsAtTheSamePoint)
{
    // Deep exec runs leave less room for the levels of an expression; the
    // error must come where the infix evaluator raises it, with the same
    // values written before.
    const std::string text =
        "[A]{ n = n + 1; x = " + std::string(40, '(') + "n" + std::string(40, ')') + "; y = n; exec [A]; }";
    const Trace plain = RunAs(text, Form::Infix, 20000);
    for (Form form : {Form::Postfix, Form::Native}) {
        const Trace fast = RunAs(text, form, 20000);
        ASSERT_EQ(fast.Errors.size(), 3u);
        EXPECT_EQ(fast.Errors[1], ERR_TOO_DEEP);
        EXPECT_EQ(fast.Errors, plain.Errors);
        EXPECT_EQ(fast.Values, plain.Values);
        EXPECT_EQ(fast.Positions, plain.Positions);
    }
}

#if GRAFIVO_NATIVE_CODE
// Where there is a code generator it must really be used, or the tests above
// would compare the interpreter with itself; each row says which statements
// stay interpreted.
TEST(Postfix, NativeCodeTakesTheStatementsItKnows)
{
    if (!CNativeCode::Available())
        GTEST_SKIP() << "machine code turned off (GRAFIVO_NATIVE=0) or refused by the system";
    const struct {
        const char* Text;
        int Translated;
    } rows[] = {
        {"y = 2*sin(x)+1;", 1},
        {"zr = 0; while (zr < 4) { zr = zr * 2 + 1; n++; }", 5},
        {"a = Count(1) + Mix(2, 3);", 1},
        {"a = 1; b = Twice(a); c = 2;", 2},            // raw calls stay interpreted
        {"[A]{ a = 1; exec [B]; }\n[B]{ b = 2; }", 2}, // so does exec
        {"b = 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + (9 + (10 + (11 + (12 + (13 + (14 + (15 + a)))))))))))))); c = 1;",
         1},
    };
    for (const auto& row : rows) {
        CHost m;
        m.RegisterFunction("Count", 1, FN_HOST, &m, &CHost::Count);
        m.RegisterFunction("Mix", 2, FN_HOST, &m, &CHost::Mix);
        m.RegisterFunction("Twice", 1, FN_HOST_RAW, &m, &CHost::Twice);
        ASSERT_EQ(m.Compile(row.Text), 0) << row.Text;
        ASSERT_TRUE(m.RunsNative()) << row.Text;
        EXPECT_EQ(m.NativeStatementCount(), row.Translated) << row.Text;
    }
}
#endif

// GRAFIVO_NATIVE=0 in the environment turns the machine code off; ctest
// runs this case once without and once with it.
TEST(Postfix, MachineCodeFollowsTheEnvironment)
{
    const char* value = std::getenv("GRAFIVO_NATIVE");
    const bool off = value != nullptr && std::strcmp(value, "0") == 0;
    CHost m;
    ASSERT_EQ(m.Compile("y = 2*x + 1;"), 0);
    EXPECT_EQ(CNativeCode::Available(), GRAFIVO_NATIVE_CODE && !off);
    EXPECT_EQ(m.RunsNative(), CNativeCode::Available());
    EXPECT_TRUE(m.RunsPostfix());
}

#if GRAFIVO_NATIVE_CODE
// Makes mprotect refuse executable memory in this process, as a hardened
// system does.
bool RefuseExecutableMemory()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mprotect, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Once the system refuses executable memory the machine stops asking for
// it, and scripts keep running, interpreted.
TEST(Postfix, ARefusalOfExecutableMemoryIsRemembered)
{
    if (!CNativeCode::Available())
        GTEST_SKIP() << "machine code turned off (GRAFIVO_NATIVE=0) or refused by the system";
    EXPECT_EXIT(
        {
            int failures = 0;
            if (!RefuseExecutableMemory())
                std::_Exit(100);
            for (int i = 0; i < 2; ++i) {
                CHost m;
                double x = 3;
                m.BindVariable("x", &x);
                failures += m.Compile("y = 2*x + 1;") != 0;
                failures += m.RunsNative() || !m.RunsPostfix();
                failures += m.Run() != ERR_NONE || m.Value("y") != 7;
                failures += CNativeCode::Available();
            }
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

// The listing names every operation by its family and member and shows the
// fields it uses; the builder's fusions show in it.
TEST(Postfix, ListsItsOperations)
{
    CHost m;
    m.RegisterFunction("Mix", 2, FN_HOST, &m, &CHost::Mix);
    ASSERT_EQ(m.Compile("a = 1; b = a * 2 + c; if (a < b) c -= Mix(3, 4); i++;"), 0);
    ASSERT_TRUE(m.RunsPostfix());
    // Slots: a 0, b 1, c 2, i 3.
    EXPECT_EQ(DisassemblePostfix(m.PostfixOps(), m.PostfixLength()),
              "0: P_STATEMENT code 0 level 1 -> 2\n"
              "1: P_CONSTANT 1\n"
              "2: P_ASSIGN \"=\" slot 0\n"
              "3: P_STATEMENT code 7 level 1 -> 5\n"
              "4: P_VARIABLE_CONSTANT \"*\" slot 0 2\n"
              "5: P_BINARY_VARIABLE_ASSIGN \"+\" slot 2 to slot 1\n"
              "6: P_STATEMENT code 18 level 1 -> 8\n"
              "7: P_VARIABLE_VARIABLE \"<\" slot 0 slot 1\n"
              "8: P_JUMP_IF_ZERO -> 14\n"
              "9: P_STATEMENT code 24 level 2 -> 13\n"
              "10: P_CONSTANT_PAIR_CALL_HOST2 3\n"
              "11: P_CONSTANT 4\n"
              "12: P_CALL_HOST 2 function 13\n"
              "13: P_ASSIGN \"-=\" slot 2\n"
              "14: P_STATEMENT_STEP_UP code 38 level 1 -> 15\n"
              "15: P_STEP_UP slot 3\n"
              "16: P_END\n");
}

// Every operation kind has a name of its family, and a member for the
// families of several.
TEST(Postfix, NamesEveryOperationKind)
{
    for (int op = 0; op < POSTFIX_OP_KINDS; ++op) {
        PostfixOp o{};
        o.Op = static_cast<uint8_t>(op);
        const std::string line = DisassemblePostfix(&o, 1);
        const PostfixFamilyInfo& f = PostfixFamilies[PostfixOpOf.Family[op]];
        EXPECT_EQ(line.rfind(std::string("0: ") + f.Name, 0), 0u) << line;
        EXPECT_EQ(FamilyOf(op) + MemberOf(op), op);
        std::string member;
        if (f.Family == FAMILY_OPERATOR)
            member = std::string("\"") + Operators[MemberOf(op)].Text + "\"";
        else if (f.Family == FAMILY_ASSIGN)
            member = std::string("\"") + AssignTexts[MemberOf(op)] + "\"";
        EXPECT_NE(line.find(member), std::string::npos) << line;
    }
}

// Random statements over awkward values, every operator and every kind of
// operand and call: a code generator that swaps operands, mishandles NaN or
// loses a value across a call shows here.
class CRandomScript {
public:
    explicit CRandomScript(uint32_t seed) : Random(seed) {}

    std::string Script()
    {
        std::string text;
        for (const char* name : {"a", "b", "c", "d"})
            text += std::string(name) + " = " + Value() + "; ";
        const int statements = 3 + Pick(6);
        for (int i = 0; i < statements; ++i)
            text += Statement() + " ";
        return text;
    }

private:
    std::mt19937 Random;

    int Pick(int n) { return static_cast<int>(Random() % static_cast<uint32_t>(n)); }
    std::string Variable() { return std::string(1, "abcd"[Pick(4)]); }
    std::string Value()
    {
        static const char* const values[] = {"0",     "-0",      "1",   "-1",   "2.5", "3",      "7",
                                             "1e308", "-1e-308", "1/0", "-1/0", "0/0", "-(0/0)", "0.1"};
        return values[Pick(14)];
    }
    // A constant as one operand, so that a pair of them can be fused.
    std::string Constant()
    {
        const std::string v = Value();
        return v.find('/') == std::string::npos ? v : "(" + v + ")";
    }
    // 13 to 15 values waiting on the stack at once, around a call that may fail.
    std::string Deep(int depth)
    {
        static const char* const operators[] = {" + ", " * ", " - ", " / "};
        const int values = 13 + Pick(3);
        std::string e = (Pick(2) ? "Fail(" : "Count(") + Expression(depth) + ")";
        for (int i = 1; i < values; ++i)
            e = Constant() + operators[Pick(4)] + "(" + e + ")";
        return e;
    }
    std::string Expression(int depth)
    {
        const int kind = depth <= 0 ? Pick(3) : Pick(14);
        switch (kind) {
        case 0:
            return Variable();
        case 1:
            return Constant();
        case 2:
            return Pick(2) ? "++" + Variable() : Variable() + "--";
        case 3:
            return "-" + Expression(depth - 1);
        case 4:
            return "!" + Expression(depth - 1);
        case 5:
            return "sin(" + Expression(depth - 1) + ")";
        case 6:
            return (Pick(2) ? "max(" : "pow(") + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 7:
            return (Pick(2) ? "Count(" : "Fail(") + Expression(depth - 1) + ")";
        case 8:
            return "Mix(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 9:
            return "Mix(" + Constant() + ", " + Constant() + ")";
        case 10:
            return Deep(depth - 1);
        default: {
            static const char* const operators[] = {"==", "!=", "<", ">", "<=", ">=", "+",
                                                    "-",  "%",  "*", "/", "^",  "&",  "|"};
            const std::string e = Expression(depth - 1) + " " + operators[Pick(14)] + " " + Expression(depth - 1);
            return Pick(2) ? "(" + e + ")" : e;
        }
        }
    }
    std::string Statement()
    {
        static const char* const assignments[] = {" = ", " += ", " -= ", " *= ", " /= ", " %= "};
        switch (Pick(5)) {
        case 0:
            return "if (" + Expression(2) + ") " + Variable() + " = " + Expression(3) + "; else " + Variable() +
                   assignments[Pick(6)] + Expression(2) + ";";
        case 1:
            return "k = 0; while (k < 3 & " + Expression(2) + ") { k++; " + Variable() + " = " + Expression(3) + "; }";
        case 2:
            return Expression(3) + ";";
        default:
            return Variable() + assignments[Pick(6)] + Expression(4) + ";";
        }
    }
};

TEST(Postfix, RandomStatementsRunAlikeInEveryForm)
{
    CRandomScript generator(2026);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = generator.Script();
        const Trace plain = RunAs(text, Form::Infix, 20000, false, 13);
        for (Form form : {Form::Postfix, Form::Native}) {
            const Trace fast = RunAs(text, form, 20000, false, 13);
            const std::string row = std::string(form == Form::Native ? "native: " : "postfix: ") + text;
            ASSERT_EQ(fast.Errors, plain.Errors) << row;
            ASSERT_EQ(fast.Values, plain.Values) << row;
            ASSERT_EQ(fast.Positions, plain.Positions) << row;
            ASSERT_EQ(fast.HookPositions, plain.HookPositions) << row;
        }
    }
}

// Host methods, virtual and not: each call must reach its own object and
// the method the object's class has, in every form.
class CTurningHost : public CTestMachine {
public:
    double Own = 100;
    double Plain(double v) { return v + Own; }
    virtual double Turn(double a, double b) { return a * b + Own; }
};

class CDerivedHost : public CTurningHost {
public:
    double Pad = 7;
    double Turn(double a, double b) override { return a - b + Pad; }
};

TEST(Postfix, HostMethodsReachTheirObjectInEveryForm)
{
    for (Form form : {Form::Infix, Form::Postfix, Form::Native}) {
        CDerivedHost m;
        m.SetPostfixEnabled(form != Form::Infix);
        m.SetNativeEnabled(form == Form::Native);
        CTurningHost* host = &m;
        m.RegisterFunction("Plain", 1, FN_HOST, host, &CTurningHost::Plain);
        m.RegisterFunction("Turn", 2, FN_HOST, host, &CTurningHost::Turn);
        ASSERT_EQ(m.Compile("a = Plain(1); b = Turn(5, 2); c = 1 + Turn(a, b) * 2;"), 0);
        ASSERT_EQ(m.Run(), ERR_NONE);
        EXPECT_EQ(m.Value("a"), 101);
        EXPECT_EQ(m.Value("b"), 10);
        EXPECT_EQ(m.Value("c"), 1 + (101 - 10 + 7) * 2);
    }
}

} // namespace
