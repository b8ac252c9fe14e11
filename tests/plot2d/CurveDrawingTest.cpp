// The curve drawing by kind, recorded call by call on a canvas: sample counts,
// the pen lift, family colours, fractal cells, polar polygons, the 3D path
// and the loops that must end whatever the script or the Bounds say.
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "curves/Curve.h"
#include "curves/CurveFamily.h"
#include "plot2d/CurveDrawing.h"
#include "plot2d/PlotMapping.h"
#include "support/FakeCurveHost.h"

namespace {

struct Op {
    enum Kind { Move, Line, Pixel, Fill, Pen } kind;
    int x, y, x2, y2;
    CurveColour colour;
};

class RecordingCanvas : public IPlotCanvas {
public:
    explicit RecordingCanvas(CurveRect r) : rect(r) {}
    CurveRect rect;
    std::vector<Op> ops;
    std::vector<CurveColour> penStack;
    CurveColour pen = 0;

    CurveRect ClientRect() const override { return rect; }
    void MoveTo(int x, int y) override { ops.push_back({Op::Move, x, y, 0, 0, pen}); }
    void LineTo(int x, int y) override { ops.push_back({Op::Line, x, y, 0, 0, pen}); }
    void SetPixel(int x, int y, CurveColour c) override { ops.push_back({Op::Pixel, x, y, 0, 0, c}); }
    void FillSolidRect(int l, int t, int r, int b, CurveColour c) override { ops.push_back({Op::Fill, l, t, r, b, c}); }
    void SelectSolidPen(CurveColour c) override
    {
        pen = c;
        ops.push_back({Op::Pen, 0, 0, 0, 0, c});
    }
    void PushPen() override { penStack.push_back(pen); }
    void PopPen() override
    {
        ASSERT_FALSE(penStack.empty());
        pen = penStack.back();
        penStack.pop_back();
    }

    int Count(Op::Kind k) const
    {
        int n = 0;
        for (const Op& o : ops)
            n += o.kind == k;
        return n;
    }
    // Every polyline call (one per sample).
    int Vertices() const { return Count(Op::Move) + Count(Op::Line); }
    // The pens selected, in order.
    std::vector<CurveColour> Pens() const
    {
        std::vector<CurveColour> pens;
        for (const Op& o : ops)
            if (o.kind == Op::Pen)
                pens.push_back(o.colour);
        return pens;
    }
};

// The polylines a 3D drawing submits, and its material colours (Materials).
class RecordingSink : public FakeCurve3DSink {
public:
    std::vector<std::vector<CurvePoint>> polylines;
    void SubmitPolyline3D(const CurvePoint* p, int n) override { polylines.emplace_back(p, p + n); }
};

class CurveDrawingTest : public ::testing::Test {
protected:
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    CCurve curve;

    void SetUp() override { AbortDrawing = false; }

    void Compile(const char* script)
    {
        ASSERT_EQ(curve.Setup(script), -1) << script << " error " << curve.ErrorCode();
        ASSERT_TRUE(curve.HasCode()) << script;
    }
    void SetFamily(double mMin, double mMax, double mPas)
    {
        host.Family = true;
        host.BoundsValues.MMin = mMin;
        host.BoundsValues.MMax = mMax;
        host.BoundsValues.MPas = mPas;
    }
    RecordingCanvas Draw(int width = 240, int height = 161)
    {
        RecordingCanvas canvas({0, 0, width, height});
        host.Rects[VIEW_2D] = canvas.rect;
        DrawCurve(curve, canvas);
        return canvas;
    }
};

TEST_F(CurveDrawingTest, FunctionHasOneSamplePerColumn)
{
    Compile("y = x;");
    struct {
        int width, samples;
    } cases[] = {{200, 201}, {230, 230}};
    for (auto& c : cases) {
        RecordingCanvas canvas = Draw(c.width);
        EXPECT_EQ(canvas.Vertices(), c.samples) << c.width << " pixels";
        ASSERT_FALSE(canvas.ops.empty());
        // The first sample is at XMin, the pen goes there first.
        const Op* first = nullptr;
        for (const Op& o : canvas.ops)
            if (o.kind == Op::Move) {
                first = &o;
                break;
            }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->x, 0);
    }
    // The accumulated x passes 5 just before the last column at 230 pixels.
    Draw(230);
    EXPECT_GT(curve.x, 5.0);
}

