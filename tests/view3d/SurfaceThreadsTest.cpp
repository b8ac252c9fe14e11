// Surface grids sampled with their points shared among the worker threads
// against the same grids on one thread: the same calls reach the 3D sink in
// the same order, the same frame comes out, the curve is left in the same
// state, and the bodies that carry something from one point to the next
// stay on one thread. A stop still ends the sampling.
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakePlot3DHost.h"
#include "RecordingSink.h"
#include "curves/CellWorkers.h"
#include "curves/Curve.h"
#include "curves/SurfaceGrid.h"
#include "curves/SurfaceSampling.h"
#include "engine3d/Scene3D.h"
#include "support/StopAtOnce.h"
#include "view3d/SceneGeometry.h"

namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }
std::uint64_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Every call a drawing makes, flattened to numbers, passed on to a scene.
// Material colours set one after the other with nothing in between count as
// the last of them: the scene keeps only that one, and a body's colour
// calls reach the sink at every point on one thread but only at the points
// the drawing thread runs itself when the workers share the grid.
class FlatSink : public ICurve3DSink {
public:
    explicit FlatSink(ICurve3DSink& next) : next_(next) {}
    std::vector<std::uint64_t> calls;

    void SubmitSegment3D(const double p1[3], const double p2[3]) override
    {
        Put(1, {Bits(p1[0]), Bits(p1[1]), Bits(p1[2]), Bits(p2[0]), Bits(p2[1]), Bits(p2[2])});
        next_.SubmitSegment3D(p1, p2);
    }
    void SubmitPolyline3D(const CurvePoint* points, int count) override
    {
        Put(2, {static_cast<std::uint64_t>(count)});
        for (int i = 0; i < count; ++i) {
            const CurvePoint& p = points[i];
            Put(0, {Bits(p.x), Bits(p.y), Bits(p.z), Bits(p.nx), Bits(p.ny), Bits(p.nz)});
        }
        next_.SubmitPolyline3D(points, count);
    }
    void SubmitQuad3D(const double c[4][3], bool withNormal) override
    {
        Put(3, {withNormal});
        for (int i = 0; i < 4; ++i)
            Put(0, {Bits(c[i][0]), Bits(c[i][1]), Bits(c[i][2])});
        next_.SubmitQuad3D(c, withNormal);
    }
    void SetMaterialColor(float r, float g, float b, float a) override
    {
        if (!lastWasColour_)
            calls.resize(calls.size() + 5);
        std::uint64_t* at = calls.data() + calls.size() - 5;
        at[0] = 4, at[1] = Bits(r), at[2] = Bits(g), at[3] = Bits(b), at[4] = Bits(a);
        lastWasColour_ = true;
        next_.SetMaterialColor(r, g, b, a);
    }
    void SetLightingEnabled(bool on) override
    {
        Put(5, {on});
        next_.SetLightingEnabled(on);
    }
    void SetDepthTest(bool test, bool write) override
    {
        Put(6, {test, write});
        next_.SetDepthTest(test, write);
    }
    void EnableBlending(bool on) override
    {
        Put(7, {on});
        next_.EnableBlending(on);
    }
    void SetFillMode(bool filled) override
    {
        Put(8, {filled});
        next_.SetFillMode(filled);
    }
    void SetMaterialPower(float p) override
    {
        Put(9, {Bits(p)});
        next_.SetMaterialPower(p);
    }
    void SetLightSpecular(int light, float r, float g, float b, float a) override
    {
        Put(10, {static_cast<std::uint64_t>(light), Bits(r), Bits(g), Bits(b), Bits(a)});
        next_.SetLightSpecular(light, r, g, b, a);
    }

private:
    void Put(std::uint64_t kind, std::initializer_list<std::uint64_t> numbers)
    {
        calls.push_back(kind);
        calls.insert(calls.end(), numbers);
        lastWasColour_ = false;
    }
    ICurve3DSink& next_;
    bool lastWasColour_ = false;
};

// What a drawing leaves in the curve that anything after it can see; unseen
// names a variable that only the body names and writes on some paths only,
// which keeps the value of whichever point ran last on the drawing thread.
std::vector<std::uint64_t> StateOf(CCurve& c, const char* unseen)
{
    std::vector<std::uint64_t> s;
    for (double v : {c.x, c.y, c.z, c.r, c.angle, c.u, c.v, c.m, c.fractal, c.xystep, c.ColourRGBA.Red,
                     c.ColourRGBA.Green, c.ColourRGBA.Blue, c.ColourRGBA.Alpha})
        s.push_back(Bits(v));
    s.push_back(c.DrawColour);
    s.push_back(static_cast<std::uint64_t>(c.ErrorCode()));
    for (int i = 0; i < c.NameCount(); ++i) {
        const NameEntry& n = c.NameAt(i);
        if (unseen == nullptr || std::string(n.Name, n.Length) != unseen)
            s.push_back(Bits(*c.SlotCell(n.Slot)));
    }
    return s;
}

