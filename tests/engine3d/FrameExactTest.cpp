// Whole frames against fingerprints of their colour and depth buffers taken
// from the renderer as it was before any of its fast paths: a change to a
// stage that moves a single pixel or a single depth value fails here. The
// scenes cover what the 3D view draws (lit height fields through blending,
// grid lines, wire strips) and the switches around it: blending with real
// alpha, flat shading, culling, both depth modes, point and spot lights,
// near-plane and viewport clipping, screen-space input and odd sizes.
//
// After a change that is meant to alter pictures, run the test with
// GRAFIVO_PRINT_FRAME_HASHES=1 to print the new fingerprints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EngineTestUtil.h"
#include "HeightField.h"
#include "engine3d/Scene3D.h"

namespace {

using LitVertex = HeightFieldVertex;

struct PlainVertex {
    float x, y, z, reserved;
};

struct ColouredScreenVertex {
    float x, y, reserved, dv;
    uint32_t colour;
};

enum LightKind { kDirectional, kPoint, kSpot };

struct FrameCase {
    const char* name;
    int w, h;
    int points; // height field points per side
    bool filled;
    bool blend;
    float alpha; // material alpha of the surface
    bool lit;
    int shade; // CScene3D::SetShadeMode
    int cull;  // CScene3D::SetCullMode
    int depthMode;
    int depthFunc;
    LightKind light;
    float offsetZ; // distance of the scene; small values cross the near plane
    float rotX, rotZ;
    bool screenTriangles;
    uint64_t expected;
};

using e3dtest::Fingerprint;

void Configure(CScene3D& scene, const FrameCase& fc, std::vector<uint16_t>& frame)
{
    CRenderContext& ctx = scene.Context();
    ctx.NormalizeNormals = true;
    ctx.BlendEnabled = false;
    ctx.DepthFunc = fc.depthFunc;
    ctx.DepthWriteEnabled = true;
    ctx.DepthTestEnabled = true;
    ctx.EnableDepthBuffer(true);
    ctx.DepthMode = fc.depthMode;
    const ColorF ambient{0.15f, 0.15f, 0.15f, 1};
    scene.SetAmbientLight(&ambient);
    const ColorF diffuse{0.5f, 0.5f, 0.5f, 1}, specular{1, 1, 1, 1};
    const Vector3 pos{1, -2, 10}, dir{0, 0, -1};
    const float att[3] = {1, 0.01f, 0.001f};
    const bool positional = fc.light != kDirectional;
    scene.SetLight(0, &diffuse, &ambient, &specular, positional, &pos, &dir, att, fc.light == kSpot ? 40.0f : 180.0f);
    scene.EnableLight(0, true);
    scene.EnableLighting(fc.lit);
    scene.SetShadeMode(fc.shade);
    scene.SetCullMode(fc.cull);
    ctx.SetRenderTarget(frame.data(), fc.w, fc.h);
    ctx.SetViewport(0, 0, static_cast<unsigned>(fc.w), static_cast<unsigned>(fc.h));
    scene.SetPerspective(0.17453294f, static_cast<float>(fc.w) / static_cast<float>(fc.h), 0.1f, 2000.0f);
}

// Grid lines in z = 0 and the three axes, one draw call per segment.
void DrawGrid(CScene3D& scene)
{
    const ColorF grey{0.75f, 0.75f, 0.75f, 1}, axes{0.5f, 0.5f, 0.94f, 1};
    scene.SetMaterialColor(&grey);
    for (int k = -3; k <= 3; ++k) {
        PlainVertex a[2] = {{static_cast<float>(k), -3, 0, 0}, {static_cast<float>(k), 3, 0, 0}};
        scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, a, 2);
        PlainVertex b[2] = {{-3, static_cast<float>(k), 0, 0}, {3, static_cast<float>(k), 0, 0}};
        scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, b, 2);
    }
    scene.SetMaterialColor(&axes);
    PlainVertex z[2] = {{0, 0, 3, 0}, {0, 0, -3, 0}};
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, z, 2);
}

// The wire frame as the view draws it: one lit strip per row and column.
void DrawWire(CScene3D& scene, const std::vector<LitVertex>& quads, int points)
{
    const int cells = points - 1;
    std::vector<LitVertex> strip;
    for (int j = 0; j < cells; ++j) {
        strip.clear();
        for (int i = 0; i < cells; ++i)
            strip.push_back(quads[static_cast<size_t>(j * cells + i) * 4]);
        scene.Context().DrawPrimitive(PRIM_LINE_STRIP, VF_XYZ | VF_NORMAL, strip.data(),
                                      static_cast<uint16_t>(strip.size()));
        strip.clear();
        for (int i = 0; i < cells; ++i)
            strip.push_back(quads[static_cast<size_t>(i * cells + j) * 4]);
        scene.Context().DrawPrimitive(PRIM_LINE_STRIP, VF_XYZ | VF_NORMAL, strip.data(),
                                      static_cast<uint16_t>(strip.size()));
    }
}

