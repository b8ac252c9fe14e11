// The curve list: order, cursor, palette and fresh names, without a window.
#include <gtest/gtest.h>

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
    };
    for (const Row& r : rows) {
        CCurveList list;
        for (const auto& n : r.names)
            list.NewCurve(n);
        EXPECT_EQ(list.FreshName(), r.fresh) << r.names.size() << " names";
    }
}

} // namespace
