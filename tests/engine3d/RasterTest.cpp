/*
 * Pins down the exact pixels, colours and depths left by small primitives. Each case builds screen
 * vertices with At, sets the context's state, draws through a TinyTarget and reads the result back
 * as a text picture, a packed colour or a 16-bit depth. State has to be set before the draw it
 * should affect. The Rasterizer tests settle which pixels are covered and how colour runs along
 * them, while the PixelStage tests settle what happens to a covered pixel, mostly with zero-length
 * lines, since those touch exactly one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestUtil.h"

namespace {

using e3dtest::Argb;
using e3dtest::ScreenVertex;
using e3dtest::Show;
using e3dtest::TinyTarget;

const uint32_t kWhite = Argb(255, 255, 255, 255);

// Builds a vertex, while TinyTarget's own At reads a pixel. Under the identity projection the
// default dv of 1 lands on the far end of the depth range, 65535 in linear mode.
ScreenVertex At(float x, float y, uint32_t c = kWhite, float dv = 1.0f) { return ScreenVertex{x, y, 0, dv, c}; }

using Picture = std::vector<std::string>;

// One primitive and the picture it must leave: a string per row from the top, '#' for a drawn
// pixel and '.' for background.
struct ShapeCase {
    const char* what;
    unsigned type;
    std::vector<ScreenVertex> v;
    int size; // square target and viewport
    Picture picture;
};

TEST(Rasterizer, LinesAndTriangles)
{
    // Lines leave out the end with the larger major coordinate, whichever way they are given: 0 to
    // 4 fills x = 0..3 in both directions. Triangles leave out their right edge, so (0,0) (4,0)
    // (0,4) has rows of 4, 3, 2 and 1 pixels. A flat bottom at y = 4 is left out in the 8-row
    // target but drawn when row 4 is the last one. In the falling line y is 3 + ((-128 * x) >> 8),
    // which gives 3, 2, 2, 1, 1, 0.
    const std::vector<ShapeCase> rows = {
        {"line right",
         PRIM_LINE_LIST,
         {At(0, 0), At(4, 0)},
         8,
         {"####....", "........", "........", "........", "........", "........", "........", "........"}},
        {"line left: same pixels",
         PRIM_LINE_LIST,
         {At(4, 0), At(0, 0)},
         8,
         {"####....", "........", "........", "........", "........", "........", "........", "........"}},
        {"zero-length line: one pixel",
         PRIM_LINE_LIST,
         {At(3, 3), At(3, 3)},
         8,
         {"........", "........", "........", "...#....", "........", "........", "........", "........"}},
        {"y-major line",
         PRIM_LINE_LIST,
         {At(0, 0), At(2, 4)},
         8,
         {"#.......", "#.......", ".#......", ".#......", "........", "........", "........", "........"}},
        {"y-major line upward",
         PRIM_LINE_LIST,
         {At(2, 4), At(0, 0)},
         8,
         {"#.......", "#.......", ".#......", ".#......", "........", "........", "........", "........"}},
        {"diagonal: x-major only when strictly longer",
         PRIM_LINE_LIST,
         {At(0, 0), At(3, 3)},
         8,
         {"#.......", ".#......", "..#.....", "........", "........", "........", "........", "........"}},
        // The minor coordinate steps by -128 / 256 and is shifted with
        // rounding toward minus infinity: it drops at the first step.
        {"x-major falling line",
         PRIM_LINE_LIST,
         {At(0, 3), At(6, 0)},
         8,
         {".....#..", "...##...", ".##.....", "#.......", "........", "........", "........", "........"}},
        {"triangle with flat top",
         PRIM_TRIANGLE_LIST,
         {At(0, 0), At(4, 0), At(0, 4)},
         8,
         {"####....", "###.....", "##......", "#.......", "........", "........", "........", "........"}},
        {"triangle with flat bottom above the last row",
         PRIM_TRIANGLE_LIST,
         {At(0, 0), At(0, 4), At(4, 4)},
         8,
         {"........", "#.......", "##......", "###.....", "........", "........", "........", "........"}},
        {"triangle with flat bottom on the last row",
         PRIM_TRIANGLE_LIST,
         {At(0, 0), At(0, 4), At(4, 4)},
         5,
         {".....", "#....", "##...", "###..", "####."}},
        {"three vertices in one row: a line without its right end",
         PRIM_TRIANGLE_LIST,
         {At(3, 2), At(6, 2), At(1, 2)},
         8,
         {"........", "........", ".#####..", "........", "........", "........", "........", "........"}},
        {"triangle pointing right",
         PRIM_TRIANGLE_LIST,
         {At(0, 0), At(6, 3), At(0, 6)},
         8,
         {"........", "#.......", "###.....", "######..", "####....", "##......", "........", "........"}},
    };
    for (const ShapeCase& r : rows) {
        // A fresh target for each case, so no pixels carry over from the one before.
        TinyTarget t(r.size, r.size);
        t.Screen(r.type, r.v);
        EXPECT_EQ(t.Picture(), r.picture) << r.what << Show(t.Picture());
    }
}

// A line several pixels across: the one-pixel line repeated across its
// minor axis, centred (an even width's extra one below or to the right);
// beside the viewport's edge the side lines that would leave it are left out.
TEST(Rasterizer, WideLines)
{
    // Vertices count from the target's corner, not the viewport's: with viewY0 = 2 a line at y = 2
    // still lands on row 2.
    struct WideCase {
        const char* what;
        int width;
        ScreenVertex from, to;
        int viewX0, viewY0, viewSide; // the viewport, in an 8 x 8 target
        Picture picture;
    };
    // Width 3 uses offsets -1, 0 and 1 on the minor axis, width 2 uses 0 and 1. The falling line's
    // centre runs through rows 4, 3, 3, 2, 2, 1 for x = 1..6, and each side line repeats those
    // steps one row higher or lower, so row 3 fills x = 1..5. With the viewport starting at row 2,
    // offset -1 would fall on row 1 and is dropped, leaving rows 2 and 3.
    const std::vector<WideCase> rows = {
        {"x-major, 3 across",
         3,
         At(1, 3),
         At(6, 3),
         0,
         0,
         8,
         {"........", "........", ".#####..", ".#####..", ".#####..", "........", "........", "........"}},
        {"y-major, 2 across: the extra one to the right",
         2,
         At(3, 1),
         At(3, 5),
         0,
         0,
         8,
         {"........", "...##...", "...##...", "...##...", "...##...", "........", "........", "........"}},
        {"x-major falling, 3 across: each side line the same steps",
         3,
         At(1, 4),
         At(7, 1),
         0,
         0,
         8,
         {"......#.", "....###.", "..#####.", ".#####..", ".###....", ".#......", "........", "........"}},
        {"on the viewport's top row: the line above is left out",
         3,
         At(1, 2),
         At(5, 2),
         0,
         2,
         6,
         {"........", "........", ".####...", ".####...", "........", "........", "........", "........"}},
        {"on the viewport's left column",
         3,
         At(2, 1),
         At(2, 4),
         2,
         0,
         6,
         {"........", "..##....", "..##....", "..##....", "........", "........", "........", "........"}},
        {"1 across: the one-pixel line",
         1,
         At(1, 3),
         At(6, 3),
         0,
         0,
         8,
         {"........", "........", "........", ".#####..", "........", "........", "........", "........"}},
    };
    for (const WideCase& r : rows) {
        TinyTarget t(8, 8);
        t.ctx.LineWidth = r.width;
        t.ctx.SetViewport(static_cast<unsigned>(r.viewX0), static_cast<unsigned>(r.viewY0),
                          static_cast<unsigned>(r.viewSide), static_cast<unsigned>(r.viewSide));
        t.Screen(PRIM_LINE_LIST, {r.from, r.to});
        EXPECT_EQ(t.Picture(), r.picture) << r.what << Show(t.Picture());
    }
}

// Both triangles have the edge x = 4. The left one leaves out its right edge and the right one
// includes its left edge, so in row 3 red fills x = 0..3 and green x = 4..7, with neither a gap
// nor a pixel claimed by both.
TEST(Rasterizer, SharedVerticalEdgeBelongsToTheRightTriangle)
{
    TinyTarget t(9, 8);
    const uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0);
    t.Screen(PRIM_TRIANGLE_LIST,
             {At(0, 3, red), At(4, 0, red), At(4, 6, red), At(4, 0, green), At(8, 3, green), At(4, 6, green)});
    const Picture expected = {
        ".........", "..RRG....", ".RRRGG...", "RRRRGGGG.", ".RRRGG...", "..RRG....", ".........", ".........",
    };
    const Picture got = t.Picture({{0xF800, 'R'}, {0x07E0, 'G'}});
    EXPECT_EQ(got, expected) << Show(got);
    for (int y = 0; y < 8; ++y)
        EXPECT_NE(t.At(4, y), 0xF800) << "red on the shared column, row " << y;
}

TEST(Rasterizer, LineColourSteps)
{
    // 0 to 127 over four pixels: 0, 31, 63, 95 (truncated), packed as 0, 24, 56, 88.
    TinyTarget t(8, 8);
    // The step is 127 * 256 / 4 = 8128, and 8128 * 3 >> 8 = 95 at the last pixel. The end colour
    // 127 is not reached because the end pixel is left out.
    t.Screen(PRIM_LINE_LIST, {At(0, 0, Argb(255, 0, 0, 0)), At(4, 0, Argb(255, 127, 0, 0))});
    const unsigned want[] = {0, 24, 56, 88};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(px::Red565(t.At(x, 0)), want[x]) << "x " << x;
}

TEST(Rasterizer, FlatShadingTakesTheFirstVertexColour)
{
    TinyTarget t(8, 8);
    t.ctx.ShadeMode = SHADE_FLAT;
    t.Screen(PRIM_TRIANGLE_LIST,
             {At(0, 0, Argb(255, 255, 0, 0)), At(6, 0, Argb(255, 0, 0, 255)), At(0, 6, Argb(255, 0, 255, 0))});
    // Row 7 lies below the triangle, so the two shapes share no pixel and the loop checks both at
    // once.
    t.Screen(PRIM_LINE_LIST, {At(0, 7, Argb(255, 255, 0, 0)), At(7, 7, Argb(255, 0, 0, 255))});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (t.At(x, y) != e3dtest::kBackground) {
                // The blue and green of the later vertices must not show, not even mixed in. Which
                // pixels are covered is left to the picture tests.
                EXPECT_EQ(t.At(x, y), 0xF800) << x << "," << y;
            }
}

TEST(Rasterizer, GouraudSpanColours)
{
    // Row 0 of (0,0) (8,0) (0,8), from the short edge at x = 8 leftward to the
    // long edge: x = 7 gets cS + ((s * -1) >> 8) with s = (0 - 248) * 256 / -8.
    TinyTarget t(9, 9);
    t.Screen(PRIM_TRIANGLE_LIST,
             {At(0, 0, Argb(255, 0, 0, 0)), At(8, 0, Argb(255, 248, 0, 0)), At(0, 8, Argb(255, 0, 0, 0))});
    // s is 7936, or 31 per pixel, so going left from x = 7 the values are 217, 186, 155 and on
    // down to 0. Packing drops the low three bits: 216, 184, 152.
    const unsigned want[] = {0, 24, 56, 88, 120, 152, 184, 216};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(px::Red565(t.At(x, 0)), want[x]) << "x " << x;

    // Row 7 of (0,0) (0,8) (8,8) runs right from the short edge at x = 0:
    // cL = (224 * 248) >> 8 = 217, s = 217 * 256 / 7 = 7936, 31 per pixel.
    TinyTarget r(9, 9);
    r.Screen(PRIM_TRIANGLE_LIST,
             {At(0, 0, Argb(255, 0, 0, 0)), At(0, 8, Argb(255, 0, 0, 0)), At(8, 8, Argb(255, 248, 0, 0))});
    const unsigned right[] = {0, 24, 56, 88, 120, 152, 184};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(px::Red565(r.At(x, 7)), right[x]) << "x " << x;
    // x = 7 is where the long edge meets this row, and the right edge is left out.
    EXPECT_EQ(r.At(7, 7), e3dtest::kBackground);
}

// Depth: with the identity projection near = 0, far = 1, so in linear mode
// D = 65535 / dv, truncated. The buffer is cleared to 0.5 (32767).
struct CompareCase {
    int func;
    bool less, equal, greater; // passes for D below, at and above the stored value
};

TEST(PixelStage, CompareFunctions)
{
    // Numbers outside the named functions, here 8 and -3, let every pixel pass.
    const CompareCase rows[] = {
        {CMP_ALWAYS, true, true, true},
        {CMP_NEVER, false, false, false},
        {CMP_EQUAL, false, true, false},
        {CMP_NOT_EQUAL, true, false, true},
        {CMP_LESS, true, false, false},
        {CMP_LESS_EQUAL, true, true, false},
        {CMP_GREATER, false, false, true},
        {CMP_GREATER_EQUAL, false, true, true},
        {8, true, true, true},
        {-3, true, true, true},
    };
    for (const CompareCase& r : rows) {
        TinyTarget t(8, 8);
        t.ctx.DepthMode = DEPTH_LINEAR;
        t.ctx.DepthFunc = r.func;
        t.ctx.Clear(CLEAR_DEPTH, 0, 0.5f);
        // The rows rest on this value: 0.5 * 65535 = 32767.5, truncated. If it were rounded up,
        // the equal case would no longer be equal.
        ASSERT_EQ(t.DepthAt(0, 0), 32767);
        t.Screen(PRIM_LINE_LIST, {At(1, 1, kWhite, 4.0f), At(1, 1, kWhite, 4.0f)}); // D 16383
        t.Screen(PRIM_LINE_LIST, {At(2, 2, kWhite, 2.0f), At(2, 2, kWhite, 2.0f)}); // D 32767
        t.Screen(PRIM_LINE_LIST, {At(3, 3, kWhite, 1.0f), At(3, 3, kWhite, 1.0f)}); // D 65535
        EXPECT_EQ(t.At(1, 1) != 0, r.less) << "func " << r.func << " less";
        EXPECT_EQ(t.At(2, 2) != 0, r.equal) << "func " << r.func << " equal";
        EXPECT_EQ(t.At(3, 3) != 0, r.greater) << "func " << r.func << " greater";
        // The stored depth changes only where the test passed. The equal pixel is not checked, as
        // it holds 32767 either way.
        EXPECT_EQ(t.DepthAt(1, 1), r.less ? 16383 : 32767) << "func " << r.func;
        EXPECT_EQ(t.DepthAt(3, 3), r.greater ? 65535 : 32767) << "func " << r.func;
    }
}

// Wide spans go through the pixel stage several pixels at a time; every
// compare function must still decide pixel by pixel. A flat triangle at depth
// 32767 covers rows of stored depths around that value, in both directions
// a span can run.
TEST(PixelStage, CompareFunctionsAlongSpans)
{
    // Neighbours of 32767 on both sides catch a compare that is off by one. Values from 32768 up
    // would turn negative as signed 16-bit numbers, so a signed compare gets them wrong.
    const uint16_t stored[] = {16383, 32767, 65535, 32766, 32768, 0, 32767, 40000, 1, 32767, 65534, 2};
    constexpr int W = 13;
    // The expected answer one pixel at a time, with d the new depth and s the stored one.
    // CMP_ALWAYS and the unnamed 8 both end in the default.
    auto passes = [](int func, uint16_t d, uint16_t s) {
        switch (func) {
        case CMP_NEVER:
            return false;
        case CMP_EQUAL:
            return d == s;
        case CMP_NOT_EQUAL:
            return d != s;
        case CMP_LESS:
            return d < s;
        case CMP_LESS_EQUAL:
            return d <= s;
        case CMP_GREATER:
            return d > s;
        case CMP_GREATER_EQUAL:
            return d >= s;
        default:
            return true;
        }
    };
    struct Shape {
        const char* what;
        std::vector<ScreenVertex> v;
    };
    // dv 2 at all corners makes the depth 65535 / 2 = 32767 over the whole triangle. The slanted
    // side widens the rows by about 1.5 pixels each, so short spans and leftovers after a full
    // group are covered too.
    const std::vector<Shape> shapes = {
        {"spans running right", {At(0, 0, kWhite, 2), At(0, 8, kWhite, 2), At(12, 8, kWhite, 2)}},
        {"spans running left", {At(12, 0, kWhite, 2), At(0, 8, kWhite, 2), At(12, 8, kWhite, 2)}},
    };
    for (const Shape& shape : shapes)
        for (int func = 0; func <= 8; ++func) {
            TinyTarget t(W, 9);
            t.ctx.DepthMode = DEPTH_LINEAR;
            t.ctx.DepthFunc = func;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < W; ++x)
                    t.ctx.DepthBuffer[y * W + x] = stored[(x + y) % 12];
            TinyTarget all(W, 9); // where the triangle covers at all
            // This target keeps its own depths and compare function, so it shows the bare
            // coverage. The expectation then separates pixels outside the triangle from pixels the
            // compare rejected.
            all.Screen(PRIM_TRIANGLE_LIST, shape.v);
            t.Screen(PRIM_TRIANGLE_LIST, shape.v);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint16_t s = stored[(x + y) % 12];
                    const bool covered = all.At(x, y) != e3dtest::kBackground;
                    const bool drawn = covered && passes(func, 32767, s);
                    ASSERT_EQ(t.At(x, y) != e3dtest::kBackground, drawn)
                        << shape.what << ", func " << func << " at " << x << "," << y;
                    // A rejected or uncovered pixel must keep its old depth, so a group write that
                    // spills over a neighbour fails here.
                    ASSERT_EQ(t.DepthAt(x, y), drawn ? 32767 : s)
                        << shape.what << ", func " << func << " at " << x << "," << y;
                }
        }
}

TEST(PixelStage, PerspectiveDepth)
{
    // near 1, far 5: q = (1 - dv) * 5/4; dv 0.5 gives 0.625 * 65535 = 40959.375.
    TinyTarget t(4, 4);
    // Starts as the identity. m[11] = 1 with m[15] = 0 makes it a perspective matrix, with near =
    // 1.25 / 1.25 = 1 and far = -1.25 / (1 - 1.25) = 5.
    Matrix4 p;
    p.m[10] = 1.25f;
    p.m[11] = 1;
    p.m[14] = -1.25f;
    p.m[15] = 0;
    t.ctx.LoadMatrix(MATRIX_PROJECTION, p);
    t.ctx.DepthMode = DEPTH_PERSPECTIVE;
    t.Screen(PRIM_LINE_LIST, {At(1, 1, kWhite, 0.5f), At(1, 1, kWhite, 0.5f)});
    EXPECT_EQ(t.DepthAt(1, 1), 40959);
    // The same dv means an eye distance of 1 / 0.5 = 2, a quarter of the way from 1 to 5: 0.25 *
    // 65535 = 16383.75, truncated.
    t.ctx.DepthMode = DEPTH_LINEAR; // (2 - 1) / 4
    t.Screen(PRIM_LINE_LIST, {At(2, 2, kWhite, 0.5f), At(2, 2, kWhite, 0.5f)});
    EXPECT_EQ(t.DepthAt(2, 2), 16383);
}

// 65535 / 0 is infinite and 65535 / -1 is negative. Neither fits 16 bits, and casting such a float
// straight to an integer is undefined, so the value has to be held to 0..65535 first.
TEST(PixelStage, DepthOutsideTheRangeIsHeldToSixteenBits)
{
    TinyTarget t(4, 4);
    t.ctx.DepthMode = DEPTH_LINEAR;
    t.Screen(PRIM_LINE_LIST, {At(1, 1, kWhite, 0.0f), At(1, 1, kWhite, 0.0f)});   // infinitely far
    t.Screen(PRIM_LINE_LIST, {At(2, 2, kWhite, -1.0f), At(2, 2, kWhite, -1.0f)}); // behind the eye
    EXPECT_EQ(t.DepthAt(1, 1), 65535);
    EXPECT_EQ(t.DepthAt(2, 2), 0);
}

TEST(PixelStage, LessEqualLetsTheSecondTriangleOverwrite)
{
    TinyTarget t(8, 8);
    t.ctx.DepthMode = DEPTH_LINEAR;
    t.ctx.DepthFunc = CMP_LESS_EQUAL;
    const uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255);
    // All three triangles have depth 32767, so only the compare function decides: less-or-equal
    // lets blue replace red, and strict less then turns the new red away.
    t.Screen(PRIM_TRIANGLE_LIST, {At(0, 0, red, 2), At(6, 0, red, 2), At(0, 6, red, 2)});
    t.Screen(PRIM_TRIANGLE_LIST, {At(0, 0, blue, 2), At(6, 0, blue, 2), At(0, 6, blue, 2)});
    EXPECT_EQ(t.At(1, 1), 0x001F);
    t.ctx.DepthFunc = CMP_LESS;
    t.Screen(PRIM_TRIANGLE_LIST, {At(0, 0, red, 2), At(6, 0, red, 2), At(0, 6, red, 2)});
    EXPECT_EQ(t.At(1, 1), 0x001F) << "strictly less keeps the first";
}

TEST(PixelStage, NoDepthWritesStillDrawsButKeepsTheBuffer)
{
    TinyTarget t(8, 8);
    t.ctx.DepthMode = DEPTH_LINEAR;
    t.ctx.DepthFunc = CMP_LESS_EQUAL;
    t.ctx.DepthWriteEnabled = false;
    // Depth 16383 passes against the initial 65535 and draws, yet the buffer still reads 65535
    // afterwards.
    t.Screen(PRIM_TRIANGLE_LIST, {At(0, 0, kWhite, 4), At(6, 0, kWhite, 4), At(0, 6, kWhite, 4)});
    EXPECT_EQ(t.At(1, 1), 0xFFFF);
    EXPECT_EQ(t.DepthAt(1, 1), 65535);
}

TEST(PixelStage, NoColourWritesOnlyFillsDepth)
{
    TinyTarget t(8, 8);
    t.ctx.DepthMode = DEPTH_LINEAR;
    t.ctx.ColorWriteEnabled = false;
    // The pixel passes the depth test and stores 65535 / 2 = 32767 although its colour is
    // withheld.
    t.Screen(PRIM_LINE_LIST, {At(1, 1, kWhite, 2), At(1, 1, kWhite, 2)});
    EXPECT_EQ(t.At(1, 1), e3dtest::kBackground);
    EXPECT_EQ(t.DepthAt(1, 1), 32767);
}

TEST(PixelStage, Blending)
{
    struct Row {
        uint16_t stored;
        unsigned r, a;
        unsigned red; // unpacked red after the write
        const char* what;
    };
    // The expected values follow (source * a >> 8) + (stored * (255 - a) >> 8). Dividing by 256
    // with weights that sum to 255 loses a little each time: 255 * 255 >> 8 = 254, and 248 * 255
    // >> 8 = 247, which packs to 240. The sum therefore cannot pass 254.
    const Row rows[] = {
        {0x0000, 255, 255, 248, "opaque: 254 packs like 255"},
        {0xF800, 0, 0, 240, "transparent: 248 darkens to 247"},
        {0xF800, 255, 128, 248, "half over 248: 127 + 123 = 250"},
        {0x0000, 255, 128, 120, "half over black: 127"},
        {0xF800, 255, 255, 248, "no overflow past 255"},
    };
    for (const Row& r : rows) {
        TinyTarget t(4, 4);
        t.ctx.BlendEnabled = true;
        // Writes the stored colour straight into the target, so the blend starts from a known
        // value instead of an earlier draw.
        std::fill(t.pixels.begin(), t.pixels.end(), r.stored);
        t.Screen(PRIM_LINE_LIST, {At(1, 1, Argb(r.a, r.r, 0, 0)), At(1, 1, Argb(r.a, r.r, 0, 0))});
        EXPECT_EQ(px::Red565(t.At(1, 1)), r.red) << r.what;
    }
    // Each transparent pass darkens by one step.
    TinyTarget t(4, 4);
    t.ctx.BlendEnabled = true;
    std::fill(t.pixels.begin(), t.pixels.end(), uint16_t{0xF800});
    // Packing feeds the loss back in: 248 becomes 247 and is stored as 240, then 240 * 255 >> 8 =
    // 239 is stored as 232.
    for (int i = 0; i < 2; ++i)
        t.Screen(PRIM_LINE_LIST, {At(1, 1, Argb(0, 0, 0, 0)), At(1, 1, Argb(0, 0, 0, 0))});
    EXPECT_EQ(px::Red565(t.At(1, 1)), 232u);
}

} // namespace