TEST_F(CurveDrawingTest, PenLiftsOutsideTheYRange)
{
    Compile("y = 1 / x;");
    RecordingCanvas canvas = Draw(240, 161);
    bool prevInRange = true;
    bool drewOutOfRange = false;
    int linesLeavingOffRange = 0;
    for (const Op& o : canvas.ops) {
        if (o.kind != Op::Move && o.kind != Op::Line)
            continue;
        bool inRange = o.y >= 0 && o.y <= 161;
        if (o.kind == Op::Line) {
            drewOutOfRange |= !inRange;
            if (!prevInRange)
                ++linesLeavingOffRange;
        }
        prevInRange = inRange;
    }
    EXPECT_FALSE(drewOutOfRange) << "a line was drawn into a sample outside the y range";
    // The right branch comes back into view from an off-range sample: that
    // segment is drawn (the left branch only leaves the range).
    EXPECT_EQ(linesLeavingOffRange, 1);
    // No line joins the branches across x = 0: nothing is drawn from the
    // bottom half straight up to the top half at the middle.
    for (std::size_t i = 1; i < canvas.ops.size(); ++i) {
        const Op& a = canvas.ops[i - 1];
        const Op& b = canvas.ops[i];
        if (b.kind == Op::Line && a.y > 80 && b.y < 80) {
            EXPECT_GT(std::abs(b.x - 120), 5) << "segment across the pole at column " << b.x;
        }
    }
}

TEST_F(CurveDrawingTest, FamilyMembersFade)
{
    Compile("y = m * x;");
    SetFamily(0, 1, 0.25);
    curve.BaseColour = CurveRGB(255, 0, 0);
    RecordingCanvas canvas = Draw();
    // Each member after the second takes the factor of the member before it:
    // 1 - 0.8 (m - MMin) / (MMax - MMin), in doubles (0.75 * 0.8 is a hair
    // above 0.6, so the last red is 101).
    const std::vector<CurveColour> expected = {CurveRGB(255, 0, 0), CurveRGB(255, 0, 0), CurveRGB(204, 0, 0),
                                               CurveRGB(153, 0, 0), CurveRGB(101, 0, 0)};
    EXPECT_EQ(canvas.Pens(), expected);
    host.Family = false;
    const int oneMember = Draw().Vertices();
    EXPECT_EQ(canvas.Vertices(), 5 * oneMember);
    EXPECT_EQ(curve.m, 0.0) << "m goes back to MMin";
}

// A script that moves m below MMin gives the next member a factor above 1:
// its channels grow, up to 255, as they do in the 3D view.
TEST_F(CurveDrawingTest, FamilyFactorsAboveOneBrighten)
{
    Compile("y = m * x; if (m == 0) m = -0.5;");
    SetFamily(0, 1, 0.5);
    curve.BaseColour = CurveRGB(200, 100, 50);
    const std::vector<CurveColour> pens = Draw(20, 20).Pens();
    ASSERT_GE(pens.size(), 2u);
    EXPECT_EQ(pens[0], CurveRGB(200, 100, 50));
    EXPECT_EQ(pens[1], CurveRGB(255, 140, 70)); // factor 1.4
}

TEST_F(CurveDrawingTest, OneMemberWithoutTheBoxOrWithoutM)
{
    struct {
        const char* script;
        bool box;
    } cases[] = {{"y = m * x;", false}, {"y = 2 * x;", true}};
    for (auto& c : cases) {
        Compile(c.script);
        SetFamily(0, 1, 0.25);
        host.Family = c.box;
        RecordingCanvas canvas = Draw(200);
        EXPECT_EQ(canvas.Count(Op::Pen), 1) << c.script;
        EXPECT_EQ(canvas.Vertices(), 201) << c.script;
    }
}

