// The 2D view headless: paints read back from its backing image, and the
// stylus and keys sent through the platform's whole message path.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakePlotHost.h"
#include "platform/Keys.h"
#include "platform/PlatformTesting.h"
#include "plot2d/PlotMapping.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Major = RGB(192, 192, 192);
constexpr COLORREF Minor = RGB(240, 240, 240);

bool IsDark(COLORREF c) { return c != COLOR_INVALID && GetRed(c) < 110 && GetGreen(c) < 110 && GetBlue(c) < 110; }

class Plot2DViewTest : public ::testing::Test {
protected:
    FakePlotHost host;
    CPlot2DWnd view{&host};

    void Open(int width, int height)
    {
        host.View = &view;
        ASSERT_TRUE(view.Create(nullptr, Rect{0, 0, width, height}, 1014));
        Paint();
    }
    void TearDown() override
    {
        view.Destroy();
        host.View = nullptr;
    }
    void Paint()
    {
        view.Invalidate(true);
        view.UpdateNow();
        TestFlush();
    }
    COLORREF Pixel(int x, int y) const { return view.GetImagePixel(x, y); }
    bool AnyDark(int left, int top, int right, int bottom) const
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (IsDark(Pixel(x, y)))
                    return true;
        return false;
    }
    std::vector<COLORREF> Image() const
    {
        Rect r = view.GetClientRect();
        std::vector<COLORREF> px;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                px.push_back(Pixel(x, y));
        return px;
    }
    void SetX(double lo, double hi, double step = 1)
    {
        host.BoundsValues.XMin = lo;
        host.BoundsValues.XMax = hi;
        host.BoundsValues.XPas = step;
    }
};

// --- Grid, axes and labels ----------------------------------------------------

TEST_F(Plot2DViewTest, DefaultBoundsGridAxesAndLabels)
{
    Open(240, 161);
    // Vertical lines at -5 .. 4 (every 24 columns; 0 is the y axis), all
    // with the major pen, away from the axes and labels (row 40).
    for (int c : {0, 24, 48, 72, 96, 144, 168, 192, 216}) {
        EXPECT_EQ(Pixel(c, 40), Major) << "line at column " << c;
        EXPECT_EQ(Pixel(c + 12, 40), White) << "between the lines after column " << c;
    }
    // Axes in their colour through column 120 and row 161 - 81.
    EXPECT_EQ(Pixel(120, 30), PlotAxesColour);
    EXPECT_EQ(Pixel(30, 80), PlotAxesColour);
    // X labels 4 rows under the x axis, from the column of the value less 3:
    // -4, 1 and 3 at columns 24, 144 and 192.
    for (int c : {21, 141, 189})
        EXPECT_TRUE(AnyDark(c, 84, c + 9, 98)) << "label at column " << c;
    // No label for 0: right of the y axis under the x axis stays clear.
    EXPECT_FALSE(AnyDark(122, 84, 128, 96));
    // Y labels 6 columns right of the y axis: the label "2" sits on its row,
    // 48 (161 - 7 * 16.1 rounded).
    EXPECT_TRUE(AnyDark(126, 42, 134, 54));
}

TEST_F(Plot2DViewTest, MinorLinesBetweenWholeSteps)
{
    SetX(-2, 2);
    Open(240, 161);
    // Lines every 0.25 (60 pixels per unit): whole numbers major, others minor.
    EXPECT_EQ(Pixel(15, 40), Minor);  // -1.75
    EXPECT_EQ(Pixel(30, 40), Minor);  // -1.5
    EXPECT_EQ(Pixel(60, 40), Major);  // -1
    EXPECT_EQ(Pixel(225, 40), Minor); // 1.75
    EXPECT_EQ(Pixel(8, 40), White);
    // Labels at -2, -1 and 1 only.
    EXPECT_TRUE(AnyDark(57, 84, 70, 98));
    EXPECT_TRUE(AnyDark(177, 84, 190, 98));
}

TEST_F(Plot2DViewTest, WideSpanUsesMultipliedSteps)
{
    SetX(-100, 100);
    Open(240, 161);
    // Grid every 8 from -100: 1.2 pixels per unit.
    EXPECT_EQ(Pixel(0, 40), Major);  // -100
    EXPECT_EQ(Pixel(10, 40), Major); // -92
    EXPECT_EQ(Pixel(5, 40), White);
    // Labels every 32: -68 at column 38 - 3, and none at -84 (column 19).
    EXPECT_TRUE(AnyDark(35, 84, 55, 98));
    EXPECT_FALSE(AnyDark(26, 84, 34, 98));
}

