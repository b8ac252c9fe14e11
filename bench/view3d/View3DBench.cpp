// Whole 3D frames as the view draws them, without the window: clear, world
// placement, grid and axes, then one surface sampled by its script and
// submitted through the view's sink, at the handheld's 3D view size. The
// script runs once per grid point, so these measure the script machine and
// the renderer together.
//
// surface_grid_300x300 samples a 300 × 300 grid (XYStep 299) with its points
// on the worker threads (grafivo) and on the calling thread
// (grafivo_one_thread).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "curves/CellWorkers.h"
#include "curves/Curve.h"
#include "curves/SurfaceGrid.h"
#include "curves/SurfaceSampling.h"
#include "engine3d/Scene3D.h"
#include "view3d/Grid3D.h"
#include "view3d/SceneGeometry.h"

namespace {

// The 3D view's client area on the handheld, plus the border on each side.
constexpr int kWidth = 242;
constexpr int kHeight = 163;

struct Surface {
    const char* script;
    void (*ranges)(CCurve&);
};

void NoRanges(CCurve&) {}
void TorusRanges(CCurve& c)
{
    c.URange = {6.283185307179586, 0.0, 6.283185307179586 / 32};
    c.VRange = {6.283185307179586, 0.0, 6.283185307179586 / 16};
}

const Surface kSurfaces[] = {
    {"z = x*y/5;", NoRanges},
    {"[Init]{ Fill3D(1); WireFrame(0); Lighting(1); XYStep = 30; } [body]{ z = 2*sin(x)*cos(y); }", NoRanges},
    {"[Init]{ Fill3D(1); Lighting(1); } [body]{ x = (3 + cos(v))*cos(u); y = (3 + cos(v))*sin(u); z = sin(v); }",
     TorusRanges},
};

void SurfaceFrame(benchmark::State& state, const Surface& s)
{
    std::vector<uint16_t> frame(static_cast<size_t>(kWidth) * kHeight);
    CScene3D scene;
    ConfigureViewScene(scene);
    scene.Context().SetRenderTarget(frame.data(), kWidth, kHeight);
    scene.Context().SetViewport(0, 0, kWidth, kHeight);
    scene.SetPerspective(0.17453294f, 240.0f / 161.0f, 0.1f, 2000.0f);
    CSceneGeometry sink(&scene);
    CCurve curve;
    if (curve.Setup(s.script) != -1) {
        state.SkipWithError("the script does not compile");
        return;
    }
    s.ranges(curve);
    const Grid3DBounds bounds;
    auto drawFrame = [&] {
        scene.SaveMatrices(false);
        scene.SetClearColor(ColorF{1, 1, 1, 1});
        scene.ClearFrame(true, true);
        scene.EnableBlending(true);
        scene.TranslateWorld(0, 0, 85);
        scene.RotateWorld(-55, 1, 0, 0);
        scene.RotateWorld(30, 0, 0, 1);
        DrawGridAndAxes3D(sink, bounds, true, true);
        DrawCurve3D(curve, sink);
        scene.RestoreMatrices(false);
        benchmark::DoNotOptimize(frame.data());
    };
    drawFrame(); // warm
    for (auto _ : state)
        drawFrame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SurfaceFrame(benchmark::State& state) { SurfaceFrame(state, kSurfaces[state.range(0)]); }
BENCHMARK(BM_SurfaceFrame)->DenseRange(0, 2)->ArgNames({"surface"})->Unit(benchmark::kMillisecond);

// A filled, lit surface of three harmonics on a 300 × 300 grid, sampled
// and handed to a sink with no scene behind it: the rasterizer, which both
// paths share, is left out of both. Cheaper bodies stay on one thread at
// this size (the first row tells), so this row uses one of some weight.
void SurfaceGrid(benchmark::State& state, int workers)
{
    SurfaceThreading threading = SurfaceThreadingDefault;
    threading.MaxWorkers = workers;
    const SurfaceThreading was = SetSurfaceThreading(threading);
    CCurve curve;
    if (curve.Setup("[Init]{ Fill3D(1); Lighting(1); WireFrame(0); XYStep = 299; }"
                    " [body]{ z = sin(x)*cos(y) + sin(2*x)*cos(2*y)/2 + sin(3*x)*cos(3*y)/3; }") != -1) {
        state.SkipWithError("the script does not compile");
        return;
    }
    CSceneGeometry sink(nullptr);
    DrawCurve3D(curve, sink); // warm: the worker threads start at their first grid
    for (auto _ : state)
        DrawCurve3D(curve, sink);
    state.counters["points"] = 300 * 300;
    SetSurfaceThreading(was);
}
void SurfaceGridAllCores(benchmark::State& state) { SurfaceGrid(state, CCellWorkers::MaxWorkers); }
void SurfaceGridOneThread(benchmark::State& state) { SurfaceGrid(state, 0); }
BENCHMARK(SurfaceGridAllCores)->Name("surface_grid_300x300/grafivo")->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceGridOneThread)->Name("surface_grid_300x300/grafivo_one_thread")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