TEST_F(CurveDrawingTest, FamilyStepsThatDoNotAdvanceDrawOneMember)
{
    Compile("y = m * x;");
    struct {
        double mmin, mmax, mpas;
        int members;
    } cases[] = {{0, 1, 0, 1},   {0, 1, -0.5, 1}, {0, 1, NAN, 1},
                 {1, 0, 0.5, 0}, {0, 0, 1, 1},    {0, 1e9, 1, MaxFamilyMembers}};
    for (auto& c : cases) {
        SetFamily(c.mmin, c.mmax, c.mpas);
        RecordingCanvas canvas = Draw(20, 20);
        EXPECT_EQ(canvas.Count(Op::Pen), c.members) << c.mmin << " " << c.mmax << " " << c.mpas;
    }
}

TEST_F(CurveDrawingTest, FractalCells)
{
    // Fractal left at 1: one pixel per cell, the whole 10 x 8 view.
    Compile("Fractal = 1;");
    host.BoundsValues = {};
    RecordingCanvas one = Draw(10, 8);
    EXPECT_GE(one.Count(Op::Pixel), 10 * 8);
    EXPECT_LE(one.Count(Op::Pixel), 11 * 9);
    EXPECT_EQ(one.Count(Op::Fill), 0);

    // Fractal = 4: filled squares of 4 pixels, four pixels apart.
    Compile("Fractal = 4;");
    RecordingCanvas four = Draw(40, 40);
    EXPECT_EQ(four.Count(Op::Pixel), 0);
    EXPECT_EQ(four.Count(Op::Fill), 11 * 11);
    for (const Op& o : four.ops) {
        if (o.kind == Op::Pen)
            continue;
        ASSERT_EQ(o.kind, Op::Fill);
        EXPECT_EQ(o.x2 - o.x, 4);
        EXPECT_EQ(o.y2 - o.y, 4);
        EXPECT_EQ(o.x % 4, 0);
        EXPECT_EQ(o.y % 4, 0);
    }

    // Fractal = 2: a 2 x 2 block of pixels per cell, two pixels apart.
    Compile("Fractal = 2;");
    RecordingCanvas two = Draw(10, 10);
    EXPECT_EQ(two.Count(Op::Pixel), 6 * 6 * 4);
}

TEST_F(CurveDrawingTest, FractalCellColoursComeFromTheScript)
{
    Compile("Fractal = 1; if (x < 0) SetColor(0, 0, 255); else SetColor(0, 255, 0);");
    RecordingCanvas canvas = Draw(10, 4);
    for (const Op& o : canvas.ops) {
        if (o.kind == Op::Pen)
            continue;
        ASSERT_EQ(o.kind, Op::Pixel);
        EXPECT_EQ(o.colour, o.x < 5 ? CurveRGB(0, 0, 255) : CurveRGB(0, 255, 0)) << "column " << o.x;
    }
}

TEST_F(CurveDrawingTest, FractalCellsThatWouldNotAdvance)
{
    struct {
        const char* script;
    } cases[] = {
        {"Fractal = 0;"}, {"Fractal = -3;"}, {"Fractal = 0.25;"}, {"Fractal = 0/0;"}, {"Fractal = 1; x = x - 1;"}};
    for (auto& c : cases) {
        if (curve.Setup(c.script) != -1)
            continue; // a script the language refuses draws nothing anyway
        RecordingCanvas canvas = Draw(20, 10);
        EXPECT_LE(canvas.Count(Op::Pixel), 22 * 12) << c.script;
    }
}