TEST_F(Plot2DViewTest, FirstLineLeftOfTheWindowAndLabelsAtTheEdge)
{
    SetX(5.3, 20);
    Open(240, 161);
    // The line at 6 is 0.7 units of 240 / 14.7 pixels in: column 11.
    EXPECT_EQ(Pixel(11, 40), Major);
    EXPECT_EQ(Pixel(5, 40), White);
    // The y axis lies left of the window: its labels stick to the left edge
    // ("2" on row 48).
    EXPECT_TRUE(AnyDark(0, 42, 8, 54));
}

TEST_F(Plot2DViewTest, ZeroAndInvertedSpansDrawNoGridButEnd)
{
    struct {
        const char* name;
        double lo, hi;
    } cases[] = {{"zero span", 2, 2}, {"inverted", 5, -5}, {"no number", NAN, 5}};
    Open(240, 161);
    for (auto& c : cases) {
        SetX(c.lo, c.hi);
        Paint();
        int grey = 0;
        for (int x = 0; x < 240; ++x)
            grey += Pixel(x, 40) == Major;
        EXPECT_EQ(grey, 0) << c.name;
    }
    // The mirrored axis of the inverted span is still drawn.
    SetX(5, -5);
    Paint();
    EXPECT_EQ(Pixel(30, 80), PlotAxesColour);
}

TEST_F(Plot2DViewTest, ExtremeBoundsEndAndKeepTheBackground)
{
    host.AddCurve("y = sin(x);");
    host.AddCurve("Fractal = 1; SetColor(0, 0, 255);");
    Open(60, 40);
    struct {
        const char* name;
        double xmin, xmax, ymin, ymax, step;
    } cases[] = {
        {"span beyond the doubles", -1e308, 1e308, -5, 5, 1},
        {"tiny step", -5, 5, -5, 5, 1e-300},
        {"far from zero", 1e17, 1e17 + 96, -5, 5, 1},
        {"tiny span far from zero", 1e15, 1e15 + 1e-3, -5, 5, 1},
        {"infinite bounds", -INFINITY, INFINITY, -INFINITY, INFINITY, 1},
    };
    for (auto& c : cases) {
        host.BoundsValues.XMin = c.xmin;
        host.BoundsValues.XMax = c.xmax;
        host.BoundsValues.YMin = c.ymin;
        host.BoundsValues.YMax = c.ymax;
        host.BoundsValues.XPas = host.BoundsValues.YPas = c.step;
        // The fault this guards against is a paint that never ends (a grid
        // or sample position that stops advancing) or writes outside the
        // image; the picture must still be the view's.
        Paint();
        EXPECT_NE(Pixel(59, 39), COLOR_INVALID) << c.name;
    }
}

TEST_F(Plot2DViewTest, ClearZeroDrawsOverThePreviousPicture)
{
    Open(240, 161);
    CCurve* c = host.AddCurve("y = 0.5;");
    Paint();
    ASSERT_EQ(c->HasCode(), true);
    host.RemoveCurves();
    view.SetBackgroundFill(false);
    Paint();
    // The red line of the removed curve is still there.
    EXPECT_EQ(Pixel(60, 72), RGB(255, 0, 0));
    view.SetBackgroundFill(true);
    Paint();
    EXPECT_NE(Pixel(60, 72), RGB(255, 0, 0));
}

