/*
 * Runs scripts through the whole path, from CCurve::Setup to DrawCurve3D, and checks the surface
 * grid that reaches a recording sink. A test compiles its script first, then overrides ranges,
 * colour or visibility on the curve, and draws; bounds and the family switch come from a fake host
 * that stays installed for the length of the test. Grid sizes are worked out from the recorded
 * wire lines. Other tests look at what drawing leaves in the curve, such as m, t and xystep. Sink
 * and host keep their contents between drawings, so tests that draw repeatedly reset what they
 * need.
 */
#include "curves/SurfaceSampling.h"

#include "FakePlot3DHost.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class SurfaceSampling : public ::testing::Test {
protected:
    FakePlot3DHost host;
    // Declared after host because members are built in order and destroyed in reverse: the scope
    // holding the reference ends before the host does.
    ScopedCurveHost scoped{host};
    CRecordingSink sink;

    // Rows and columns of the grid drawn in wire frame: the first lines are
    // the rows (each as long as the grid is wide), then the columns.
    struct Grid {
        int rows = 0, columns = 0;
    };
    Grid WireGrid() const
    {
        Grid g;
        if (sink.polylines.empty())
            return g;
        // The first line is a row, so its length is the column count, and the remaining lines
        // after subtracting the columns are rows: 22 lines with 11 points in the first give 11
        // columns and 11 rows. This holds for a single wire surface; a family adds up the lines of
        // its members and would give too many rows.
        g.columns = static_cast<int>(sink.polylines[0].points.size());
        g.rows = static_cast<int>(sink.polylines.size()) - g.columns;
        return g;
    }
};

struct CountCase {
    const char* name;
    const char* script;
    int rows, columns; // 0 × 0: nothing drawn
};

// Uses WithParamInterface instead of TestWithParam, because the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class SurfaceSamplingCounts : public SurfaceSampling, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SurfaceSamplingCounts, GridSize)
{
    const CountCase& c = GetParam();
    CCurve curve;
    // Setup returns -1 when it accepts the script.
    ASSERT_EQ(curve.Setup(c.script), -1) << c.script;
    ASSERT_TRUE(curve.Kind & KIND_SURFACE_MASK) << std::hex << curve.Kind;
    DrawCurve3D(curve, sink);
    Grid g = WireGrid();
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.columns, c.columns);
    // Checks that the first g.rows lines have row length and the rest column length, which
    // confirms the order that WireGrid relies on.
    for (size_t i = 0; i < sink.polylines.size(); ++i)
        EXPECT_EQ(static_cast<int>(sink.polylines[i].points.size()), static_cast<int>(i) < g.rows ? g.columns : g.rows)
            << "line " << i;
}

// XYStep counts intervals, so 4 gives 5 points per axis. Zero still gives the 2 × 2 grid that
// XYStep = 1 gives, while a negative value gives no grid.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceSamplingCounts,
    ::testing::Values(CountCase{"saddle", "z = x*y;", 11, 11},
                      CountCase{"xystep_zero", "[Init]{ XYStep = 0; } [body]{ z = x*y; }", 2, 2},
                      CountCase{"xystep_four", "[Init]{ XYStep = 4; } [body]{ z = x*y; }", 5, 5},
                      // Beyond the cap each axis has exactly the capped number of points.
                      CountCase{"xystep_huge", "[Init]{ XYStep = 1e9; } [body]{ z = x*y; }", SurfaceMaxPointsPerAxis,
                                SurfaceMaxPointsPerAxis},
                      CountCase{"xystep_negative", "[Init]{ XYStep = -10; } [body]{ z = x*y; }", 0, 0},
                      // z = f(r, @): @ over 0..10 by 1 (11 columns), r over XMin..XMax.
                      CountCase{"polar", "z = r*cos(@);", 11, 11},
                      // u over 0..10 by 1 (rows), v the same (columns).
                      CountCase{"uv", "x = u; y = v; z = u*v;", 11, 11},
                      CountCase{"sphere", "x = cos(u)*cos(v); y = sin(u)*cos(v); z = sin(v);", 11, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceSampling, FilledSaddleHasAHundredQuads)
{
    CCurve curve;
    // XYStep keeps its default here, giving 11 points and so 10 cells per axis, 100 quads in
    // total.
    ASSERT_EQ(curve.Setup("[Init]{ Fill3D(1); WireFrame(0); } [body]{ z = x*y; }"), -1);
    DrawCurve3D(curve, sink);
    EXPECT_EQ(sink.quads.size(), 100u);
    EXPECT_TRUE(sink.polylines.empty());
}

TEST_F(SurfaceSampling, SamplesSitOnTheGrid)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("z = x*y;"), -1);
    DrawCurve3D(curve, sink);
    ASSERT_EQ(sink.polylines.size(), 22u);
    const auto& firstRow = sink.polylines[0].points;
    EXPECT_FLOAT_EQ(firstRow[0].x, -5.0f);
    EXPECT_FLOAT_EQ(firstRow[0].y, -5.0f);
    EXPECT_FLOAT_EQ(firstRow[0].z, -25.0f); // z negated
    EXPECT_NEAR(firstRow[10].x, 5.0f, 1e-5);
    EXPECT_NEAR(sink.polylines[10].points[0].y, 5.0f, 1e-5);
}

