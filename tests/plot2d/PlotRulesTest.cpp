// The pure rules of the 2D view: grid and label positions, the mapping, the
// digit rule of the Bounds fields, the navigation arithmetic and the trace
// figures.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot2d/GridRule.h"
#include "plot2d/Navigation.h"
#include "plot2d/PlotMapping.h"
#include "plot2d/TraceGeometry.h"
#include "plot2d/ZoomHistory.h"

namespace {

struct GridCase {
    const char* name;
    double lo, hi, stepField;
    double first, step; // expected first line and spacing
    int count;
    double majorEvery; // lines on multiples of this are major
};

TEST(GridRule, LinePositionsAndPens)
{
    const GridCase cases[] = {
        {"defaults", -5, 5, 1, -5, 1, 10, 1},
        {"minus two to two: d = 4", -2, 2, 1, -2, 0.25, 16, 1},
        {"minus 100 to 100: k = 8", -100, 100, 1, -100, 8, 25, 1},
        {"5.3 to 20 starts left of the window", 5.3, 20, 1, 5, 1, 15, 1},
        {"fmod keeps the sign of -5.3", -5.3, 10, 1, -5, 1, 15, 1},
        {"a zero step is 1", -5, 5, 0, -5, 1, 10, 1},
        {"a negative step is its absolute value", -10, 10, -2, -10, 2, 10, 2},
        {"a step that is no number is 1", -5, 5, NAN, -5, 1, 10, 1},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GridLine> lines = GridLines(c.lo, c.hi, GridStepFromField(c.stepField));
        ASSERT_EQ(static_cast<int>(lines.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            double expected = c.first + i * c.step;
            EXPECT_NEAR(lines[i].value, expected, 1e-9) << "line " << i;
            double q = expected / c.majorEvery;
            EXPECT_EQ(lines[i].major, std::fabs(q - std::round(q)) < 1e-9) << "line " << i;
        }
    }
}

TEST(GridRule, DivisorAndMultiplier)
{
    struct {
        double lines;
        double d, k;
    } cases[] = {{10, 1, 1},   {4, 4, 1},  {9.99, 2, 1}, {40, 1, 1},      {200, 1, 8},
                 {14.7, 1, 1}, {-3, 1, 1}, {NAN, 1, 1},  {INFINITY, 1, 1}};
    for (auto& c : cases) {
        GridStep g = GridStepRule(c.lines);
        EXPECT_EQ(g.divisor, c.d) << "L = " << c.lines;
        EXPECT_EQ(g.multiplier, c.k) << "L = " << c.lines;
    }
}

TEST(GridRule, SpansThatHaveNoGrid)
{
    struct {
        const char* name;
        double lo, hi;
    } cases[] = {
        {"equal", 3, 3},          {"closer than 1e-5", 1.0, 1.000001}, {"inverted", 5, -5},
        {"not a number", NAN, 5}, {"infinite", -INFINITY, 5},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(GridLines(c.lo, c.hi, 1).empty()) << c.name;
        EXPECT_TRUE(LabelValues(c.lo, c.hi, 1).empty()) << c.name;
        EXPECT_FALSE(GridSpansDrawable(c.lo, c.hi, -5, 5)) << c.name;
        EXPECT_FALSE(GridSpansDrawable(-5, 5, c.lo, c.hi)) << c.name;
    }
}

TEST(GridRule, PositionsThatStopAdvancingEnd)
{
    // 1e17 + 4 == 1e17 in doubles: the loop must still end.
    std::vector<GridLine> lines = GridLines(1e17, 1e17 + 96, 1);
    EXPECT_LE(lines.size(), 1000u);
    EXPECT_LE(LabelValues(1e17, 1e17 + 96, 1).size(), 1000u);
    // A tiny step over a wide span stays within 10 to 40 lines.
    EXPECT_LE(GridLines(-1e6, 1e6, 1e-300).size(), 41u);
}

TEST(LabelRule, Values)
{
    struct {
        const char* name;
        double lo, hi, step;
        std::vector<double> values;
    } cases[] = {
        {"defaults, no 0", -5, 5, 1, {-5, -4, -3, -2, -1, 1, 2, 3, 4}},
        {"minus two to two", -2, 2, 1, {-2, -1, 1}},
        {"minus 100 to 100: k = 32", -100, 100, 1, {-100, -68, -36, -4, 28, 60, 92}},
        {"5.3 to 20: 14.7 labels halve once", 5.3, 20, 1, {5, 7, 9, 11, 13, 15, 17, 19}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> got = LabelValues(c.lo, c.hi, c.step);
        ASSERT_EQ(got.size(), c.values.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-9) << "label " << i;
    }
}

TEST(PlotMapping, TableFormulas)
{
    CPlotMapping m(-5, 5, -5, 5, 240, 161);
    EXPECT_DOUBLE_EQ(m.sx, 24.0);
    EXPECT_DOUBLE_EQ(m.sy, 16.1);
    EXPECT_EQ(m.GridColumn(0), 120);
    EXPECT_EQ(m.GridColumn(-5), 0);
    EXPECT_EQ(m.GridRow(-5), 161);
    EXPECT_EQ(m.GridRow(0), 161 - 81); // 80.5 + 0.5 truncates to 81
    EXPECT_EQ(m.CurveRow(0), 81);      // down from YMax: 80.5 + 0.5
    EXPECT_EQ(m.CurveRow(5), 0);
    EXPECT_DOUBLE_EQ(m.XOfColumn(144), 1.0);
    EXPECT_DOUBLE_EQ(m.YOfRow(161), -5.0);
    // The two row formulas differ by the rounding of the half pixel.
    EXPECT_EQ(m.GridRow(2.0), 161 - 113);
    EXPECT_EQ(m.CurveRow(2.0), 48);
}

TEST(PlotMapping, AxesLabelsAndCells)
{
    CPlotMapping m(-5, 5, -5, 5, 240, 161);
    int column = -1, rows = -1;
    ASSERT_TRUE(m.AxisColumn(&column));
    ASSERT_TRUE(m.AxisRowsAboveBottom(&rows));
    EXPECT_EQ(column, 120);
    EXPECT_EQ(rows, 81);
    EXPECT_EQ(m.RowsAboveBottom(2.0), 113);
    EXPECT_EQ(m.CurveCellRight(0, 4), 124);
    EXPECT_EQ(m.CurveCellBottom(0, 4), 85);
    // A cell 2.5 pixels wide starting 0.3 pixels into column 0 ends in
    // column 3, one sum rounded once, not CurveColumn + 2.5 truncated.
    EXPECT_EQ(m.CurveColumn(-5 + 0.3 / 24), 0);
    EXPECT_EQ(m.CurveCellRight(-5 + 0.3 / 24, 2.5), 3);
    // The marker reads the slope at c / sx: one bit away from c * (1 / sx).
    EXPECT_EQ(m.MarkerXOfColumn(25), -3.958333333333333);
    EXPECT_EQ(m.XOfColumn(25), -3.9583333333333335);
    EXPECT_EQ(m.XOfColumn(0.5), -4.979166666666667); // the middle of column 0

    // A zero span has no axis position: its scale is infinite.
    for (double at : {0.0, 2.0}) {
        CPlotMapping flat(at, at, at, at, 240, 161);
        EXPECT_FALSE(flat.AxisColumn(&column)) << at;
        EXPECT_FALSE(flat.AxisRowsAboveBottom(&rows)) << at;
    }
}

TEST(PlotMapping, CurveRowsThatAreNoNumber)
{
    CPlotMapping m(-5, 5, -5, 5, 240, 161);
    struct {
        double y;
        bool finite;
        int row;
    } cases[] = {{2.0, true, 48}, {1e300, true, -PixelLimit}, {INFINITY, false, 0}, {NAN, false, 0}};
    for (auto& c : cases) {
        int row = 0;
        EXPECT_EQ(m.CurveRowIfFinite(c.y, &row), c.finite) << c.y;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(PlotMapping, WhenNumbersMapToNumbers)
{
    struct {
        const char* name;
        CPlotMapping m;
        bool numbers;
    } cases[] = {
        {"usual", CPlotMapping(-5, 5, -5, 5, 240, 161), true},
        {"no pixels", CPlotMapping(-5, 5, -5, 5, 0, 161), false},
        {"zero span", CPlotMapping(-5, 5, 1, 1, 240, 161), false},
        {"infinite minimum", CPlotMapping(-INFINITY, 5, -5, 5, 240, 161), false},
        {"infinite maximum", CPlotMapping(-5, 5, -5, INFINITY, 240, 161), false},
        {"no number", CPlotMapping(NAN, 5, -5, 5, 240, 161), false},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.m.NumbersMapToNumbers(), c.numbers) << c.name;
}

// The three conversions agree on every number (the last two are for numbers
// only). The portable form is what builds where the processor has no SSE2.
TEST(PlotMapping, PixelConversionsAgree)
{
    const double big = 1e300;
    struct {
        double v;
        int pixel;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.7, 2},
        {-2.7, -2},
        {0.9999999, 0},
        {3999999.9, 3999999},
        {4000000.0, PixelLimit},
        {4000000.5, PixelLimit},
        {-4000000.5, -PixelLimit},
        {big, PixelLimit},
        {-big, -PixelLimit},
        {INFINITY, PixelLimit},
        {-INFINITY, -PixelLimit},
    };
    for (auto& c : cases) {
        EXPECT_EQ(PixelFromDouble(c.v), c.pixel) << c.v;
        EXPECT_EQ(PixelFromNumber(c.v), c.pixel) << c.v;
        EXPECT_EQ(PixelFromNumberPortable(c.v), c.pixel) << c.v;
    }
    EXPECT_EQ(PixelFromDouble(NAN), 0);

    CPlotMapping m(-5, 5, -5, 5, 240, 161);
    for (double v : {-1e30, -5.0, -4.99, 0.0, 2.5, 4.99, 1e30}) {
        EXPECT_EQ(m.CurveColumnOfNumber(v), m.CurveColumn(v)) << v;
        EXPECT_EQ(m.CurveRowOfNumber(v), m.CurveRow(v)) << v;
    }
}

TEST(PlotMapping, ScalesThatCannotBeUsed)
{
    CPlotMapping zero(1, 1, -5, 5, 240, 161);
    EXPECT_FALSE(zero.XScaleUsable());
    EXPECT_TRUE(zero.YScaleUsable());
    EXPECT_FALSE(CPlotMapping(-5, 5, -5, 5, 0, 0).XScaleUsable());
}

TEST(BoundsDigits, Table)
{
    struct {
        double lo, hi;
        int digits;
    } cases[] = {
        {-5, 5, 4},
        {0.001, 0.002, 5},
        {100, 200, 5},
        {1234.5, 1234.6, 8},
        {-4.330127, 4.330127, 4},
        {0, 0, 4},           // zero span: no decimals counted
        {1234.5, 1234.5, 6}, // zero span keeps the integer digits
        {1e300, 2e300, 17},  // capped: 17 digits give the double back
        {1e-300, 2e-300, 17},
        {NAN, 5, 4},
        {-INFINITY, 5, 17},
    };
    for (auto& c : cases)
        EXPECT_EQ(BoundsDigits(c.lo, c.hi), c.digits) << c.lo << " .. " << c.hi;
}

TEST(Navigation, PanFollowsThePen)
{
    CPlotMapping m(-5, 5, -5, 5, 240, 240);
    PlaneRect r = PanBounds(m, {100, 120}, {124, 120});
    EXPECT_DOUBLE_EQ(r.xMin, -6.0);
    EXPECT_DOUBLE_EQ(r.xMax, 4.0);
    EXPECT_DOUBLE_EQ(r.yMin, -5.0);
    r = PanBounds(m, {100, 120}, {100, 96}); // pen up by 24 rows
    EXPECT_DOUBLE_EQ(r.yMin, -6.0);
    EXPECT_DOUBLE_EQ(r.yMax, 4.0);
}

TEST(Navigation, ZoomWidensBySpanOverWidth)
{
    PlaneRect r = ZoomBounds({-5, 5, -5, 5}, 24, 240);
    EXPECT_DOUBLE_EQ(r.xMin, -6.0);
    EXPECT_DOUBLE_EQ(r.xMax, 6.0);
    EXPECT_DOUBLE_EQ(r.yMin, -6.0);
    EXPECT_DOUBLE_EQ(r.yMax, 6.0);
    r = ZoomBounds({-5, 5, 0, 20}, -24, 240);
    EXPECT_DOUBLE_EQ(r.xMin, -4.0);
    EXPECT_DOUBLE_EQ(r.yMin, 2.0); // the y span is measured against the width too
    EXPECT_DOUBLE_EQ(r.yMax, 18.0);
    r = ZoomBounds({-5, 5, -5, 5}, 24, 0); // no client area: unchanged
    EXPECT_DOUBLE_EQ(r.xMin, -5.0);
}

TEST(Navigation, ZoomAboutAPointKeepsItAndMatchesTheCentredZoom)
{
    // About the centre it is the drag's zoom.
    const PlaneRect centred = ZoomBoundsAbout({-5, 5, 0, 20}, -24, 240, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(centred.xMin, -4.0);
    EXPECT_DOUBLE_EQ(centred.yMin, 2.0);
    EXPECT_DOUBLE_EQ(centred.yMax, 18.0);
    // About a corner that corner stays; the spans scale by 1 + 2d/width.
    const PlaneRect corner = ZoomBoundsAbout({-5, 5, -5, 5}, 24, 240, -5.0, 5.0);
    EXPECT_DOUBLE_EQ(corner.xMin, -5.0);
    EXPECT_DOUBLE_EQ(corner.yMax, 5.0);
    EXPECT_DOUBLE_EQ(corner.xMax, 7.0);
    EXPECT_DOUBLE_EQ(corner.yMin, -7.0);
    // A turn that would shrink the spans through zero, or no client area,
    // leaves the view as it is.
    for (const PlaneRect r :
         {ZoomBoundsAbout({-5, 5, -5, 5}, -120, 240, 1.0, 1.0), ZoomBoundsAbout({-5, 5, -5, 5}, -300, 240, 1.0, 1.0),
          ZoomBoundsAbout({-5, 5, -5, 5}, 24, 0, 1.0, 1.0)}) {
        EXPECT_DOUBLE_EQ(r.xMin, -5.0);
        EXPECT_DOUBLE_EQ(r.yMax, 5.0);
    }
    EXPECT_LT(WheelZoomPixels(120), 0.0) << "away from the user zooms in";
    EXPECT_DOUBLE_EQ(WheelZoomPixels(-240), -2 * WheelZoomPixels(120));
}

TEST(Navigation, OrthonormalKeepsTheCentre)
{
    PlaneRect out;
    ASSERT_TRUE(OrthonormalBounds({-5, 5, -5, 5}, 240, 320, &out));
    EXPECT_NEAR(out.xMax, 4.330127, 1e-6);
    EXPECT_NEAR(out.xMin, -4.330127, 1e-6);
    EXPECT_NEAR(out.yMax, 5.773503, 1e-6);
    ASSERT_TRUE(OrthonormalBounds({0, 10, 10, 20}, 100, 100, &out));
    EXPECT_DOUBLE_EQ(out.xMin, 0.0);
    EXPECT_DOUBLE_EQ(out.yMax, 20.0);
    // Scales that cannot be combined leave the Bounds alone.
    out = {1, 2, 3, 4};
    EXPECT_FALSE(OrthonormalBounds({5, -5, -5, 5}, 240, 320, &out));
    EXPECT_FALSE(OrthonormalBounds({1, 1, -5, 5}, 240, 320, &out));
    EXPECT_FALSE(OrthonormalBounds({-5, 5, -5, 5}, 0, 320, &out));
    EXPECT_DOUBLE_EQ(out.xMin, 1.0);
}

TEST(Navigation, SelectionCornerKeepsTheProportions)
{
    struct {
        const char* name;
        PlotPoint pen;
        bool ortho;
        PlotPoint corner;
    } cases[] = {
        {"free band", {150, 40}, false, {150, 40}},
        {"wide drag: dx follows dy", {200, 130}, true, {160, 130}}, // ratio 2, dy 30
        {"tall drag: dy follows dx", {120, 160}, true, {120, 110}}, // dx 20 -> dy 10
        {"up and right", {200, 70}, true, {160, 71}},               // -29.5 truncates toward zero
        {"horizontal drag", {150, 100}, true, {100, 100}},
    };
    for (auto& c : cases) {
        PlotPoint p = SelectionCorner({100, 100}, c.pen, 240, 120, c.ortho);
        EXPECT_EQ(p.x, c.corner.x) << c.name;
        EXPECT_EQ(p.y, c.corner.y) << c.name;
    }
}

TEST(Navigation, SelectionBoundsAreSortedAndNeverEmpty)
{
    CPlotMapping m(-5, 5, -5, 5, 240, 240);
    PlaneRect r = SelectionBounds(m, {144, 96}, {48, 192});
    EXPECT_DOUBLE_EQ(r.xMin, -3.0);
    EXPECT_DOUBLE_EQ(r.xMax, 1.0);
    EXPECT_DOUBLE_EQ(r.yMin, -3.0);
    EXPECT_DOUBLE_EQ(r.yMax, 1.0);
    r = SelectionBounds(m, {120, 120}, {120, 120});
    EXPECT_GT(r.xMax - r.xMin, 0.0);
    EXPECT_GT(r.yMax - r.yMin, 0.0);
    EXPECT_TRUE(IsTap({10, 10}, {13, 7}));
    EXPECT_FALSE(IsTap({10, 10}, {14, 10}));
}

TEST(ZoomHistoryList, NewestFirst)
{
    ZoomHistory h;
    EXPECT_EQ(h.Head(), nullptr);
    h.RemoveHead(); // harmless when empty
    h.InsertHead({1, 2, 3, 4});
    h.InsertHead({5, 6, 7, 8});
    ASSERT_EQ(h.Count(), 2u);
    EXPECT_EQ(h.Head()->XMin, 5.0);
    h.RemoveHead();
    EXPECT_EQ(h.Head()->YMin, 2.0);
    EXPECT_EQ(h.Count(), 1u);
    for (int i = 0; i < 200000; ++i)
        h.InsertHead({});
    h.Clear(); // no recursion through the nodes
    EXPECT_EQ(h.Count(), 0u);
}

TEST(TraceMarkerGeometry, FlatAndDiagonalTangents)
{
    TraceMarker m = TraceMarkerAt(120, 100, 0.0);
    EXPECT_EQ(m.left, 118);
    EXPECT_EQ(m.top, 98);
    EXPECT_EQ(m.right, 122);
    EXPECT_EQ(m.bottom, 103);
    ASSERT_TRUE(m.hasTangent);
    EXPECT_EQ(m.a.x, 70);
    EXPECT_EQ(m.a.y, 100);
    EXPECT_EQ(m.b.x, 170);
    EXPECT_EQ(m.b.y, 100);
    EXPECT_EQ(m.aBarb1.x, 82);
    EXPECT_EQ(m.aBarb1.y, 103);
    EXPECT_EQ(m.aBarb2.x, 82);
    EXPECT_EQ(m.aBarb2.y, 98);
    EXPECT_EQ(m.bBarb1.x, 158);
    EXPECT_EQ(m.bBarb1.y, 97);
    EXPECT_EQ(m.bBarb2.x, 158);
    EXPECT_EQ(m.bBarb2.y, 102);

    m = TraceMarkerAt(120, 100, 1.0);
    EXPECT_EQ(m.a.x, 85);
    EXPECT_EQ(m.a.y, 65);
    EXPECT_EQ(m.b.x, 155);
    EXPECT_EQ(m.b.y, 135);
    EXPECT_EQ(m.aBarb1.x - m.a.x, 6);
    EXPECT_EQ(m.aBarb1.y - m.a.y, 11);
    EXPECT_EQ(m.aBarb2.x - m.a.x, 11);
    EXPECT_EQ(m.aBarb2.y - m.a.y, 6);

    EXPECT_FALSE(TraceMarkerAt(120, 100, NAN).hasTangent);
    EXPECT_FALSE(TraceMarkerAt(120, 100, INFINITY).hasTangent);
    // y = x*x at x = 1 in a 240 x 240 view of -5..5: slope 2 is -2 in pixels.
    EXPECT_DOUBLE_EQ(CPlotMapping(-5, 5, -5, 5, 240, 240).PixelSlope(2.0), -2.0);
    // Unequal scales: 16.1 rows and 24 columns a unit.
    EXPECT_DOUBLE_EQ(CPlotMapping(-5, 5, -5, 5, 240, 161).PixelSlope(1.0), -0.6708333333333334);
}

TEST(AreaPolygon, PointsMoveTowardTheAxisAndCountsStayInside)
{
    std::vector<PlotPoint> curve = {{0, 10}, {1, 50}, {2, 30}, {3, 10}};
    std::vector<PlotPoint> p = AreaPolygonPoints(curve, 4, 30);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[1].x, 0);
    EXPECT_EQ(p[1].y, 30);
    EXPECT_EQ(p[2].y, 11); // above the axis: one row down
    EXPECT_EQ(p[3].y, 49); // below: one row up
    EXPECT_EQ(p[4].y, 31); // on the axis counts as above
    EXPECT_EQ(p[5].y, 10); // the last column is left as it is
    struct {
        int column, count;
    } cases[] = {{0, 2}, {3, 5}, {4, 6}, {-50, 2}, {900, 6}};
    for (auto& c : cases)
        EXPECT_EQ(AreaPolygonCount(c.column, 4), c.count) << "column " << c.column;
}

} // namespace