// With the background fill the grid's columns are written by the fill
// itself; over a white picture without the fill they are drawn line by line.
// Both must leave the same pixels, in whole paints and in a repaint of a part.
TEST_F(Plot2DViewTest, GridColumnsOfTheFillMatchTheDrawnColumns)
{
    host.AddCurve("y = x*x/4 - 3;", RGB(255, 0, 0));
    Open(240, 161);
    const struct {
        const char* name;
        double lo, hi, step;
    } cases[] = {
        {"a column on the left edge", -5, 5, 1},
        {"minor and major columns", -2, 2, 1},
        {"dense columns", -100, 100, 1},
        {"a column on the right edge", -5, 4.02, 1},
        {"half steps", -5.1, 0, 0.5},
        {"first column left of the picture", 5.3, 20, 1},
        {"no column", 0.2, 0.7, 5},
    };
    const Rect part{37, 0, 150, 90};
    for (const auto& c : cases) {
        SetX(c.lo, c.hi, c.step);
        view.SetBackgroundFill(true);
        Paint();
        const std::vector<COLORREF> filled = Image();
        {
            CDeviceContext dc(view);
            dc.FillSolidRect(view.GetClientRect(), White);
        }
        view.SetBackgroundFill(false);
        Paint();
        EXPECT_EQ(Image(), filled) << c.name;

        // Only the part is repainted; the rest keeps the black put there.
        view.SetBackgroundFill(true);
        {
            CDeviceContext dc(view);
            dc.FillSolidRect(view.GetClientRect(), RGB(0, 0, 0));
        }
        view.InvalidateRect(part, true);
        view.UpdateNow();
        TestFlush();
        std::vector<COLORREF> expected = filled;
        for (int y = 0; y < 161; ++y)
            for (int x = 0; x < 240; ++x)
                if (!part.Contains(Point{x, y}))
                    expected[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)] = RGB(0, 0, 0);
        EXPECT_EQ(Image(), expected) << c.name << ", part";
    }
}

// --- Curves on the image ---------------------------------------------------------

TEST_F(Plot2DViewTest, CurvesInTheirColours)
{
    host.AddCurve("y = x;", RGB(255, 0, 0));
    host.AddCurve("y = 0 - x;", RGB(0, 0, 255));
    Open(240, 240);
    EXPECT_EQ(Pixel(145, 95), RGB(255, 0, 0)); // near (1, 1)
    EXPECT_EQ(Pixel(48, 48), RGB(0, 0, 255));  // (-3, 3)
}

TEST_F(Plot2DViewTest, PolarPolygonAndFractalCells)
{
    host.AddCurve("r = 4;", RGB(0, 0, 255));
    Open(240, 240);
    // The first side runs from (4, 0), pixel (216, 120), toward
    // (4 cos 1, 4 sin 1).
    EXPECT_EQ(Pixel(216, 120), RGB(0, 0, 255));
    EXPECT_NE(Pixel(216, 80), RGB(0, 0, 255)); // a polygon, not the circle's arc

    host.RemoveCurves();
    host.AddCurve("Fractal = 4; if (x < 0) SetColor(0, 128, 0); else SetColor(255, 255, 0);");
    Paint();
    EXPECT_EQ(Pixel(10, 10), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(230, 200), RGB(255, 255, 0));
}

// --- Navigation --------------------------------------------------------------------

TEST_F(Plot2DViewTest, PanFollowsThePen)
{
    Open(240, 240);
    TestPenDown(view, {100, 120});
    TestPenMove(view, {124, 120}, PEN_FLAG_LEFT);
    TestPenUp(view, {124, 120});
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -6);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, 4);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMin, -5);
}

TEST_F(Plot2DViewTest, ZoomByAHorizontalMove)
{
    Open(240, 161);
    view.SetMouseMode(2);
    TestPenDown(view, {100, 50});
    TestPenMove(view, {124, 80}, PEN_FLAG_LEFT);
    TestPenUp(view, {124, 80});
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -6);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, 6);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMin, -6);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMax, 6);
}

TEST_F(Plot2DViewTest, SetBoundsDigitTable)
{
    Open(240, 161);
    struct {
        double lo, hi;
        int digits;
        double shownHi;
    } cases[] = {
        {-5, 5, 4, 5},
        {0.001, 0.002, 5, 0.002},
        {100, 200, 5, 200},
        {1234.5, 1234.6, 8, 1234.6},
        {3.14159, 3.14159, 4, 3.142}, // zero span: no decimals counted
    };
    for (auto& c : cases) {
        view.SetXBounds(c.lo, c.hi);
        EXPECT_EQ(host.Digits[PLOT_BOUND_XMIN], c.digits) << c.lo << " .. " << c.hi;
        EXPECT_EQ(host.Digits[PLOT_BOUND_XMAX], c.digits) << c.lo << " .. " << c.hi;
        EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, c.shownHi) << c.lo << " .. " << c.hi;
    }
    view.SetYBounds(0.001, 0.002);
    EXPECT_EQ(host.Digits[PLOT_BOUND_YMIN], 5);
}

