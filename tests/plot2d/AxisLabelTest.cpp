// The axis labels of the 2D view: which values are labelled, with what text
// and where, for bounds that crowd, repeat or cut labels. A fixed-pitch
// measure (6 columns a character, 12 rows) stands in for the label font.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot2d/AxisLabels.h"

namespace {

// A two-character text such as "-4" measures 12 by 12, so the positions expected below can be
// worked out by hand.
LabelExtent FixedPitch(const std::string& text) { return {static_cast<int>(text.size()) * 6, 12}; }

// A case may leave out the view size; at 240 by 161 one unit of the range -5 to 5 spans 24 columns
// and about 16 rows.
struct Bounds {
    double xMin, xMax, xPas, yMin, yMax, yPas;
    int width = 240, height = 161;
};

AxisLabels LayOut(const Bounds& b)
{
    CPlotMapping m(b.xMin, b.xMax, b.yMin, b.yMax, b.width, b.height);
    return LayOutAxisLabels(m, b.xPas, b.yPas, FixedPitch);
}

// "text@left,top" for each label, in order.
std::vector<std::string> Placed(const std::vector<AxisLabel>& labels)
{
    // As strings, a whole axis compares in one step: a missing, extra, moved or reordered label
    // fails and both lists are printed.
    std::vector<std::string> out;
    for (const AxisLabel& l : labels)
        out.push_back(l.text + "@" + std::to_string(l.left) + "," + std::to_string(l.top));
    return out;
}

using Texts = std::vector<std::string>;

TEST(AxisLabels, PositionsAndTexts)
{
    // With the defaults, x = 1 falls on column 6/10 * 240 = 144 and its label starts 3 columns
    // before it, at 141. y = 1 falls on row 4/10 * 161, about 64, and its label starts half its
    // height above, at 58. A y label starts 6 columns right of the y axis, 120 + 6 = 126, unless
    // it is shifted to fit. Neither 0 nor the upper x bound appears in any of the lists.
    const struct {
        const char* name;
        Bounds bounds;
        Texts x, y;
    } cases[] = {
        {"defaults: the -5 labels are shifted whole into the view, or left out where that overlaps -4",
         {-5, 5, 1, -5, 5, 1},
         {"-5@0,84", "-4@21,84", "-3@45,84", "-2@69,84", "-1@93,84", "1@141,84", "2@165,84", "3@189,84", "4@213,84"},
         {"-4@126,139", "-3@126,123", "-2@126,107", "-1@126,91", "1@126,58", "2@126,42", "3@126,26", "4@126,10"}},
        {"0.001 to 0.002: every other x label, so they no longer run together",
         {0.001, 0.002, 0.0001, -5, 5, 1},
         {"0.001@0,84", "0.0012@45,84", "0.0014@93,84", "0.0016@141,84", "0.0018@189,84"},
         // -1 would sit on the x label 0.001, both held to the left edge.
         {"-4@0,139", "-3@0,123", "-2@0,107", "1@0,58", "2@0,42", "3@0,26", "4@0,10"}},
        {"1234.5 to 1234.6: enough digits to tell neighbours apart",
         {1234.5, 1234.6, 0.01, -5, 5, 1},
         {"1234.5@0,84", "1234.52@45,84", "1234.54@93,84", "1234.56@141,84", "1234.58@189,84"},
         {"-4@0,139", "-3@0,123", "-2@0,107", "1@0,58", "2@0,42", "3@0,26", "4@0,10"}},
        {"plus or minus a million",
         {-1e6, 1e6, 1e5, -5, 5, 1},
         {"-1e+06@0,84", "-6e+05@45,84", "-2e+05@93,84", "2e+05@141,84", "6e+05@189,84"},
         {"-4@126,139", "-3@126,123", "-2@126,107", "1@126,58", "2@126,42", "3@126,26", "4@126,10"}},
        {"a label at the right edge is shifted left to be whole",
         {0, 10.2, 1, -5, 5, 1},
         {"2@44,84", "4@91,84", "6@138,84", "8@185,84", "10@228,84"},
         {"-4@6,139", "-3@6,123", "-2@6,107", "-1@6,91", "1@6,58", "2@6,42", "3@6,26", "4@6,10"}},
        {"a label whose grid line lies left of the view is left out (5 for 5.3)",
         {5.3, 20, 1, -5, 5, 1},
         {"7@25,84", "9@57,84", "11@90,84", "13@123,84", "15@155,84", "17@188,84", "19@221,84"},
         {"-4@0,139", "-3@0,123", "-2@0,107", "-1@0,91", "1@0,58", "2@0,42", "3@0,26", "4@0,10"}},
        {"no crowding: the label rule as it stands (every 32 from -100)",
         {-100, 100, 1, -5, 5, 1},
         {"-100@0,84", "-68@35,84", "-36@74,84", "-4@112,84", "28@151,84", "60@189,84", "92@227,84"},
         {"-4@126,139", "-3@126,123", "-2@126,107", "-1@126,91", "1@126,58", "2@126,42", "3@126,26", "4@126,10"}},
        {"near the origin a y label that would overlap an x label is left out",
         {-0.2, 1.8, 0.2, -2.5, 2.5, 0.5},
         {"-0.2@0,84", "0.2@45,84", "0.4@69,84", "0.6@93,84", "0.8@117,84", "1@141,84", "1.2@165,84", "1.4@189,84",
          "1.6@213,84"},
         // -0.5 (columns 30 to 54, rows 91 to 103) would cover "0.2".
         {"-2@30,139", "-1.5@30,123", "-1@30,107", "0.5@30,58", "1@30,42", "1.5@30,26", "2@30,10"}},
        {"y labels closer than their height: every other one",
         {-5, 5, 1, -5, 5, 1, 240, 80},
         {"-5@0,44", "-4@21,44", "-3@45,44", "-2@69,44", "-1@93,44", "1@141,44", "2@165,44", "3@189,44", "4@213,44"},
         {"-3@126,58", "-1@126,42", "1@126,26", "3@126,10"}},
        {"a span too narrow has no labels", {1, 1 + 1e-6, 1, -5, 5, 1}, {}, {}},
        {"a view lower than a label has none", {-5, 5, 1, -5, 5, 1, 240, 10}, {}, {}},
        {"a view narrower than the x labels has none of them",
         {-1e6, 1e6, 1e5, -5, 5, 1, 30, 161},
         {},
         {"-4@18,139", "-3@18,123", "-2@18,107", "-1@18,91", "1@21,58", "2@21,42", "3@21,26", "4@21,10"}},
    };
    // At height 80 the y lines are 8 rows apart but a label takes 12, so every other one is kept;
    // -5, shifted up to row 68, would cover part of -3 at rows 58 to 70 and is dropped. At width
    // 30 "-1e+06" needs 36 columns and cannot fit, while "-4" moves from 21 to 18 to end at 30.
    for (const auto& c : cases) {
        AxisLabels got = LayOut(c.bounds);
        EXPECT_EQ(Placed(got.x), c.x) << c.name;
        EXPECT_EQ(Placed(got.y), c.y) << c.name;
    }
}

// The comparisons are strict, so labels that just touch do not overlap. The gap counts sideways
// only: in shared rows, a label ending at column 12 and one starting at 21 pass with a gap of 9
// and overlap with 10. The order of a and b does not matter.
bool Overlap(const AxisLabel& a, const AxisLabel& b, int gap)
{
    return a.left < b.Right() + gap && b.left < a.Right() + gap && a.top < b.Bottom() && b.top < a.Bottom();
}

// Over bounds of every kind: every label whole inside the view, none
// overlapping another, no two neighbours alike, and some label on each
// axis (the thinning stops in time).
TEST(AxisLabels, WholeApartAndDistinct)
{
    // A step of 1 over two million units gives far more grid lines than columns, and near 1e15
    // neighbouring values differ only in the sixteenth digit, so the texts are long and need more
    // thinning.
    const Bounds cases[] = {
        {-5, 5, 1, -5, 5, 1},
        {0.001, 0.002, 0.0001, 0.001, 0.002, 0.0001},
        {1234.5, 1234.6, 0.01, 1234.5, 1234.6, 0.01},
        {-1e6, 1e6, 1, -1e6, 1e6, 1},
        {-1e6, 1e6, 1e5, -1e6, 1e6, 1e5},
        {1e15, 1e15 + 50, 1, -3, 2, 0.1},
        {-0.5, 0.5, 0.1, -0.5, 0.5, 0.1, 60, 40},
        {-2, 2, 1, -2, 2, 1, 1000, 700},
        {3, 4, 0.01, -100, -90, 0.5, 120, 300},
        {-123456.7, 123456.7, 1000, 1e-4, 2e-4, 1e-5},
    };
    for (const Bounds& b : cases) {
        const std::string name = std::to_string(b.xMin) + " " + std::to_string(b.xMax) + " / " +
                                 std::to_string(b.yMin) + " " + std::to_string(b.yMax);
        AxisLabels got = LayOut(b);
        EXPECT_FALSE(got.x.empty()) << name;
        EXPECT_FALSE(got.y.empty()) << name;
        // Points into got, which stays unchanged for the rest of this pass, and joins both axes
        // for the last check.
        std::vector<const AxisLabel*> all;
        for (const auto* axis : {&got.x, &got.y})
            for (size_t i = 0; i < axis->size(); ++i) {
                const AxisLabel& l = (*axis)[i];
                all.push_back(&l);
                EXPECT_GE(l.left, 0) << name << " " << l.text;
                EXPECT_GE(l.top, 0) << name << " " << l.text;
                EXPECT_LE(l.Right(), b.width) << name << " " << l.text;
                EXPECT_LE(l.Bottom(), b.height) << name << " " << l.text;
                if (i > 0)
                    EXPECT_NE(l.text, (*axis)[i - 1].text) << name;
            }
        // Compares all pairs, not just neighbours; x labels share a row, where texts that merely
        // touch would read as one.
        for (size_t i = 0; i < got.x.size(); ++i)
            for (size_t j = i + 1; j < got.x.size(); ++j)
                EXPECT_FALSE(Overlap(got.x[i], got.x[j], LabelGap))
                    << name << " " << got.x[i].text << " " << got.x[j].text;
        // Across the axes and among the y labels a gap of 0 is enough, since labels in separate
        // rows may touch without running together.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(Overlap(*all[i], *all[j], 0)) << name << " " << all[i]->text << " " << all[j]->text;
    }
}

// Digits are significant digits, not decimals: 0.00011 keeps its two, and 1234.56 rounds to 1235
// by default but is whole at 6. A million has seven digits before the point, too many for the
// default, so it takes exponent form.
TEST(AxisLabels, FormatKeepsFourDigitsUnlessAskedForMore)
{
    EXPECT_EQ(FormatAxisLabel(1234.56, LabelDigits), "1235");
    EXPECT_EQ(FormatAxisLabel(0.00011, LabelDigits), "0.00011");
    EXPECT_EQ(FormatAxisLabel(-1e6, LabelDigits), "-1e+06");
    EXPECT_EQ(FormatAxisLabel(1234.56, 6), "1234.56");
}

} // namespace
