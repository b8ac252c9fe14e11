// Sections, exec, and global variables shared between machines.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

namespace {

// Begins with lookups that run nothing, then runs one section to show that the other's statements
// stay out of it.
TEST(Sections, NamesIgnoreCaseAndMatchTheStartOfTheText)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("[Begin]{ a = 1; }\n[body]{ b = 2; }"), 0);
    EXPECT_EQ(m.FindSection("[begin]"), 0);
    EXPECT_EQ(m.FindSection("[BODY]"), 1);
    // The section's whole name must open the text passed in. What follows the name is ignored, but
    // a text shorter than the name, like the next one, finds nothing.
    EXPECT_EQ(m.FindSection("[body] and more"), 1);
    EXPECT_EQ(m.FindSection("[bod"), -1);
    EXPECT_EQ(m.FindSection("[Init]"), -1);
    // A null name stands for the start of the code, while an unknown name gives -1.
    EXPECT_EQ(m.SectionStart(nullptr), 0);
    EXPECT_EQ(m.SectionStart("[body]"), m.SectionAt(1).CodeOffset);
    EXPECT_EQ(m.SectionStart("[End]"), -1);
    EXPECT_EQ(m.RunSection("[BEGIN]"), ERR_NONE);
    EXPECT_EQ(m.Value("a"), 1.0);
    // Value() gives NaN for a name without a cell, so 0.0 shows that b exists and was never
    // assigned.
    EXPECT_EQ(m.Value("b"), 0.0);
}

TEST(Sections, MissingSectionRunsNothing)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("x = 1;"), 0);
    // The error is both returned and kept in ErrorCode(). The statements outside any section are
    // not run instead.
    EXPECT_EQ(m.RunSection("[Init]"), ERR_NO_SECTION);
    EXPECT_EQ(m.ErrorCode(), ERR_NO_SECTION);
    EXPECT_EQ(m.Value("x"), 0.0);
}

TEST(Sections, StatementsBeforeTheFirstHeaderRunOnIntoIt)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("y = 3; [A]{ z = 1; } [B]{ w = 1; }"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("y"), 3.0);
    EXPECT_EQ(m.Value("z"), 1.0);
    EXPECT_EQ(m.Value("w"), 0.0); // [A] ends at its T_END_SECTION
}

TEST(Sections, StatementsAfterABlockBelongToThatSection)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("[A]{ a = 1; } b = 2;\n[B]{ c = 3; }"), 0);
    // The closing brace does not end the section: b = 2 still runs, and the next header stops it.
    ASSERT_EQ(m.RunSection("[A]"), ERR_NONE);
    EXPECT_EQ(m.Value("b"), 2.0);
    EXPECT_EQ(m.Value("c"), 0.0);
}

TEST(Sections, LocalsKeepTheirValuesBetweenRuns)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("[Init]{ k = 10; }\n[body]{ k = k + 1; }"), 0);
    ASSERT_EQ(m.RunSection("[Init]"), ERR_NONE);
    ASSERT_EQ(m.RunSection("[body]"), ERR_NONE);
    ASSERT_EQ(m.RunSection("[body]"), ERR_NONE);
    // Nothing resets the cells between runs, so k goes 10, 11, 12.
    EXPECT_EQ(m.Value("k"), 12.0);
}

TEST(Sections, ExecRunsForwardAndBackwardSections)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("[A]{ n = n + 1; exec [B]; n = n * 10; }\n"
                        "\t [B]{ n = n + 2; }\n"
                        "[C]{ exec [b]; exec [A]; }"),
              0);
    ASSERT_EQ(m.RunSection("[A]"), ERR_NONE);
    // n starts at 0: 1 in [A], 3 after [B], then 30 once control is back in [A].
    EXPECT_EQ(m.Value("n"), 30.0);
    ASSERT_EQ(m.RunSection("[C]"), ERR_NONE);
    // [C] starts from the 30 left by the first run. [B] makes it 32, then [A] gives 33, 35 and
    // 350.
    EXPECT_EQ(m.Value("n"), (32.0 + 1 + 2) * 10);
}

TEST(Sections, ExecMayRecurseUnderItsOwnCondition)
{
    CTestMachine m;
    // n++ has to come before the exec, or the condition would never turn false. The call that
    // finds n at 100 does nothing, and the nested calls return.
    ASSERT_EQ(m.Compile("[F]{ if (n < 100) { n++; exec [F]; } }"), 0);
    EXPECT_EQ(m.RunSection("[F]"), ERR_NONE);
    EXPECT_EQ(m.Value("n"), 100.0);
}

TEST(Sections, ErrorInsideExecStopsTheCallerToo)
{
    struct CHost : CTestMachine {
        double Fail()
        {
            // The host function returns normally. Only the error code tells the machine to stop,
            // in [B] and in [A] that called it.
            SetErrorCode(77);
            return 0;
        }
    } m;
    ASSERT_TRUE(m.RegisterFunction("Fail", 0, FN_HOST, &m, &CHost::Fail));
    ASSERT_EQ(m.Compile("[A]{ exec [B]; after = 1; }\n[B]{ Fail(); }"), 0);
    EXPECT_EQ(m.RunSection("[A]"), 77);
    EXPECT_EQ(m.Value("after"), 0.0);
}

