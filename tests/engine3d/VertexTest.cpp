/*
 * Runs small hand-made vertex arrays through the vertex stage and compares the results with values
 * worked out by hand. Tests of colours, positions and strides call DrawPrimitive and then read the
 * context's VertexCache, so they see each vertex before rasterization can hide an error. Tests of
 * single lighting terms skip the draw and call stage::LightVertex directly; once a light is
 * involved, SetLightRecord and stage::PrepareLights have to run before it, because lighting reads
 * values derived from the light and the world matrix. Tests of primitive assembly, culling and
 * rejected draws use a TinyTarget and look at its pixels as well. Contexts are built afresh per
 * test, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "EngineTestUtil.h"
#include "engine3d/Pipeline.h"
#include "engine3d/Scene3D.h"

namespace {

using e3dtest::Argb;
using e3dtest::ScreenVertex;
using e3dtest::TinyTarget;

// Matches the VF_XYZ | VF_NORMAL layout: six packed floats with the normal straight after z.
// Layouts without a normal have a fourth, reserved word there, so a member added here would break
// the stride.
struct LitVertex {
    float x, y, z, nx, ny, nz;
};

struct Bytes {
    int r, g, b, a;
};

// Valid only after a draw that covered index i. The next draw fills the cache from index 0 again,
// so read the colour before drawing anything else.
Bytes CacheColour(const CRenderContext& ctx, int i)
{
    const PipelineVertex& v = ctx.VertexCache[i];
    return Bytes{v.r, v.g, v.b, v.a};
}

// Uses non-fatal checks so that one failure still reports the other channels. Failures point at
// these shared lines, which is why each caller passes a text naming its case.
void ExpectBytes(const Bytes& got, const Bytes& want, const char* what)
{
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
    EXPECT_EQ(got.a, want.a) << what;
}

// The 3D view's lighting: a directional light shining along +z of the eye
// (direction (0, 0, -1)), ambient 0.15, material from one colour.
void ConfigureViewLighting(CScene3D& scene, const ColorF& colour)
{
    // Needed by the row with normal (0, 0, 5) in ViewLightingBytes, which must give the same bytes
    // as the unit normal.
    scene.Context().NormalizeNormals = true;
    // The false does not leave the scene unlit: after this helper, vertices with normals are
    // expected to differ by their angle to the light.
    scene.EnableLighting(false);
    const ColorF ambient{0.15f, 0.15f, 0.15f, 1};
    scene.SetAmbientLight(&ambient);
    const ColorF diffuse{0.5f, 0.5f, 0.5f, 1}, specular{1, 1, 1, 1};
    const Vector3 pos{0, 0, -10}, dir{0, 0, -1};
    const float att[3] = {1, 1, 1};
    // The first false makes the light directional, where SharedNormalsStillLitByPosition passes
    // true for a point light. The attenuation of {1, 1, 1} therefore leaves no trace in the
    // expected sums.
    scene.SetLight(0, &diffuse, &ambient, &specular, false, &pos, &dir, att, 180);
    scene.EnableLight(0, true);
    scene.SetMaterialColor(&colour);
}

TEST(VertexStage, MaterialColourWithoutLighting)
{
    CScene3D scene;
    const ColorF c{0.8f, 0.2f, 0.2f, 1};
    scene.SetMaterialColor(&c);
    float v[4] = {0, 0, 1, 0};
    // One vertex is too few for a line, but it is still processed and cached, which is all the
    // check needs. The bytes are 0.8 * 255 = 204 and 0.2 * 255 = 51.
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, v, 1);
    ExpectBytes(CacheColour(scene.Context(), 0), Bytes{204, 51, 51, 255}, "emissive");
}

TEST(VertexStage, LitBytesKeepTheHue)
{
    // No lights and no ambient: the emissive colour alone is the lit result.
    struct Row {
        ColorF emissive;
        Bytes bytes;
    };
    // When a channel exceeds 1, all three are divided by the largest, then truncated to bytes. The
    // first row becomes (1, 0.5, 0.25), giving 255, 127, 63; plain clamping would give 255, 255,
    // 127 and shift the hue. The second row stays below 1 and is not scaled. The third is divided
    // by 3, so 0.5 becomes 0.1667 and then 42. Alpha takes no part in the scaling.
    const Row rows[] = {
        {{2.0f, 1.0f, 0.5f, 1}, {255, 127, 63, 255}},
        {{0.5f, 0.2f, 0.1f, 1}, {127, 51, 25, 255}},
        {{0.5f, 3.0f, 1.5f, 1}, {42, 255, 127, 255}},
    };
    for (const Row& r : rows) {
        CRenderContext ctx;
        ctx.LightingEnabled = true;
        ctx.MaterialState.Emissive = r.emissive;
        const stage::ColorBytes c = stage::LightVertex(ctx, Vector3{}, Vector3{0, 0, 1});
        ExpectBytes(Bytes{c.r, c.g, c.b, c.a}, r.bytes, "saturation");
    }
}

// The ambient product 0.15 * 0.15 = 0.0225 counts twice, once for the scene and once for the
// light. Side-on red is thus 0.8 + 0.045 = 0.845, or 215, and green 0.245, or 62. Facing green is
// 1.32 / 1.92 * 255 = 175.
TEST(VertexStage, ViewLightingBytes)
{
    struct Row {
        Vector3 normal;
        Bytes bytes;
        const char* what;
    };
    // Facing the light: 0.0225 + 0.8 + (1 + 0.075 + 0.0225) = 1.92 for red,
    // 1.32 for green and blue, scaled by 1/1.92. Side-on: no diffuse, no specular.
    const Row rows[] = {
        {{0, 0, 1}, {255, 175, 175, 255}, "facing"},
        {{0, 0, 5}, {255, 175, 175, 255}, "facing, unnormalised"},
        {{1, 0, 0}, {215, 62, 62, 255}, "side-on"},
        {{0, 0, -1}, {215, 62, 62, 255}, "facing away"},
    };
    for (const Row& r : rows) {
        CScene3D scene;
        ConfigureViewLighting(scene, ColorF{0.8f, 0.2f, 0.2f, 1});
        LitVertex v{0, 0, 5, r.normal.x, r.normal.y, r.normal.z};
        scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_NORMAL, &v, 1);
        ExpectBytes(CacheColour(scene.Context(), 0), r.bytes, r.what);
    }
}

TEST(VertexStage, LightingOffOrNoNormalsUsesVertexOrMaterialColour)
{
    CScene3D scene;
    ConfigureViewLighting(scene, ColorF{0.8f, 0.2f, 0.2f, 1});
    // Lighting is set up but the vertex has no normal, so the material colour comes through unlit:
    // 204, 51, 51 rather than one of the lit results above.
    float plain[4] = {0, 0, 5, 0};
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, plain, 1);
    ExpectBytes(CacheColour(scene.Context(), 0), Bytes{204, 51, 51, 255}, "lit without normals");

    // The reserved word puts the colour at word 4. Its alpha of 0x80 must arrive too, so the
    // vertex colour replaces the material's in all four channels.
    struct Coloured {
        float x, y, z, reserved;
        uint32_t colour;
    } coloured{0, 0, 5, 0, Argb(0x80, 1, 2, 3)};
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_COLOR, &coloured, 1);
    ExpectBytes(CacheColour(scene.Context(), 0), Bytes{1, 2, 3, 0x80}, "vertex colour");
}

TEST(VertexStage, DirectionalLightReachesEveryVertexAlongZ)
{
    CRenderContext ctx;
    ctx.LightingEnabled = true;
    Light l;
    l.Type = LIGHT_DIRECTIONAL;
    l.Direction = Vector3{0, 0, -1};
    ctx.SetLightRecord(0, l);
    ctx.LightEnabled[0] = true;
    // The derived direction is the negated one, pointing from the vertex toward the light: (0, 0,
    // -1) becomes (0, 0, 1) while the world matrix is still the identity.
    stage::PrepareLights(ctx);
    EXPECT_EQ(ctx.LightObjectDirection[0].x, 0.0f);
    EXPECT_EQ(ctx.LightObjectDirection[0].y, 0.0f);
    EXPECT_EQ(ctx.LightObjectDirection[0].z, 1.0f);

    // Rotating the world turns the light the other way in object space.
    ctx.Rotate(MATRIX_WORLD, 90, 0, 1, 0);
    // The light record is unchanged, but the object-space direction depends on the world matrix,
    // so it has to be derived again after the rotation.
    stage::PrepareLights(ctx);
    const Vector3 d = ctx.LightObjectDirection[0];
    // Taking the direction back through the world matrix must restore +z. TransformPoint will do
    // for a direction here because the matrix holds a rotation and no translation.
    const Vector3 back = TransformPoint(ctx.GetMatrix(MATRIX_WORLD), d);
    EXPECT_NEAR(back.z, 1.0f, 1e-6f);
}

// Gives each lighting term its own channel: red is diffuse, green specular, blue ambient. With a
// white material the full terms are 0.5, 0.25 and 0.125, or 127, 63 and 31 as bytes, so a wrong
// byte names the term at fault. The light sits at z = 2, two units from a vertex at the origin.
class PointLight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.LightingEnabled = true;
        ctx.MaterialState.Specular = ColorF{1, 1, 1, 1};
        ctx.MaterialState.Ambient = ColorF{1, 1, 1, 1};
        ctx.MaterialState.Diffuse = ColorF{1, 1, 1, 1};
        light.Type = LIGHT_POINT;
        light.Position = Vector3{0, 0, 2};
        light.Diffuse = ColorF{0.5f, 0, 0, 1};
        light.Specular = ColorF{0, 0.25f, 0, 1};
        light.Ambient = ColorF{0, 0, 0.125f, 1};
        ctx.LightEnabled[0] = true;
    }
    // Stores the light and derives its values again on each call, so tests may change light or ctx
    // freely beforehand. Without both steps LightVertex would work from the previous settings.
    stage::ColorBytes Lit(const Vector3& p, const Vector3& n)
    {
        ctx.SetLightRecord(0, light);
        stage::PrepareLights(ctx);
        return stage::LightVertex(ctx, p, n);
    }
    CRenderContext ctx;
    Light light;
};

TEST_F(PointLight, DiffuseSpecularAndAmbientTerms)
{
    // A non-zero power is needed for any specular at all, as PowerZeroGivesNoSpecular shows.
    ctx.MaterialState.Power = 1;
    const stage::ColorBytes c = Lit(Vector3{0, 0, 0}, Vector3{0, 0, 1});
    EXPECT_EQ(c.r, 127); // kd = 1
    EXPECT_EQ(c.g, 63);  // ks = 1
    EXPECT_EQ(c.b, 31);  // ambient
}

TEST_F(PointLight, PowerZeroGivesNoSpecular)
{
    ctx.MaterialState.Power = 0;
    const stage::ColorBytes c = Lit(Vector3{0, 0, 0}, Vector3{0, 0, 1});
    EXPECT_EQ(c.r, 127);
    EXPECT_EQ(c.g, 0);
}

TEST_F(PointLight, AttenuationDividesByDistance)
{
    light.Attenuation0 = 0;
    light.Attenuation1 = 1; // att = 1 / d = 0.5
    ctx.MaterialState.Power = 1;
    // The distance is 2, so all three terms are halved, the ambient one included: 0.25, 0.125 and
    // 0.0625 truncate to 63, 31 and 15.
    const stage::ColorBytes c = Lit(Vector3{0, 0, 0}, Vector3{0, 0, 1});
    EXPECT_EQ(c.r, 63);
    EXPECT_EQ(c.g, 31);
    EXPECT_EQ(c.b, 15);
}

TEST_F(PointLight, OutOfRangeContributesNothing)
{
    // The vertex is 2 units away, just past this range.
    light.Range = 1.5f;
    ctx.MaterialState.Power = 1;
    const stage::ColorBytes c = Lit(Vector3{0, 0, 0}, Vector3{0, 0, 1});
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0) << "not even the ambient term";
}

TEST_F(PointLight, VertexAtTheLightPosition)
{
    // L stays zero: no diffuse; H = (0, 0, 1): full specular for a +z normal.
    ctx.MaterialState.Power = 4;
    // The distance is zero here, so the direction to the light cannot be normalised; the ambient
    // term must still arrive in full.
    const stage::ColorBytes c = Lit(Vector3{0, 0, 2}, Vector3{0, 0, 1});
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 63);
    EXPECT_EQ(c.b, 31);
}

TEST_F(PointLight, SpotConeCutsOff)
{
    light.Type = LIGHT_SPOT;
    light.Direction = Vector3{0, 0, -1}; // shining from z = 2 toward the origin
    // Equal angles leave no soft edge between the cones, so a vertex is either fully lit or dark.
    light.Theta = light.Phi = 0.5f;      // half-angle 0.25 rad
    struct Row {
        Vector3 p;
        int red;
        const char* what;
    };
    // Seen from z = 2, x = 0.2 lies atan(0.1) = 0.1 rad off the axis, inside 0.25, and x = 1.5
    // lies atan(0.75) = 0.64 rad off, outside.
    const Row rows[] = {
        {{0, 0, 0}, 127, "on the axis"}, {{0.2f, 0, 0}, 127, "inside the cone"}, {{1.5f, 0, 0}, 0, "outside the cone"}};
    for (const Row& r : rows) {
        const stage::ColorBytes c = Lit(r.p, Vector3{0, 0, 1});
        if (r.red == 0) {
            EXPECT_EQ(c.r, 0) << r.what;
            EXPECT_EQ(c.b, 0) << r.what << ": no ambient term either";
        } else {
            // A loose bound, because off the axis the diffuse term drops slightly: at x = 0.2 the
            // cosine is 0.995, which gives 126 rather than 127. Ambient does not depend on that
            // angle and stays exact.
            EXPECT_GT(c.r, 100) << r.what;
            EXPECT_EQ(c.b, 31) << r.what;
        }
    }
}

TEST_F(PointLight, SoftSpotEdgeScalesWithFalloff)
{
    light.Type = LIGHT_SPOT;
    light.Direction = Vector3{0, 0, -1};
    light.Theta = 0.2f;
    light.Phi = 2.0f;
    // Black diffuse and specular leave the ambient term alone in the result, so blue shows the
    // cone factor directly.
    light.Diffuse = ColorF{0, 0, 0, 1};
    light.Specular = ColorF{0, 0, 0, 1};
    light.Ambient = ColorF{1, 1, 1, 1};
    // Between the cones the ambient term is scaled by f, then by f^2.
    ctx.SetLightRecord(0, light);
    // Prepared by hand because f is computed from the derived cone fields, which must be filled
    // before they are read.
    stage::PrepareLights(ctx);
    const Vector3 p{1, 0, 1}; // 45 degrees off the axis
    const float rho = static_cast<float>(std::sqrt(0.5));
    // Works out to (0.707 - cos 1) / (cos 0.1 - cos 1), about 0.37, so blue should be near 93, and
    // near 34 once squared. The tolerance of 1 allows for rounding before truncation.
    const float f = (rho - ctx.LightCosHalfPhi[0]) * ctx.LightInvConeDelta[0];
    stage::ColorBytes c = stage::LightVertex(ctx, p, Vector3{0, 0, 1});
    EXPECT_NEAR(c.b, static_cast<int>(f * 255), 1);
    light.Falloff = 2;
    c = Lit(p, Vector3{0, 0, 1});
    EXPECT_NEAR(c.b, static_cast<int>(f * f * 255), 1);
}

TEST(VertexStage, SharedNormalsStillLitByPosition)
{
    // Equal normals share a lit colour only while no light depends on the
    // position; a point light sees each vertex at its own distance.
    CScene3D scene;
    // The dark material keeps red low before the point light is added. If both vertices saturated,
    // both reds would be 255 and the last comparison could not tell them apart.
    ConfigureViewLighting(scene, ColorF{0.1f, 0.1f, 0.1f, 1});
    // The normals face the origin, toward the point light added later and away from the
    // directional one.
    std::vector<LitVertex> v = {{0, 0, 1, 0, 0, -1}, {0, 0, 4, 0, 0, -1}};
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_NORMAL, v.data(), 2);
    ExpectBytes(CacheColour(scene.Context(), 1), CacheColour(scene.Context(), 0), "directional only");

    // A red point light at the origin, fading with distance: the nearer
    // vertex gets more red.
    const ColorF red{4, 0, 0, 1};
    const Vector3 at{0, 0, 0};
    // Linear attenuation only: the factor is 1 at z = 1 and 1/4 at z = 4.
    const float att[3] = {0, 1, 0};
    scene.SetLight(1, &red, nullptr, nullptr, true, &at, nullptr, att, 180);
    scene.EnableLight(1, true);
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_NORMAL, v.data(), 2);
    EXPECT_GT(CacheColour(scene.Context(), 0).r, CacheColour(scene.Context(), 1).r);
}

// Normalising writes into the caller's vertices, so the array passed to a draw must be writable
// while NormalizeNormals is on. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A zero normal
// has to stay zero instead of turning into NaN, and the vertex after it must still be handled.
TEST(VertexStage, NormalsAreRenormalisedInTheCallersArray)
{
    CScene3D scene;
    ConfigureViewLighting(scene, ColorF{0.5f, 0.5f, 0.5f, 1});
    std::vector<LitVertex> v = {{0, 0, 5, 3, 0, 4}, {1, 0, 5, 0, 0, 0}, {0, 1, 5, 0, 2, 0}};
    scene.Context().DrawPrimitive(PRIM_LINE_STRIP, VF_XYZ | VF_NORMAL, v.data(), 3);
    EXPECT_FLOAT_EQ(v[0].nx, 0.6f);
    EXPECT_FLOAT_EQ(v[0].nz, 0.8f);
    EXPECT_EQ(v[1].nx, 0.0f);
    EXPECT_EQ(v[1].ny, 0.0f);
    EXPECT_EQ(v[1].nz, 0.0f);
    EXPECT_FLOAT_EQ(v[2].ny, 1.0f);

    scene.Context().NormalizeNormals = false;
    LitVertex keep{0, 0, 5, 0, 0, 3};
    scene.Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_NORMAL, &keep, 1);
    EXPECT_EQ(keep.nz, 3.0f);
}

// The stride is 4 words for the position, 1 for each colour and 2 for each texture coordinate set,
// so a screen vertex with two colours and three sets takes 4 + 2 + 6 = 12.
TEST(VertexStage, StridesOfEveryLayout)
{
    // Three vertices of each layout; the second vertex's colour (or position)
    // must be read from the right offset.
    struct Row {
        unsigned flags;
        int floats; // 32-bit words per vertex
        // Word index of the first colour, or -1 where the layout has none and colour is not
        // checked. VF_COLOR2 alone does not count as one.
        int colourWord;
    };
    const Row rows[] = {
        {VF_XYZ, 4, -1},
        {VF_XYZ | VF_COLOR, 5, 4},
        {VF_XYZ | VF_COLOR | VF_COLOR2, 6, 4},
        {VF_XYZ | VF_COLOR | VF_TEXCOUNT(2), 9, 4},
        {VF_XYZ | VF_COLOR2 | VF_TEXCOUNT(1), 7, -1},
        {VF_SCREEN | VF_COLOR, 5, 4},
        {VF_SCREEN | VF_COLOR | VF_COLOR2 | VF_TEXCOUNT(3), 12, 4},
        {VF_XYZ | VF_SCREEN | VF_COLOR, 5, 4},
    };
    for (const Row& r : rows) {
        std::vector<uint32_t> words(static_cast<size_t>(r.floats) * 3, 0);
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i + 1);
            // Copies the float's bits into the word array, since writing through a cast pointer
            // would break the aliasing rules.
            std::memcpy(&words[static_cast<size_t>(i * r.floats)], &x, 4);
            if (r.colourWord >= 0)
                words[static_cast<size_t>(i * r.floats + r.colourWord)] = Argb(255, 10 * (i + 1), 0, 0);
        }
        CRenderContext ctx;
        ctx.DrawPrimitive(PRIM_LINE_STRIP, r.flags, words.data(), 3);
        for (int i = 0; i < 3; ++i) {
            const PipelineVertex& v = ctx.VertexCache[i];
            if (r.colourWord >= 0) {
                EXPECT_EQ(v.r, 10 * (i + 1)) << "flags " << r.flags << " vertex " << i;
            }
            // Tested before the screen case because VF_XYZ wins when both position flags are set:
            // such a vertex is transformed, and its x appears in ex.
            if (r.flags & VF_XYZ) {
                EXPECT_EQ(v.ex, static_cast<float>(i + 1)) << "flags " << r.flags << " vertex " << i;
            } else {
                EXPECT_EQ(v.sx, i + 1) << "flags " << r.flags << " vertex " << i;
            }
        }
    }
}

TEST(VertexStage, NormalLayoutIgnoresColourFlags)
{
    CRenderContext ctx;
    std::vector<LitVertex> v = {{1, 0, 5, 0, 0, 1}, {2, 0, 5, 0, 0, 1}};
    // With a normal the stride stays at six floats despite the two colour flags. Counting them
    // would read the second x from beyond its place.
    ctx.DrawPrimitive(PRIM_LINE_LIST, VF_XYZ | VF_NORMAL | VF_COLOR | VF_COLOR2, v.data(), 2);
    EXPECT_EQ(ctx.VertexCache[1].ex, 2.0f);
}

TEST(VertexStage, ScreenVertexCarriesItsDepthValue)
{
    CRenderContext ctx;
    ScreenVertex v{3.9f, -2.7f, 0, 0.25f, 0};
    ctx.DrawPrimitive(PRIM_LINE_LIST, VF_SCREEN, &v, 1);
    // Coordinates truncate toward zero, so -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(ctx.VertexCache[0].sx, 3);
    EXPECT_EQ(ctx.VertexCache[0].sy, -2);
    EXPECT_EQ(ctx.VertexCache[0].dv, 0.25f);
}

TEST(VertexStage, EyePositionUsesViewTimesWorld)
{
    CRenderContext ctx;
    ctx.Translate(MATRIX_WORLD, 0, 0, 10);
    ctx.LoadMatrix(MATRIX_VIEW, Matrix4::Scaling(2, 2, 2));
    float v[4] = {1, 1, 1, 0};
    ctx.DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, v, 1);
    // The view matrix stands on the left of the product, so with row vectors
    // it acts first: (1, 1, 1) is doubled, then moved by 10 along z.
    EXPECT_EQ(ctx.VertexCache[0].ex, 2.0f);
    // This is the check that settles the order: moving first and scaling second would give (1 +
    // 10) * 2 = 22, while ex is 2 either way.
    EXPECT_EQ(ctx.VertexCache[0].ez, 12.0f);
}

TEST(VertexStage, PerDrawFlags)
{
    TinyTarget t(4, 4);
    ScreenVertex v{1, 1, 0, 1, 0};
    t.ctx.DepthWriteEnabled = false;
    t.Screen(PRIM_LINE_LIST, {v});
    EXPECT_TRUE(t.ctx.DepthTestActive);
    EXPECT_FALSE(t.ctx.DepthWriteActive);
    EXPECT_TRUE(t.ctx.ColorWriteActive);

    // Without a render target the depth test and colour writes must be inactive whatever the
    // settings say, so the Active flags are worked out for each draw.
    CRenderContext none;
    none.DrawPrimitive(PRIM_LINE_LIST, VF_SCREEN, &v, 1);
    EXPECT_FALSE(none.DepthTestActive);
    EXPECT_FALSE(none.ColorWriteActive);
}

// Primitives picked out of the cache: separate one-pixel-high shapes in
// distinct rows show which were drawn.
TEST(VertexStage, PrimitiveCounts)
{
    const uint32_t c = Argb(255, 255, 255, 255);
    auto V = [c](float x, float y) { return ScreenVertex{x, y, 0, 1, c}; };
    struct Row {
        unsigned type;
        std::vector<ScreenVertex> v;
        std::vector<std::string> picture;
        const char* what;
    };
    // Lines leave out their end pixel: (0, 0) to (4, 0) lights columns 0 to 3. In the strip of 3,
    // column 4 is lit by the start of the second line, and (4, 3) stays dark. Filled shapes leave
    // out their right and bottom edges, so the fan with corners at 0 and 4 covers 4 by 4 pixels.
    const std::vector<Row> rows = {
        {PRIM_TRIANGLE_LIST,
         {V(0, 0), V(3, 0), V(0, 1), V(4, 2), V(7, 2), V(4, 3), V(0, 5)},
         {"###.....", "........", "....###.", "........", "........", "........", "........", "........"},
         "triangle list of 7: two triangles"},
        {PRIM_LINE_LIST,
         {V(0, 0), V(4, 0), V(0, 2), V(3, 2), V(0, 4)},
         {"####....", "........", "###.....", "........", "........", "........", "........", "........"},
         "line list of 5: two lines"},
        {PRIM_LINE_STRIP,
         {V(2, 2)},
         {"........", "........", "........", "........", "........", "........", "........", "........"},
         "line strip of 1: nothing"},
        {PRIM_LINE_STRIP,
         {V(0, 0), V(4, 0), V(4, 3)},
         {"#####...", "....#...", "....#...", "........", "........", "........", "........", "........"},
         "line strip of 3"},
        {PRIM_TRIANGLE_FAN,
         {V(0, 0), V(4, 0), V(4, 4), V(0, 4)},
         {"####....", "####....", "####....", "####....", "........", "........", "........", "........"},
         "fan of 4: a square"},
        {PRIM_TRIANGLE_STRIP,
         {V(0, 0), V(4, 0)},
         {"........", "........", "........", "........", "........", "........", "........", "........"},
         "strip of 2: nothing"},
        {9,
         {V(0, 0), V(4, 0), V(4, 4)},
         {"........", "........", "........", "........", "........", "........", "........", "........"},
         "unknown type: nothing"},
    };
    for (const Row& r : rows) {
        TinyTarget t(8, 8);
        t.Screen(r.type, r.v);
        EXPECT_EQ(t.Picture(), r.picture) << r.what << e3dtest::Show(t.Picture());
        // Vertices are processed before primitives are picked, so leftover vertices, too-short
        // strips and the unknown type still fill the cache.
        for (size_t i = 0; i < r.v.size(); ++i)
            EXPECT_EQ(t.ctx.VertexCache[i].r, 255) << r.what << ": vertex " << i << " processed";
    }
}

// Culling has to swap sides for the strip's second triangle. Its corners (4, 0), (0, 4), (4, 4)
// give k = -16, so without the swap side 0 would lose that half of the square and side 1 would
// draw it. The caller's CullSide must read the same afterwards.
TEST(VertexStage, StripKeepsTheWindingOfItsFirstTriangle)
{
    const uint32_t c = Argb(255, 255, 255, 255);
    // (0,0) (4,0) (0,4) (4,4): the second triangle winds the other way.
    const std::vector<ScreenVertex> quad = {{0, 0, 0, 1, c}, {4, 0, 0, 1, c}, {0, 4, 0, 1, c}, {4, 4, 0, 1, c}};
    struct Row {
        int side;
        int drawn;
    };
    // First triangle: k = 4*4 - 0 = 16 > 0, kept by side 0.
    const Row rows[] = {{0, 16}, {1, 0}};
    for (const Row& r : rows) {
        TinyTarget t(8, 8);
        t.ctx.CullEnabled = true;
        t.ctx.CullSide = r.side;
        t.Screen(PRIM_TRIANGLE_STRIP, quad);
        int drawn = 0;
        for (const auto& row : t.Picture())
            drawn += static_cast<int>(std::count(row.begin(), row.end(), '#'));
        EXPECT_EQ(drawn, r.drawn) << "side " << r.side << e3dtest::Show(t.Picture());
        EXPECT_EQ(t.ctx.CullSide, r.side) << "restored after the strip";
    }
}

// A draw without a position flag and a draw of zero vertices must both leave target and cache
// alone. The vertex is white, so processing it in either call would set the cached red to 255.
TEST(VertexStage, NothingWithoutPositionOrVertices)
{
    TinyTarget t(4, 4);
    ScreenVertex v{1, 1, 0, 1, Argb(255, 255, 255, 255)};
    t.ctx.DrawPrimitive(PRIM_LINE_LIST, VF_COLOR, &v, 1);
    t.ctx.DrawPrimitive(PRIM_LINE_LIST, VF_SCREEN | VF_COLOR, &v, 0);
    EXPECT_EQ(t.At(1, 1), e3dtest::kBackground);
    EXPECT_EQ(t.ctx.VertexCache[0].r, 0) << "not processed";
}

} // namespace
