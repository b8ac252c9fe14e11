// "Derivate", "dx", "Integral", the companion curves and the evaluations the
// 2D traces use.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/FakeCurveHost.h"
#include "curves/Curve.h"
#include "curves/NarrowText.h"

namespace {

// Runs a one-line script once at x with the given scale and returns y.
double EvaluateAt(CCurve& c, const char* script, double atX, double scaleX)
{
    // Setup answers -1 for a script that compiles. The check is an EXPECT because ASSERT needs a
    // function returning void; after a failure the run goes on and the returned y means little.
    EXPECT_EQ(c.Setup(script), -1) << script;
    c.ScaleX = scaleX;
    c.BeginSeries();
    c.x = atX;
    c.EvaluatePoint();
    return c.y;
}

// Nested("dx", 2, "1") gives "y = dx(dx(1));", and depth 0 gives "y = 1;". The closing brackets
// must match depth, or the script would fail in Setup before it reaches the depth limit under
// test.
std::string Nested(const char* function, int depth, const char* inner)
{
    std::string text = "y = ";
    for (int i = 0; i < depth; ++i)
        text += std::string(function) + "(";
    text += inner;
    text += std::string(static_cast<size_t>(depth), ')');
    return text + ";";
}

TEST(CurveDerivate, CentralDifferenceOverOnePixel)
{
    CCurve c;
    // h = 1/48: the central difference of x^3 is 3x^2 + h^2.
    EXPECT_NEAR(EvaluateAt(c, "y = dx(x^3);", 2.0, 24.0), 12.0 + (1.0 / 48) * (1.0 / 48), 1e-9);
    // The difference evaluates its argument at x - h and x + h, so x has to be put back
    // afterwards. The comparison is exact: dx leaves no rounding in x, unlike Integral.
    EXPECT_EQ(c.x, 2.0);
    // Here h = 0.5 / 1000 = 0.0005. The error of the central difference is about cos(1) * h^2 / 6,
    // some 2e-8, well inside the tolerance.
    EXPECT_NEAR(EvaluateAt(c, "y = Derivate(sin(x));", 1.0, 1000.0), std::cos(1.0), 1e-6);
}

TEST(CurveDerivate, StepHasALowerLimit)
{
    CCurve c;
    // 0.5 / 1e9 is below 1e-6, so h = 1e-6: the difference of x^3 is 3x^2 + h^2.
    EXPECT_NEAR(EvaluateAt(c, "y = dx(x^3);", 2.0, 1e9), 12.0, 1e-6);
}

TEST(CurveDerivate, NoDrawingYetGivesNaN)
{
    CCurve c;
    // With ScaleX at 0 the step 0.5 / ScaleX is not finite. The result is NaN, which cannot be
    // mistaken for a slope.
    EXPECT_TRUE(std::isnan(EvaluateAt(c, "y = dx(x^2);", 1.0, 0.0)));
}

TEST(CurveDerivate, NestedSecondDerivative)
{
    CCurve c;
    // The central difference of x^2 is 2x for every h, and that of 2x is 2. No h^2 term is left
    // over, so the tolerance only has to cover rounding.
    EXPECT_NEAR(EvaluateAt(c, "y = dx(dx(x^2));", 1.5, 24.0), 2.0, 1e-9);
}

TEST(CurveDerivate, DeepNestingStopsTheRun)
{
    CCurve c;
    // MaxRawDepth nested calls are still allowed. The innermost argument is constant, so the
    // derivative is 0 at every level.
    const std::string deepest = Nested("dx", CCurve::MaxRawDepth, "1");
    EXPECT_NEAR(EvaluateAt(c, deepest.c_str(), 1.0, 24.0), 0.0, 1e-6);
    EXPECT_EQ(c.ErrorCode(), ERR_NONE);

    // One level more still compiles; the limit is met only when the point is evaluated.
    const std::string deeper = Nested("dx", CCurve::MaxRawDepth + 1, "1");
    ASSERT_EQ(c.Setup(deeper.c_str()), -1);
    c.ScaleX = 24.0;
    c.BeginSeries();
    c.x = 1.0;
    c.y = 7.0;
    EXPECT_EQ(c.EvaluatePoint(), ERR_TOO_DEEP);
    // The run stops while the outer calls have x moved away by their steps, so this checks that x
    // is put back on the error path too.
    EXPECT_EQ(c.x, 1.0);
    // A later run starts cleanly.
    ASSERT_EQ(c.Setup("y = dx(x^2);"), -1);
    // BeginSeries is not called again: Setup and EvaluatePoint are enough to leave the stopped
    // run's error behind.
    c.ScaleX = 24.0;
    c.x = 1.0;
    EXPECT_EQ(c.EvaluatePoint(), ERR_NONE);
    EXPECT_NEAR(c.y, 2.0, 1e-9);
}

TEST(CurveIntegral, AddsOnePixelPerColumn)
{
    CCurve c;
    // Each evaluation adds the argument times one pixel, 1/24 at this scale, to a sum that lives
    // on between points. 240 columns therefore give 240 / 24 = 10. BeginSeries is called once
    // before the loop, since a new series starts the sum again.
    ASSERT_EQ(c.Setup("y = Integral(1);"), -1);
    c.ScaleX = 24.0;
    c.BeginSeries();
    double previous = 0.0;
    for (int p = 0; p < 240; ++p) {
        c.x = -5.0 + p / 24.0;
        ASSERT_EQ(c.EvaluatePoint(), ERR_NONE);
        EXPECT_NEAR(c.y - previous, 1.0 / 24.0, 1e-12) << "column " << p;
        previous = c.y;
    }
    EXPECT_NEAR(c.y, 10.0, 1e-9);
    // Every call that enters a depth must leave it again; a count left above 0 would make the next
    // point use the wrong sum.
    EXPECT_EQ(c.IntegralDepth, 0);
}

TEST(CurveIntegral, LeavesXRoundedToSinglePrecision)
{
    CCurve c;
    EvaluateAt(c, "y = Integral(x);", 0.1, 24.0);
    // Unlike dx, Integral gives x back rounded to single precision, so 0.1 returns as the double
    // nearest to 0.1f and not as 0.1. Code reading x after Integral sees the rounded value.
    EXPECT_EQ(c.x, static_cast<double>(0.1f));
    EXPECT_NE(c.x, 0.1);
    EvaluateAt(c, "y = Integral(x);", 1e300, 24.0);
    // 1e300 does not fit a float, so the same rounding turns x into infinity.
    EXPECT_EQ(c.x, INFINITY);
}

TEST(CurveIntegral, NestedCallsKeepASumPerDepth)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = Integral(Integral(1));"), -1);
    c.ScaleX = 0.5; // h = 1
    c.BeginSeries();
    c.x = 0.0;
    c.EvaluatePoint();
    // The inner sum grows twice per outer step: 2, then 4; the outer adds
    // (2 + 4) * 1.
    EXPECT_EQ(c.IntegralSums[2], 4.0);
    // IntegralSums is indexed by nesting depth starting at 1: the outer call uses 1, the inner one
    // 2.
    EXPECT_EQ(c.IntegralSums[1], 6.0);
    EXPECT_EQ(c.y, 6.0);
}