class GlobalsTest : public ::testing::Test {
protected:
    GlobalTable* Table = nullptr;
    // The machines are locals of the test body, so they are gone before the table they point to is
    // deleted.
    void TearDown() override { delete Table; }
};

TEST_F(GlobalsTest, TwoMachinesShareOneTable)
{
    // Plain machines, because each CTestMachine makes a table of its own and deletes it.
    CScriptMachine first, second;
    Table = first.SetGlobalTable(nullptr);
    EXPECT_EQ(second.SetGlobalTable(Table), Table);
    ASSERT_EQ(first.Compile("global n; [Timer]{ n = n + 1; }"), 0);
    ASSERT_EQ(second.Compile("global N; [body]{ seen = n; }"), 0);
    ASSERT_EQ(first.RunSection("[Timer]"), ERR_NONE);
    ASSERT_EQ(first.RunSection("[Timer]"), ERR_NONE);
    ASSERT_EQ(second.RunSection("[body]"), ERR_NONE);
    EXPECT_EQ(*second.VariableCell("seen"), 2.0);
    // n and N share one entry, whose name has length 1. The next entry is still unused, with
    // length 0.
    EXPECT_EQ(Table->Entries[0].Length, 1);
    EXPECT_EQ(Table->Entries[1].Length, 0);
}

TEST_F(GlobalsTest, NamesThatDifferInLengthAreDifferentGlobals)
{
    CScriptMachine first, second;
    Table = first.SetGlobalTable(nullptr);
    second.SetGlobalTable(Table);
    ASSERT_EQ(first.Compile("global a; a = 1;"), 0);
    ASSERT_EQ(second.Compile("global ab; ab = 2;"), 0);
    ASSERT_EQ(first.Run(), ERR_NONE);
    ASSERT_EQ(second.Run(), ERR_NONE);
    EXPECT_EQ(Table->Entries[0].Value, 1.0);
    // If only the common letters were compared, ab would land in the entry of a and overwrite its
    // 1.
    EXPECT_EQ(Table->Entries[1].Value, 2.0);
}

TEST_F(GlobalsTest, InitialValueIsStoredAgainAtEveryCompilation)
{
    CScriptMachine m;
    Table = m.SetGlobalTable(nullptr);
    const char* text = "global k = 5; [Init]{ k = k + 1; }";
    for (int round = 0; round < 3; ++round) {
        m.Reset();
        ASSERT_EQ(m.Compile(text), 0);
        ASSERT_EQ(m.RunSection("[Init]"), ERR_NONE);
        // Each compilation puts 5 back before the run adds 1, so the result is 6 in every round,
        // not 6, 7, 8.
        EXPECT_EQ(*m.VariableCell("k"), 6.0) << round;
    }
    // Without an initial value the last value stays.
    m.Reset();
    ASSERT_EQ(m.Compile("global k; [Init]{ k = k + 1; }"), 0);
    ASSERT_EQ(m.RunSection("[Init]"), ERR_NONE);
    EXPECT_EQ(*m.VariableCell("k"), 7.0);
}

TEST_F(GlobalsTest, DeclarationReachesUsesWrittenBeforeIt)
{
    CScriptMachine m;
    Table = m.SetGlobalTable(nullptr);
    ASSERT_EQ(m.Compile("a = 4; global a = 1, b = -2.5e1, c =, d;"), 0);
    // These values are there before Run(): the declaration stores them while compiling. An empty
    // initialiser, as for c, leaves 0.
    EXPECT_EQ(Table->Entries[0].Value, 1.0);
    EXPECT_EQ(Table->Entries[1].Value, -25.0);
    EXPECT_EQ(Table->Entries[2].Value, 0.0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    // The assignment compiled ahead of the declaration writes to the global entry, not to a local.
    EXPECT_EQ(Table->Entries[0].Value, 4.0);
    // Each local made for a declared name was the last one made, and went back.
    EXPECT_EQ(m.LocalCount(), 0);
    ASSERT_EQ(m.Compile("p = 1; q = 2; global p;"), 0);
    EXPECT_EQ(m.LocalCount(), 2); // p's cell was not the last one: it stays used
}

TEST_F(GlobalsTest, BoundNameDeclaredGlobalLeavesTheHostCell)
{
    CScriptMachine m;
    Table = m.SetGlobalTable(nullptr);
    double x = 3.0;
    ASSERT_TRUE(m.BindVariable("x", &x));
    ASSERT_EQ(m.Compile("global x; x = x * 2;"), 0);
    EXPECT_EQ(Table->Entries[0].Value, 3.0); // the host's value at the declaration
    ASSERT_EQ(m.Run(), ERR_NONE);
    // The script's x now names the table entry, so the run doubles the copy to 6 and the host's
    // variable keeps its 3.
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(Table->Entries[0].Value, 6.0);
}

TEST(Globals, WithoutATableTheDeclarationFails)
{
    // A CTestMachine would not do here, since its constructor sets a table.
    CScriptMachine m;
    EXPECT_EQ(m.Compile("global a;"), 7);
    EXPECT_EQ(m.ErrorCode(), ERR_NO_GLOBAL_SPACE);
}

} // namespace
