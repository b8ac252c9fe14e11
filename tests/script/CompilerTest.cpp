// Code words produced for whole statements, and compile errors with their
// positions.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

namespace {

using Words = std::vector<uint16_t>;

// Compiles short scripts and compares the 16-bit words they produce, or the error code and offset
// they report, with values written out by hand. Join, W and LiteralWords build the expected
// sequence from pieces. Variable words depend on slots that exist only once the text is compiled,
// so each test compiles first and then asks the same machine for its slots. Other tests check
// which texts are accepted, when old code survives a new Compile, and two effects that show only
// when the code runs.
Words Join(std::initializer_list<Words> parts)
{
    Words out;
    for (const Words& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Words W(std::initializer_list<uint16_t> w) { return Words(w); }

int SlotOf(const CTestMachine& m, const char* name) { return m.FindVariable(name); }

TEST(Compiler, AssignmentWithCallMatchesTheDocumentedEncoding)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("y = 2*sin(x)+1;"), 0);
    ASSERT_EQ(m.ErrorCode(), ERR_NONE);
    const int s = SlotOf(m, "y"), t = SlotOf(m, "x"), i = m.FindFunction("sin");
    // The code keeps the order of the source; priorities are left to the evaluator. A literal is
    // the four words of its double, lowest first: 2.0 is 0x4000000000000000 and so ends in 0x4000.
    // Most tokens are raw numbers here, so a changed token value fails this test even where tests
    // using the names would still pass.
    const Words expected = Join({W({0xFEA0, VariableWord(s)}), W({0x0000, 0x0000, 0x0000, 0x4000}), W({0xFE89}),
                                 W({CallWord(i), VariableWord(t), 0xFE8E, 0xFE86}), W({0x0000, 0x0000, 0x0000, 0x3FF0}),
                                 W({0xFE90, T_END_PROGRAM})});
    EXPECT_EQ(m.Words(), expected) << m.Listing();
    // Functions are numbered by their place in the sorted table, and variables by first appearance
    // in the text: y is 0 and x is 1.
    EXPECT_EQ(i, 15);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 1);
}

TEST(Compiler, IfElseJumpsOverTheOtherBranch)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("if (x > 0) y = 1; else y = -1;"), 0);
    const uint16_t x = VariableWord(SlotOf(m, "x")), y = VariableWord(SlotOf(m, "y"));
    // Jump offsets count from the word after the offset. The first offset is word 1, so 16 leads
    // to word 2 + 16 = 18, where the else branch starts. The second is word 17, so 8 leads to word
    // 26, the end of the program. The -1 is not folded: it stays T_NEGATE followed by the literal
    // 1.
    const Words expected = Join({W({T_JUMP_IF_ZERO, 16, x, OperatorWord(OP_GREATER)}), LiteralWords(0), W({T_CLOSE}),
                                 W({AssignWord(0), y}), LiteralWords(1), W({T_SEMICOLON}), W({T_JUMP, 8}),
                                 W({AssignWord(0), y, T_NEGATE}), LiteralWords(1), W({T_SEMICOLON, T_END_PROGRAM})});
    EXPECT_EQ(m.Words(), expected) << m.Listing();
}

TEST(Compiler, WhileJumpsBackToItsTest)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("while (i < 3) i++;"), 0);
    const uint16_t i = VariableWord(SlotOf(m, "i"));
    // A false test goes from word 2 on by 12 to word 14, the end. The closing jump has its offset
    // in word 13, so -14 leads from word 14 back to word 0, where the test starts.
    const Words expected = Join({W({T_JUMP_IF_ZERO, 12, i, OperatorWord(OP_LESS)}), LiteralWords(3), W({T_CLOSE}),
                                 W({T_POST_INC, i, T_SEMICOLON, T_JUMP, EncodeOffset(-14), T_END_PROGRAM})});
    EXPECT_EQ(m.Words(), expected) << m.Listing();
}