TEST(CurveIntegral, FifteenDepthsFitAndASixteenthStops)
{
    CCurve c;
    const std::string fits = Nested("Integral", CCurve::MaxIntegralDepth, "0");
    EvaluateAt(c, fits.c_str(), 1.0, 24.0);
    EXPECT_EQ(c.ErrorCode(), ERR_NONE);
    EXPECT_EQ(c.IntegralDepth, 0);

    // The innermost argument is 1 and not 0, so a step completed before the stop would leave a sum
    // other than 0 for the loop below to find.
    const std::string beyond = Nested("Integral", CCurve::MaxIntegralDepth + 1, "1");
    ASSERT_EQ(c.Setup(beyond.c_str()), -1);
    c.ScaleX = 24.0;
    c.BeginSeries();
    c.x = 1.0;
    EXPECT_EQ(c.EvaluatePoint(), ERR_TOO_DEEP);
    // The stop happens with MaxIntegralDepth calls still open, and the count must nevertheless be
    // back at 0.
    EXPECT_EQ(c.IntegralDepth, 0);
    for (int d = 1; d <= CCurve::MaxIntegralDepth; ++d)
        EXPECT_EQ(c.IntegralSums[d], 0.0) << "depth " << d;
}

// In the table integral is nullptr exactly where derivative is, so the test looks at derivative
// alone to decide what to expect of both.
struct CompanionCase {
    const char* source;
    const char* derivative; // nullptr: no companion is built
    const char* integral;
};