TEST_F(SurfaceSampling, RangesWithHugeCountsAreCapped)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("x = u; y = v; z = 0;"), -1);
    // A range lists its upper end, lower end and step. Here the span of 2e300 divided by 1e-300
    // overflows to infinity, so the count must be capped while it is still a double.
    curve.URange = {1e300, -1e300, 1e-300};
    // This asks for about 1e13 points. v runs along a row, and its last point must still be at 10,
    // so capping has to widen the step and not cut the range short.
    curve.VRange = {10.0, 0.0, 1e-12};
    DrawCurve3D(curve, sink);
    Grid g = WireGrid();
    EXPECT_EQ(g.rows, SurfaceMaxPointsPerAxis);
    EXPECT_EQ(g.columns, SurfaceMaxPointsPerAxis);
    // The capped axis still covers its whole span.
    EXPECT_NEAR(sink.polylines[0].points.back().y, 10.0f, 1e-4);
}

TEST_F(SurfaceSampling, UnusableStepsAndSpansDrawNothing)
{
    struct Case {
        const char* name;
        CurveRange u, v;
        CurveBoundsValues bounds;
        const char* script;
    };
    // Default bounds, which the cases on u and v use unchanged. The bad bounds below each spoil
    // one axis: y has no width, or an x limit is not finite.
    const CurveBoundsValues normal;
    CurveBoundsValues flatY;
    flatY.YMin = flatY.YMax = 2.0;
    CurveBoundsValues nanX;
    nanX.XMin = NAN;
    CurveBoundsValues infX;
    infX.XMax = INFINITY;
    const Case cases[] = {
        {"u step 0", {10, 0, 0}, {10, 0, 1}, normal, "x = u; y = v; z = 0;"},
        {"v step nan", {10, 0, 1}, {10, 0, NAN}, normal, "x = u; y = v; z = 0;"},
        {"u step inf", {10, 0, INFINITY}, {10, 0, 1}, normal, "x = u; y = v; z = 0;"},
        {"u range nan", {NAN, 0, 1}, {10, 0, 1}, normal, "x = u; y = v; z = 0;"},
        {"flat y span", {10, 0, 1}, {10, 0, 1}, flatY, "z = x*y;"},
        {"nan x bound", {10, 0, 1}, {10, 0, 1}, nanX, "z = x*y;"},
        {"infinite x bound", {10, 0, 1}, {10, 0, 1}, infX, "z = x*y;"},
        {"polar nan bound", {10, 0, 1}, {10, 0, 1}, nanX, "z = r;"},
    };
    for (const Case& c : cases) {
        CCurve curve;
        ASSERT_EQ(curve.Setup(c.script), -1) << c.name;
        curve.URange = c.u;
        curve.VRange = c.v;
        // The host outlives the loop round, so bounds are assigned for each case; otherwise a NaN
        // from one would decide the next. The sink is replaced for the same reason.
        host.BoundsValues = c.bounds;
        sink = CRecordingSink();
        DrawCurve3D(curve, sink);
        EXPECT_TRUE(sink.polylines.empty()) << c.name;
        EXPECT_TRUE(sink.quads.empty()) << c.name;
    }
}

// A family range with the red expected for each member. The length of reds is also the expected
// number of surfaces, and an empty list means that nothing is drawn.
struct FamilyCase {
    const char* name;
    double mMin, mMax, mPas;
    std::vector<float> reds; // red of each surface drawn, DrawColour = pure red
};