// A fan of screen-space triangles with their own colours and depths, some
// reaching past the edges of the target.
void DrawScreenTriangles(CScene3D& scene, const FrameCase& fc)
{
    const float w = static_cast<float>(fc.w), h = static_cast<float>(fc.h);
    ColouredScreenVertex v[] = {
        {w * 0.5f, h * 0.5f, 0, 0.5f, 0x80FF2040u},  {-w * 0.2f, h * 0.1f, 0, 0.01f, 0xFF20FF40u},
        {w * 0.3f, -h * 0.3f, 0, 0.2f, 0x4010A0FFu}, {w * 1.2f, h * 0.2f, 0, 0.05f, 0xC0FFFF00u},
        {w * 0.9f, h * 1.1f, 0, 0.9f, 0x20FF00FFu},  {w * 0.1f, h * 0.95f, 0, 0.3f, 0xFF000000u},
    };
    scene.Context().DrawPrimitive(PRIM_TRIANGLE_FAN, VF_SCREEN | VF_COLOR, v, 6);
}

struct Rendered {
    uint64_t fingerprint;
    long covered; // pixels other than the white background
};

// threads > 1: rasterized on that many threads, whatever the frame's size.
Rendered RenderCase(const FrameCase& fc, unsigned threads)
{
    std::vector<uint16_t> frame(static_cast<size_t>(fc.w) * fc.h);
    CScene3D scene;
    scene.Context().SetRasterThreads(threads);
    scene.Context().RasterMinPixels = 0;
    Configure(scene, fc, frame);
    std::vector<LitVertex> quads = HeightField(fc.points);

    scene.SaveMatrices(false);
    scene.SetClearColor(ColorF{1, 1, 1, 1});
    scene.ClearFrame(true, true);
    scene.TranslateWorld(0, 0, fc.offsetZ);
    scene.RotateWorld(fc.rotX, 1, 0, 0);
    scene.RotateWorld(fc.rotZ, 0, 0, 1);
    scene.EnableBlending(false);
    DrawGrid(scene);

    scene.EnableBlending(fc.blend);
    scene.SetFillMode(fc.filled);
    const ColorF colour{0.16f, 0.32f, 0.72f, fc.alpha};
    scene.SetMaterialColor(&colour);
    if (fc.filled) {
        for (size_t q = 0; q < quads.size(); q += 4)
            scene.Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, &quads[q], 4);
    } else {
        // Outlines of the quads' triangles, then the strips.
        for (size_t q = 0; q < quads.size(); q += 16)
            scene.Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, &quads[q], 4);
        DrawWire(scene, quads, fc.points);
    }
    if (fc.screenTriangles) {
        scene.SetFillMode(true);
        DrawScreenTriangles(scene, fc);
    }
    scene.RestoreMatrices(false);
    scene.Context().Finish();
    long covered = 0;
    for (uint16_t p : frame)
        covered += p != 0xFFFF;
    return Rendered{Fingerprint(frame, scene.Context().DepthBuffer.get()), covered};
}

constexpr FrameCase kCases[] = {
    // name, w, h, points, filled, blend, alpha, lit, shade, cull, depth mode, depth func, light,
    // offsetZ, rotX, rotZ, screen triangles, fingerprint
    {"view_filled_240x320", 240, 320, 61, true, true, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional, 35,
     -60, 30, false, 0xfc1a7acfe294ea4aull},
    {"view_filled_1280x960", 1280, 960, 61, true, true, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional,
     35, -60, 30, false, 0x0455f1aa329dd63bull},
    {"view_wire_240x320", 240, 320, 61, false, true, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional, 35,
     -60, 30, false, 0xebe80b9c71f62e5full},
    {"opaque_filled_odd_size", 97, 61, 25, true, false, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional,
     30, -50, 20, false, 0xe60c2cdb99ab8337ull},
    {"translucent_over_grid", 200, 150, 25, true, true, 0.5f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional,
     35, -70, 45, true, 0x149de8f169d3dd32ull},
    {"flat_culled_perspective_depth", 160, 200, 31, true, false, 1.0f, true, 1, 1, DEPTH_PERSPECTIVE, CMP_LESS,
     kDirectional, 35, -40, 10, false, 0x47101fc7159708e2ull},
    {"other_side_culled_not_equal", 160, 200, 31, true, true, 1.0f, true, 2, 2, DEPTH_LINEAR, CMP_NOT_EQUAL,
     kDirectional, 35, -40, 10, false, 0xe4e5a54ddbdec812ull},
    {"point_light", 240, 320, 31, true, true, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kPoint, 35, -60, 30,
     false, 0x353ad92d4c0dcca2ull},
    {"spot_light_unblended", 240, 320, 31, true, false, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kSpot, 35, -60,
     30, false, 0xfa34f78f179ebe52ull},
    {"near_plane_crossed", 240, 320, 41, true, true, 1.0f, true, 2, 0, DEPTH_LINEAR, CMP_LESS_EQUAL, kDirectional, 2.5f,
     -80, 30, true, 0x869a043d37e3da35ull},
    {"unlit_emissive_close", 320, 240, 41, true, false, 1.0f, false, 2, 0, DEPTH_PERSPECTIVE, CMP_LESS_EQUAL,
     kDirectional, 12, -30, 60, true, 0x6e8919bf10d89111ull},
    {"unlit_wire_close", 320, 240, 41, false, false, 1.0f, false, 2, 0, DEPTH_LINEAR, CMP_ALWAYS, kDirectional, 12, -30,
     60, false, 0x5e525b23a7c7666eull},
};

