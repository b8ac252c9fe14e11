// The effects of one run read from the compiled code: what it reads before
// writing, what it writes on some or on every path, what it calls, and what
// the rest of the code names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/ScriptPurity.h"

namespace {

// The names of the slots set in bits, in the machine's name order.
std::string Names(const CScriptMachine& m, const std::bitset<RunEffects::SlotCount>& bits)
{
    std::string out;
    for (int i = 0; i < m.NameCount(); ++i) {
        const NameEntry& n = m.NameAt(i);
        if (!bits[n.Slot])
            continue;
        if (!out.empty())
            out += ' ';
        out.append(n.Name, n.Length);
    }
    return out;
}

double g_cellA = 0.0, g_cellB = 0.0;
double TwoReferences(double, double) { return 0.0; }

struct Machine : CTestMachine {
    explicit Machine(const char* text)
    {
        BindVariable("x", &g_cellA);
        BindVariable("y", &g_cellB);
        ScriptMethod method{};
        method.Builtin2 = &TwoReferences;
        RegisterFunction("Swap", 2, FN_BUILTIN, nullptr, method);
        EXPECT_EQ(Compile(text), 0) << text;
        EXPECT_EQ(ErrorCode(), ERR_NONE) << text;
        uses.assign(MAX_FUNCTIONS, REFERENCES_NONE);
        const int swap = FindFunction("Swap");
        if (swap >= 0)
            uses[swap] = REFERENCES_READ_WRITE;
    }
    std::vector<EReferenceUse> uses;
};

} // namespace

TEST(Purity, ReadsWritesAndPaths)
{
    struct {
        const char* text;
        const char* readFirst;
        const char* written;
        const char* always;
    } cases[] = {
        {"a = x + 1; b = a * y;", "x y", "a b", "a b"},
        // A compound assignment and an increment read their variable.
        {"a += 1; b = 2; b++;", "a", "a b", "a b"},
        // Written inside one branch: not on every path, and a read after the
        // if is a read of a value an earlier run may have left.
        {"if (x > 0) { a = 1; } b = a;", "a x", "a b", "b"},
        {"if (x > 0) a = 1; else a = 2; b = a;", "x", "a b", "a b"},
        // A loop may run no time at all; what it writes is not always written.
        {"n = 0; while (n < 3) { t2 = n; n = n + 1; } c = n;", "", "c n t2", "c n"},
        // The condition of a loop is read at every turn, the body's write
        // comes too late for the first turn.
        {"while (k < 3) k = k + 1;", "k", "k", ""},
        // for: the initialiser always runs.
        {"for (i = 0; i < 4; i++) s = i; r = i;", "", "i r s", "i r"},
        // A reference argument is a read and a write of the slot it names.
        {"a = 1; Swap(&a, &b);", "b", "a b", "a b"},
    };
    for (const auto& c : cases) {
        Machine m(c.text);
        const RunEffects e = AnalyseRunEffects(m, 0, m.uses.data());
        ASSERT_TRUE(e.Followed) << c.text << "\n" << m.Listing();
        EXPECT_EQ(Names(m, e.ReadFirst), c.readFirst) << c.text << "\n" << m.Listing();
        EXPECT_EQ(Names(m, e.Written), c.written) << c.text;
        EXPECT_EQ(Names(m, e.AlwaysWritten & e.Written), c.always) << c.text;
    }
}

TEST(Purity, CallsOnSomeAndOnEveryPath)
{
    Machine m("a = sin(x); if (a > 0) b = cos(a); else b = cos(-a); if (b) c = sqrt(b);");
    const RunEffects e = AnalyseRunEffects(m, 0, m.uses.data());
    ASSERT_TRUE(e.Followed);
    const int sin = m.FindFunction("sin"), cos = m.FindFunction("cos"), sqrt = m.FindFunction("sqrt");
    ASSERT_GE(sin, 0);
    EXPECT_TRUE(e.Called[sin] && e.AlwaysCalled[sin]);
    EXPECT_TRUE(e.Called[cos] && e.AlwaysCalled[cos]);
    EXPECT_TRUE(e.Called[sqrt]);
    EXPECT_FALSE(e.AlwaysCalled[sqrt]);
    EXPECT_FALSE(e.Called[m.FindFunction("tan")]);
}

TEST(Purity, CodeItCannotFollow)
{
    struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"[A]{ exec [B]; a = 2; }\n[B]{ a = 1; }", "an exec runs another section"},
        {"a = 1; Swap(a, &b);", "a reference that is not a plain slot number"},
    };
    for (const auto& c : cases) {
        Machine m(c.text);
        EXPECT_FALSE(AnalyseRunEffects(m, 0, m.uses.data()).Followed) << c.why;
    }
}

TEST(Purity, SectionsAndTheCodeOutsideARun)
{
    Machine m("[Begin]{ k = 5; } [body]{ a = k + x; if (x > 0) w = 1; } [End]{ e = w; Swap(&q, &a); }");
    const int body = m.SectionStart("[body]");
    ASSERT_GE(body, 0);
    const int end = RunEnd(m, body);
    ASSERT_GT(end, body);
    EXPECT_EQ(m.CodeWords()[end], T_END_SECTION);

    // The run stops at the end of its section: [End] is not part of it.
    const RunEffects e = AnalyseRunEffects(m, body, m.uses.data());
    ASSERT_TRUE(e.Followed);
    EXPECT_EQ(Names(m, e.ReadFirst), "k x");
    EXPECT_EQ(Names(m, e.Written), "a w");

    // Outside the body: k in [Begin], w and e in [End], q and a passed by
    // reference there.
    EXPECT_EQ(Names(m, SlotsUsedOutside(m, body, end + 1, m.uses.data())), "a e k q w");
    // Without knowing Swap takes references, its arguments are plain numbers.
    EXPECT_EQ(Names(m, SlotsUsedOutside(m, body, end + 1)), "e k w");
}
