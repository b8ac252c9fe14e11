// Rasterization on several threads against one thread: random scenes of
// every kind of primitive, state change, viewport and clear, drawn by two
// contexts from the same sequence of random choices, must leave the same
// colour and depth buffers byte for byte.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "EngineTestUtil.h"
#include "HeightField.h"
#include "engine3d/RasterQueue.h"
#include "engine3d/Scene3D.h"

namespace {

using e3dtest::EyeVertex;
using e3dtest::ScreenVertex;

// What a run leaves behind, copied out after Finish so that it outlives the context and its depth
// buffer.
struct Buffers {
    std::vector<uint16_t> colour;
    std::vector<uint16_t> depth; // empty without a depth buffer at the end
};

// Every random choice of a scene comes from this one generator, so two runs with the same seed
// make the same calls as long as nothing drawn from it depends on the thread count. One extra draw
// in either run would shift all later choices. The standard distributions differ between
// libraries, so a seed names a particular scene only within one build.
class SceneMaker {
public:
    explicit SceneMaker(uint32_t seed) : rng(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Int includes both ends, so the draw is one of 100 values: 0 never succeeds and 100 always
    // does.
    bool Chance(int percent) { return Int(0, 99) < percent; }
    uint32_t Colour() { return static_cast<uint32_t>(rng()); }

    std::mt19937 rng;
};

void RandomState(SceneMaker& r, CScene3D& scene)
{
    CRenderContext& ctx = scene.Context();
    ctx.BlendEnabled = r.Chance(50);
    // 8 lies past the named compare functions and lets each pixel pass, like CMP_ALWAYS.
    ctx.DepthFunc = r.Int(0, 8);
    ctx.DepthMode = r.Int(0, 1);
    ctx.ShadeMode = r.Chance(30) ? SHADE_FLAT : SHADE_GOURAUD;
    ctx.FillMode = r.Chance(25) ? FILL_WIREFRAME : FILL_SOLID;
    ctx.LineWidth = r.Chance(30) ? r.Int(2, 4) : 1;
    ctx.CullEnabled = r.Chance(30);
    ctx.CullSide = r.Int(0, 1);
    ctx.ColorWriteEnabled = !r.Chance(10);
    ctx.DepthWriteEnabled = !r.Chance(20);
    ctx.DepthTestEnabled = !r.Chance(20);
    const ColorF material{r.Real(0, 1), r.Real(0, 1), r.Real(0, 1), r.Real(0, 1)};
    scene.SetMaterialColor(&material);
}

void DrawScreen(SceneMaker& r, CRenderContext& ctx, int w, int h)
{
    // The count is not matched to the primitive type, so lists also arrive with vertices left
    // over, such as 7 for triangles.
    std::vector<ScreenVertex> v(static_cast<size_t>(r.Int(2, 14)));
    for (ScreenVertex& p : v) {
        // Mostly inside, some past the edges so that clipping cuts them.
        p.x = r.Real(-0.3f, 1.3f) * static_cast<float>(w);
        p.y = r.Real(-0.3f, 1.3f) * static_cast<float>(h);
        p.reserved = 0;
        // The rare wide range reaches negative dv, which lies behind the eye, and values far above
        // 1, so depths that need holding to the buffer's range turn up too.
        p.dv = r.Chance(5) ? r.Real(-1, 30) : r.Real(0.0005f, 1.0f);
        p.color = r.Colour();
    }
    ctx.DrawPrimitive(static_cast<unsigned>(r.Int(0, 4)), VF_SCREEN | VF_COLOR, v.data(),
                      static_cast<uint16_t>(v.size()));
}

void DrawEye(SceneMaker& r, CRenderContext& ctx)
{
    std::vector<EyeVertex> v(static_cast<size_t>(r.Int(2, 14)));
    for (EyeVertex& p : v) {
        // Some behind the near plane or beyond the far one.
        p.z = r.Chance(10) ? r.Real(-2, 0.2f) : r.Real(2, 60);
        p.x = r.Real(-0.15f, 0.15f) * p.z;
        p.y = r.Real(-0.15f, 0.15f) * p.z;
        p.reserved = 0;
        p.color = r.Colour();
    }
    ctx.DrawPrimitive(static_cast<unsigned>(r.Int(0, 4)), VF_XYZ | VF_COLOR, v.data(), static_cast<uint16_t>(v.size()));
}

void DrawLitField(SceneMaker& r, CScene3D& scene)
{
    // The matrices are saved here and restored at the end, and lighting is switched off again, so
    // the steps that follow do not inherit the field's placement.
    scene.SaveMatrices(false);
    scene.TranslateWorld(r.Real(-1, 1), r.Real(-1, 1), r.Real(20, 40));
    scene.RotateWorld(r.Real(-90, 0), 1, 0, 0);
    scene.RotateWorld(r.Real(0, 360), 0, 0, 1);
    scene.EnableLighting(true);
    std::vector<HeightFieldVertex> quads = HeightField(r.Int(3, 12));
    const bool strips = r.Chance(70);
    // One call per quad, because a single strip over the whole array would join neighbouring quads
    // with stray triangles. As a line strip the order c0 c1 c3 c2 draws two sides and a diagonal.
    for (size_t q = 0; q < quads.size(); q += 4)
        scene.Context().DrawPrimitive(strips ? PRIM_TRIANGLE_STRIP : PRIM_LINE_STRIP, VF_XYZ | VF_NORMAL, &quads[q], 4);
    scene.EnableLighting(false);
    scene.RestoreMatrices(false);
}

Buffers DrawRandomScene(uint32_t seed, int w, int h, unsigned threads)
{
    SceneMaker r(seed);
    // Declared before the scene and therefore destroyed after it, so the target outlives any work
    // the context still holds. The fill gives both runs the same starting pixels.
    std::vector<uint16_t> colour(static_cast<size_t>(w) * h, 0x1234);
    CScene3D scene;
    CRenderContext& ctx = scene.Context();
    ctx.SetRasterThreads(threads);
    // With no minimum size even tiny draws are queued; otherwise small scenes would be drawn
    // directly and the threads would go untested.
    ctx.RasterMinPixels = 0;
    // HeightField supplies unnormalised normals, so the lit draws need this.
    ctx.NormalizeNormals = true;
    ctx.EnableDepthBuffer(true);
    ctx.SetRenderTarget(colour.data(), w, h);
    ctx.SetViewport(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.SetPerspective(0.5f, static_cast<float>(w) / static_cast<float>(h), 0.5f, 50.0f);
    const ColorF ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.7f, 0.6f, 0.5f, 1};
    const Vector3 pos{0, 0, 0}, dir{0.2f, -0.3f, 1};
    scene.SetAmbientLight(&ambient);
    scene.SetLight(0, &diffuse, &ambient, nullptr, false, &pos, &dir, nullptr, 180);
    scene.EnableLight(0, true);

    const int steps = r.Int(20, 120);
    for (int step = 0; step < steps; ++step) {
        // Of ten equal choices three draw screen vertices, two eye vertices and one the lit field;
        // the rest change state, viewport or buffers between them.
        switch (r.Int(0, 9)) {
        case 0:
            RandomState(r, scene);
            break;
        case 1: {
            const int x = r.Int(0, w - 1), y = r.Int(0, h - 1);
            // The corner lies inside the target but the size is chosen independently, so the
            // rectangle can run past the right or bottom edge, or be empty.
            ctx.SetViewport(static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(r.Int(0, w)),
                            static_cast<unsigned>(r.Int(0, h)));
            break;
        }
        case 2:
            ctx.Clear(static_cast<unsigned>(r.Int(0, 3)), r.Colour(), r.Real(-0.2f, 1.2f));
            break;
        case 3:
        case 4:
        case 5:
            DrawScreen(r, ctx, w, h);
            break;
        case 6:
        case 7:
            DrawEye(r, ctx);
            break;
        case 8:
            DrawLitField(r, scene);
            break;
        default:
            // What must finish the queued work first.
            if (r.Chance(50))
                ctx.Finish();
            else if (r.Chance(50))
                ctx.SetViewport(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
            else
                ctx.EnableDepthBuffer(!ctx.DepthBufferEnabled);
            break;
        }
    }
    // Queued work may still be writing to the pixels, so both copies have to wait for this.
    ctx.Finish();
    Buffers b;
    b.colour = colour;
    if (ctx.DepthBuffer)
        b.depth.assign(ctx.DepthBuffer.get(), ctx.DepthBuffer.get() + static_cast<size_t>(w) * h);
    return b;
}

// Index of the first difference, or -1.
long FirstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    // Sizes differ when, for instance, only one run ended with a depth buffer; index 0 then
    // reports a mismatch even if one vector is empty.
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return -1;
}

TEST(ParallelRaster, RandomScenesMatchOneThreadByteForByte)
{
    // A separate generator for sizes, so the size draws do not disturb the scene's own sequence.
    // Every tenth seed skips it and uses 640 x 480.
    SceneMaker sizes(7);
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        // Small and odd sizes too: bands of a few rows, a last band cut short.
        const int w = seed % 10 == 0 ? 640 : sizes.Int(1, 200);
        const int h = seed % 10 == 0 ? 480 : sizes.Int(1, 260);
        // Two to five threads: seed 10 gives 2 + 10 % 4 = 4.
        const unsigned threads = 2 + seed % 4;
        const Buffers one = DrawRandomScene(seed, w, h, 1);
        const Buffers many = DrawRandomScene(seed, w, h, threads);
        EXPECT_EQ(FirstDifference(one.colour, many.colour), -1)
            << "colour, seed " << seed << ", " << w << " x " << h << ", " << threads << " threads";
        EXPECT_EQ(FirstDifference(one.depth, many.depth), -1)
            << "depth, seed " << seed << ", " << w << " x " << h << ", " << threads << " threads";
    }
}

TEST(ParallelRaster, SmallTargetsAndDestroyedContextsStillGetTheirPixels)
{
    const ScreenVertex tri[3] = {
        {1, 1, 0, 0.5f, 0xFFFF0000u}, {14, 2, 0, 0.5f, 0xFFFF0000u}, {7, 14, 0, 0.5f, 0xFFFF0000u}};
    // Below the size that pays, a draw call writes before it returns.
    std::vector<uint16_t> small(16 * 16, 0);
    {
        CRenderContext ctx;
        ctx.SetRasterThreads(4);
        ctx.CullEnabled = false;
        ctx.SetRenderTarget(small.data(), 16, 16);
        ctx.SetViewport(0, 0, 16, 16);
        ScreenVertex v[3] = {tri[0], tri[1], tri[2]};
        ctx.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_SCREEN | VF_COLOR, v, 3);
        // Read while the context is alive and without Finish, so this passes only if the draw
        // wrote its pixels directly.
        EXPECT_EQ(small[8 * 16 + 7], 0xF800);
    }
    // Queued work left at the end reaches the pixels when the context goes.
    std::vector<uint16_t> queued(16 * 16, 0);
    {
        CRenderContext ctx;
        ctx.SetRasterThreads(4);
        ctx.RasterMinPixels = 0;
        ctx.CullEnabled = false;
        ctx.SetRenderTarget(queued.data(), 16, 16);
        ctx.SetViewport(0, 0, 16, 16);
        ScreenVertex v[3] = {tri[0], tri[1], tri[2]};
        ctx.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_SCREEN | VF_COLOR, v, 3);
    }
    EXPECT_EQ(queued, small);
}

TEST(ParallelRaster, PoolRunsEveryTaskOnceForEveryJob)
{
    for (unsigned threads : {1u, 2u, 5u}) {
        stage::CRasterPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        // Counts of 0, 1 and 3 leave some of five threads without a task, and one pool serves all
        // the counts in turn, so nothing may linger from the job before.
        for (unsigned count : {0u, 1u, 3u, 64u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            // The counters are read right after Run returns, so Run must not come back before the
            // last task is done. They are atomic because tasks on different threads touch
            // neighbouring elements.
            pool.Run(count, [&runs](unsigned i) { runs[i].fetch_add(1); });
            for (unsigned i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "task " << i << " of " << count << " on " << threads << " threads";
        }
    }
}

} // namespace