class SurfaceFamilies : public SurfaceSampling, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(SurfaceFamilies, MembersAndFading)
{
    const FamilyCase& c = GetParam();
    // Without this switch the m range is ignored and the surface is drawn once.
    host.Family = true;
    host.BoundsValues.MMin = c.mMin;
    host.BoundsValues.MMax = c.mMax;
    host.BoundsValues.MPas = c.mPas;
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ XYStep = 1; } [body]{ z = m*x; }"), -1);
    ASSERT_TRUE(curve.Kind & KIND_USES_M);
    DrawCurve3D(curve, sink);
    // Each 2 × 2 member is four lines, all of the member's colour.
    ASSERT_EQ(sink.polylines.size(), 4 * c.reds.size());
    for (size_t i = 0; i < c.reds.size(); ++i)
        EXPECT_NEAR(sink.polylines[4 * i].colour.r, c.reds[i], 1e-6) << "member " << i;
    // m ends at MMin, not at the value of the last member drawn. That includes the inverted range,
    // where no member is drawn at all.
    EXPECT_EQ(curve.m, c.mMin);
}

// In "halves" m takes 0, 0.5 and 1: the middle member keeps full red and the last drops to 153 /
// 255 = 0.6. In "single" the span is zero, so dividing by it would give NaN, yet the member must
// keep its colour.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceFamilies,
                         ::testing::Values(FamilyCase{"halves", 0, 1, 0.5, {1.0f, 1.0f, 153 / 255.0f}},
                                           FamilyCase{"single", 2, 2, 1, {1.0f}}, FamilyCase{"inverted", 1, 0, 0.5, {}},
                                           // A step that does not advance m draws the first member only.
                                           FamilyCase{"zero_step", 0, 1, 0, {1.0f}},
                                           FamilyCase{"negative_step", 0, 1, -0.5, {1.0f}},
                                           FamilyCase{"nan_step", 0, 1, NAN, {1.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceSampling, FamilyOfManyMembersIsCapped)
{
    host.Family = true;
    host.BoundsValues.MMin = 0;
    host.BoundsValues.MMax = 1e9;
    host.BoundsValues.MPas = 1;
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ XYStep = 1; } [body]{ z = m*x; }"), -1);
    DrawCurve3D(curve, sink);
    // The range asks for a billion members. At four lines each, at most 256 may come out, and more
    // than four lines shows that m did advance.
    EXPECT_LE(sink.polylines.size(), 4u * 256u);
    EXPECT_GT(sink.polylines.size(), 4u);
}

// Over a span beyond the doubles MMax - MMin is infinite: every member
// fades by nothing, those whose distance from MMin overflows as well.
TEST_F(SurfaceSampling, FamilyOverASpanBeyondTheDoublesKeepsItsColour)
{
    host.Family = true;
    host.BoundsValues.MMin = -1e308;
    host.BoundsValues.MMax = 1e308;
    // The span of 2e308 exceeds the largest double, about 1.8e308. A finite distance divided by it
    // gives 0, but an overflowed distance gives infinity over infinity, which is NaN and must not
    // reach the colour.
    host.BoundsValues.MPas = 1e307;
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ XYStep = 1; } [body]{ z = m*x; }"), -1);
    curve.DrawColour = CurveRGB(255, 0, 0);
    DrawCurve3D(curve, sink);
    // m passes 0.8e308 after 18 steps: from there m - MMin overflows.
    ASSERT_GT(sink.polylines.size(), 4u * 19u);
    for (size_t i = 0; i < sink.polylines.size(); ++i)
        EXPECT_EQ(sink.polylines[i].colour.r, 1.0f) << "line " << i;
}

TEST_F(SurfaceSampling, FamilyBoxOffDrawsOnce)
{
    // The same range as the "halves" case, which draws three members. With the host's family
    // switch left off, one surface of four lines remains.
    host.BoundsValues.MMin = 0;
    host.BoundsValues.MMax = 1;
    host.BoundsValues.MPas = 0.5;
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ XYStep = 1; } [body]{ z = m*x; }"), -1);
    DrawCurve3D(curve, sink);
    EXPECT_EQ(sink.polylines.size(), 4u);
}

