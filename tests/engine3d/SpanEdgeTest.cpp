// Random screen-space triangles, most of them of one colour, many reaching
// past the edges of targets of odd widths, drawn under every compare
// function, both depth modes and the mixes of depth test, depth writes,
// colour writes and blending; their colour and depth buffers against
// fingerprints taken from the renderer before its spans went several pixels
// at a time. Spans that start or end near the first or last column of a row
// are where a span drawn in blocks has to stop short of the row's ends.
//
// After a change that is meant to alter pictures, run the test with
// GRAFIVO_PRINT_FRAME_HASHES=1 to print the new fingerprints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EngineTestUtil.h"
#include "engine3d/Scene3D.h"

namespace {

using e3dtest::Fingerprint;
using e3dtest::ScreenVertex;

// The same numbers on every platform, unlike the standard distributions.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    float Between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 10007u) / 10006.0f; }

private:
    uint64_t state_;
};

struct EdgeCase {
    const char* name;
    int w, h;
    int func;
    int mode;
    bool test, write, colourWrite, blend;
    uint64_t expected;
};

// threads > 1: rasterized on that many threads, whatever the target's size.
uint64_t Render(const EdgeCase& c, unsigned threads)
{
    std::vector<uint16_t> frame(static_cast<size_t>(c.w) * c.h);
    CScene3D scene;
    CRenderContext& ctx = scene.Context();
    ctx.SetRasterThreads(threads);
    ctx.RasterMinPixels = 0;
    ctx.EnableDepthBuffer(true);
    ctx.SetRenderTarget(frame.data(), c.w, c.h);
    ctx.SetViewport(0, 0, static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
    ctx.CullEnabled = false;
    // Only near and far matter to screen-space vertices: depth values from
    // 0.1 to 2 then cover most of the 16-bit range in both modes.
    scene.SetPerspective(0.5f, 1.0f, 0.5f, 10.0f);
    ctx.DepthMode = c.mode;
    scene.SetClearColor(ColorF{0.2f, 0.4f, 0.6f, 1});
    ctx.DepthFunc = CMP_ALWAYS;
    scene.ClearFrame(true, true);

    Lcg rng(static_cast<uint32_t>(c.w * 7919 + c.h * 31 + c.func * 5 + c.mode));
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    // A first layer under the case's state, so that stored depths vary.
    for (int layer = 0; layer < 2; ++layer) {
        const bool first = layer == 0;
        ctx.DepthFunc = first ? CMP_ALWAYS : c.func;
        ctx.DepthTestEnabled = first || c.test;
        ctx.DepthWriteEnabled = first || c.write;
        ctx.ColorWriteEnabled = first || c.colourWrite;
        ctx.BlendEnabled = !first && c.blend;
        for (int n = 0; n < (first ? 40 : 160); ++n) {
            ScreenVertex v[3];
            const uint32_t rgb = rng.Next() & 0xFFFFFFu;
            const uint32_t alpha = rng.Next() % 3 == 0 ? (rng.Next() & 0xFFu) << 24 : 0xFF000000u;
            const bool oneColour = rng.Next() % 4 != 0;
            for (ScreenVertex& p : v) {
                p.x = rng.Between(-0.6f * w, 1.6f * w);
                p.y = rng.Between(-0.6f * h, 1.6f * h);
                p.reserved = 0;
                p.dv = rng.Between(0.1f, 2.0f);
                p.color = oneColour ? alpha | rgb : rng.Next();
            }
            // Thin slivers along the left and right columns too.
            if (n % 8 == 1)
                v[1].x = v[0].x + rng.Between(-3.0f, 3.0f);
            ctx.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_SCREEN | VF_COLOR, v, 3);
        }
    }
    ctx.Finish();
    return Fingerprint(frame, ctx.DepthBuffer.get());
}

constexpr EdgeCase kEdgeCases[] = {
    // name, w, h, func, mode, depth test, depth writes, colour writes, blend, fingerprint
    {"less_equal_linear", 37, 23, CMP_LESS_EQUAL, DEPTH_LINEAR, true, true, true, false, 0x067762423e0b3f96ull},
    {"less_equal_linear_blended", 37, 23, CMP_LESS_EQUAL, DEPTH_LINEAR, true, true, true, true, 0x903694fabd56f2cfull},
    {"less_perspective", 64, 40, CMP_LESS, DEPTH_PERSPECTIVE, true, true, true, false, 0x7b1ce620084f1b32ull},
    {"greater_linear_width_of_eight", 64, 17, CMP_GREATER, DEPTH_LINEAR, true, true, true, false,
     0x23fc1d3f707469cfull},
    {"greater_equal_perspective_blended", 29, 31, CMP_GREATER_EQUAL, DEPTH_PERSPECTIVE, true, true, true, true,
     0x3221c91f0c315e62ull},
    {"equal_linear", 41, 19, CMP_EQUAL, DEPTH_LINEAR, true, true, true, false, 0x9dc0c8348df2f6d5ull},
    {"not_equal_linear", 41, 19, CMP_NOT_EQUAL, DEPTH_LINEAR, true, true, true, false, 0x5770e418fd5728d8ull},
    {"never_perspective", 23, 23, CMP_NEVER, DEPTH_PERSPECTIVE, true, true, true, false, 0x384fd36313d71390ull},
    {"always_linear", 23, 29, CMP_ALWAYS, DEPTH_LINEAR, true, true, true, false, 0xaf05348b6b3e2a50ull},
    {"no_depth_test", 37, 23, CMP_LESS_EQUAL, DEPTH_LINEAR, false, true, true, false, 0x7e24fda5d7466797ull},
    {"no_depth_writes", 37, 23, CMP_LESS_EQUAL, DEPTH_LINEAR, true, false, true, true, 0x5edbb36b343bfb3cull},
    {"depth_only", 37, 23, CMP_LESS, DEPTH_PERSPECTIVE, true, true, false, false, 0x680810d88fa27e8aull},
    {"colour_only", 37, 23, CMP_LESS, DEPTH_LINEAR, false, false, true, false, 0x0526566ee9271d4eull},
    {"narrow_target", 5, 61, CMP_LESS_EQUAL, DEPTH_LINEAR, true, true, true, false, 0x09e8649c18436d60ull},
    {"wide_target", 203, 9, CMP_LESS_EQUAL, DEPTH_LINEAR, true, true, true, true, 0xd23113c33e00d221ull},
};

TEST(SpanEdges, EveryPixelAndDepthAsBefore)
{
    const bool print = std::getenv("GRAFIVO_PRINT_FRAME_HASHES") != nullptr;
    for (const EdgeCase& c : kEdgeCases)
        for (unsigned threads : {1u, 3u}) {
            const uint64_t fingerprint = Render(c, threads);
            if (print && threads == 1)
                std::printf("%s 0x%016llxull\n", c.name, static_cast<unsigned long long>(fingerprint));
            EXPECT_EQ(fingerprint, c.expected) << c.name << " on " << threads << " threads";
        }
}

} // namespace