TEST_F(CurveDrawingTest, FractalCellsLieWhereTheScriptLeavesXAndY)
{
    // x swaps between 2 and -2 from cell to cell, inside one column: each
    // pixel takes its own cell's x (columns 7 and 3 at one pixel a unit),
    // and the rows keep following y.
    Compile("Fractal = 1; s = 1 - s; x = s * 4 - 2;");
    host.BoundsValues = {};
    RecordingCanvas canvas = Draw(10, 10);
    int k = 0;
    for (const Op& o : canvas.ops) {
        if (o.kind == Op::Pen)
            continue;
        ASSERT_EQ(o.kind, Op::Pixel);
        EXPECT_EQ(o.x, k % 2 == 0 ? 7 : 3) << "cell " << k;
        ++k;
    }
    EXPECT_GE(k, 10 * 10);
}

TEST_F(CurveDrawingTest, PolarUnitCircleIsACoarsePolygon)
{
    Compile("r = 1;");
    host.BoundsValues = {};
    RecordingCanvas canvas = Draw(240, 240);
    // (cos k, sin k) for k = 0 .. 10 at 24 pixels a unit around (120, 120).
    const struct {
        int x, y;
    } pixels[] = {{144, 120}, {133, 100}, {110, 98}, {96, 117}, {104, 138}, {127, 143},
                  {143, 127}, {138, 104}, {117, 96}, {98, 110}, {100, 133}};
    ASSERT_EQ(canvas.Vertices(), 11);
    int k = 0;
    for (const Op& o : canvas.ops) {
        if (o.kind != Op::Move && o.kind != Op::Line)
            continue;
        EXPECT_EQ(o.x, pixels[k].x) << "sample " << k;
        EXPECT_EQ(o.y, pixels[k].y) << "sample " << k;
        EXPECT_EQ(o.kind, k == 0 ? Op::Move : Op::Line);
        ++k;
    }
}

TEST_F(CurveDrawingTest, ParametricAndPolarWithParameter)
{
    Compile("x = cos(t); y = sin(t);");
    curve.TRange = {6.3, 0.0, 0.1}; // max, min, step
    EXPECT_EQ(Draw().Vertices(), 64);
    Compile("r = t; @ = t;");
    curve.TRange = {2.0, 0.0, 0.5};
    RecordingCanvas spiral = Draw(240, 240);
    ASSERT_EQ(spiral.Vertices(), 5);
    // The last sample: r = @ = 2 at (2 cos 2, 2 sin 2).
    const Op& last = spiral.ops.back();
    EXPECT_EQ(last.x, 100); // 2 cos 2 = -0.83: (5 - 0.83) * 24
    EXPECT_NEAR(curve.x, 2 * std::cos(2.0), 1e-12) << "x and y are written back";
}

TEST_F(CurveDrawingTest, StepsAndRangesThatCannotBeSampled)
{
    struct {
        const char* name;
        double max, min, step;
        int samples;
    } cases[] = {
        {"zero step", 10, 0, 0, 0},
        {"negative step as its size", 10, 0, -1, 11},
        {"inverted range", 0, 10, 1, 0},
        {"step that is no number", 10, 0, NAN, 0},
        {"infinite range", INFINITY, 0, 1, 0},
        {"range that is no number", 10, NAN, 1, 0},
    };
    Compile("r = 1;");
    for (auto& c : cases) {
        curve.TRange = {c.max, c.min, c.step};
        RecordingCanvas canvas = Draw(50, 50);
        EXPECT_EQ(canvas.Vertices(), c.samples) << c.name;
    }
}

TEST_F(CurveDrawingTest, HugeSampleCountsAreCapped)
{
    Compile("x = t; y = t;");
    curve.TRange = {1.0, 0.0, 1e-12};
    RecordingCanvas canvas = Draw(50, 50);
    EXPECT_EQ(canvas.Vertices(), MaxCurveSamples);
}

// Sample storage outlives a curve's drawing: a later, shorter curve still
// stops at its own count, and a curve drawn while another one's samples are
// being drawn leaves them alone.
class NestingCanvas : public RecordingCanvas {
public:
    using RecordingCanvas::RecordingCanvas;
    CCurve* inner = nullptr;
    RecordingCanvas innerCanvas{{0, 0, 50, 50}};
    void LineTo(int x, int y) override
    {
        RecordingCanvas::LineTo(x, y);
        if (CCurve* c = std::exchange(inner, nullptr))
            DrawCurve(*c, innerCanvas);
    }
};