// The expression is copied without its blanks and ends at its own statement, so "z = 1;" is left
// out and a missing last semicolon is supplied. A section before the body, such as "[Init]", is
// not carried over. A y inside "[body]{...}" and a script without y give no companion.
const CompanionCase kCompanionCases[] = {
    {"y = x^3;", "y=Derivate(x^3);", "y=Integral(x^3);"},
    {"y = 2 * x ;", "y=Derivate(2*x);", "y=Integral(2*x);"},
    {"[Init]{ a = 3; }\ny = a * x;", "y=Derivate(a*x);", "y=Integral(a*x);"},
    {"x = t;\r\n\t y = t * t; z = 1;", "y=Derivate(t*t);", "y=Integral(t*t);"},
    {"y = sin(x)", "y=Derivate(sin(x));", "y=Integral(sin(x));"},
    {"[body]{y=x;}", nullptr, nullptr},
    {"r = 1;", nullptr, nullptr},
    {"", nullptr, nullptr},
};

TEST(CurveCompanion, ScriptsCarryTheExpressionOfY)
{
    for (const CompanionCase& row : kCompanionCases) {
        CCurve c;
        c.Setup(row.source);
        const bool built = c.CreateDerivativeCurve();
        c.CreateIntegralCurve();
        if (row.derivative == nullptr) {
            EXPECT_FALSE(built) << row.source;
            EXPECT_EQ(c.DerivativeCurve, nullptr) << row.source;
            EXPECT_EQ(c.IntegralCurve, nullptr) << row.source;
            continue;
        }
        EXPECT_TRUE(built) << row.source;
        // ASSERT, because the lines after it read through the pointers.
        ASSERT_NE(c.DerivativeCurve, nullptr) << row.source;
        ASSERT_NE(c.IntegralCurve, nullptr) << row.source;
        EXPECT_EQ(NarrowText(c.DerivativeCurve->Source), row.derivative) << row.source;
        EXPECT_EQ(NarrowText(c.IntegralCurve->Source), row.integral) << row.source;
        EXPECT_TRUE(c.DerivativeCurve->HasCode()) << row.source;
    }
}

TEST(CurveCompanion, TakesColoursParentMAndRanges)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = m * x;"), -1);
    c.m = 3.0;
    c.CurveBounds.XMin = -2.0;
    c.CurveBounds.MPas = 0.25;
    c.URange.Step = 0.5;
    c.VRange.Max = 4.0;
    // 99 differs from the 10 expected in the companions below, so a copied TRange would show.
    c.TRange.Max = 99.0;
    c.CreateDerivativeCurve();
    c.CreateIntegralCurve();
    ASSERT_NE(c.DerivativeCurve, nullptr);
    ASSERT_NE(c.IntegralCurve, nullptr);
    EXPECT_EQ(c.DerivativeCurve->BaseColour, 0x22CC22u);
    EXPECT_EQ(c.IntegralCurve->BaseColour, 0x225522u);
    for (CCurve* companion : {c.DerivativeCurve, c.IntegralCurve}) {
        EXPECT_EQ(companion->ParentCurve, &c);
        EXPECT_EQ(companion->m, 3.0);
        EXPECT_EQ(companion->CurveBounds.XMin, -2.0);
        EXPECT_EQ(companion->CurveBounds.MPas, 0.25);
        EXPECT_EQ(companion->URange.Step, 0.5);
        EXPECT_EQ(companion->VRange.Max, 4.0);
        EXPECT_EQ(companion->TRange.Max, 10.0); // TRange does not travel
    }
    c.ScaleX = 24.0;
    // The slope of m * x is m. With the copied m it is 3; with m at its start value it would be 1.
    EXPECT_NEAR(c.DerivativeAt(1.0), 3.0, 1e-9);
}

TEST(CurveCompanion, RebuildingReplacesTheOldOne)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = x^2;"), -1);
    c.CreateDerivativeCurve();
    ASSERT_EQ(c.Setup("y = 5 * x;"), -1);
    c.CreateDerivativeCurve();
    ASSERT_NE(c.DerivativeCurve, nullptr);
    EXPECT_EQ(NarrowText(c.DerivativeCurve->Source), "y=Derivate(5*x);");
    c.ScaleX = 24.0;
    // The old companion, made from x^2, would give 14 at 7; the rebuilt one gives 5 at every x.
    EXPECT_NEAR(c.DerivativeAt(7.0), 5.0, 1e-9);
}

TEST(CurveCompanion, ParentLocalsAreZeroInTheCompanion)
{
    CCurve c;
    // Only "y=Derivate(a*x);" reaches the companion, without the "[Init]" that sets a. There a is
    // 0 and the slope is 0 instead of 3.
    ASSERT_EQ(c.Setup("[Init]{ a = 3; }\ny = a * x;"), -1);
    c.CreateDerivativeCurve();
    c.ScaleX = 24.0;
    EXPECT_EQ(c.DerivativeAt(2.0), 0.0);
}

