// The script field's indentation rules as text edits.
#include <gtest/gtest.h>

#include "app/ScriptKeys.h"

namespace {

TEST(ScriptKeys, BraceDepthNeverGoesBelowZero)
{
    struct Row {
        const char16_t* text;
        int depth;
    } rows[] = {
        {u"", 0}, {u"{", 1}, {u"{{}", 1}, {u"}}{", 1}, {u"}{", 1}, {u"{}}", 0}, {u"[Init]{ y=5; }", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(r.text).size()));
        EXPECT_EQ(BraceDepth(r.text), r.depth);
    }
    EXPECT_EQ(BraceDepth(u"{\n\t{\n", 2), 1); // only the text before the position
}

TEST(ScriptKeys, CloseBraceTakesBackTheTabInsideABlock)
{
    // "{", Return, then "}" on the indented line.
    ScriptEdit r = TypeCloseBrace(u"{\n\t", 3, 3);
    EXPECT_EQ(r.text, u"{\n}");
    EXPECT_EQ(r.selStart, 3);
    EXPECT_EQ(r.selEnd, 3);
}

TEST(ScriptKeys, CloseBraceIsInsertedOutsideABlockOrAfterOtherText)
{
    ScriptEdit outside = TypeCloseBrace(u"y=x;\t", 5, 5); // depth 0: the tab stays
    EXPECT_EQ(outside.text, u"y=x;\t}");
    EXPECT_EQ(outside.selStart, 6);

    ScriptEdit noTab = TypeCloseBrace(u"{\n\ty=1;", 7, 7);
    EXPECT_EQ(noTab.text, u"{\n\ty=1;}");

    // A selection is not replaced: the brace goes in at its start.
    ScriptEdit sel = TypeCloseBrace(u"{ab", 1, 3);
    EXPECT_EQ(sel.text, u"{}ab");
    EXPECT_EQ(sel.selStart, 2);
}

TEST(ScriptKeys, TabWithoutSelectionInsertsATab)
{
    ScriptEdit r = PressTab(u"ab", 1, 1);
    EXPECT_EQ(r.text, u"a\tb");
    EXPECT_EQ(r.selStart, 2);
    EXPECT_EQ(r.selEnd, 2);

    ScriptEdit atEnd = PressTab(u"ab", 2, 2);
    EXPECT_EQ(atEnd.text, u"ab\t");
}

TEST(ScriptKeys, TabIndentsTheLinesTheSelectionTouches)
{
    // From the middle of line 1 to the middle of line 2 of three lines.
    ScriptEdit r = PressTab(u"aa\nbb\ncc", 1, 4);
    EXPECT_EQ(r.text, u"\taa\n\tbb\ncc");
    EXPECT_EQ(r.selStart, 2);
    EXPECT_EQ(r.selEnd, 6);

    // Lines 2 and 3 of three.
    ScriptEdit lower = PressTab(u"aa\nbb\ncc", 4, 7);
    EXPECT_EQ(lower.text, u"aa\n\tbb\n\tcc");
}

TEST(ScriptKeys, LineAfterAnEmptyLineIsNotIndented)
{
    // The empty line takes the tab and the line after it is skipped.
    ScriptEdit r = PressTab(u"ab\n\ncd\nef", 1, 5);
    EXPECT_EQ(r.text, u"\tab\n\t\ncd\nef");
}

TEST(ScriptKeys, ShiftTabTakesOneLevelFromTheLinesTheSelectionTouches)
{
    struct Row {
        const char16_t* text;
        int s, e;
        const char16_t* result;
        int selStart, selEnd;
    } rows[] = {
        {u"\t\ty=1;", 3, 3, u"\ty=1;", 2, 2},               // the caret's line
        {u"y=1;", 2, 2, u"y=1;", 2, 2},                     // no tab: unchanged
        {u"\taa\n\t\tbb\ncc", 2, 7, u"aa\n\tbb\ncc", 1, 5}, // two lines of three
        {u"\taa\n\tbb", 0, 4, u"aa\n\tbb", 0, 3},           // ends after the break
        {u"\taa\n\tbb", 0, 0, u"aa\n\tbb", 0, 0},           // caret before the tab
        {u"a\tb", 2, 2, u"a\tb", 2, 2},                     // a tab inside the line stays
        {u"\tab", 9, 12, u"ab", 2, 2},                      // clamped to the text
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.s) + "," + testing::PrintToString(r.e));
        ScriptEdit out = PressShiftTab(r.text, r.s, r.e);
        EXPECT_EQ(out.text, std::u16string(r.result));
        EXPECT_EQ(out.selStart, r.selStart);
        EXPECT_EQ(out.selEnd, r.selEnd);
    }
}

TEST(ScriptKeys, OutOfRangeSelectionIsClamped)
{
    ScriptEdit r = PressTab(u"ab", 7, 9);
    EXPECT_EQ(r.text, u"ab\t");
    ScriptEdit b = TypeCloseBrace(u"ab", -3, 1);
    EXPECT_EQ(b.text, u"}ab");
}

} // namespace
