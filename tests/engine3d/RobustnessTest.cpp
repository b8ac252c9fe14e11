/*
 * Feeds the render context extreme geometry and mismatched target sizes, then looks for any colour
 * or depth written outside the permitted area. The first test derives the render states from the
 * round number and scans the border around a small viewport. The second keeps a viewport across a
 * change of target and relies on guard words behind the small pixel buffer to reveal an overrun.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "EngineTestUtil.h"

namespace {

using e3dtest::Argb;
using e3dtest::EyeVertex;
using e3dtest::ScreenVertex;
using e3dtest::TinyTarget;

// Random geometry, positions from ordinary to absurd, through every state:
// nothing may land outside the viewport, in colour or in depth.
TEST(Robustness, RandomPrimitivesStayInsideTheViewport)
{
    // The fixed seed makes a failing round repeat with the same build, so the round number in the
    // message is enough to find it again.
    std::mt19937 rng(12345);
    auto pick = [&rng](std::initializer_list<float> values) {
        std::uniform_int_distribution<size_t> d(0, values.size() - 1);
        return *(values.begin() + d(rng));
    };
    // Screen positions fall on both sides of every viewport edge, and depths run past both ends of
    // 0 to 1.
    std::uniform_real_distribution<float> near(-4.0f, 20.0f), eye(-3.0f, 3.0f), depth(-0.5f, 1.5f);
    auto coordinate = [&]() {
        return pick({near(rng), near(rng), near(rng), -1e9f, 1e9f, 3e38f, -3e38f, std::nanf(""), 0.0f, 12.0f});
    };
    for (int round = 0; round < 300; ++round) {
        TinyTarget t(16, 16);
        t.ctx.SetViewport(3, 2, 9, 11); // columns 3 .. 11, rows 2 .. 12
        // Unequal divisors shift the states against each other. Round 5, for example, is
        // wireframe, culled, blended and Gouraud shaded, with depth function 5 and linear depth.
        t.ctx.FillMode = round % 3 == 2 ? FILL_WIREFRAME : FILL_SOLID;
        t.ctx.CullEnabled = round % 4 == 1;
        t.ctx.CullSide = round % 2;
        t.ctx.BlendEnabled = round % 5 == 0;
        t.ctx.ShadeMode = round % 7 == 0 ? SHADE_FLAT : SHADE_GOURAUD;
        t.ctx.DepthFunc = round % 9;
        t.ctx.DepthMode = round % 2 ? DEPTH_LINEAR : DEPTH_PERSPECTIVE;
        Matrix4 p;
        BuildPerspective(p, 1.0f, 1.0f, 0.5f, 10.0f);
        t.ctx.LoadMatrix(MATRIX_PROJECTION, p);
        const uint32_t colour = Argb(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, 0xFF);
        const unsigned type = static_cast<unsigned>(round % 5);
        std::vector<ScreenVertex> sv;
        std::vector<EyeVertex> ev;
        for (int k = 0; k < 7; ++k) {
            sv.push_back(ScreenVertex{coordinate(), coordinate(), 0, depth(rng), colour});
            // One x in three is scaled by a million, while z covers points behind the eye and
            // beyond both clip distances.
            ev.push_back(EyeVertex{eye(rng) * pick({1.0f, 1.0f, 1e6f}), eye(rng), near(rng), 0, colour});
        }
        t.Screen(type, sv);
        t.Eye(type, ev);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x < 3 || x > 11 || y < 2 || y > 12) {
                    ASSERT_EQ(t.At(x, y), e3dtest::kBackground) << "round " << round << " at " << x << "," << y;
                    ASSERT_EQ(t.DepthAt(x, y), 65535) << "round " << round << " at " << x << "," << y;
                }
    }
}

TEST(Robustness, DrawingAfterShrinkingTheTargetStaysInside)
{
    // The viewport still describes the old, larger target.
    std::vector<uint16_t> big(64 * 64), small(4 * 4 + 16, 0x1111);
    CRenderContext ctx;
    ctx.CullEnabled = false;
    ctx.SetRenderTarget(big.data(), 64, 64);
    ctx.SetViewport(0, 0, 64, 64);
    ASSERT_TRUE(ctx.SetRenderTarget(small.data(), 4, 4));
    // Two corners lie far outside 4 by 4, yet pixel (1, 1), index 1 * 4 + 1 = 5, is covered.
    std::vector<ScreenVertex> tri = {{0, 0, 0, 1, Argb(255, 255, 255, 255)},
                                     {60, 2, 0, 1, Argb(255, 255, 255, 255)},
                                     {3, 60, 0, 1, Argb(255, 255, 255, 255)}};
    ctx.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_SCREEN | VF_COLOR, tri.data(), 3);
    ctx.DrawPrimitive(PRIM_LINE_STRIP, VF_SCREEN | VF_COLOR, tri.data(), 3);
    EXPECT_EQ(small[5], 0xFFFF) << "inside the small target it draws";
    for (size_t i = 16; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0x1111) << "guard " << i;

    // A viewport starting beyond the new target's last column draws nothing.
    ctx.SetRenderTarget(big.data(), 64, 64);
    // The big target must be attached here, since SetViewport clamps to the current target and
    // would pull column 40 back to 3.
    ctx.SetViewport(40, 40, 10, 10);
    std::fill(small.begin(), small.end(), uint16_t{0x1111});
    ctx.SetRenderTarget(small.data(), 4, 4);
    ctx.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_SCREEN | VF_COLOR, tri.data(), 3);
    ctx.DrawPrimitive(PRIM_LINE_STRIP, VF_SCREEN | VF_COLOR, tri.data(), 3);
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0x1111) << i;
}

} // namespace