constexpr int kWidth = 96, kHeight = 72;

struct Case {
    const char* script;
    bool shared; // its points go to the workers
    const char* unseen = nullptr;
    bool family = false;
    bool fineRanges = false; // t, u and v over many small steps
};

class SurfaceThreads : public ::testing::Test {
protected:
    FakePlot3DHost host;
    ScopedCurveHost scope{host};
    SurfaceThreading was{};

    void SetUp() override
    {
        AbortDrawing = false;
        host.BoundsValues.XMin = -5.0;
        host.BoundsValues.XMax = 5.0;
        host.BoundsValues.YMin = -4.0;
        host.BoundsValues.YMax = 4.0;
        host.BoundsValues.MMin = 0.0;
        host.BoundsValues.MMax = 1.0;
        host.BoundsValues.MPas = 0.5;
        was = SetSurfaceThreading({0, 0, 0});
    }
    void TearDown() override
    {
        SetSurfaceThreading(was);
        AbortDrawing = false;
    }

    struct Drawn {
        std::vector<std::uint64_t> calls;
        std::vector<std::uint16_t> frame;
        std::vector<std::uint64_t> state;
        long long workerPoints;
    };

    // A fresh curve of the script drawn once into a small frame.
    Drawn Draw(const Case& c, int workers)
    {
        SetSurfaceThreading({workers, 0, 0});
        host.Family = c.family;
        CCurve curve;
        EXPECT_EQ(curve.Setup(c.script), -1) << c.script;
        if (c.fineRanges) {
            curve.TRange = {6.283185307179586, 0.0, 6.283185307179586 / 40};
            curve.URange = {6.283185307179586, 0.0, 6.283185307179586 / 36};
            curve.VRange = {3.0, -3.0, 0.125};
        }
        std::vector<std::uint16_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
        CScene3D scene;
        ConfigureViewScene(scene);
        scene.Context().SetRenderTarget(frame.data(), kWidth, kHeight);
        scene.Context().SetViewport(0, 0, kWidth, kHeight);
        scene.SetPerspective(0.5f, static_cast<float>(kWidth) / kHeight, 0.1f, 2000.0f);
        scene.SetClearColor(ColorF{1, 1, 1, 1});
        scene.ClearFrame(true, true);
        scene.TranslateWorld(0, 0, 30);
        scene.RotateWorld(-55, 1, 0, 0);
        scene.RotateWorld(30, 0, 0, 1);
        CSceneGeometry geometry(&scene);
        FlatSink sink(geometry);
        DrawCurve3D(curve, sink);
        scene.Context().Finish();
        return {std::move(sink.calls), std::move(frame), StateOf(curve, c.unseen), LastSurfaceWorkerPoints()};
    }
};

} // namespace

