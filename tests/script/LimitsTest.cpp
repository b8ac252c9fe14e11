// Every table limit, at the limit and one beyond, and the nesting limit.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

namespace {

// Built by appending: "literal" + std::to_string(i) trips a false
// -Wrestrict of g++ 12 at -O3.
std::string Numbered(const char* prefix, int i)
{
    std::string out = prefix;
    out += std::to_string(i);
    return out;
}

// Joins prefix0 to prefix(count - 1) and puts the separator only between two names: Names("g", 3,
// ", ") gives "g0, g1, g2". A count of 0 gives an empty string.
std::string Names(const char* prefix, int count, const char* separator)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += separator;
        out += Numbered(prefix, i);
    }
    return out;
}

// Each variable gets its own index as its value, so reading the last one back shows that it has a
// cell of its own. Each statement ends in a newline, so text appended to the result starts exactly
// at offset size().
std::string Assignments(const char* prefix, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Numbered(prefix, i) + " = " + std::to_string(i) + ";\n";
    return out;
}

TEST(Limits, SixtyFourLocalsAndNoMore)
{
    CTestMachine m;
    const std::string ok = Assignments("v", 64);
    // Compile returns the offset of the error, or 0 on success. An error at offset 0 returns 0 as
    // well, so ErrorCode has to be asked too.
    EXPECT_EQ(m.Compile(ok.c_str()), 0);
    EXPECT_EQ(m.ErrorCode(), ERR_NONE);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("v63"), 63.0);

    CTestMachine over;
    const std::string text = ok + "extra = 1;";
    // v0 to v63 take the 64 local cells, so the error falls on the next new name, extra, which
    // starts where ok ends.
    EXPECT_EQ(over.Compile(text.c_str()), static_cast<int>(ok.size()));
    EXPECT_EQ(over.ErrorCode(), ERR_TOO_MANY_LOCALS);
}

TEST(Limits, NinetyNineNames)
{
    // Globals give their cells back, so names can outnumber local cells.
    CTestMachine m;
    const std::string globals = "global " + Names("g", 48, ", ") + ";\n";
    // 48 globals and 51 locals make 99 names, while only the 51 locals keep a local cell, well
    // below 64.
    const std::string ok = globals + Assignments("v", 51);
    EXPECT_EQ(m.Compile(ok.c_str()), 0);
    EXPECT_EQ(m.ErrorCode(), ERR_NONE);
    EXPECT_EQ(m.NameCount(), 99);

    CTestMachine over;
    const std::string text = globals + Assignments("v", 52);
    over.Compile(text.c_str());
    EXPECT_EQ(over.ErrorCode(), ERR_TOO_MANY_NAMES);
    // v0 to v50 bring the table to 48 + 51 = 99 names, so v51 is the hundredth and the error must
    // point at it. The 52 locals are still under their own limit, so the two errors cannot be
    // confused.
    EXPECT_EQ(over.ErrorOffset(), static_cast<int>(text.rfind("v51")));

    CTestMachine bound;
    double cell = 0;
    // Bound variables fill the same name table. They can share one cell here because the test
    // counts names, not values.
    for (int i = 0; i < MAX_NAMES; ++i)
        ASSERT_TRUE(bound.BindVariable(Numbered("b", i).c_str(), &cell));
    EXPECT_FALSE(bound.BindVariable("one_more", &cell));
    // The text uses only b1, which the table already holds. The error comes from the refused bind
    // above, which the machine remembers and reports at the next compilation.
    bound.Compile("b1 = 1;");
    EXPECT_EQ(bound.ErrorCode(), ERR_TOO_MANY_NAMES);
}

TEST(Limits, FortyEightGlobalsPerProcess)
{
    CTestMachine first;
    const std::string ok = "global " + Names("g", 48, ", ") + ";";
    EXPECT_EQ(first.Compile(ok.c_str()), 0);
    EXPECT_EQ(first.ErrorCode(), ERR_NONE);
    // The table is full: a second machine sharing it finds the old names
    // but cannot add one.
    CScriptMachine second;
    second.SetGlobalTable(first.Table);
    EXPECT_EQ(second.Compile("global g47, g0;"), 0);
    EXPECT_EQ(second.ErrorCode(), ERR_NONE);
    // Offset 11 is where fresh starts: "global " is 7 characters and "g0, " is 4 more. g0 passes
    // because it is found, not added.
    EXPECT_EQ(second.Compile("global g0, fresh;"), 11);
    EXPECT_EQ(second.ErrorCode(), ERR_TOO_MANY_GLOBALS);
}

