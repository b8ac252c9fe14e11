// Frames per second of the software renderer on the 3D view's typical load:
// a 60 x 60 height field of lit quads, filled and as a wire frame, at the
// handheld's 240 x 320 and at 1280 x 960. A plain fill of the same frame
// buffer runs beside them as the memory-bound limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "HeightField.h"
#include "engine3d/Scene3D.h"

namespace {

constexpr int kGrid = 60;

using QuadVertex = HeightFieldVertex;

// The render context configured as the 3D view configures it.
void ConfigureAsTheView(CScene3D& scene, std::vector<uint16_t>& frame, int w, int h)
{
    CRenderContext& ctx = scene.Context();
    ctx.NormalizeNormals = true;
    ctx.CullEnabled = false;
    ctx.BlendEnabled = false;
    ctx.DepthFunc = CMP_LESS_EQUAL;
    ctx.DepthWriteEnabled = true;
    ctx.DepthTestEnabled = true;
    ctx.EnableDepthBuffer(true);
    ctx.DepthMode = DEPTH_LINEAR;
    const ColorF ambient{0.15f, 0.15f, 0.15f, 1};
    scene.SetAmbientLight(&ambient);
    const ColorF diffuse{0.5f, 0.5f, 0.5f, 1}, specular{1, 1, 1, 1};
    const Vector3 pos{0, 0, -10}, dir{0, 0, -1};
    const float att[3] = {1, 1, 1};
    scene.SetLight(0, &diffuse, &ambient, &specular, false, &pos, &dir, att, 180);
    scene.EnableLight(0, true);
    scene.SetShadeMode(2);
    scene.SetCullMode(0);
    ctx.SetRenderTarget(frame.data(), w, h);
    ctx.SetViewport(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.SetPerspective(0.17453294f, static_cast<float>(w) / static_cast<float>(h), 0.1f, 2000.0f);
}

void RenderFrame(CScene3D& scene, std::vector<QuadVertex>& quads)
{
    scene.SaveMatrices(false);
    scene.SetClearColor(ColorF{1, 1, 1, 1});
    scene.ClearFrame(true, true);
    scene.EnableBlending(false);
    scene.TranslateWorld(0, 0, 35);
    scene.RotateWorld(-60, 1, 0, 0);
    scene.RotateWorld(0, 0, 1, 0);
    scene.RotateWorld(30, 0, 0, 1);
    const ColorF colour{0.2f, 0.4f, 0.9f, 1};
    scene.SetMaterialColor(&colour);
    for (size_t q = 0; q < quads.size(); q += 4)
        scene.Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, &quads[q], 4);
    scene.RestoreMatrices(false);
}

// The best of a few plain fills of the frame, beside each frame time.
double PlainFillMilliseconds(std::vector<uint16_t>& frame)
{
    double best = 1e9;
    for (int k = 0; k < 50; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        std::fill(frame.begin(), frame.end(), static_cast<uint16_t>(k));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// threads: the rasterizer's, forced on whatever the frame's size (0: one per
// hardware thread).
void HeightFieldFrames(benchmark::State& state, bool filled, unsigned threads = 1)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint16_t> frame(static_cast<size_t>(w) * h);
    CScene3D scene;
    scene.Context().SetRasterThreads(threads);
    scene.Context().RasterMinPixels = 0;
    ConfigureAsTheView(scene, frame, w, h);
    scene.SetFillMode(filled);
    std::vector<QuadVertex> quads = HeightField(kGrid + 1);
    RenderFrame(scene, quads); // starts the threads
    scene.Context().Finish();
    for (auto _ : state) {
        RenderFrame(scene, quads);
        scene.Context().Finish();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    long drawn = 0;
    for (uint16_t p : frame)
        drawn += p != 0xFFFF;
    state.counters["covered%"] = 100.0 * static_cast<double>(drawn) / static_cast<double>(frame.size());
    state.counters["fill_ms"] = PlainFillMilliseconds(frame);
}

void BM_LitFilledHeightField(benchmark::State& state) { HeightFieldFrames(state, true); }

void BM_WireFrameHeightField(benchmark::State& state) { HeightFieldFrames(state, false); }

// The frame size above which the rasterizer's threads pay (the context's
// PARALLEL_MIN_PIXELS): one thread against all, size by size.
void BM_RasterThreads(benchmark::State& state)
{
    HeightFieldFrames(state, state.range(2) != 0, static_cast<unsigned>(state.range(3)));
}

// The memory-bound limit: writing every pixel of the frame once.
void BM_PlainFill(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
    std::vector<uint16_t> frame(n);
    uint16_t v = 0;
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), v++);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_LitFilledHeightField)->Args({240, 320})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireFrameHeightField)->Args({240, 320})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterThreads)
    ->ArgNames({"w", "h", "filled", "threads"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int w : {320, 480, 640, 800, 960, 1024, 1280})
            for (int filled : {1, 0})
                for (int threads : {1, 0})
                    b->Args({w, w * 3 / 4, filled, threads});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Args({240, 320})->Args({1280, 960})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