TEST_F(Plot2DViewTest, OrthonormalView)
{
    Open(240, 320);
    host.Orthonormal = true;
    view.ApplyOrthonormalView();
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -4.33);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, 4.33);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMin, -5.774);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMax, 5.774);
    // Zoom is followed by the orthonormal view again: the scales stay equal.
    view.SetMouseMode(2);
    TestPenDown(view, {100, 50});
    TestPenMove(view, {124, 50}, PEN_FLAG_LEFT);
    TestPenUp(view, {124, 50});
    double sx = 240 / (host.BoundsValues.XMax - host.BoundsValues.XMin);
    double sy = 320 / (host.BoundsValues.YMax - host.BoundsValues.YMin);
    EXPECT_NEAR(sx / sy, 1.0, 2e-3);
}

TEST_F(Plot2DViewTest, SelectionZoomAndTheTapThatStepsBack)
{
    Open(240, 240);
    view.SetMouseMode(4);
    // A tap before any selection has nothing to step back to.
    TestPenDown(view, {50, 50});
    TestPenUp(view, {51, 52});
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -5);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMax, 5);

    auto drag = [&](Point a, Point b) {
        TestPenDown(view, a);
        TestPenMove(view, b, PEN_FLAG_LEFT);
        TestPenUp(view, b);
    };
    drag({48, 48}, {144, 144}); // x -3 .. 1, y -1 .. 3
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -3);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, 1);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMin, -1);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMax, 3);
    ASSERT_EQ(view.History().Count(), 1u);
    drag({0, 0}, {120, 120}); // the upper-left quarter of that
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -3);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, -1);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMin, 1);

    TestPenDown(view, {30, 30});
    TestPenUp(view, {30, 30});
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -3);
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMax, 1);
    EXPECT_DOUBLE_EQ(host.BoundsValues.YMax, 3);
    // With one record the tap re-applies it.
    host.BoundsValues.XMin = -50;
    TestPenDown(view, {30, 30});
    TestPenUp(view, {30, 30});
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -3);
    EXPECT_EQ(view.History().Count(), 1u);
}

TEST_F(Plot2DViewTest, RubberBandIsRestoredBetweenMoves)
{
    Open(240, 240);
    std::vector<COLORREF> before = Image();
    view.SetMouseMode(4);
    TestPenDown(view, {40, 40});
    TestPenMove(view, {100, 90}, PEN_FLAG_LEFT);
    EXPECT_NE(Image(), before);
    // Moving back onto the start leaves an empty band: the picture is whole again.
    TestPenMove(view, {40, 40}, PEN_FLAG_LEFT);
    EXPECT_EQ(Image(), before);
    // A repaint in the middle of a drag takes the band with it.
    TestPenMove(view, {100, 90}, PEN_FLAG_LEFT);
    Paint();
    TestPenMove(view, {40, 40}, PEN_FLAG_LEFT);
    EXPECT_EQ(Image(), before);
    TestPenUp(view, {40, 40});
}

TEST_F(Plot2DViewTest, ApplicationKeyTwoCyclesTheMode)
{
    Open(240, 161);
    for (int i = 0; i < 3; ++i)
        TestKeyDown(view, KEY_APP2);
    EXPECT_EQ(host.MouseMode, 1);
    TestKeyDown(view, KEY_APP2);
    EXPECT_EQ(host.MouseMode, 2);
}

// --- Traces --------------------------------------------------------------------------

TEST_F(Plot2DViewTest, SlopeTraceTitleAndRestore)
{
    host.AddCurve("y = x*x;");
    Open(240, 240);
    TestKeyDown(view, KEY_APP3);
    EXPECT_TRUE(view.DerivativeTraceOn());
    EXPECT_EQ(view.TraceFlags() & 0x1101u, 0x1101u);
    TestPenDown(view, {144, 100});
    EXPECT_EQ(host.TitleText, u"Grafivo") << "pen-down alone leaves the title";
    TestPenMove(view, {144, 100}, PEN_FLAG_LEFT);
    EXPECT_EQ(host.TitleText, u"dy/dx=2");
    // Moving never pans while a trace is on.
    EXPECT_DOUBLE_EQ(host.BoundsValues.XMin, -5);
    TestPenUp(view, {144, 100});
    TestKeyUp(view, KEY_APP3);
    EXPECT_FALSE(view.DerivativeTraceOn());
    EXPECT_EQ(host.TitleText, u"Grafivo");
}