TEST_F(SurfaceThreads, SameGeometryFrameAndStateAsOneThread)
{
    const Case cases[] = {
        // z of x and y: the whole script as body, sections, colours, fills.
        {"[Init]{ XYStep = 40; } [body]{ z = sin(x)*cos(y); }", true},
        {"z = x*y/8;", true},
        {"[Init]{ XYStep = 30; Fill3D(1); Lighting(1); } [body]{ z = x*y/5; SetColor(x*20 + 128, y*20 + 128, 90); }",
         true},
        {"[Init]{ XYStep = 30; Fill3D(1); } [body]{ z = exp(-(x*x + y*y)/8)*3; SetRGBA(z*80, 40, 200, 0.5); }", true},
        // Constants from [Begin] and a global read, never written, by the body.
        {"[Init]{ global gsurf = 2; XYStep = 25; } [Begin]{ s = 0.25; } [body]{ z = gsurf*s*x*y; }", true},
        // A loop of locals, and a local written on some paths only that
        // nothing else reads.
        {"[Init]{ XYStep = 24; } [body]{ k = 0; n = 0; while (n < 8) { k = k + sin(n*x)*cos(n*y)/(n + 1); n++; }"
         " if (x > y) { w = 3; k = k + w; } z = k; }",
         true, "w"},
        // A family over m.
        {"[Init]{ XYStep = 20; } [body]{ z = m*x*y/4; }", true, nullptr, true},
        // Failed runs: in the middle of rows (x = 0 exactly), at the start of
        // every row (x = XMin), all through the first row (y = YMin).
        {"[Init]{ XYStep = 40; } [body]{ z = 1/x; SetColor(abs(x)*40, 0, 0); }", true},
        {"[Init]{ XYStep = 20; } [body]{ z = y + 1/(x + 5); SetColor(0, abs(y)*40, 0); }", true},
        {"[Init]{ XYStep = 20; } [body]{ z = x; SetColor(abs(x)*40, 0, 0); z = 1/(y + 4); }", true},
        // z of r and @, x, y, z and r, @, z of u and v.
        {"[Init]{ XYStep = 30; } [body]{ z = r*cos(@)/2; }", true, nullptr, false, true},
        {"[Init]{ Fill3D(1); Lighting(1); } [body]{ x = (3 + cos(v))*cos(u); y = (3 + cos(v))*sin(u); z = sin(v); }",
         true, nullptr, false, true},
        {"[body]{ r = 2 + cos(v); @ = u; z = sin(v); SetColor(u*40, v*40 + 128, 60); }", true, nullptr, false, true},
        // A fractal in 3D: a height field of cells.
        {"[body]{ Fractal = 3; z = sin(x)*y; SetColor(x*20 + 128, 0, 0); }", true},
        // Each of these carries something from one point to the next.
        {"[Init]{ XYStep = 30; } [body]{ c = c + 1; z = c/100; }", false},
        {"[Init]{ global gacc; XYStep = 30; } [Begin]{ gacc = 0; } [body]{ gacc = gacc + 1; z = gacc/100; }", false},
        {"[Init]{ XYStep = 30; } [body]{ z = x; if (x > 0) SetColor(255, 0, 0); }", false},
        {"[Init]{ XYStep = 30; } [body]{ if (x > 0) z = x*y; }", false},
        {"[Init]{ XYStep = 30; } [Begin]{ srnd(7); } [body]{ z = rnd(); }", false},
        {"[Init]{ XYStep = 30; } [body]{ z = Integral(x); }", false},
        {"[Init]{ XYStep = 30; } [body]{ z = GetTime()*0 + x; }", false},
        {"[Init]{ XYStep = 30; } [body]{ z = x; if (x > 1) Fill3D(1); }", false},
        {"[Init]{ XYStep = 30; } [body]{ x = x + 0.01; z = x*y; }", false},
        {"[Init]{ XYStep = 20; } [body]{ m = m + 1; z = m*x; }", false, nullptr, true},
        {"[body]{ x = u; if (v > 1) y = v; z = u*v; }", false, nullptr, false, true},
        {"[body]{ z = x; if (x > 0) last = x; } [End]{ q = last; }", false},
    };
    const bool haveWorkers = CCellWorkers::Shared().Count() > 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Drawn one = Draw(c, 0);
        EXPECT_EQ(one.workerPoints, 0);
        ASSERT_GT(one.calls.size(), 200u);
        // Several runs, for the orders the threads can take.
        for (int run = 0; run < 3; ++run) {
            const Drawn many = Draw(c, CCellWorkers::MaxWorkers);
            EXPECT_TRUE(many.calls == one.calls) << "run " << run;
            EXPECT_TRUE(many.frame == one.frame) << "run " << run;
            EXPECT_TRUE(many.state == one.state) << "run " << run;
            if (haveWorkers) {
                EXPECT_EQ(many.workerPoints > 0, c.shared) << "run " << run;
            }
        }
    }
}

TEST_F(SurfaceThreads, CheapGridsStayOnOneThread)
{
    SetSurfaceThreading(SurfaceThreadingDefault);
    CSceneGeometry none(nullptr);
    CCurve cheap;
    ASSERT_EQ(cheap.Setup("z = x*y;"), -1); // 11 × 11 points of a few nanoseconds
    DrawCurve3D(cheap, none);
    EXPECT_EQ(LastSurfaceWorkerPoints(), 0);
    if (CCellWorkers::Shared().Count() == 0)
        GTEST_SKIP() << "one core: no workers";
    // 20 × 20 points of several microseconds each: the rows after the first
    // go to the workers.
    CCurve heavy;
    ASSERT_EQ(heavy.Setup("[Init]{ XYStep = 19; } [body]{ n = 0; while (n < 3000) n = n + 1; z = n*x*y; }"), -1);
    DrawCurve3D(heavy, none);
    EXPECT_EQ(LastSurfaceWorkerPoints(), 19 * 20);
}

TEST_F(SurfaceThreads, AStopWhileWaitingEndsTheSampling)
{
    if (CCellWorkers::Shared().Count() == 0)
        GTEST_SKIP() << "one core: no workers";
    SetSurfaceThreading({CCellWorkers::MaxWorkers, 0, 0});
    // Heavy points: one thread would take many minutes for the whole grid.
    CCurve curve;
    ASSERT_EQ(curve.Setup("[Init]{ XYStep = 300; } [body]{ n = 0; while (n < 20000) n = n + 1; z = n*x; }"
                          " [End]{ ended = 1; }"),
              -1);
    StopAtOnceHook stop;
    stop.SetOn(curve);
    CRecordingSink sink;
    const auto start = std::chrono::steady_clock::now();
    DrawCurve3D(curve, sink);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(AbortDrawing);
    EXPECT_GE(stop.Calls, 1);
    // Nothing drawn, and "[End]" not run.
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_TRUE(sink.polylines.empty());
    EXPECT_EQ(*curve.VariableCell("ended"), 0.0);
    EXPECT_LT(took, std::chrono::seconds(20));
}
