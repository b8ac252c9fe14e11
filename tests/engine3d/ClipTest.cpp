#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "engine3d/Pipeline.h"

namespace {

using e3dtest::Argb;
using e3dtest::EyeVertex;
using e3dtest::ScreenVertex;
using e3dtest::Show;
using e3dtest::TinyTarget;

const uint32_t kWhite = Argb(255, 255, 255, 255);

// A 9 x 9 target with a parallel projection whose near distance is 1 and far
// distance 5: eye x = -1 .. 1 maps to columns 0 .. 8 and y = 1 .. -1 to rows
// 0 .. 8 whatever z is, so a clipped shape can be predicted exactly.
class ClipTarget : public TinyTarget {
public:
    ClipTarget() : TinyTarget(9, 9)
    {
        Matrix4 p;
        p.m[10] = 0.25f;
        p.m[14] = -0.25f;
        ctx.LoadMatrix(MATRIX_PROJECTION, p);
    }
};

EyeVertex Eye(int sx, int sy, float z, uint32_t c = kWhite)
{
    return EyeVertex{static_cast<float>(sx) / 4 - 1, 1 - static_cast<float>(sy) / 4, z, 0, c};
}

ScreenVertex S(int x, int y, uint32_t c = kWhite)
{
    return ScreenVertex{static_cast<float>(x), static_cast<float>(y), 0, 1, c};
}

// The picture the same shapes give when drawn directly in screen space.
std::vector<std::string> Drawn(unsigned type, std::vector<ScreenVertex> v, int fill = FILL_SOLID)
{
    TinyTarget t(9, 9);
    t.ctx.FillMode = fill;
    t.Screen(type, std::move(v));
    return t.Picture();
}

const std::vector<std::string> kEmpty(9, ".........");

struct EyeTriangleCase {
    const char* what;
    std::vector<EyeVertex> v;
    std::vector<std::string> expected;
};

TEST(Clipping, TrianglesAgainstNearAndFar)
{
    const std::vector<EyeTriangleCase> rows = {
        {"nearer than near", {Eye(0, 0, 0.5f), Eye(8, 0, 0.5f), Eye(0, 8, 0.9f)}, kEmpty},
        {"farther than far", {Eye(0, 0, 6), Eye(8, 0, 5.5f), Eye(0, 8, 7)}, kEmpty},
        {"exactly at near: inside",
         {Eye(0, 0, 1), Eye(8, 0, 1), Eye(0, 8, 1)},
         Drawn(PRIM_TRIANGLE_LIST, {S(0, 0), S(8, 0), S(0, 8)})},
        {"exactly at far: inside",
         {Eye(0, 0, 5), Eye(8, 0, 5), Eye(0, 8, 5)},
         Drawn(PRIM_TRIANGLE_LIST, {S(0, 0), S(8, 0), S(0, 8)})},
        // One corner in front of near: the cut turns the triangle into a
        // quadrilateral, drawn as the fan (B0 B1 B2), (B0 B2 B3).
        {"crossing near",
         {Eye(0, 0, 0), Eye(8, 0, 2), Eye(0, 8, 2)},
         Drawn(PRIM_TRIANGLE_LIST, {S(0, 4), S(4, 0), S(8, 0), S(0, 4), S(8, 0), S(0, 8)})},
        {"crossing far",
         {Eye(0, 0, 6), Eye(8, 0, 4), Eye(0, 8, 4)},
         Drawn(PRIM_TRIANGLE_LIST, {S(0, 4), S(4, 0), S(8, 0), S(0, 4), S(8, 0), S(0, 8)})},
    };
    for (const EyeTriangleCase& r : rows) {
        ClipTarget t;
        t.Eye(PRIM_TRIANGLE_LIST, r.v);
        EXPECT_EQ(t.Picture(), r.expected) << r.what << Show(t.Picture()) << "expected" << Show(r.expected);
    }
}

TEST(Clipping, CullingInEyeSpace)
{
    // Normal (0, 0, 1), positions summing to (1, 1, 6): the normal points away
    // from the eye, k > 0.
    const std::vector<EyeVertex> tri = {Eye(4, 4, 2), Eye(8, 4, 2), Eye(4, 0, 2)};
    struct Row {
        bool cull;
        int side;
        bool drawn;
    };
    const Row rows[] = {{true, 0, false}, {true, 1, true}, {false, 0, true}, {true, 2, true}};
    for (const Row& r : rows) {
        ClipTarget t;
        t.ctx.CullEnabled = r.cull;
        t.ctx.CullSide = r.side;
        t.Eye(PRIM_TRIANGLE_LIST, tri);
        EXPECT_EQ(t.Picture() != kEmpty, r.drawn) << "cull " << r.cull << " side " << r.side;
    }
}

TEST(Clipping, ScreenCullingUsesTheOtherSign)
{
    // On the screen, rows grow downward: (0,0) (4,0) (0,4) has k = 16 > 0.
    struct Row {
        int side;
        bool drawn;
    };
    const Row rows[] = {{0, true}, {1, false}};
    for (const Row& r : rows) {
        TinyTarget t(9, 9);
        t.ctx.CullEnabled = true;
        t.ctx.CullSide = r.side;
        t.Screen(PRIM_TRIANGLE_LIST, {S(0, 0), S(4, 0), S(0, 4)});
        EXPECT_EQ(t.Picture() != kEmpty, r.drawn) << "side " << r.side;
    }
}

TEST(Clipping, TriangleWiderThanTheViewport)
{
    // Cut at column 0 and column 8; the clipped polygon is
    // (0,4) (0,1) (8,2) (8,5) (4,7), only (4,7) from the caller's array.
    const std::vector<ScreenVertex> tri = {S(-4, 1), S(12, 3), S(4, 7)};

    TinyTarget solid(9, 9);
    solid.Screen(PRIM_TRIANGLE_LIST, tri);
    const auto fan =
        Drawn(PRIM_TRIANGLE_LIST, {S(0, 4), S(0, 1), S(8, 2), S(0, 4), S(8, 2), S(8, 5), S(0, 4), S(8, 5), S(4, 7)});
    EXPECT_EQ(solid.Picture(), fan) << Show(solid.Picture()) << "expected" << Show(fan);

    // Outline: the pieces along columns 0 and 8 are left out.
    TinyTarget wire(9, 9);
    wire.ctx.FillMode = FILL_WIREFRAME;
    wire.Screen(PRIM_TRIANGLE_LIST, tri);
    const auto edges = Drawn(PRIM_LINE_LIST, {S(0, 1), S(8, 2), S(8, 5), S(4, 7), S(0, 4), S(4, 7)});
    EXPECT_EQ(wire.Picture(), edges) << Show(wire.Picture()) << "expected" << Show(edges);
}

TEST(Clipping, WireframeOfAnInsideTriangleIsThreeLines)
{
    TinyTarget wire(9, 9);
    wire.ctx.FillMode = FILL_WIREFRAME;
    wire.Screen(PRIM_TRIANGLE_LIST, {S(1, 1), S(7, 2), S(3, 7)});
    const auto edges = Drawn(PRIM_LINE_LIST, {S(1, 1), S(7, 2), S(7, 2), S(3, 7), S(1, 1), S(3, 7)});
    EXPECT_EQ(wire.Picture(), edges) << Show(wire.Picture()) << "expected" << Show(edges);

    TinyTarget other(9, 9);
    other.ctx.FillMode = 7; // unknown fill mode: nothing
    other.Screen(PRIM_TRIANGLE_LIST, {S(1, 1), S(7, 2), S(3, 7)});
    EXPECT_EQ(other.Picture(), kEmpty);
}

TEST(Clipping, WireframeKeepsEdgesOfANearCut)
{
    // The near cut from (0,4) to (4,0) is made entirely by clipping but is not
    // straight on the screen, so it is outlined.
    ClipTarget wire;
    wire.ctx.FillMode = FILL_WIREFRAME;
    wire.Eye(PRIM_TRIANGLE_LIST, {Eye(0, 0, 0), Eye(8, 0, 2), Eye(0, 8, 2)});
    const auto edges = Drawn(PRIM_LINE_LIST, {S(0, 4), S(4, 0), S(4, 0), S(8, 0), S(8, 0), S(0, 8), S(0, 4), S(0, 8)});
    EXPECT_EQ(wire.Picture(), edges) << Show(wire.Picture()) << "expected" << Show(edges);
}

TEST(Clipping, LineCutAtNearInterpolatesColour)
{
    ClipTarget t;
    t.Eye(PRIM_LINE_LIST, {Eye(0, 4, 3, Argb(255, 0, 255, 0)), Eye(8, 4, -1, Argb(255, 200, 255, 0))});
    // Cut half way, at column 4 with red 100: pixels 0..3 with 0, 25, 50, 75.
    const unsigned want[] = {0, 24, 48, 72};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(px::Red565(t.At(x, 4)), want[x]) << "x " << x;
    EXPECT_EQ(t.Picture(), Drawn(PRIM_LINE_LIST, {S(0, 4), S(4, 4)})) << Show(t.Picture());
}

TEST(Clipping, StripThroughTheNearDistanceCutsEachSegment)
{
    ClipTarget t;
    t.Eye(PRIM_LINE_STRIP, {Eye(0, 0, 3), Eye(8, 0, -1), Eye(8, 8, 3)});
    const auto expected = Drawn(PRIM_LINE_LIST, {S(0, 0), S(4, 0), S(8, 4), S(8, 8)});
    EXPECT_EQ(t.Picture(), expected) << Show(t.Picture()) << "expected" << Show(expected);
    EXPECT_EQ(t.ctx.VertexCache[1].ez, -1.0f) << "the cache entry itself is not cut";
}

TEST(Clipping, LinesBeyondNearOrFarAreDropped)
{
    ClipTarget t;
    t.Eye(PRIM_LINE_LIST, {Eye(0, 0, 0.5f), Eye(8, 8, 0.2f), Eye(0, 8, 6), Eye(8, 0, 9)});
    EXPECT_EQ(t.Picture(), kEmpty) << Show(t.Picture());
}

TEST(Clipping, LinesAgainstTheViewportSides)
{
    struct Row {
        const char* what;
        std::vector<ScreenVertex> v;
        std::vector<ScreenVertex> drawn; // the same line, already clipped
    };
    const std::vector<Row> rows = {
        {"left of x0", {S(0, 1), S(1, 1)}, {}},
        {"crossing x0 starts at x0", {S(0, 3), S(6, 3)}, {S(2, 3), S(6, 3)}},
        {"crossing x1 ends at x1", {S(3, 5), S(8, 5)}, {S(3, 5), S(6, 5)}},
        {"below the bottom", {S(3, 9), S(5, 12)}, {}},
        {"crossing top and bottom", {S(4, -3), S(4, 12)}, {S(4, 0), S(4, 8)}},
    };
    for (const Row& r : rows) {
        TinyTarget t(9, 9);
        t.ctx.SetViewport(2, 0, 5, 9); // columns 2 .. 6
        t.Screen(PRIM_LINE_LIST, r.v);
        const auto expected = r.drawn.empty() ? kEmpty : Drawn(PRIM_LINE_LIST, r.drawn);
        EXPECT_EQ(t.Picture(), expected) << r.what << Show(t.Picture()) << "expected" << Show(expected);
    }
}

TEST(Clipping, TriangleClippedToAViewportInTheMiddle)
{
    TinyTarget t(9, 9);
    t.ctx.SetViewport(2, 2, 5, 5); // 2 .. 6 both ways
    t.Screen(PRIM_TRIANGLE_LIST, {S(0, 0), S(9, 0), S(0, 9)});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (x < 2 || x > 6 || y < 2 || y > 6) {
                EXPECT_EQ(t.At(x, y), e3dtest::kBackground) << x << "," << y;
            }
    EXPECT_NE(t.At(2, 2), e3dtest::kBackground);
    EXPECT_NE(t.At(5, 2), e3dtest::kBackground);
}

TEST(Clipping, ProjectionOfAVertexWithWZeroLandsOnTheCentre)
{
    CRenderContext ctx;
    std::vector<uint16_t> pixels(9 * 9);
    ctx.SetRenderTarget(pixels.data(), 9, 9);
    Matrix4 p;
    p.m[11] = 1;
    p.m[15] = 0;
    ctx.LoadMatrix(MATRIX_PROJECTION, p);
    struct Row {
        unsigned x, y, w, h;
        int sx, sy;
    };
    const Row rows[] = {{0, 0, 9, 9, 4, 4}, {2, 0, 5, 9, 4, 4}, {0, 1, 8, 6, 3, 3}};
    for (const Row& r : rows) {
        ctx.SetViewport(r.x, r.y, r.w, r.h);
        PipelineVertex v;
        v.ex = 3;
        v.ey = -2;
        v.ez = 0;
        stage::ProjectVertex(ctx, v);
        EXPECT_EQ(v.sx, r.sx) << r.x << "," << r.y << "," << r.w << "," << r.h;
        EXPECT_EQ(v.sy, r.sy) << r.x << "," << r.y << "," << r.w << "," << r.h;
    }
}

TEST(Clipping, FarOffScreenVerticesDoNotOverflow)
{
    // Coordinates far beyond any integer range are held to a large finite
    // range and clipped like any other.
    TinyTarget t(9, 9);
    t.Screen(PRIM_TRIANGLE_LIST, {ScreenVertex{-1e30f, 4, 0, 1, kWhite}, ScreenVertex{1e30f, 4, 0, 1, kWhite},
                                  ScreenVertex{4, 1e30f, 0, 1, kWhite}});
    const auto picture = t.Picture();
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(picture[static_cast<size_t>(y)], ".........") << "row " << y << Show(picture);
    // Spans never include their right end, here the last column.
    EXPECT_EQ(picture[6], "########.") << Show(picture);

    // A NaN coordinate becomes column 0; the line runs up and to the right.
    TinyTarget n(9, 9);
    n.Screen(PRIM_LINE_LIST, {ScreenVertex{std::nanf(""), 2, 0, 1, kWhite}, ScreenVertex{3e9f, -3e9f, 0, 1, kWhite}});
    const auto lines = n.Picture();
    for (int y = 3; y < 9; ++y)
        EXPECT_EQ(lines[static_cast<size_t>(y)], ".........") << "row " << y << Show(lines);

    ClipTarget e;
    e.Eye(PRIM_TRIANGLE_LIST,
          {EyeVertex{-1e30f, 0, 2, 0, kWhite}, EyeVertex{1e30f, 0, 2, 0, kWhite}, EyeVertex{0, -1e30f, 2, 0, kWhite}});
    EXPECT_EQ(e.Picture()[2], ".........") << Show(e.Picture());
    EXPECT_EQ(e.Picture()[6], "########.") << Show(e.Picture());
}

} // namespace