TEST_F(CurveDrawingTest, SamplesOfOneCurveAreNotAnothersOwn)
{
    Compile("y = x;");
    const int columns = Draw(50, 50).Vertices();
    Compile("x = t; y = t;");
    curve.TRange = {5.0, 0.0, 0.001};
    EXPECT_GT(Draw(50, 50).Vertices(), 4000);
    Compile("y = x;");
    EXPECT_EQ(Draw(50, 50).Vertices(), columns);

    Compile("x = t; y = -t;");
    curve.TRange = {4.0, -4.0, 0.01};
    const std::vector<Op> alone = Draw(50, 50).ops;
    CCurve other;
    ASSERT_EQ(other.Setup("x = t; y = t / 2;"), -1);
    other.TRange = {3.0, -3.0, 0.001};
    NestingCanvas nesting({0, 0, 50, 50});
    nesting.inner = &other;
    DrawCurve(curve, nesting);
    EXPECT_GT(nesting.innerCanvas.Vertices(), 5000);
    ASSERT_EQ(nesting.ops.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(nesting.ops[i].kind, alone[i].kind) << "call " << i;
        EXPECT_EQ(nesting.ops[i].x, alone[i].x) << "call " << i;
        EXPECT_EQ(nesting.ops[i].y, alone[i].y) << "call " << i;
    }
}

// Every vertex lands on its pixel, clamps and all, whatever the scales (the
// usual ones, huge, zero, infinite, no number): a coordinate that is no
// number becomes 0.
TEST_F(CurveDrawingTest, PolylineVerticesClampAsPixelsDo)
{
    const float inf = INFINITY;
    const CurvePoint samples[] = {
        {0, 0, 0, 0, 0, 0},          {1e30f, -1e30f, 0, 0, 0, 0}, {inf, -inf, 0, 0, 0, 0}, {-inf, inf, 0, 0, 0, 0},
        {4.99f, -4.99f, 0, 0, 0, 0}, {-3e38f, 3e38f, 0, 0, 0, 0}, {NAN, 1, 0, 0, 0, 0},    {2.5f, -1.25f, 0, 0, 0, 0},
    };
    constexpr int L = PixelLimit;
    struct Pixel {
        int x, y;
    };
    // One pixel per sample but the one whose x is no number.
    struct {
        const char* name;
        double xMin, yMax, sx, sy;
        Pixel pixels[7];
    } cases[] = {
        {"usual", -5, 5, 24, 16.1, {{120, 81}, {L, L}, {L, L}, {-L, -L}, {240, 161}, {-L, -L}, {180, 101}}},
        {"huge", -5, 5, 1e300, -1e300, {{L, -L}, {L, -L}, {L, -L}, {-L, L}, {L, -L}, {-L, L}, {L, -L}}},
        {"zero", -5, 5, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"infinite", -5, 5, INFINITY, -INFINITY, {{L, -L}, {L, -L}, {L, -L}, {-L, L}, {L, -L}, {-L, L}, {L, -L}}},
        {"no number", -5, 5, NAN, 3, {{0, 15}, {0, L}, {0, L}, {0, -L}, {0, 30}, {0, -L}, {0, 19}}},
        {"infinite minimum", -INFINITY, 5, 24, 16, {{L, 80}, {L, L}, {L, L}, {0, -L}, {L, 160}, {L, -L}, {L, 100}}},
    };
    for (auto& c : cases) {
        curve.CurveBounds.XMin = c.xMin;
        curve.CurveBounds.XMax = 5;
        curve.CurveBounds.YMin = -INFINITY;
        curve.CurveBounds.YMax = c.yMax;
        curve.ScaleX = c.sx;
        curve.ScaleY = c.sy;
        RecordingCanvas canvas({0, 0, 240, 161});
        DrawPolyline2D(curve, canvas, samples, static_cast<int>(std::size(samples)));
        ASSERT_EQ(canvas.ops.size(), std::size(c.pixels)) << c.name;
        for (size_t k = 0; k < std::size(c.pixels); ++k) {
            EXPECT_EQ(canvas.ops[k].x, c.pixels[k].x) << c.name << " vertex " << k;
            EXPECT_EQ(canvas.ops[k].y, c.pixels[k].y) << c.name << " vertex " << k;
        }
    }
}

