// The curve list: order, cursor, palette and fresh names, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "app/CurveList.h"
#include "curves/Curve.h"

namespace {

TEST(CurveList, ColourForCountDarkensEachRoundOfSix)
{
    struct Row {
        int n;
        int r, g, b;
    } rows[] = {
        {1, 255, 0, 0}, {2, 0, 255, 0},    {3, 0, 0, 255},  {4, 220, 220, 0},  {5, 220, 0, 220}, {6, 0, 220, 220},
        {7, 204, 0, 0}, {10, 176, 176, 0}, {13, 163, 0, 0}, {16, 140, 140, 0}, {19, 130, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        CurveColour c = CCurveList::ColourForCount(r.n);
        EXPECT_EQ(CurveRed(c), r.r);
        EXPECT_EQ(CurveGreen(c), r.g);
        EXPECT_EQ(CurveBlue(c), r.b);
    }
    EXPECT_EQ(CCurveList::ColourForCount(2000000000), 0u); // ends, and ends black
}

TEST(CurveList, AppendRemoveAndPositions)
{
    CCurveList list;
    CCurve* a = list.NewCurve(u"a");
    CCurve* b = list.NewCurve(u"b");
    CCurve* c = list.NewCurve(u"c");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.CurveAt(0), nullptr);
    EXPECT_EQ(list.CurveAt(2), b);
    EXPECT_EQ(list.CurveAt(4), nullptr);
    EXPECT_EQ(b->BaseColour, CCurveList::BaseColors[1]);

    EXPECT_EQ(list.Remove(b), b);
    delete b;
    EXPECT_EQ(list.Remove(b), nullptr); // no longer listed
    EXPECT_EQ(list.CurveAt(2), c);
    EXPECT_EQ(list.Remove(c), c); // the tail: appending still works
    delete c;
    CCurve* d = list.NewCurve(u"d");
    EXPECT_EQ(list.CurveAt(2), d);
    EXPECT_EQ(list.FirstCurve(), a);
    list.Append(nullptr);
    EXPECT_EQ(list.Count(), 2);
}

TEST(CurveList, ACurveListedTwiceIsRemovedOnceAtATime)
{
    CCurveList list;
    CCurve* a = list.NewCurve(u"a");
    CCurve* b = list.NewCurve(u"b");
    list.Append(a);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.CurveAt(3), a);
    EXPECT_EQ(list.Remove(a), a); // the first occurrence
    EXPECT_EQ(list.CurveAt(1), b);
    EXPECT_EQ(list.CurveAt(2), a);
    EXPECT_EQ(list.Remove(a), a);
    EXPECT_EQ(list.Count(), 1);
    delete a;
}

// Every curve of a long list is reached at its position, and the palette
// and names follow the count, not the list's past.
TEST(CurveList, ALongListKeepsItsPositions)
{
    CCurveList list;
    constexpr int N = 5000;
    list.Reserve(N);
    std::vector<CCurve*> made;
    for (int i = 1; i <= N; ++i)
        made.push_back(list.NewCurve(list.FreshName()));
    EXPECT_EQ(list.Count(), N);
    for (int i = 1; i <= N; i += 499)
        EXPECT_EQ(list.CurveAt(i), made[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(list.CurveAt(N)->Name, u"5000");
    EXPECT_EQ(list.CurveAt(7)->BaseColour, CCurveList::ColourForCount(7));
    delete list.Remove(made[0]);
    EXPECT_EQ(list.CurveAt(1), made[1]);
    EXPECT_EQ(list.FreshName(), u"1");
    list.DeleteAll(true);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FirstCurve(), nullptr);
}

TEST(CurveList, NamesCompareWithoutCase)
{
    CCurveList list;
    CCurve* first = list.NewCurve(u"Sinus");
    list.NewCurve(u"sinus");
    list.NewCurve(u"\u00C9t\u00E9");
    EXPECT_EQ(list.FindByName(u"SINUS"), first); // the first in list order
    EXPECT_NE(list.FindByName(u"\u00E9T\u00C9"), nullptr);
    EXPECT_EQ(list.FindByName(u"sin"), nullptr);
}

TEST(CurveList, FreshNameSkipsTheNamesInUse)
{
    struct Row {
        std::vector<std::u16string> names;
        const char16_t* fresh;
    } rows[] = {
        {{}, u"1"},
        {{u"1"}, u"2"},
        {{u"1", u"3"}, u"2"}, // tries 3, then 1, then 2
        {{u"3", u"1", u"2"}, u"4"},
        {{u"2", u"3"}, u"1"}, // 3 is taken, then 1 is free
        {{u"a", u"b"}, u"3"},
        {{u"01", u"3"}, u"1"},                  // "01" is not the name 1 has
        {{u"4", u"1", u"2"}, u"3"},             // 4 taken, then the first gap
        {{u"2", u"1", u"4", u"3", u"6"}, u"5"}, // all below 6 taken but 5
        {{u"4294967297", u"2", u"1"}, u"4"},    // beyond any position
        {{u"3", u"99999999999999999999"}, u"1"},
    };
    for (const Row& r : rows) {
        CCurveList list;
        for (const auto& n : r.names)
            list.NewCurve(n);
        EXPECT_EQ(list.FreshName(), r.fresh) << r.names.size() << " names";
    }
}

} // namespace