TEST(CurveCompanion, ACompanionThatDoesNotCompileIsNotEvaluated)
{
    CCurve c;
    // Source is set without Setup: companions are built from the text, not from compiled code. The
    // copied expression "(1" leaves the companion's script one bracket short.
    c.Source = u"y = (1;";
    EXPECT_FALSE(c.CreateDerivativeCurve());
    EXPECT_FALSE(c.CreateIntegralCurve());
    // A companion that fails to compile stays in place, so a pointer that is not null does not
    // mean it can run. HasCode tells the two apart, and the values below are 0 because it is
    // false.
    ASSERT_NE(c.DerivativeCurve, nullptr);
    EXPECT_FALSE(c.DerivativeCurve->HasCode());
    c.ScaleX = 24.0;
    EXPECT_EQ(c.DerivativeAt(1.0), 0.0);
    EXPECT_EQ(c.IntegralUpTo(2.0, 0.0, 4.0), 0.0);
}

TEST(CurveTraceValues, DerivativeAt)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = x*x;"), -1);
    c.ScaleX = 24.0;
    EXPECT_EQ(c.DerivativeAt(3.0), 0.0); // no derivative curve yet
    c.CreateDerivativeCurve();
    EXPECT_NEAR(c.DerivativeAt(3.0), 6.0, 1e-9);
    // DerivativeAt hands over the scale at the call, so a change of ScaleX after the companion was
    // built still takes effect.
    EXPECT_EQ(c.DerivativeCurve->ScaleX, 24.0);
}

TEST(CurveTraceValues, IntegralUpTo)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = 1;"), -1);
    EXPECT_EQ(c.IntegralUpTo(2.0, 0.0, 4.0), 0.0); // no integral curve yet
    c.CreateIntegralCurve();
    EXPECT_NEAR(c.IntegralUpTo(2.0, 0.0, 4.0), 2.0, 1e-9);
    // At scale 250 a step is 1 / 250 = 0.004 wide, a thousandth of the range from 0 to 4. Up to 2
    // that makes 500 steps of 0.004, an area of 2.
    EXPECT_EQ(c.IntegralCurve->ScaleX, 250.0);
    // End at or before the middle of the first step: no step at all.
    EXPECT_EQ(c.IntegralUpTo(0.002, 0.0, 4.0), 0.0);
    // The walk to 2 above ended with a sum of 2, so a result of 0 also shows that the sum starts
    // again for each call.
    EXPECT_EQ(c.IntegralUpTo(-1.0, 0.0, 4.0), 0.0);

    ASSERT_EQ(c.Setup("y = x;"), -1);
    c.CreateIntegralCurve();
    // The area under y = x from 0 to 2 is 2 * 2 / 2 = 2. The tolerance is wider than above because
    // the value of x itself now enters the sum.
    EXPECT_NEAR(c.IntegralUpTo(2.0, 0.0, 4.0), 2.0, 1e-4);
}

// The three numbers stand in the order IntegralUpTo takes them: end first, then start and
// rangeEnd.
struct WalkCase {
    const char* what;
    double end, start, rangeEnd;
};

// Walks that would never end if x were stepped blindly.
const WalkCase kEndlessWalks[] = {
    {"inverted range", 4.0, 5.0, -5.0},
    {"empty range", 1.0, 0.0, 0.0},
    {"steps below the precision of x", 1e20 + 1e9, 1e20, 1e20 + 1e6},
    {"end far beyond the range", 1e300, 0.0, 1.0},
    {"NaN range", 1.0, 0.0, std::nan("")},
};

TEST(CurveTraceValues, IntegralWalksAlwaysEnd)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = 1;"), -1);
    c.CreateIntegralCurve();
    for (const WalkCase& row : kEndlessWalks) {
        const double area = c.IntegralUpTo(row.end, row.start, row.rangeEnd);
        EXPECT_FALSE(std::isinf(area)) << row.what;
        // A NaN area fails here as well, because a comparison with NaN is false. A walk that did
        // not end would show as a test that hangs.
        EXPECT_LE(std::fabs(area), 1e7) << row.what;
    }
}

// host is declared before scope, so it is still alive when scope is destroyed. The rectangle is
// 240 pixels wide and high, and the tests expect 24 pixels per unit from the fake host's bounds: x
// = 0 is column 120 and y = 0 is row 120.
class FillArea : public ::testing::Test {
protected:
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    CCurve c;
    std::vector<CurveAreaPoint> points = std::vector<CurveAreaPoint>(240);
    CurveRect rect{0, 0, 240, 240};

    int Fill(const char* script)
    {
        EXPECT_EQ(c.Setup(script), -1) << script;
        return c.FillAreaPoints(rect, points.data());
    }
};

