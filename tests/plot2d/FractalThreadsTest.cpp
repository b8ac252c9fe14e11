// Fractals drawn with their cells shared among the worker threads against
// the same fractals on one thread: the same canvas calls in the same order,
// the curve left in the same state, and the bodies that carry something from
// one cell to the next kept on one thread. A stop still ends the drawing.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curves/Curve.h"
#include "curves/CellWorkers.h"
#include "plot2d/CurveDrawing.h"
#include "support/FakeCurveHost.h"
#include "support/StopAtOnce.h"

namespace {

// Every call a drawing makes, flattened: the kind of call, then its numbers.
class FlatCanvas : public IPlotCanvas {
public:
    explicit FlatCanvas(CurveRect r) : rect(r) {}
    CurveRect rect;
    std::vector<long long> calls;
    long long cells = 0;

    CurveRect ClientRect() const override { return rect; }
    void MoveTo(int x, int y) override { calls.insert(calls.end(), {1, x, y}); }
    void LineTo(int x, int y) override { calls.insert(calls.end(), {2, x, y}); }
    void SetPixel(int x, int y, CurveColour c) override { calls.insert(calls.end(), {3, x, y, c}); }
    void FillSolidRect(int l, int t, int r, int b, CurveColour c) override
    {
        calls.insert(calls.end(), {4, l, t, r, b, c});
    }
    void SelectSolidPen(CurveColour c) override { calls.insert(calls.end(), {5, c}); }
    void PushPen() override { calls.push_back(6); }
    void PopPen() override { calls.push_back(7); }
};

std::uint64_t Bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// What a drawing leaves in the curve that anything after it can see.
struct CurveState {
    std::vector<std::uint64_t> values;
    bool operator==(const CurveState&) const = default;
};

// unseen: a variable that nothing but the body names and that the body
// writes on some paths only; after a drawing on the workers it keeps the
// value of whichever cell the drawing thread ran last, which no script can
// read.
CurveState StateOf(CCurve& c, const char* unseen = nullptr)
{
    CurveState s;
    for (double v :
         {c.x, c.y, c.z, c.fractal, c.ColourRGBA.Red, c.ColourRGBA.Green, c.ColourRGBA.Blue, c.ColourRGBA.Alpha})
        s.values.push_back(Bits(v));
    s.values.push_back(c.DrawColour);
    s.values.push_back(static_cast<std::uint64_t>(c.ErrorCode()));
    s.values.push_back(static_cast<std::uint64_t>(c.BodyError()));
    for (int i = 0; i < c.NameCount(); ++i) {
        const NameEntry& n = c.NameAt(i);
        if (unseen == nullptr || std::string(n.Name, n.Length) != unseen)
            s.values.push_back(Bits(*c.SlotCell(n.Slot)));
    }
    return s;
}

class FractalThreads : public ::testing::Test {
protected:
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    FractalThreading was{};

    void SetUp() override
    {
        AbortDrawing = false;
        host.BoundsValues.XMin = -2.2;
        host.BoundsValues.XMax = 1.0;
        host.BoundsValues.YMin = -1.2;
        host.BoundsValues.YMax = 1.2;
        was = SetFractalThreading({0, 0});
    }
    void TearDown() override { SetFractalThreading(was); }

    struct Drawn {
        std::vector<long long> calls;
        CurveState state;
        long long workerCells;
        int bodyError;
    };
    // A fresh curve of the script drawn once at width x height.
    Drawn Draw(const std::string& script, int workers, int width, int height, const char* unseen = nullptr)
    {
        SetFractalThreading({workers, 0});
        CCurve curve;
        EXPECT_EQ(curve.Setup(script.c_str()), -1) << script;
        FlatCanvas canvas({0, 0, width, height});
        host.Rects[VIEW_2D] = canvas.rect;
        DrawCurve(curve, canvas);
        return {std::move(canvas.calls), StateOf(curve, unseen), LastFractalWorkerCells(), curve.BodyError()};
    }
};

const char* const Mandelbrot = "[body]{ Fractal = 1; zr = 0; zi = 0; n = 0;\n"
                               "  while (n < 40 & zr*zr + zi*zi < 4) { t2 = zr*zr - zi*zi + x; zi = 2*zr*zi + y;"
                               " zr = t2; n = n + 1; }\n"
                               "  if (n >= 40) SetColor(0, 0, 0); else SetColor(n*6, n*3, 255 - n*6); }";

} // namespace

