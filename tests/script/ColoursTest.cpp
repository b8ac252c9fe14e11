// Colouring spans, text places and section headers of scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "script/ScriptColours.h"

namespace {

// A host that registers one function of its own beside the built-ins.
class CHostMachine : public CTestMachine {
public:
    CHostMachine() { RegisterFunction("Wobble", 1, FN_HOST, this, &CHostMachine::Wobble); }
    double Wobble(double v) { return v; }
};

struct Expected {
    const char* text; // the span's characters
    uint8_t kind;
};

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Every span as its text and kind, in order.
std::vector<std::pair<std::string, int>> Spans(const std::string& script)
{
    CHostMachine m;
    const CScriptColours colours(&m);
    const std::u16string text = Wide(script);
    std::vector<ScriptSpan> spans;
    colours.ColourText(text, spans);
    std::vector<std::pair<std::string, int>> out;
    for (const ScriptSpan& s : spans)
        out.emplace_back(script.substr(static_cast<std::size_t>(s.Start), static_cast<std::size_t>(s.Length)), s.Kind);
    return out;
}

TEST(ScriptColours, KindsOfTheLanguage)
{
    struct Case {
        const char* script;
        std::vector<Expected> spans;
    };
    const Case cases[] = {
        {"y = sin(x) * 2.5e-3;", {{"sin", SPAN_BUILTIN}, {"2.5e-3", SPAN_NUMBER}}},
        {"IF (x < 1) y = 0; Else y = .5;",
         {{"IF", SPAN_KEYWORD}, {"1", SPAN_NUMBER}, {"0", SPAN_NUMBER}, {"Else", SPAN_KEYWORD}, {".5", SPAN_NUMBER}}},
        {"while (x) x--; for (;;) exec [a]; global g;",
         {{"while", SPAN_KEYWORD}, {"for", SPAN_KEYWORD}, {"exec", SPAN_KEYWORD}, {"global", SPAN_KEYWORD}}},
        {"  [Init] { y = 1; }", {{"[Init]", SPAN_SECTION}, {"1", SPAN_NUMBER}}},
        {"y = 1; // sin(2) \"x\"\r\ny = 3;",
         {{"1", SPAN_NUMBER}, {"// sin(2) \"x\"", SPAN_COMMENT}, {"3", SPAN_NUMBER}}},
        {"Wobble(\"a 1 // b\"); Wobble(2);",
         {{"Wobble", SPAN_HOST}, {"\"a 1 // b\"", SPAN_STRING}, {"Wobble", SPAN_HOST}, {"2", SPAN_NUMBER}}},
        // A string runs over lines of every break kind.
        {"Wobble(\"a\r\nb\rc\nd\"); y = 2;",
         {{"Wobble", SPAN_HOST},
          {"\"a", SPAN_STRING},
          {"b", SPAN_STRING},
          {"c", SPAN_STRING},
          {"d\"", SPAN_STRING},
          {"2", SPAN_NUMBER}}},
        // Names that are no function or keyword stay plain: an unknown call,
        // a variable named like a function, a keyword inside a longer name.
        {"y = nosuch(x) + sin + iffy + x2;", {}},
        // A header only starts a line; an index in brackets is not one.
        {"y = [b];", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> want;
        for (const Expected& e : c.spans)
            want.emplace_back(e.text, e.kind);
        EXPECT_EQ(Spans(c.script), want) << c.script;
    }
}

TEST(ScriptColours, FunctionsFollowTheMachineTable)
{
    // Without a host table "Wobble" is nothing; the built-ins are the
    // machine's own.
    CTestMachine plain;
    const CScriptColours colours(&plain);
    std::vector<ScriptSpan> spans;
    colours.ColourText(u"Wobble(1) + cos(1)", spans);
    const std::vector<ScriptSpan> want = {{7, 1, SPAN_NUMBER}, {12, 3, SPAN_BUILTIN}, {16, 1, SPAN_NUMBER}};
    EXPECT_EQ(spans, want);
}

TEST(ScriptColours, LineStateCarriesAnOpenString)
{
    CTestMachine m;
    const CScriptColours colours(&m);
    std::vector<ScriptSpan> spans;
    EXPECT_EQ(colours.ColourLine(u"Puts(\"open", LINE_PLAIN, spans), LINE_IN_STRING);
    EXPECT_EQ(colours.ColourLine(u"still", LINE_IN_STRING, spans), LINE_IN_STRING);
    EXPECT_EQ(colours.ColourLine(u"done\" + 1", LINE_IN_STRING, spans), LINE_PLAIN);
    const std::vector<ScriptSpan> want = {
        {5, 5, SPAN_STRING}, {0, 5, SPAN_STRING}, {0, 5, SPAN_STRING}, {8, 1, SPAN_NUMBER}};
    EXPECT_EQ(spans, want);
}

TEST(ScriptColours, CodeUnitsReadAsTheirLowByte)
{
    // U+0173 reads as 's' (0x73), as the compiler is given it.
    CTestMachine m;
    const CScriptColours colours(&m);
    std::vector<ScriptSpan> spans;
    colours.ColourText(u"\u0173in(1)", spans);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans[0], (ScriptSpan{0, 3, SPAN_BUILTIN}));
}

TEST(ScriptColours, TextPlaces)
{
    struct Case {
        const char16_t* text;
        int offset, line, column;
    };
    const Case cases[] = {
        {u"abc", 0, 1, 1},
        {u"abc", 2, 1, 3},
        {u"abc", 99, 1, 4},
        {u"a\r\nbc", 3, 2, 1},
        {u"a\r\nbc", 4, 2, 2},
        {u"a\r\nbc", 1, 1, 2},
        {u"a\rb\nc\r\n\r\nd", 3, 2, 2},
        {u"a\rb\nc\r\n\r\nd", 9, 5, 1},
        {u"\tx", 1, 1, 2},
        {u"abc", -4, 1, 1},
    };
    for (const Case& c : cases) {
        const ScriptPlace p = ScriptTextPlace(c.text, c.offset);
        EXPECT_EQ(p.Line, c.line) << c.offset;
        EXPECT_EQ(p.Column, c.column) << c.offset;
    }
}

TEST(ScriptColours, SectionHeaders)
{
    const std::u16string text = u"Puts(\"\r\n[Init]\");\r\n// [Init]\r\n  [init] { y = 1; }\n[Timer] { }";
    int length = 0;
    EXPECT_EQ(FindSectionHeader(text, "[Init]", length), 32);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(FindSectionHeader(text, "[Timer]", length), 50);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(FindSectionHeader(text, "[body]", length), -1);
    EXPECT_EQ(length, 0);
}

} // namespace