TEST_F(SurfaceSampling, LightingScalesColourAndPutsNormalsOnWires)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ Lighting(1); } [body]{ z = x*y; }"), -1);
    curve.DrawColour = CurveRGB(0, 255, 100);
    DrawCurve3D(curve, sink);
    ASSERT_EQ(sink.polylines.size(), 22u);
    const auto& line = sink.polylines[3];
    EXPECT_FLOAT_EQ(line.colour.r, 0.0f);
    // Lighting scales the colour by 0.8, so green 255 becomes 0.8 and blue 100 about 0.314. The
    // factor is a float widened to double, and the expected value is narrowed at the end.
    EXPECT_FLOAT_EQ(line.colour.g, static_cast<float>(255 * static_cast<double>(0.8f) / 255.0));
    EXPECT_FLOAT_EQ(line.colour.b, static_cast<float>(100 * static_cast<double>(0.8f) / 255.0));
    EXPECT_TRUE(line.lighting);
    for (const auto& p : line.points)
        EXPECT_GT(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 0.0f);
    // Lighting goes off again after the curve.
    EXPECT_EQ(sink.calls.front(), "lighting on");
    EXPECT_EQ(sink.calls.back(), "lighting off");
}

TEST_F(SurfaceSampling, BodyColourIsKeptPerSample)
{
    CCurve curve;
    // SetColor runs with the body at the sample points, so its blue replaces the curve's draw
    // colour. Components of 0 to 255 reach the sink as 0 to 1.
    ASSERT_EQ(curve.Setup("z = x*y; SetColor(0, 0, 255);"), -1);
    DrawCurve3D(curve, sink);
    ASSERT_FALSE(sink.polylines.empty());
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.r, 0.0f);
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.b, 1.0f);
}

TEST_F(SurfaceSampling, UvPolarTakesTheDrawColourUnscaled)
{
    CCurve curve;
    // Lighting is on, yet blue must arrive as 1.0; the z = x*y surface above has its colour scaled
    // by 0.8 under the same setting.
    ASSERT_EQ(curve.Setup("[Init]{ Lighting(1); } [body]{ r = 1 + u; @ = v; z = u; }"), -1);
    ASSERT_TRUE(curve.Kind & KIND_UV_POLAR_SURFACE) << std::hex << curve.Kind;
    curve.DrawColour = CurveRGB(0, 0, 255);
    DrawCurve3D(curve, sink);
    ASSERT_FALSE(sink.polylines.empty());
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.b, 1.0f);
    // r = 1 + u at u = 0, @ = v = 0: the first point is (1, 0).
    EXPECT_FLOAT_EQ(sink.polylines[0].points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(sink.polylines[0].points[0].y, 0.0f);
}

TEST_F(SurfaceSampling, EndRunsAfterTheDrawingUnlessAborted)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("[body]{ z = x*y; } [End]{ t = 77; }"), -1);
    // Cleared after Setup and again before the second drawing, so that 77 can come from nothing
    // but the [End] section of the drawing just made.
    curve.t = 0;
    DrawCurve3D(curve, sink);
    EXPECT_EQ(curve.t, 77.0);

    curve.t = 0;
    AbortDrawing = true;
    DrawCurve3D(curve, sink);
    AbortDrawing = false;
    EXPECT_EQ(curve.t, 0.0);
}

TEST_F(SurfaceSampling, HiddenCurveDrawsNothing)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("z = x*y;"), -1);
    curve.Visible = false;
    DrawCurve3D(curve, sink);
    // Checks the whole call list, so a hidden curve may not even send a lighting or blending
    // change.
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(SurfaceSampling, FractalBecomesAHeightField)
{
    // 240 pixels wide / Fractal 24 = XYStep 10: 11 × 11 points.
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ Fractal = 24; } [body]{ Fractal = 24; z = x + y; }"), -1);
    ASSERT_TRUE(curve.Kind & KIND_FRACTAL);
    DrawCurve3D(curve, sink);
    Grid g = WireGrid();
    EXPECT_EQ(g.rows, 11);
    EXPECT_EQ(g.columns, 11);
    // The step derived from Fractal is written back to the curve, where it stays after drawing.
    EXPECT_EQ(curve.xystep, 10.0);

    // Fractal 0 gives an infinite XYStep: no usable step, nothing drawn.
    CCurve zero;
    ASSERT_EQ(zero.Setup("[body]{ Fractal = 0; z = x; }"), -1);
    // Drops the lines of the first curve, which would otherwise make the check below fail.
    sink = CRecordingSink();
    DrawCurve3D(zero, sink);
    EXPECT_TRUE(sink.polylines.empty());
}

} // namespace