TEST(Limits, NinetyNineFunctions)
{
    struct CHost : CTestMachine {
        double F(double a) { return a; }
    } m;
    // Built-ins count towards the limit. With 21 of them and 99 places, the loop adds f0 to f77.
    for (int i = 0; i < MAX_FUNCTIONS - BUILTIN_FUNCTION_COUNT; ++i)
        ASSERT_TRUE(m.RegisterFunction(Numbered("f", i).c_str(), 1, FN_HOST, &m, &CHost::F)) << i;
    EXPECT_EQ(m.FunctionCount(), MAX_FUNCTIONS);
    // Calls the last and the first host function with a built-in between them, so lookup in the
    // full table must still find each: 3 + 0 + 1 = 4.
    ASSERT_EQ(m.Compile("r = f77(3) + sin(0) + f0(1);"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("r"), 4.0);
    // f78 is a new name, so it is refused for lack of room and not as a duplicate.
    EXPECT_FALSE(m.RegisterFunction("f78", 1, FN_HOST, &m, &CHost::F));
    EXPECT_EQ(m.FunctionCount(), MAX_FUNCTIONS);
    m.Compile("r = 1;");
    EXPECT_EQ(m.ErrorCode(), ERR_TOO_MANY_FUNCTIONS);
}

TEST(Limits, EightSections)
{
    std::string ok;
    // Each section stores its own number in the one variable x, so x = 7 after running only [S7]
    // shows that the right body ran.
    for (int i = 0; i < 8; ++i)
        ok += Numbered("[S", i) + "]{ x = " + std::to_string(i) + "; }\n";
    CTestMachine m;
    EXPECT_EQ(m.Compile(ok.c_str()), 0);
    EXPECT_EQ(m.SectionCount(), 8);
    ASSERT_EQ(m.RunSection("[S7]"), ERR_NONE);
    EXPECT_EQ(m.Value("x"), 7.0);

    CTestMachine over;
    const std::string text = ok + "[S8]{ }";
    EXPECT_EQ(over.Compile(text.c_str()), static_cast<int>(ok.size()));
    EXPECT_EQ(over.ErrorCode(), ERR_TOO_MANY_SECTIONS);

    // A forward exec counts as a section as well.
    CTestMachine forward;
    // Cutting after the first newline drops the old [S0] and keeps [S1] to [S7]. With the new [S0]
    // and [Later] the text names nine sections.
    const std::string ahead = "[S0]{ exec [Later]; }\n" + ok.substr(ok.find('\n') + 1) + "[Later]{ }";
    forward.Compile(ahead.c_str());
    EXPECT_EQ(forward.ErrorCode(), ERR_TOO_MANY_SECTIONS);
}

TEST(Limits, CodeOfTwoThousandFortyEightWords)
{
    // "x = 1+1+...+1;" takes 2 + 5 per operand + the end word.
    auto text = [](int operands) {
        std::string t = "x = 1";
        for (int i = 1; i < operands; ++i)
            t += "+1";
        return t + ";";
    };
    CTestMachine m;
    // 2 + 5 * 409 + 1 = 2048 words.
    EXPECT_EQ(m.Compile(text(409).c_str()), 0);
    EXPECT_EQ(m.ErrorCode(), ERR_NONE);
    EXPECT_EQ(m.CodeLength(), MAX_CODE_WORDS);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("x"), 409.0);

    CTestMachine over;
    // One operand more needs 2 + 5 * 410 + 1 = 2053 words. The failed compilation must leave no
    // code, not a program cut off at the limit.
    over.Compile(text(410).c_str());
    EXPECT_EQ(over.ErrorCode(), ERR_CODE_TOO_LONG);
    EXPECT_FALSE(over.HasCode());
}

TEST(Limits, NameLengths)
{
    CTestMachine m;
    // The name has 21 letters, one more than a variable may have. It starts at offset 0, so the
    // return value alone looks like success.
    EXPECT_EQ(m.Compile("abcdefghijklmnopqrstu = 1;"), 0);
    EXPECT_EQ(m.ErrorCode(), ERR_NAME_TOO_LONG);
    EXPECT_EQ(m.Compile("y = 2 * abcdefghijklmnopqrstu;"), 8);
    EXPECT_EQ(m.ErrorCode(), ERR_NAME_TOO_LONG);
    EXPECT_EQ(m.Compile("global abcdefghijklmnopqrstu;"), 7);
    EXPECT_EQ(m.ErrorCode(), ERR_NAME_TOO_LONG);

    CTestMachine sections;
    EXPECT_EQ(sections.Compile("[abcdefghijklmnopq]{ x = 1; }"), 0); // 19 with the brackets
    EXPECT_EQ(sections.ErrorCode(), ERR_NONE);
    // 18 letters and two brackets make 20 characters, one too many, because the brackets count
    // towards the length.
    EXPECT_EQ(sections.Compile("[abcdefghijklmnopqr]{ x = 1; }"), 0);
    EXPECT_EQ(sections.ErrorCode(), ERR_SECTION_NAME_TOO_LONG);
    EXPECT_EQ(sections.Compile("x = 1; exec [abcdefghijklmnopqr];"), 12);
    EXPECT_EQ(sections.ErrorCode(), ERR_SECTION_NAME_TOO_LONG);
}

TEST(Limits, ManyPendingOperatorsGiveTheRightValue)
{
    // Rising priorities, then falling ones, on one level, many times over.
    std::string expression = "1";
    double expected = 1;
    // Within a round each operator binds tighter than the one before it, so they wait on each
    // other until the next | settles them. The result stays 1 however many rounds are added.
    for (int i = 0; i < 50; ++i) {
        expression += " | 0 == 0 < 1 + 2 % 3 * 1 ^ 1";
        expected = 1; // 0 == (0 < (1 + (2 % (3 * 1)))) is 0; 1 | 0 is 1
    }
    CTestMachine m;
    const std::string text = "r = " + expression + ";";
    ASSERT_EQ(m.Compile(text.c_str()), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("r"), expected);
}