TEST(Compiler, ForPlacesItsIncrementAfterTheBody)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("for (i = 0; i < 3; i++) s += i;"), 0);
    const uint16_t i = VariableWord(SlotOf(m, "i")), s = VariableWord(SlotOf(m, "s"));
    // The increment stands before the test in the text but after the body in the code. The closing
    // jump returns from word 25 by 18 to word 7, the test, so the start assignment in words 0 to 6
    // runs once.
    const Words expected = Join({W({AssignWord(0), i}), LiteralWords(0), W({T_SEMICOLON}),
                                 W({T_JUMP_IF_ZERO, 16, i, OperatorWord(OP_LESS)}), LiteralWords(3), W({T_CLOSE}),
                                 W({AssignWord(1), s, i, T_SEMICOLON}), W({T_POST_INC, i, T_SEMICOLON}),
                                 W({T_JUMP, EncodeOffset(-18), T_END_PROGRAM})});
    EXPECT_EQ(m.Words(), expected) << m.Listing();
}

struct EncodingCase {
    const char* Text;
    // A function and not a finished list, because the slots it looks up are known only after Text
    // has been compiled.
    Words (*Expected)(const CTestMachine&);
};

const EncodingCase EncodingCases[] = {
    {"a = 0.1;",
     [](const CTestMachine& m) {
         // 0.1 is 0x3FB999999999999A. Its words follow a T_LITERAL, while the 3 in the next case
         // stands without one.
         return W({AssignWord(0), VariableWord(m.FindVariable("a")), T_LITERAL, 0x999A, 0x9999, 0x9999, 0x3FB9,
                   T_SEMICOLON, T_END_PROGRAM});
     }},
    {"a = 3;",
     [](const CTestMachine& m) {
         return W({AssignWord(0), VariableWord(m.FindVariable("a")), 0, 0, 0, 0x4008, T_SEMICOLON, T_END_PROGRAM});
     }},
    {"a = !-x;",
     [](const CTestMachine& m) {
         // T_NEGATE comes before T_NOT although the text has them the other way round. Negation
         // still applies first: with x = 0 the result is 1, where negating last would give -1.
         return W({AssignWord(0), VariableWord(m.FindVariable("a")), T_NEGATE, T_NOT, VariableWord(m.FindVariable("x")),
                   T_SEMICOLON, T_END_PROGRAM});
     }},
    {"a = rnd();",
     [](const CTestMachine& m) {
         // A call without arguments is the call word alone, with no T_CLOSE after it.
         return W({AssignWord(0), VariableWord(m.FindVariable("a")), CallWord(m.FindFunction("rnd")), T_SEMICOLON,
                   T_END_PROGRAM});
     }},
    {"a %= --b;",
     [](const CTestMachine& m) {
         return W({AssignWord(5), VariableWord(m.FindVariable("a")), T_PRE_DEC, VariableWord(m.FindVariable("b")),
                   T_SEMICOLON, T_END_PROGRAM});
     }},
    {"a = (b <= c) != &b;",
     [](const CTestMachine& m) {
         const uint16_t b = VariableWord(m.FindVariable("b"));
         // &b compiles to a plain literal holding the slot number of b.
         return Join({W({AssignWord(0), VariableWord(m.FindVariable("a")), T_GROUP, b, OperatorWord(OP_LESS_EQUAL),
                         VariableWord(m.FindVariable("c")), T_CLOSE, OperatorWord(OP_NOT_EQUAL)}),
                      LiteralWords(m.FindVariable("b")), W({T_SEMICOLON, T_END_PROGRAM})});
     }},
    {"y = x; [A]{ z = 1; }",
     [](const CTestMachine& m) {
         return Join({W({AssignWord(0), VariableWord(m.FindVariable("y")), VariableWord(m.FindVariable("x")),
                         T_SEMICOLON, AssignWord(0), VariableWord(m.FindVariable("z"))}),
                      LiteralWords(1), W({T_SEMICOLON, T_END_SECTION, T_END_PROGRAM})});
     }},
    {"[A]{ exec [B]; }\n[B]{ }",
     [](const CTestMachine&) {
         // An empty section still leaves its T_END_SECTION, and the headers themselves produce no
         // words.
         return W({T_EXEC, 1, T_END_SECTION, T_END_SECTION, T_END_PROGRAM});
     }},
    {"// only a comment\nx++;",
     [](const CTestMachine& m) {
         return W({T_POST_INC, VariableWord(m.FindVariable("x")), T_SEMICOLON, T_END_PROGRAM});
     }},
};