TEST(FrameExact, EveryPixelAndDepthAsBefore)
{
    const bool print = std::getenv("GRAFIVO_PRINT_FRAME_HASHES") != nullptr;
    for (const FrameCase& fc : kCases)
        for (unsigned threads : {1u, 3u}) {
            const Rendered r = RenderCase(fc, threads);
            if (print && threads == 1)
                std::printf("%s 0x%016llxull (%ld pixels drawn)\n", fc.name,
                            static_cast<unsigned long long>(r.fingerprint), r.covered);
            EXPECT_EQ(r.fingerprint, fc.expected) << fc.name << " on " << threads << " threads";
        }
}

// A frame drawn twice in a row gives the same buffers: nothing of one
// frame (cached inverses, previous normals, lighting results) leaks into
// the next.
TEST(FrameExact, RepeatedFrameIsIdentical)
{
    std::vector<uint16_t> frame(240 * 320);
    CScene3D scene;
    const FrameCase& fc = kCases[0];
    Configure(scene, fc, frame);
    std::vector<LitVertex> quads = HeightField(31);
    uint64_t first = 0;
    for (int pass = 0; pass < 2; ++pass) {
        scene.SaveMatrices(false);
        scene.ClearFrame(true, true);
        scene.TranslateWorld(0, 0, 35);
        scene.RotateWorld(-60, 1, 0, 0);
        const ColorF colour{0.16f, 0.32f, 0.72f, 1};
        scene.SetMaterialColor(&colour);
        std::vector<LitVertex> copy = quads;
        for (size_t q = 0; q < copy.size(); q += 4)
            scene.Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, &copy[q], 4);
        scene.RestoreMatrices(false);
        const uint64_t h = Fingerprint(frame, scene.Context().DepthBuffer.get());
        if (pass == 0)
            first = h;
        else
            EXPECT_EQ(h, first);
    }
}

} // namespace

namespace {

// Object-space lights are kept from one draw call to the next while the
// world matrix and the lights stay as they are; every change between two
// calls must still reach the second, as in a fresh context.
TEST(FrameExact, ChangesBetweenDrawCallsReachTheNext)
{
    struct Change {
        const char* name;
        void (*apply)(CScene3D&);
    };
    const Change changes[] = {
        {"light direction",
         [](CScene3D& s) {
             const Vector3 pos{0, 0, 0}, dir{0.3f, -0.5f, -1};
             s.SetLight(0, nullptr, nullptr, nullptr, false, &pos, &dir, nullptr, 180);
         }},
        {"light made positional",
         [](CScene3D& s) {
             const Vector3 pos{2, 1, 5}, dir{0, 0, -1};
             const float att[3] = {1, 0.05f, 0};
             s.SetLight(0, nullptr, nullptr, nullptr, true, &pos, &dir, att, 180);
         }},
        {"second light on",
         [](CScene3D& s) {
             const ColorF diffuse{0.9f, 0.2f, 0.2f, 1};
             const Vector3 pos{0, 0, 0}, dir{1, 0, 0};
             s.SetLight(1, &diffuse, nullptr, nullptr, false, &pos, &dir, nullptr, 180);
             s.EnableLight(1, true);
         }},
        {"first light off", [](CScene3D& s) { s.EnableLight(0, false); }},
        {"world turned", [](CScene3D& s) { s.RotateWorld(25, 0, 1, 0); }},
    };
    const FrameCase& fc = kCases[3];
    const std::vector<LitVertex> quads = HeightField(9);
    auto draw = [&quads](CScene3D& scene) {
        scene.ClearFrame(true, true);
        std::vector<LitVertex> copy = quads;
        for (size_t q = 0; q < copy.size(); q += 4)
            scene.Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, &copy[q], 4);
    };
    auto place = [](CScene3D& scene) {
        scene.TranslateWorld(0, 0, 30);
        scene.RotateWorld(-50, 1, 0, 0);
        const ColorF colour{0.16f, 0.32f, 0.72f, 1};
        scene.SetMaterialColor(&colour);
    };
    for (const Change& c : changes) {
        std::vector<uint16_t> kept(static_cast<size_t>(fc.w) * fc.h), fresh(kept.size());
        CScene3D a, b;
        Configure(a, fc, kept);
        Configure(b, fc, fresh);
        place(a);
        place(b);
        draw(a); // prepares the lights of the unchanged scene
        c.apply(a);
        c.apply(b);
        draw(a);
        draw(b);
        EXPECT_EQ(Fingerprint(kept, a.Context().DepthBuffer.get()), Fingerprint(fresh, b.Context().DepthBuffer.get()))
            << c.name;
    }
}

} // namespace