TEST_F(CurveDrawingTest, BoundsThatGiveNoColumns)
{
    Compile("y = x;");
    struct {
        const char* name;
        double xmin, xmax;
    } cases[] = {{"inverted span", 5, -5}, {"zero span", 1, 1}, {"no number", NAN, 5}};
    for (auto& c : cases) {
        host.BoundsValues.XMin = c.xmin;
        host.BoundsValues.XMax = c.xmax;
        RecordingCanvas canvas = Draw(100, 100);
        EXPECT_EQ(canvas.Count(Op::Line), 0) << c.name;
    }
}

TEST_F(CurveDrawingTest, NotANumberBreaksThePolyline)
{
    // sqrt of a negative number: the left half has no samples at all.
    Compile("y = sqrt(x);");
    RecordingCanvas canvas = Draw(240, 161);
    for (const Op& o : canvas.ops) {
        if (o.kind == Op::Line) {
            EXPECT_GE(o.x, 120) << "a line through samples that are no number";
        }
    }
    EXPECT_GT(canvas.Count(Op::Line), 100);
}

TEST_F(CurveDrawingTest, BeginAndEndSections)
{
    Compile("[Begin]{ z = 1; } [body]{ y = x; } [End]{ z = 7; }");
    Draw();
    EXPECT_EQ(curve.z, 7.0);
    // An abort stops the samples and leaves "[End]" out.
    Compile("[Begin]{ z = 1; } [body]{ y = x; if (x > 0) Redraw(); } [End]{ z = 7; }");
    AbortDrawing = true;
    RecordingCanvas canvas = Draw();
    EXPECT_EQ(curve.z, 1.0);
    EXPECT_EQ(canvas.Vertices(), 0);
    AbortDrawing = false;
}

TEST_F(CurveDrawingTest, InvisibleCurvesAreNotDrawn)
{
    Compile("y = x;");
    curve.Visible = false;
    EXPECT_TRUE(Draw().ops.empty());
}

TEST_F(CurveDrawingTest, TargetsAreGivenBackAfterTheDrawing)
{
    Compile("y = x;");
    Draw();
    EXPECT_EQ(curve.TargetDC, nullptr);
    EXPECT_EQ(curve.Target3D, nullptr);
}

TEST_F(CurveDrawingTest, ThreeDimensionalPolylineAndColour)
{
    Compile("y = x; z = 2;");
    curve.BaseColour = CurveRGB(255, 128, 0);
    host.Rects[VIEW_3D] = {0, 0, 100, 80};
    RecordingSink sink;
    DrawCurve(curve, sink);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_EQ(sink.polylines[0].size(), 101u);
    EXPECT_FLOAT_EQ(sink.polylines[0][0].x, -5.0f);
    EXPECT_FLOAT_EQ(sink.polylines[0][0].z, -2.0f) << "z is negated for the engine";
    ASSERT_FALSE(sink.Materials.empty());
    EXPECT_FLOAT_EQ(sink.Materials[0].R, 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(sink.Materials[0].G, 128 * 0.003921569f);
    EXPECT_FLOAT_EQ(sink.Materials[0].A, 1.0f);
}

TEST_F(CurveDrawingTest, FractalsGoToTheSurfaceCodeIn3D)
{
    Compile("Fractal = 60; z = x;");
    host.Rects[VIEW_2D] = {0, 0, 240, 161};
    RecordingSink sink;
    DrawCurve(curve, sink);
    EXPECT_FALSE(sink.polylines.empty());
}

} // namespace