TEST(Compiler, EncodesEachConstruct)
{
    for (const EncodingCase& c : EncodingCases) {
        CTestMachine m;
        EXPECT_EQ(m.Compile(c.Text), 0) << c.Text;
        EXPECT_EQ(m.ErrorCode(), ERR_NONE) << c.Text;
        EXPECT_EQ(m.Words(), c.Expected(m)) << c.Text << "\n" << m.Listing();
    }
}

struct ErrorCase {
    const char* Text;
    int Code;
    // Index into Text where the error is reported; it equals the text's length when the text ends
    // too early, as in "y = 3" with 5.
    int Offset;
};

// Some less obvious rules: a name that begins with a keyword is read as that keyword, so iffy and
// format fail. A missing parenthesis after a keyword is reported one past the character found: in
// "if x > 0" the x is at 3 and the offset is 4. A line break does not count as a space inside an
// expression, and "sin (" is no call. exec finds a later section only if its header starts a line
// and matches in case.
const ErrorCase ErrorCases[] = {
    {"y = ;", ERR_EXPRESSION_EXPECTED, 4},
    {"y = 3", ERR_NO_SEMICOLON, 5},
    {"sin(x;", ERR_NO_CLOSE_PAREN, 5},
    {"max(1 2);", ERR_UNKNOWN_OPERATOR, 6},
    {"max(1);", ERR_NO_COMMA, 5},
    {"max(1;2);", ERR_NO_COMMA, 5},
    {"[A] x = 1;", ERR_NO_OPEN_PAREN, 4},
    {"[A]{} [A]{}", ERR_SECTION_EXISTS, 6},
    {"[Begin]{}\n[BEGIN]{}", ERR_SECTION_EXISTS, 10},
    {"[A{ x = 1; }", ERR_NO_SECTION, 0},
    {"iffy = 1;", ERR_NO_OPEN_PAREN, 3},
    {"format = 1;", ERR_NO_OPEN_PAREN, 4},
    {"if x > 0", ERR_NO_OPEN_PAREN, 4},
    {"while", ERR_NO_OPEN_PAREN, 5},
    {"x = 1 +\n 2;", ERR_EXPRESSION_EXPECTED, 7},
    {"x = 1\n;", ERR_UNKNOWN_OPERATOR, 5},
    {"x = .5;", ERR_EXPRESSION_EXPECTED, 4},
    {"x = 1 = 2;", ERR_UNKNOWN_OPERATOR, 6},
    {"x = 1 ! 2;", ERR_UNKNOWN_OPERATOR, 6},
    {"x = 0x10;", ERR_UNKNOWN_OPERATOR, 5},
    {"x = !!y;", ERR_EXPRESSION_EXPECTED, 5},
    {"x = -!y;", ERR_EXPRESSION_EXPECTED, 5},
    {"x = - -y;", ERR_EXPRESSION_EXPECTED, 6},
    {"x = ++sin(1);", ERR_UNKNOWN_OPERATOR, 6},
    {"x = ++y++;", ERR_UNKNOWN_OPERATOR, 7},
    {"x = foo(1);", ERR_UNDEFINED_FUNCTION, 4},
    {"x = sin (1);", ERR_UNKNOWN_OPERATOR, 8},
    {"x = \"abc;", ERR_UNBALANCED, 5},
    {"{ x = 1;", ERR_UNBALANCED, 8},
    {"x = (1;", ERR_NO_CLOSE_PAREN, 6},
    {"if (1; x = 1;", ERR_NO_CLOSE_PAREN, 5},
    {"exec A;", ERR_NO_SECTION, 5},
    {"exec [A;", ERR_UNBALANCED, 7},
    {"exec [A];", ERR_NO_SECTION, 5},
    {"[A]{ exec [A] ; }", ERR_NO_TERMINATOR, 13},
    {"exec [b];\n[B]{ }", ERR_NO_SECTION, 5},
    {"exec [B]; [B]{ }", ERR_NO_SECTION, 5},
    {"exec [B]; x = \"\n[B]\";", ERR_NO_SECTION, 5},
    {"global a b;", ERR_NO_TERMINATOR, 9},
    {"global ;", ERR_EXPRESSION_EXPECTED, 7},
    {"for (i = 0; i < 3;) x = 1;", ERR_EXPRESSION_EXPECTED, 18},
    {"for (i = 0; ; i++) x = 1;", ERR_EXPRESSION_EXPECTED, 12},
    {"for (i = 0; i < 3; while (0) i++;) x = 1;", ERR_EXPRESSION_EXPECTED, 19},
    {"for (i = 0; i < 3; for (;1;x++) x++) x = 1;", ERR_EXPRESSION_EXPECTED, 19},
    {"for (i = 0; i < 3; { i++; }) x = 1;", ERR_EXPRESSION_EXPECTED, 19},
    {"x = rnd(", ERR_NO_SEMICOLON, 8},
    {"x = 1;\n[A]", ERR_NO_OPEN_PAREN, 10},
};