TEST_F(FillArea, OnePointPerColumn)
{
    ASSERT_EQ(Fill("y = 0;"), 240);
    for (int p = 0; p < 240; ++p) {
        EXPECT_EQ(points[p].X, p);
        EXPECT_EQ(points[p].Y, 120) << "column " << p;
    }
    EXPECT_EQ(c.ScaleX, 24.0);
    EXPECT_EQ(c.ScaleY, 24.0);
}

TEST_F(FillArea, ColumnsAreMappedFromTheBounds)
{
    host.BoundsValues.XMin = 0.0;
    host.BoundsValues.XMax = 10.0;
    ASSERT_EQ(Fill("y = x / 2 - 5;"), 240);
    // Column 120 is x = 5, y = -2.5: 240 - trunc(2.5 * 24 + 0.5) = 180.
    EXPECT_EQ(points[120].Y, 180);
}

TEST_F(FillArea, RowsWithoutAPixelAreClampedIntoTheRectangle)
{
    // Column 120 is x = 0.
    ASSERT_EQ(Fill("y = 1 / x;"), 240);
    EXPECT_EQ(points[120].Y, 0); // +infinity: top
    ASSERT_EQ(Fill("y = -1 / x;"), 240);
    EXPECT_EQ(points[120].Y, 240); // -infinity: bottom
    ASSERT_EQ(Fill("y = 2 + 0 / x;"), 240);
    EXPECT_EQ(points[120].Y, 120); // NaN: on the x axis
    // One column to the left x is -1/24, where 0 / x is zero, so y = 2 lies 48 rows above the
    // axis: 120 - 48 = 72. Only the NaN column drops to the axis.
    EXPECT_EQ(points[119].Y, 72);
    ASSERT_EQ(Fill("y = 1e300;"), 240);
    EXPECT_EQ(points[5].Y, 0);
    ASSERT_EQ(Fill("y = 9;"), 240);
    EXPECT_EQ(points[5].Y, 0); // above the view
}

TEST_F(FillArea, EmptyBoundsStillGiveRowsInsideTheRectangle)
{
    // Equal limits leave a span of 0 to divide by when the scales are worked out. Whatever the
    // scales become, the rows must stay in the rectangle, both limits included.
    host.BoundsValues.XMin = host.BoundsValues.XMax = 1.0;
    host.BoundsValues.YMin = host.BoundsValues.YMax = 0.0;
    for (const char* script : {"y = x;", "y = 0;", "y = 0 / 0;"}) {
        ASSERT_EQ(Fill(script), 240) << script;
        for (const CurveAreaPoint& point : points) {
            EXPECT_GE(point.Y, rect.Top) << script;
            EXPECT_LE(point.Y, rect.Bottom) << script;
        }
    }
}

TEST_F(FillArea, ZeroStepsBecomeOne)
{
    c.CurveBounds.XPas = 0.0;
    c.CurveBounds.YPas = 0.0;
    Fill("y = 0;");
    // The replacement is written into the curve's own bounds, so it outlasts the fill.
    EXPECT_EQ(c.CurveBounds.XPas, 1.0);
    EXPECT_EQ(c.CurveBounds.YPas, 1.0);
}

TEST_F(FillArea, RunsBeginOnceAndRestartsTheIntegral)
{
    ASSERT_EQ(Fill("[Begin]{ n = n + 1; } [body]{ y = n + Integral(0); }"), 240);
    // n is 1 after a single "[Begin]", giving row 120 - 24 = 96 in the first and the last column.
    // Were "[Begin]" run for every column, n would have grown by the last one and its row would
    // differ.
    EXPECT_EQ(points[0].Y, 96); // y = 1
    EXPECT_EQ(points[239].Y, 96);
}

TEST(FillAreaWithoutHost, UsesTheCurvesBounds)
{
    CCurve c;
    c.CurveBounds.YMin = 0.0;
    c.CurveBounds.YMax = 10.0;
    ASSERT_EQ(c.Setup("y = 5;"), -1);
    std::vector<CurveAreaPoint> points(24);
    ASSERT_EQ(c.FillAreaPoints(CurveRect{0, 0, 24, 24}, points.data()), 24);
    // Without a host the curve's YMin and YMax apply: 24 rows over 10 units are 2.4 per unit, so y
    // = 5 lies 12 rows above the bottom.
    EXPECT_EQ(points[3].Y, 12);
    // A rectangle without width has no columns, so the count is 0.
    EXPECT_EQ(c.FillAreaPoints(CurveRect{10, 0, 10, 24}, points.data()), 0);
}

} // namespace