TEST_F(FractalThreads, SamePictureAndStateAsOneThread)
{
    struct {
        const char* script;
        bool shared; // its cells go to the workers
        const char* unseen = nullptr;
        int bodyError = ERR_NONE; // the first error of the drawing's cells
    } cases[] = {
        {Mandelbrot, true},
        // Cells of 4 and of 2 pixels everywhere.
        {"[body]{ Fractal = 4; SetColor(x * 60 + 130, y * 90 + 120, 40); }", true},
        {"[body]{ Fractal = 2; SetRGBA(x * 60 + 130, 0, y * 90 + 120, 128); }", true},
        // Cells of another size part of the way: the sweep leaves the cells
        // computed ahead there and goes on on its own.
        {"[body]{ if (x > 0.2) Fractal = 4; else Fractal = 1; SetColor(abs(y) * 200, x * 80 + 100, 0); }", true},
        {"[body]{ if (y > 0.2 & y < 0.5) Fractal = 3; else Fractal = 1; SetColor(abs(x) * 100, y * 80 + 100, 0); }",
         true},
        // References, a whole-script body and a variable written on some
        // paths only that nothing else reads.
        {"[body]{ zr = x; zi = y; n = 0; while (n < 20 & Modulus(&zr, &zi) < 4) { ComplexSqr(&zr, &zi);"
         " zr = zr + x; zi += y; n++; } Fractal = 1; SetColor(n * 12, 0, 0); }",
         true},
        {"Fractal = 1; k = 0; if (x > y) { w = 3; k = w; } SetColor(k * 80, 0, 0);", true, "w"},
        // Constants from [Begin] and a global read, never written, by the body.
        {"[Init]{ global gfr = 3; } [Begin]{ s = 40; } [body]{ Fractal = 1; SetColor(s + gfr * x * 20, 0, 0); }", true},
        // Each of these carries something from one cell to the next.
        {"[body]{ Fractal = 1; c = c + 1; SetColor(c % 256, 0, 0); }", false},
        {"[Init]{ global gacc; } [Begin]{ gacc = 0; } [body]{ Fractal = 1; gacc = gacc + 1; SetColor(gacc % 256, 0, "
         "0); }",
         false},
        {"[body]{ Fractal = 1; if (x > 0) SetColor(255, 0, 0); }", false},
        {"[body]{ if (x > 0) Fractal = 4; SetColor(0, 0, 255); }", false},
        {"[Begin]{ srnd(7); } [body]{ Fractal = 1; SetColor(rnd() * 255, 0, 0); }", false},
        {"[body]{ Fractal = 1; if (x > 0) last = x; SetColor(0, 0, 0); } [End]{ q = last; }", false},
        {"[body]{ Fractal = 1; y = y + 0.001; SetColor(x * 100, 0, 0); }", false},
        {"[body]{ Fractal = 1; SetColor(GetTime() * 0, 0, 0); }", false},
        {"[body]{ Fractal = 1; y2 = Derivate(x * x); SetColor(y2 * 50, 0, 0); }", false},
        // Cells that fail part of the way: the error of the first of them
        // is the curve's body error.
        {"[a]{ exec [a]; } [body]{ Fractal = 1; SetColor(x * 60 + 130, 0, 0); if (x > 0.2 & y < 0) { exec [a]; } }",
         false, nullptr, ERR_TOO_DEEP},
    };
    const bool haveWorkers = CCellWorkers::Shared().Count() > 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Drawn one = Draw(c.script, 0, 96, 72, c.unseen);
        EXPECT_EQ(one.workerCells, 0);
        EXPECT_EQ(one.bodyError, c.bodyError);
        ASSERT_GT(one.calls.size(), 100u);
        // Several runs, for the orders the threads can take.
        for (int run = 0; run < 3; ++run) {
            const Drawn many = Draw(c.script, CCellWorkers::MaxWorkers, 96, 72, c.unseen);
            EXPECT_TRUE(many.calls == one.calls) << "run " << run;
            EXPECT_TRUE(many.state == one.state) << "run " << run;
            if (haveWorkers)
                EXPECT_EQ(many.workerCells > 0, c.shared) << "run " << run;
        }
    }
}

TEST_F(FractalThreads, SmallPicturesStayOnOneThread)
{
    SetFractalThreading({CCellWorkers::MaxWorkers, FractalParallelPixels});
    CCurve curve;
    ASSERT_EQ(curve.Setup(Mandelbrot), -1);
    FlatCanvas small({0, 0, 40, 30});
    host.Rects[VIEW_2D] = small.rect;
    DrawCurve(curve, small);
    EXPECT_EQ(LastFractalWorkerCells(), 0);
    if (CCellWorkers::Shared().Count() == 0)
        GTEST_SKIP() << "one core: no workers";
    FlatCanvas large({0, 0, 200, 150});
    host.Rects[VIEW_2D] = large.rect;
    DrawCurve(curve, large);
    EXPECT_GT(LastFractalWorkerCells(), 0);
}

TEST_F(FractalThreads, AStopWhileWaitingEndsTheDrawing)
{
    if (CCellWorkers::Shared().Count() == 0)
        GTEST_SKIP() << "one core: no workers";
    SetFractalThreading({CCellWorkers::MaxWorkers, 0});
    // Heavy cells: one thread would take many seconds for the whole picture.
    CCurve curve;
    ASSERT_EQ(curve.Setup("[body]{ Fractal = 1; n = 0; while (n < 20000) n = n + 1; SetColor(n % 256, 0, 0); }"
                          " [End]{ ended = 1; }"),
              -1);
    StopAtOnceHook stop;
    stop.SetOn(curve);
    FlatCanvas canvas({0, 0, 300, 200});
    host.Rects[VIEW_2D] = canvas.rect;
    const auto start = std::chrono::steady_clock::now();
    DrawCurve(curve, canvas);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(AbortDrawing);
    EXPECT_GE(stop.Calls, 1);
    // Far from every cell drawn, and "[End]" not run.
    EXPECT_LT(canvas.calls.size() / 4, 300u * 200u / 2);
    EXPECT_EQ(*curve.VariableCell("ended"), 0.0);
    EXPECT_LT(took, std::chrono::seconds(20));
    AbortDrawing = false;
}