std::string Nested(int depth) { return "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";"; }

TEST(Limits, NestingDepthIsBounded)
{
    // A statement and its expression take two levels of the limit.
    CTestMachine m;
    ASSERT_EQ(m.Compile(Nested(MAX_NESTING_DEPTH - 2).c_str()), 0);
    ASSERT_EQ(m.ErrorCode(), ERR_NONE);
    EXPECT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("x"), 1.0);

    // Different ways to nest: parentheses, calls, blocks, if, for and unary minus, from one level
    // past the limit up to 100000. The calls and blocks are never closed, so the depth error must
    // not wait for the end of the text.
    const std::string deep[] = {
        Nested(MAX_NESTING_DEPTH - 1),
        Nested(100000),
        "x = " +
            [] {
                std::string s;
                for (int i = 0; i < 5000; ++i)
                    s += "sin(";
                return s;
            }() +
            "1",
        std::string(100000, '{'),
        [] {
            std::string s;
            for (int i = 0; i < 20000; ++i)
                s += "if (1) ";
            return s + "x = 1;";
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 20000; ++i)
                s += "for (;1;x++) ";
            return s + "x = 1;";
        }(),
        "x = " + std::string(100000, '-') + "1;",
    };
    for (const std::string& text : deep) {
        CTestMachine d;
        d.Compile(text.c_str());
        EXPECT_TRUE(d.ErrorCode() == ERR_TOO_DEEP || d.ErrorCode() == ERR_EXPRESSION_EXPECTED)
            << d.ErrorCode() << " " << text.substr(0, 40);
        // Rows of parentheses, blocks and ifs must give the depth error itself. The sin, for and
        // minus rows may be refused with either code.
        if (text.compare(0, 5, "x = (") == 0 || text[0] == '{' || text[0] == 'i') {
            EXPECT_EQ(d.ErrorCode(), ERR_TOO_DEEP) << text.substr(0, 40);
        }
        EXPECT_FALSE(d.HasCode());
    }
}

TEST(Limits, NestedForIncrementsCompileInLinearTime)
{
    // Each "for" reads its increment twice; one nested in another's
    // increment would double the work per level. It is refused at once.
    std::string text;
    // "for (;1;" is 8 characters, so the second "for" starts at offset 8, where the first
    // increment is expected. Doubling over 200 levels would never finish.
    for (int i = 0; i < 200; ++i)
        text += "for (;1;";
    text += "x++";
    CTestMachine m;
    m.Compile(text.c_str());
    EXPECT_EQ(m.ErrorCode(), ERR_EXPRESSION_EXPECTED);
    EXPECT_EQ(m.ErrorOffset(), 8);
}

TEST(Limits, EndlessExecStopsWithTheNestingCode)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("[A]{ n = n + 1; exec [A]; after = 1; }"), 0);
    // Each run of [A] adds 1 to n before it takes another level, so n ends as the number of runs
    // allowed. The error also ends the runs still waiting, which is why after stays 0.
    EXPECT_EQ(m.RunSection("[A]"), ERR_TOO_DEEP);
    EXPECT_EQ(m.Value("n"), static_cast<double>(MAX_NESTING_DEPTH));
    EXPECT_EQ(m.Value("after"), 0.0);
    // Mutual recursion too.
    m.Reset();
    ASSERT_EQ(m.Compile("[A]{ exec [B]; }\n[B]{ k++; exec [A]; }"), 0);
    EXPECT_EQ(m.RunSection("[A]"), ERR_TOO_DEEP);
    // The machine is usable afterwards: the depth went back to zero.
    m.Reset();
    ASSERT_EQ(m.Compile("[A]{ n = 5; }"), 0);
    EXPECT_EQ(m.RunSection("[A]"), ERR_NONE);
    EXPECT_EQ(m.Value("n"), 5.0);
}

TEST(Limits, DeepestExecWithDeepestExpressionRuns)
{
    // Every allowed level used at once, by exec runs and parentheses
    // together, must run on a default stack (sanitizers included).
    CTestMachine m;
    // n counts the runs, and the innermost one takes the else branch. With a limit of 200, runs 1
    // to 99 would exec again and run 100 would evaluate n inside 98 parentheses, the two left out
    // making room for the statement and its expression.
    const std::string text = "[A]{ n = n + 1; if (n < " + std::to_string(MAX_NESTING_DEPTH / 2) +
                             ") exec [A]; else x = " + std::string(MAX_NESTING_DEPTH / 2 - 2, '(') + "n" +
                             std::string(MAX_NESTING_DEPTH / 2 - 2, ')') + "; }";
    ASSERT_EQ(m.Compile(text.c_str()), 0);
    EXPECT_EQ(m.RunSection("[A]"), ERR_NONE);
    EXPECT_EQ(m.Value("x"), MAX_NESTING_DEPTH / 2);
}

} // namespace