TEST(Compiler, ReportsErrorCodesAndPositions)
{
    for (const ErrorCase& c : ErrorCases) {
        CTestMachine m;
        const int offset = m.Compile(c.Text);
        // The return value alone does not prove success: "[A{ x = 1; }" fails at offset 0, which
        // is also what a good compilation returns.
        EXPECT_EQ(m.ErrorCode(), c.Code) << c.Text;
        EXPECT_EQ(offset, c.Offset) << c.Text;
        EXPECT_EQ(m.ErrorOffset(), c.Offset) << c.Text;
        // Compares addresses, not characters: the position points into the very text that was
        // passed in.
        EXPECT_EQ(m.ErrorPosition(), c.Text + c.Offset) << c.Text;
        EXPECT_FALSE(m.HasCode()) << c.Text;
    }
}

TEST(Compiler, AcceptsWhatTheLanguageAllows)
{
    // Counterparts to the error cases: a for may lack its start but not its test, "3." is a number
    // but ".5" is not, and exec [b] finds [B] when that section was defined earlier.
    const char* texts[] = {
        "for (;i < 3; i++) x = 1;",
        "for (i = 0; i < 3; i += 1) { x = x + i; }",
        "[A]{ exec [B]; }\n  \t[B]{ x = 1; }",
        "[B]{ x = 1; }\n[A]{ exec [b]; }",
        "x = 1;;; // trailing comment",
        "x = 1.5e3 + 2E-2 + 3.;",
        "x = \"multi\nline\";",
        "if (x) { } else { }",
        "Derivative = 1;", // starts with no keyword
        "y = x; [A]\n{ z = 1; }",
    };
    for (const char* text : texts) {
        CTestMachine m;
        EXPECT_EQ(m.Compile(text), 0) << text;
        EXPECT_EQ(m.ErrorCode(), ERR_NONE) << text;
        EXPECT_TRUE(m.HasCode()) << text;
    }
}

TEST(Compiler, EmptyTextKeepsTheOldCode)
{
    CTestMachine m;
    EXPECT_EQ(m.Compile(""), 0);
    EXPECT_FALSE(m.HasCode());
    ASSERT_EQ(m.Compile("x = 1;"), 0);
    const Words before = m.Words();
    // Text with nothing to compile succeeds without replacing the code, so a result of 0 does not
    // mean that new code is in place.
    EXPECT_EQ(m.Compile("   \n\t// just words\n  "), 0);
    EXPECT_EQ(m.ErrorCode(), ERR_NONE);
    EXPECT_EQ(m.Words(), before);
}

TEST(Compiler, FailedCompilationKeepsTheOldCode)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("x = 1;"), 0);
    const Words before = m.Words();
    m.Compile("x = ;");
    EXPECT_EQ(m.ErrorCode(), ERR_EXPRESSION_EXPECTED);
    EXPECT_EQ(m.Words(), before);
}

TEST(Compiler, CommentAfterIfConditionIsTheWholeFirstStatement)
{
    CTestMachine m;
    // The comment counts as the statement guarded by the if, so y = 1 lies outside it and runs
    // although the condition is 0.
    ASSERT_EQ(m.Compile("if (0) // never\ny = 1;"), 0);
    EXPECT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("y"), 1.0);
}

TEST(Compiler, StringLiteralsGoToThePool)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("a = \"one\"; b = \"two\";"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    // The value of a string literal is its offset in the pool, held as a double like other values.
    EXPECT_STREQ(m.StringPool() + static_cast<int>(m.Value("a")), "one");
    EXPECT_STREQ(m.StringPool() + static_cast<int>(m.Value("b")), "two");
}

} // namespace
