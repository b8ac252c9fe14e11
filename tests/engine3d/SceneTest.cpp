/*
 * Checks the render context first and then the scene layer that drives it, mostly by calling a
 * setter and reading the context's public fields. Scene tests reach the same context through
 * Context(), so each scene call is judged by the state it leaves there. Tables of rows hold the
 * boundary cases, and pixel buffers with known fill values show what a clear did or did not touch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestUtil.h"
#include "engine3d/Scene3D.h"

namespace {

using e3dtest::TinyTarget;

TEST(RenderContext, InitialState)
{
    CRenderContext ctx;
    EXPECT_TRUE(ctx.CullEnabled);
    EXPECT_EQ(ctx.CullSide, 1);
    EXPECT_EQ(ctx.DepthFunc, CMP_LESS);
    EXPECT_EQ(ctx.DepthMode, DEPTH_PERSPECTIVE);
    EXPECT_EQ(ctx.FillMode, FILL_SOLID);
    EXPECT_EQ(ctx.ShadeMode, SHADE_GOURAUD);
    EXPECT_FALSE(ctx.LightingEnabled);
    EXPECT_FALSE(ctx.DepthBufferEnabled);
    EXPECT_EQ(ctx.MaterialState.Diffuse.r, 1.0f);
    EXPECT_EQ(ctx.MaterialState.Emissive.a, 1.0f);
    EXPECT_EQ(ctx.MaterialState.Power, 0.0f);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        EXPECT_EQ(ctx.Lights[i].Type, LIGHT_POINT);
        EXPECT_FALSE(ctx.LightEnabled[i]);
        // This is the square root of the largest float, about 1.8446743e19, the biggest range
        // whose square still fits in a float.
        EXPECT_EQ(ctx.Lights[i].Range, static_cast<float>(std::sqrt(3.4028234663852886e38)));
        EXPECT_EQ(ctx.Lights[i].Theta, 90.0f);
        EXPECT_EQ(ctx.Lights[i].Phi, 180.0f);
        EXPECT_FLOAT_EQ(ctx.LightCosHalfTheta[i], static_cast<float>(std::cos(45.0)));
        EXPECT_FLOAT_EQ(ctx.LightCosHalfPhi[i], static_cast<float>(std::cos(90.0)));
    }
    ASSERT_NE(ctx.VertexCache, nullptr);
}

TEST(RenderContext, ViewportIsClampedToTheTarget)
{
    // The expected corners are inclusive, so a width of 30 starting at column 10 ends at column
    // 39.
    struct Row {
        unsigned x, y, w, h;
        int x0, y0, x1, y1;
    };
    // A start beyond the target moves to the last column or row: x = 300 becomes 239 and leaves
    // one column. A zero size puts the end before the start, 4 against 5, which means an empty
    // area. The 0xFFFFFFFF sizes would turn negative if taken as signed integers before being
    // clamped.
    const Row rows[] = {
        {300, 0, 100, 50, 239, 0, 239, 49},
        {0, 0, 1000, 1000, 0, 0, 239, 319},
        {0, 0, 240, 320, 0, 0, 239, 319},
        {10, 20, 30, 40, 10, 20, 39, 59},
        {0, 400, 10, 10, 0, 319, 9, 319},
        {5, 5, 0, 0, 5, 5, 4, 4},
        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 239, 319},
    };
    std::vector<uint16_t> pixels(240 * 320);
    CRenderContext ctx;
    ASSERT_TRUE(ctx.SetRenderTarget(pixels.data(), 240, 320));
    for (const Row& r : rows) {
        ctx.SetViewport(r.x, r.y, r.w, r.h);
        EXPECT_EQ(ctx.ViewX0, r.x0) << "row " << r.x << "," << r.y << "," << r.w << "," << r.h;
        EXPECT_EQ(ctx.ViewY0, r.y0) << "row " << r.x << "," << r.y << "," << r.w << "," << r.h;
        EXPECT_EQ(ctx.ViewX1, r.x1) << "row " << r.x << "," << r.y << "," << r.w << "," << r.h;
        EXPECT_EQ(ctx.ViewY1, r.y1) << "row " << r.x << "," << r.y << "," << r.w << "," << r.h;
    }
}

TEST(RenderContext, DepthClearClampsAndRespectsWrites)
{
    struct Row {
        float depth;
        bool writes;
        uint16_t expected;
    };
    // Depth is clamped to 0 to 1 and scaled by 65535 with the fraction dropped, so 0.5 gives
    // 32767.5 and stores 32767. With writes off the earlier fill of 1234 has to survive, even
    // though a clear was asked for.
    const Row rows[] = {
        {1.0f, true, 65535}, {1.5f, true, 65535}, {-2.0f, true, 0}, {0.5f, true, 32767}, {0.0f, false, 1234}};
    for (const Row& r : rows) {
        TinyTarget t(8, 8);
        std::fill_n(t.ctx.DepthBuffer.get(), 64, uint16_t{1234});
        t.ctx.DepthWriteEnabled = r.writes;
        t.ctx.Clear(CLEAR_DEPTH, 0, r.depth);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(t.ctx.DepthBuffer[i], r.expected) << "depth " << r.depth << " writes " << r.writes;
        EXPECT_EQ(t.At(0, 0), e3dtest::kBackground) << "depth clear touched the colour";
    }
}

TEST(RenderContext, ColourClearCoversTheViewportOnly)
{
    TinyTarget t(8, 8);
    // Start (2, 1) with size 3 by 2 covers columns 2 to 4 and rows 1 to 2, the block of marks in
    // the picture below.
    t.ctx.SetViewport(2, 1, 3, 2);
    t.ctx.Clear(CLEAR_COLOR, 0xFFFF0000u, 1.0f);
    const std::vector<std::string> expected = {
        "........", "..###...", "..###...", "........", "........", "........", "........", "........",
    };
    EXPECT_EQ(t.Picture(), expected) << e3dtest::Show(t.Picture());
    // Pure red fills the top five bits of a 5-6-5 pixel, hence 0xF800.
    EXPECT_EQ(t.At(2, 1), 0xF800);

    // The colour and depth write switches act separately: one call asks for both clears, and only
    // the depth changes.
    TinyTarget off(8, 8);
    off.ctx.ColorWriteEnabled = false;
    off.ctx.Clear(CLEAR_COLOR | CLEAR_DEPTH, 0xFFFFFFFFu, 0.0f);
    EXPECT_EQ(off.At(3, 3), e3dtest::kBackground);
    EXPECT_EQ(off.DepthAt(3, 3), 0);
}

TEST(RenderContext, ClearAfterShrinkingTheTargetStaysInside)
{
    // The viewport was set for a larger buffer; a later, smaller target must
    // not be cleared beyond its end.
    std::vector<uint16_t> big(64 * 64), small(4 * 4 + 8, 0x1111);
    CRenderContext ctx;
    ctx.SetRenderTarget(big.data(), 64, 64);
    ctx.SetViewport(0, 0, 64, 64);
    ASSERT_TRUE(ctx.SetRenderTarget(small.data(), 4, 4));
    // The clear has to limit the stored 64 by 64 viewport to the target attached now. The eight
    // words after the 16 pixels serve as a guard.
    ctx.Clear(CLEAR_COLOR, 0xFFFFFFFFu, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(small[i], 0xFFFF) << i;
    for (int i = 16; i < 24; ++i)
        EXPECT_EQ(small[i], 0x1111) << i;
}

TEST(RenderContext, RenderTargetAndDepthBuffer)
{
    std::vector<uint16_t> pixels(240 * 320);
    CRenderContext ctx;
    // The request is remembered while there is no target, and the allocation follows once
    // SetRenderTarget supplies the dimensions.
    ctx.EnableDepthBuffer(true);
    EXPECT_EQ(ctx.DepthBuffer, nullptr) << "no target yet";
    ASSERT_TRUE(ctx.SetRenderTarget(pixels.data(), 240, 320));
    ASSERT_NE(ctx.DepthBuffer, nullptr);
    EXPECT_EQ(ctx.Count, 240 * 320);
    EXPECT_EQ(ctx.DepthBuffer[0], 65535) << "a new buffer starts farthest";
    EXPECT_EQ(ctx.DepthBuffer[240 * 320 - 1], 65535);

    // A rejected target releases the depth buffer but leaves the pixels and size of the previous
    // target in place.
    EXPECT_FALSE(ctx.SetRenderTarget(nullptr, 240, 320));
    EXPECT_EQ(ctx.DepthBuffer, nullptr);
    EXPECT_EQ(ctx.Target.Pixels, pixels.data()) << "the old target stays attached";
    EXPECT_FALSE(ctx.SetRenderTarget(pixels.data(), 0, 320));
    // Each side has to be checked by itself, because -4 times -4 is a plausible area of 16.
    EXPECT_FALSE(ctx.SetRenderTarget(pixels.data(), -4, -4));
    EXPECT_FALSE(ctx.SetRenderTarget(pixels.data(), 40000, 1)) << "side beyond MAX_TARGET_SIDE";
    EXPECT_EQ(ctx.Width, 240);

    ctx.EnableDepthBuffer(false);
    EXPECT_EQ(ctx.DepthBuffer, nullptr);
    ctx.EnableDepthBuffer(true);
    EXPECT_NE(ctx.DepthBuffer, nullptr) << "switching on with a target attached allocates";
}

TEST(RenderContext, MatrixSlots)
{
    CRenderContext ctx;
    // Translations accumulate in the slot: the x offsets 1 and 1 add up to 2 in m[12], while z
    // stays 3 in m[14].
    ctx.Translate(MATRIX_WORLD, 1, 2, 3);
    ctx.Translate(MATRIX_WORLD, 1, 0, 0);
    EXPECT_EQ(ctx.GetMatrix(MATRIX_WORLD).m[12], 2.0f);
    EXPECT_EQ(ctx.GetMatrix(MATRIX_WORLD).m[14], 3.0f);
    ctx.Translate(7, 5, 5, 5); // unknown slot: nothing
    ctx.LoadIdentity(-1);
    // Reading an unknown slot must still give a usable matrix, and the rejected translation by 5
    // must not show up in it or in the view slot.
    EXPECT_EQ(ctx.GetMatrix(7).m[12], 0.0f);
    EXPECT_EQ(ctx.GetMatrix(MATRIX_VIEW).m[12], 0.0f);
    ctx.LoadIdentity(MATRIX_WORLD);
    EXPECT_EQ(ctx.GetMatrix(MATRIX_WORLD).m[12], 0.0f);
}

TEST(RenderContext, LightRecordConeValues)
{
    CRenderContext ctx;
    Light l;
    // Angles are in radians and are halved before the cosine. Here the inverse delta is 1 / (cos
    // 0.5 - cos 1.0), or 1 / 0.3373, about 2.96.
    l.Theta = 1.0f;
    l.Phi = 2.0f;
    ctx.SetLightRecord(3, l);
    EXPECT_FLOAT_EQ(ctx.LightCosHalfTheta[3], static_cast<float>(std::cos(0.5)));
    EXPECT_FLOAT_EQ(ctx.LightCosHalfPhi[3], static_cast<float>(std::cos(1.0)));
    EXPECT_FLOAT_EQ(ctx.LightInvConeDelta[3],
                    1.0f / (static_cast<float>(std::cos(0.5)) - static_cast<float>(std::cos(1.0))));
    // Equal angles make the cosine difference zero, so 1 is stored in place of a division by zero.
    l.Phi = 1.0f;
    ctx.SetLightRecord(3, l);
    EXPECT_EQ(ctx.LightInvConeDelta[3], 1.0f);
    ctx.SetLightRecord(8, l); // ignored
    ctx.SetLightSpecular(2, ColorF{0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(ctx.Lights[2].Specular.r, 0.5f);
    // Nothing is asserted after this call; it only has to return without harm for an index outside
    // the light array.
    ctx.SetLightSpecular(9, ColorF{0.5f, 0.5f, 0.5f, 1});
}

TEST(Scene3D, ClearFrameColours)
{
    struct Row {
        ColorF c;
        uint16_t pixel;
    };
    // Components above 1 saturate: red 2 gives the same 0xF800 as red 1 and does not spill into
    // other bits.
    const Row rows[] = {{{1, 1, 1, 1}, 0xFFFF},
                        {{1, 0, 0, 1}, 0xF800},
                        {{0, 0, 1, 1}, 0x001F},
                        {{2, 0, 0, 1}, 0xF800},
                        {{0, 0, 0, 1}, 0x0000}};
    for (const Row& r : rows) {
        CScene3D scene;
        std::vector<uint16_t> pixels(16, 0x1234);
        // The viewport comes after the target because it is clamped to the target's size. The
        // depth buffer may be requested before either.
        scene.Context().EnableDepthBuffer(true);
        scene.Context().SetRenderTarget(pixels.data(), 4, 4);
        scene.Context().SetViewport(0, 0, 4, 4);
        scene.SetClearColor(r.c);
        scene.ClearFrame(true, true);
        EXPECT_EQ(pixels[5], r.pixel) << r.c.r << "," << r.c.g << "," << r.c.b;
        EXPECT_EQ(scene.Context().DepthBuffer[5], 65535);
    }
}

TEST(Scene3D, SetLightChoosesTheType)
{
    struct Row {
        bool positional;
        float cone;
        int type;
    };
    // A positional light is a point light at a cone of 180 and a spot light just below it. Without
    // a position the cone has no say, so both 180 and 30 give a directional light.
    const Row rows[] = {{true, 180.0f, LIGHT_POINT},
                        {true, 179.9f, LIGHT_SPOT},
                        {false, 180.0f, LIGHT_DIRECTIONAL},
                        {false, 30.0f, LIGHT_DIRECTIONAL}};
    for (const Row& r : rows) {
        CScene3D scene;
        const Vector3 pos{1, 2, 3}, dir{0, 0, -1};
        const float att[3] = {1, 2, 3};
        scene.SetLight(1, nullptr, nullptr, nullptr, r.positional, &pos, &dir, att, r.cone);
        const Light& l = scene.Context().Lights[1];
        EXPECT_EQ(l.Type, r.type) << r.positional << " " << r.cone;
        EXPECT_EQ(l.Direction.z, -1.0f);
        // Position, attenuation and range are compared only for lights that have a place in the
        // scene. The third entry of att ends up in Attenuation2.
        if (r.type != LIGHT_DIRECTIONAL) {
            EXPECT_EQ(l.Position.y, 2.0f);
            EXPECT_EQ(l.Attenuation2, 3.0f);
            EXPECT_FLOAT_EQ(l.Range, 1.8446743e19f);
        }
    }
}

TEST(Scene3D, SpotConeIsHardEdged)
{
    CScene3D scene;
    const Vector3 pos{0, 0, 0}, dir{0, 0, 1};
    scene.SetLight(0, nullptr, nullptr, nullptr, true, &pos, &dir, nullptr, 60.0f);
    const CRenderContext& ctx = scene.Context();
    // The cone arrives in degrees: 60 * pi / 180 is about 1.0472. The steps and float rounding are
    // spelled out this way because the comparisons below are exact.
    const float radians = static_cast<float>(60.0 * 3.141592654) * 0.0055555557f;
    EXPECT_EQ(ctx.Lights[0].Theta, radians);
    EXPECT_EQ(ctx.Lights[0].Phi, radians);
    EXPECT_EQ(ctx.Lights[0].Falloff, 1.0f);
    // The cone is the full opening angle, so the stored cosine belongs to half of it, 30 degrees,
    // about 0.866.
    EXPECT_NEAR(ctx.LightCosHalfTheta[0], std::cos(3.14159265 / 6), 1e-6);
    // Theta and Phi are equal, leaving no band between the inner and outer cone, and the inverse
    // delta takes its fallback of 1.
    EXPECT_EQ(ctx.LightInvConeDelta[0], 1.0f);
}

TEST(Scene3D, OutOfRangeLightIndex)
{
    CScene3D scene;
    const ColorF red{1, 0, 0, 1};
    // A write to a wrong slot would show in the loop below, since a non-positional light becomes
    // directional while untouched slots remain point lights.
    scene.SetLight(8, &red, &red, &red, false, nullptr, nullptr, nullptr, 180);
    for (int i = 0; i < MAX_LIGHTS; ++i)
        EXPECT_EQ(scene.Context().Lights[i].Type, LIGHT_POINT);
    scene.EnableLight(8, true);
    EXPECT_TRUE(scene.Context().LightingEnabled) << "lighting still switched on";
    for (int i = 0; i < MAX_LIGHTS; ++i)
        EXPECT_FALSE(scene.Context().LightEnabled[i]);
    scene.EnableLight(2, false);
    EXPECT_TRUE(scene.Context().LightingEnabled) << "disabling a light keeps lighting";
    scene.EnableLighting(false);
    EXPECT_FALSE(scene.Context().LightingEnabled);
}

TEST(Scene3D, ModesAndStates)
{
    CScene3D scene;
    CRenderContext& ctx = scene.Context();
    scene.SetShadeMode(1);
    EXPECT_EQ(ctx.ShadeMode, SHADE_FLAT);
    // Mode 3 is tried while flat is active, so a fallback to the Gouraud default would be noticed.
    // Unknown modes leave the current one alone.
    scene.SetShadeMode(3);
    EXPECT_EQ(ctx.ShadeMode, SHADE_FLAT);
    scene.SetShadeMode(2);
    EXPECT_EQ(ctx.ShadeMode, SHADE_GOURAUD);

    scene.SetFillMode(false);
    EXPECT_EQ(ctx.FillMode, FILL_WIREFRAME);
    scene.SetFillMode(true);
    EXPECT_EQ(ctx.FillMode, FILL_SOLID);

    scene.SetDepthTest(true, false);
    EXPECT_EQ(ctx.DepthFunc, CMP_LESS_EQUAL);
    EXPECT_FALSE(ctx.DepthWriteEnabled);
    // Switching the test off selects a comparison that always passes, which lets depth writes
    // continue independently of the test.
    scene.SetDepthTest(false, true);
    EXPECT_EQ(ctx.DepthFunc, CMP_ALWAYS);
    EXPECT_TRUE(ctx.DepthWriteEnabled);

    struct Row {
        int mode;
        bool enabled;
        int side;
    };
    // Mode 2 moves the side to 0 and the following mode 1 has to bring it back to 1, so the row
    // order matters. Mode 5 ends in the same culling state as mode 1, yet CullMode keeps the raw
    // 5.
    const Row rows[] = {{0, false, 1}, {2, true, 0}, {1, true, 1}, {5, true, 1}};
    for (const Row& r : rows) {
        scene.SetCullMode(r.mode);
        EXPECT_EQ(scene.CullMode, r.mode);
        EXPECT_EQ(ctx.CullEnabled, r.enabled) << "mode " << r.mode;
        EXPECT_EQ(ctx.CullSide, r.side) << "mode " << r.mode;
    }

    const ColorF amb{0.15f, 0.15f, 0.15f, 1};
    scene.SetAmbientLight(&amb);
    // A null colour is ignored, so the ambient light from the line before must still be there.
    scene.SetAmbientLight(nullptr);
    EXPECT_EQ(ctx.AmbientLight.r, 0.15f);
}

TEST(Scene3D, MaterialColour)
{
    CScene3D scene;
    const ColorF c{0.8f, 0.2f, 0.2f, 0.5f};
    scene.SetMaterialColor(&c);
    // This is a reference to the live material, so the last check really sees the state after the
    // null call.
    const Material& m = scene.Context().MaterialState;
    // The given colour goes into the emissive part, while diffuse and ambient get a fixed 0.15.
    // Its alpha of 0.5 is carried into both diffuse and emissive.
    EXPECT_EQ(m.Diffuse.r, 0.15f);
    EXPECT_EQ(m.Diffuse.a, 0.5f);
    EXPECT_EQ(m.Ambient.g, 0.15f);
    EXPECT_EQ(m.Specular.b, 1.0f);
    EXPECT_EQ(m.Emissive.r, 0.8f);
    EXPECT_EQ(m.Emissive.a, 0.5f);
    EXPECT_EQ(m.Power, 128.0f);
    scene.SetMaterialColor(nullptr);
    EXPECT_EQ(m.Emissive.r, 0.8f);
}

TEST(Scene3D, SaveAndRestoreMatrices)
{
    CScene3D scene;
    scene.TranslateWorld(0, 0, 35);
    scene.SetPerspective(0.17453294f, 0.75f, 0.1f, 2000.0f);
    // These must be copies. References would follow the rotations and the restore, and the
    // comparison would then be of each matrix with itself.
    const Matrix4 world = scene.Context().GetMatrix(MATRIX_WORLD);
    const Matrix4 proj = scene.Context().GetMatrix(MATRIX_PROJECTION);
    scene.SaveMatrices(false);
    scene.RotateWorld(30, 1, 0, 0);
    scene.RotateWorld(40, 0, 1, 0);
    scene.RestoreMatrices(false);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(scene.Context().GetMatrix(MATRIX_WORLD).m[i], world.m[i]) << i;
        EXPECT_EQ(scene.Context().GetMatrix(MATRIX_PROJECTION).m[i], proj.m[i]) << i;
    }
    // A depth range of only 0.005 is refused and the earlier projection stays. The new angle and
    // aspect would have changed m[0], so that one element is enough to tell.
    scene.SetPerspective(0.5f, 1.0f, 1.0f, 1.005f); // rejected
    EXPECT_EQ(scene.Context().GetMatrix(MATRIX_PROJECTION).m[0], proj.m[0]);
}

TEST(Scene3D, WorldRotationsApplyZThenYThenX)
{
    CScene3D scene;
    // Each call acts on the point before the calls made earlier, so the last rotation requested is
    // the first one applied.
    scene.TranslateWorld(0, 0, 10);
    scene.RotateWorld(90, 1, 0, 0);
    scene.RotateWorld(90, 0, 0, 1);
    // The point turns about z first, then about x, and is moved last.
    const Vector3 p = TransformPoint(scene.Context().GetMatrix(MATRIX_WORLD), Vector3{1, 0, 0});
    // The expected point is built one rotation at a time, so the test does not depend on the sense
    // of rotation. The order does show: turning (1, 0, 0) about z and then x ends on the z axis,
    // whereas x and then z would end on the y axis.
    const Vector3 z = TransformPoint(Matrix4::Rotation(90, 0, 0, 1), Vector3{1, 0, 0});
    const Vector3 zx = TransformPoint(Matrix4::Rotation(90, 1, 0, 0), z);
    EXPECT_NEAR(p.x, zx.x, 1e-5f);
    EXPECT_NEAR(p.y, zx.y, 1e-5f);
    EXPECT_NEAR(p.z, zx.z + 10, 1e-5f);
}

} // namespace