TEST_F(Plot2DViewTest, MarkerIsDrawnInXorAndRemovedAgain)
{
    host.AddCurve("y = 0;");
    Open(240, 240);
    TestKeyDown(view, KEY_APP3);
    view.UpdateNow();
    TestFlush();
    Paint();
    std::vector<COLORREF> before = Image();
    TestPenDown(view, {120, 100});
    // The flat tangent: from column 70 to 170 on row 120 (y = 0), barbs to
    // (82, 123) and (82, 118).
    EXPECT_NE(Pixel(75, 120), before[120 * 240 + 75]);
    EXPECT_NE(Pixel(165, 120), before[120 * 240 + 165]);
    EXPECT_NE(Pixel(79, 122), before[122 * 240 + 79]);
    EXPECT_EQ(Pixel(60, 120), before[120 * 240 + 60]);
    TestPenMove(view, {60, 100}, PEN_FLAG_LEFT);
    EXPECT_EQ(host.TitleText, u"dy/dx=0");
    EXPECT_NE(Pixel(15, 120), before[120 * 240 + 15]);
    TestPenUp(view, {60, 100});
    EXPECT_EQ(Image(), before);
    TestKeyUp(view, KEY_APP3);
}

TEST_F(Plot2DViewTest, RepaintDuringATraceLeavesNoGhost)
{
    host.AddCurve("y = x;");
    Open(240, 240);
    for (int key : {KEY_APP3, KEY_APP4}) {
        TestKeyDown(view, key);
        Paint();
        std::vector<COLORREF> fresh = Image();
        TestPenDown(view, {120, 100});
        // An animated script repaints the view while the pen is down: the
        // figure goes with the old picture and the next move only draws.
        Paint();
        TestPenMove(view, {60, 100}, PEN_FLAG_LEFT);
        TestPenUp(view, {60, 100});
        EXPECT_EQ(Image(), fresh) << "key " << key;
        TestKeyUp(view, key);
    }
}

TEST_F(Plot2DViewTest, AreaTraceTitleAndPenOutsideTheView)
{
    host.AddCurve("y = x*x;");
    Open(240, 240);
    TestKeyDown(view, KEY_APP4);
    Paint();
    std::vector<COLORREF> before = Image();
    TestPenDown(view, {144, 100});
    TestPenMove(view, {144, 100}, PEN_FLAG_LEFT);
    // The integral of x*x from -5 to 1 is 42.
    EXPECT_EQ(host.TitleText.substr(0, 5), u"Aire=");
    EXPECT_NEAR(std::stod(std::string(host.TitleText.begin() + 5, host.TitleText.end())), 42.0, 0.05);
    // The captured pen beyond either edge: the polygon stays inside its array
    // and the XOR figure still comes off cleanly.
    TestPenMove(view, {-300, 100}, PEN_FLAG_LEFT);
    TestPenMove(view, {900, 100}, PEN_FLAG_LEFT);
    TestPenUp(view, {900, 100});
    EXPECT_EQ(Image(), before);
    TestKeyUp(view, KEY_APP4);
    EXPECT_EQ(host.TitleText, u"Grafivo");
}

TEST_F(Plot2DViewTest, BothTracesHeldReadTheSlopeAndEraseBothFigures)
{
    host.AddCurve("y = x*x;");
    Open(240, 240);
    TestKeyDown(view, KEY_APP3);
    TestKeyDown(view, KEY_APP4);
    Paint();
    std::vector<COLORREF> before = Image();
    TestPenDown(view, {144, 100});
    TestPenMove(view, {150, 100}, PEN_FLAG_LEFT);
    TestPenMove(view, {170, 100}, PEN_FLAG_LEFT);
    EXPECT_EQ(host.TitleText, u"dy/dx=4.167"); // x = 170/24 - 5
    EXPECT_NE(Image(), before);
    // Pen-up takes both figures off where they were last drawn.
    TestPenUp(view, {170, 100});
    EXPECT_EQ(Image(), before);
    TestKeyUp(view, KEY_APP4);
    TestKeyUp(view, KEY_APP3);
}

TEST_F(Plot2DViewTest, TraceKeysWithoutACurveOnlySwitchState)
{
    Open(240, 161);
    std::vector<COLORREF> before = Image();
    TestKeyDown(view, KEY_APP3);
    TestPenDown(view, {50, 50});
    TestPenMove(view, {60, 50}, PEN_FLAG_LEFT);
    EXPECT_EQ(host.TitleText, u"Grafivo");
    EXPECT_EQ(Image(), before);
    TestPenUp(view, {60, 50});
    TestKeyUp(view, KEY_APP3);
    EXPECT_FALSE(view.DerivativeTraceOn());
}

} // namespace
