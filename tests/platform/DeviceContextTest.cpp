// The drawing rules on tiny images: end points, right and bottom edges,
// XOR that undoes itself, hatches, drag rectangles and text.
#include "platform/PlatformInternal.h"
#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Picture prints this colour as '.', so a figure drawn in white leaves no mark there. Black and
// red both come out as '#', and tests that need to tell them apart ask GetPixel as well.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Rows of characters: '#' where the pixel is not white.
std::vector<std::string> Picture(const CPixelImage& img)
{
    // The rows run from top to bottom with one character per pixel, so a result compares directly
    // with a list of strings written out in a test.
    std::vector<std::string> rows;
    for (int y = 0; y < img.Height(); ++y) {
        std::string row;
        for (int x = 0; x < img.Width(); ++x)
            row += img.GetPixel(x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

std::vector<COLORREF> Pixels(const CPixelImage& img)
{
    // Goes row by row, so pixel (x, y) ends up at y * width + x. Two lists are comparable only
    // when their images have the same width and height.
    std::vector<COLORREF> out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            out.push_back(img.GetPixel(x, y));
    return out;
}

// A busy background so that XOR has something to undo.
void Pattern(CPixelImage& img)
{
    // The colour depends on the position alone, so two images of equal size get identical
    // backgrounds and any later difference comes from the drawing. Pixel (1, 0) gets RGB(23, 5,
    // 17) and pixel (0, 1) gets RGB(7, 31, 17).
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, RGB(x * 23 + y * 7, x * 5 + y * 31, (x ^ y) * 17));
}

// One line from `from` to `to`, with the picture that Picture must return for it: four strings of
// six characters.
struct LineCase {
    const char* name;
    Point from;
    Point to;
    std::vector<std::string> expected; // 6 x 4 image
};

// The start pixel is drawn and the end pixel is not, so the direction matters: from 0 to 4 paints
// columns 0 to 3, while from 4 to 0 paints columns 4 to 1. A line of zero length therefore paints
// nothing. The current position still moves to the end, so the next LineTo of a chain paints the
// joint, and paints it once.
TEST(DeviceContextLines, EndPointIsLeftOut)
{
    const LineCase cases[] = {
        {"horizontal", {0, 1}, {4, 1}, {"......", "####..", "......", "......"}},
        {"leftward", {4, 1}, {0, 1}, {"......", ".####.", "......", "......"}},
        {"vertical", {2, 0}, {2, 3}, {"..#...", "..#...", "..#...", "......"}},
        {"diagonal", {0, 0}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
        {"single step", {1, 1}, {2, 1}, {"......", ".#....", "......", "......"}},
        {"zero length", {3, 2}, {3, 2}, {"......", "......", "......", "......"}},
    };
    for (const LineCase& c : cases) {
        CPixelImage img(6, 4, kWhite);
        CDeviceContext dc(img);
        dc.SelectPen(CPen(1, kBlack));
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(Picture(img), c.expected) << c.name;
        EXPECT_EQ(dc.GetCurrentPosition(), c.to) << c.name;
    }
}

TEST(DeviceContextLines, ClippingKeepsTheSamePixels)
{
    // Lines whose ends lie far outside a small image give the pixels that the
    // same lines give inside a larger one.
    unsigned seed = 12345;
    // A small generator with a fixed start value, so each run tries the same lines and a failure
    // can be repeated. Unsigned arithmetic wraps by definition, and the result lies in 0 to range
    // - 1.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    for (int n = 0; n < 300; ++n) {
        // Each coordinate lies in -32 to 47. Moved by 40 it lies in 8 to 87, inside the 96 x 96
        // image, so the big image holds the whole line while the small one has to cut it. Pixel
        // (x, y) of the small image matches (x + 40, y + 40) of the big one.
        const Point a{next(80) - 32, next(80) - 32};
        const Point b{next(80) - 32, next(80) - 32};
        for (int mix : {MIX_COPY, MIX_XOR}) {
            CPixelImage small(16, 16, kWhite);
            CPixelImage big(96, 96, kWhite);
            CDeviceContext s(small);
            CDeviceContext g(big);
            for (CDeviceContext* dc : {&s, &g}) {
                dc->SetMixMode(mix);
                dc->SelectPen(CPen(1, kBlack));
            }
            s.MoveTo(a.x, a.y);
            s.LineTo(b.x, b.y);
            g.MoveTo(a.x + 40, a.y + 40);
            g.LineTo(b.x + 40, b.y + 40);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(small.GetPixel(x, y), big.GetPixel(x + 40, y + 40))
                        << "line " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " mix " << mix << " at " << x
                        << "," << y;
        }
    }
}

// Coordinates at the limits of int, where a plain int difference of the two ends would overflow:
// from -2000000000 to 2000000000 is 4000000000, more than a signed 32-bit int holds. The cost has
// to depend on the image and not on the length of the line.
TEST(DeviceContextLines, FarAwayEndsDrawOnlyWhatCrossesTheImage)
{
    CPixelImage img(16, 8, kWhite);
    CDeviceContext dc(img);
    // A pen of width two on row 5 also covers row 4, so both rows turn black and row 6 stays
    // white. Under XOR a pixel touched twice would be white again, so this also shows that each
    // one is touched once.
    dc.SelectPen(CPen(2, kWhite)); // white XOR white is black
    dc.SetMixMode(MIX_XOR);
    dc.MoveTo(-2000000000, 5);
    dc.LineTo(2000000000, 5); // four billion steps if walked one by one
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(img.GetPixel(x, 5), kBlack) << x;
        EXPECT_EQ(img.GetPixel(x, 4), kBlack) << x;
        EXPECT_EQ(img.GetPixel(x, 6), kWhite) << x;
    }
    dc.SelectPen(CPen(1, kBlack));
    dc.SetMixMode(MIX_COPY);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would be applied only afterwards. The line passes through the whole of column 3.
    dc.MoveTo(3, -2147483647 - 1);
    dc.LineTo(3, 2147483647);
    EXPECT_EQ(img.GetPixel(3, 0), kBlack);
    const Point huge[] = {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 0}, {0, 2147483647}};
    // No pixel is checked after these two calls. The test asks that they come back from corners at
    // the limits of int.
    dc.Polygon(huge, 3);
    dc.Ellipse(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647);
}

TEST(DeviceContextLines, PenOfWidthTwoCoversTheColumnBeforeToo)
{
    CPixelImage img(6, 4, kWhite);
    CDeviceContext dc(img);
    // At x = 3 the pen paints columns 2 and 3. The end row 4 is left out as usual, but it is
    // already one past the image, so all four rows are filled.
    dc.SelectPen(CPen(2, kBlack));
    dc.MoveTo(3, 0);
    dc.LineTo(3, 4);
    EXPECT_EQ(Picture(img), (std::vector<std::string>{"..##..", "..##..", "..##..", "..##.."}));
}

TEST(DeviceContextLines, NullPenDrawsNothingButMoves)
{
    CPixelImage img(4, 4, kWhite);
    CDeviceContext dc(img);
    // LineTo has to update the current position even when the pen paints nothing; otherwise a
    // following LineTo would start from the wrong point.
    dc.SelectPen(CPen::Null());
    dc.MoveTo(0, 0);
    dc.LineTo(3, 3);
    EXPECT_EQ(Picture(img), (std::vector<std::string>{"....", "....", "....", "...."}));
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{3, 3}));
}

TEST(DeviceContextShapes, RectangleAndEllipseLeaveRightAndBottomEdges)
{
    {
        CPixelImage img(7, 5, kWhite);
        CDeviceContext dc(img);
        dc.SelectPen(CPen(1, kBlack));
        dc.SelectBrush(CBrush(kRed));
        // The box spans columns 1 to 4 and rows 1 to 3, and the outline lies inside it, which
        // leaves columns 2 and 3 of row 2 for the brush. The picture shows outline and fill alike,
        // so the colours are checked one by one below.
        dc.Rectangle(1, 1, 5, 4);
        EXPECT_EQ(Picture(img), (std::vector<std::string>{".......", ".####..", ".####..", ".####..", "......."}));
        EXPECT_EQ(img.GetPixel(1, 1), kBlack); // outline
        EXPECT_EQ(img.GetPixel(2, 2), kRed);   // inside
        EXPECT_EQ(img.GetPixel(4, 2), kBlack); // last column is outline
    }
    {
        CPixelImage img(10, 10, kWhite);
        CDeviceContext dc(img);
        dc.SelectPen(CPen(1, kBlack));
        dc.SelectBrush(CBrush(kRed));
        // The box covers columns and rows 1 to 8. Row and column 9 must stay white, as must column
        // 0, while the outline has to reach 8, the last pixel inside the box.
        dc.Ellipse(1, 1, 9, 9);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(img.GetPixel(9, i), kWhite) << "right edge row " << i;
            EXPECT_EQ(img.GetPixel(i, 9), kWhite) << "bottom edge column " << i;
            EXPECT_EQ(img.GetPixel(0, i), kWhite) << "left of the box row " << i;
        }
        EXPECT_EQ(img.GetPixel(8, 5), kBlack); // the widest row reaches right - 1
        EXPECT_EQ(img.GetPixel(1, 4), kBlack);
        EXPECT_EQ(img.GetPixel(4, 8), kBlack); // and the lowest row bottom - 1
        EXPECT_EQ(img.GetPixel(5, 5), kRed);
        EXPECT_EQ(img.GetPixel(1, 1), kWhite); // corners are outside the ellipse
    }
}

// FillRect takes its brush as an argument and draws no outline: {1, 1, 3, 3} covers columns and
// rows 1 and 2. Draw3dRect takes the top-left colour first and the bottom-right colour second;
// where the two meet, at (5, 0) and (0, 4), the second colour shows.
TEST(DeviceContextShapes, FillRectAndFramesCoverTheirRectangle)
{
    CPixelImage img(6, 5, kWhite);
    CDeviceContext dc(img);
    dc.FillRect(Rect{1, 1, 3, 3}, CBrush(kBlack));
    EXPECT_EQ(Picture(img), (std::vector<std::string>{"......", ".##...", ".##...", "......", "......"}));
    CPixelImage frame(6, 5, kWhite);
    CDeviceContext fdc(frame);
    fdc.Draw3dRect(Rect{0, 0, 6, 5}, kBlack, kRed);
    EXPECT_EQ(Picture(frame), (std::vector<std::string>{"######", "#....#", "#....#", "#....#", "######"}));
    EXPECT_EQ(frame.GetPixel(0, 0), kBlack);
    EXPECT_EQ(frame.GetPixel(5, 0), kRed); // the right edge belongs to the bottom-right colour
    EXPECT_EQ(frame.GetPixel(0, 4), kRed);
}

// Fill and outline cover different pixels for the same four points. The fill leaves out the right
// and bottom edges (columns 1 to 4, rows 1 to 3), while the pen runs through the points themselves
// (columns 1 to 5, rows 1 to 4). The caller doesn't repeat the first point: the side from (1, 4)
// back to (1, 1) is drawn too.
TEST(DeviceContextShapes, PolygonFillsInsideAndOutlinesTheClosedFigure)
{
    CPixelImage img(8, 6, kWhite);
    CDeviceContext dc(img);
    dc.SelectPen(CPen::Null());
    dc.SelectBrush(CBrush(kBlack));
    const Point square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    dc.Polygon(square, 4);
    EXPECT_EQ(Picture(img),
              (std::vector<std::string>{"........", ".####...", ".####...", ".####...", "........", "........"}));
    dc.SelectPen(CPen(1, kRed));
    dc.SelectBrush(CBrush::Null());
    img.Fill(kWhite);
    dc.Polygon(square, 4);
    EXPECT_EQ(Picture(img),
              (std::vector<std::string>{"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}));
    img.Fill(kWhite);
    dc.Polygon(square, 1); // too few points
    EXPECT_EQ(img.GetPixel(1, 1), kWhite);
}

TEST(DeviceContextXor, DrawingTwiceRestoresEveryPixel)
{
    struct Figure {
        const char* name;
        void (*draw)(CDeviceContext&);
    };
    // Each figure must touch the same pixels with the same colours on both calls. A pixel may be
    // hit more than once within one figure: in the polyline the first and third lines cross at (4,
    // 4), where the second hit cancels the first, and the next drawing does the same again.
    const Figure figures[] = {
        {"line",
         [](CDeviceContext& dc) {
             dc.MoveTo(1, 2);
             dc.LineTo(13, 9);
         }},
        {"wide line",
         [](CDeviceContext& dc) {
             dc.SelectPen(CPen(2, RGB(10, 200, 30)));
             dc.MoveTo(2, 13);
             dc.LineTo(14, 1);
         }},
        {"polyline through one point twice",
         [](CDeviceContext& dc) {
             dc.MoveTo(0, 0);
             dc.LineTo(8, 8);
             dc.LineTo(0, 8);
             dc.LineTo(8, 0);
         }},
        {"ellipse", [](CDeviceContext& dc) { dc.Ellipse(3, 3, 8, 9); }},
        {"rectangle", [](CDeviceContext& dc) { dc.Rectangle(2, 2, 12, 7); }},
        {"hatched polygon",
         [](CDeviceContext& dc) {
             dc.SelectBrush(CBrush(HATCH_BDIAGONAL, RGB(221, 170, 221)));
             dc.SetBkMode(BK_TRANSPARENT);
             const Point pts[] = {{12, 10}, {0, 10}, {0, 3}, {6, 1}, {12, 6}};
             dc.Polygon(pts, 5);
         }},
        {"opaque hatch",
         [](CDeviceContext& dc) {
             dc.SelectBrush(CBrush(HATCH_CROSS, RGB(1, 2, 3)));
             dc.SetBkMode(BK_OPAQUE);
             dc.Rectangle(0, 0, 16, 16);
         }},
    };
    for (const Figure& f : figures) {
        CPixelImage img(16, 16);
        Pattern(img);
        const std::vector<COLORREF> before = Pixels(img);
        CDeviceContext dc(img);
        // This pen and brush serve the figures that select none of their own. The mix mode is set
        // once and stays, as no figure changes it.
        dc.SelectPen(CPen(1, RGB(221, 51, 221)));
        dc.SelectBrush(CBrush(RGB(34, 204, 34)));
        dc.SetMixMode(MIX_XOR);
        f.draw(dc);
        EXPECT_NE(Pixels(img), before) << f.name << ": the first drawing shows";
        // A figure may have left its own pen, brush or background mode in the context. They are
        // set again so that the second drawing doesn't depend on what the first one selected.
        dc.SelectPen(CPen(1, RGB(221, 51, 221)));
        dc.SelectBrush(CBrush(RGB(34, 204, 34)));
        dc.SetBkMode(BK_OPAQUE);
        f.draw(dc);
        EXPECT_EQ(Pixels(img), before) << f.name << ": the second drawing removes it";
    }
}

// Each colour component is combined on its own: 0x0F ^ 0xFF = 0xF0, 0xF0 ^ 0x0F = 0xFF and 0x55 ^
// 0x05 = 0x50. Pixel 1 is the end point of the line and keeps its colour.
TEST(DeviceContextXor, XorCombinesWithThePixel)
{
    CPixelImage img(2, 1, RGB(0x0F, 0xF0, 0x55));
    CDeviceContext dc(img);
    dc.SetMixMode(MIX_XOR);
    dc.SelectPen(CPen(1, RGB(0xFF, 0x0F, 0x05)));
    dc.MoveTo(0, 0);
    dc.LineTo(1, 0);
    EXPECT_EQ(img.GetPixel(0, 0), RGB(0xF0, 0xFF, 0x50));
    EXPECT_EQ(img.GetPixel(1, 0), RGB(0x0F, 0xF0, 0x55));
}

TEST(DeviceContextBrushes, HatchPatternAndBackgroundMode)
{
    // `covers` says whether the hatch inks a pixel. The patterns repeat every 8 pixels counted
    // from the image's corner; for example, HATCH_BDIAGONAL inks (7, 0), (6, 1) and so on down to
    // (0, 7). Adding 16 to x - y keeps the value positive, as its smallest is -11 here, and leaves
    // the remainder unaffected.
    struct HatchCase {
        HatchStyle style;
        bool (*covers)(int x, int y);
    };
    const HatchCase cases[] = {
        {HATCH_HORIZONTAL, [](int, int y) { return y % 8 == 4; }},
        {HATCH_VERTICAL, [](int x, int) { return x % 8 == 4; }},
        {HATCH_FDIAGONAL, [](int x, int y) { return (x - y + 16) % 8 == 0; }},
        {HATCH_BDIAGONAL, [](int x, int y) { return (x + y) % 8 == 7; }},
        {HATCH_CROSS, [](int x, int y) { return x % 8 == 4 || y % 8 == 4; }},
        {HATCH_DIAGCROSS, [](int x, int y) { return (x - y + 16) % 8 == 0 || (x + y) % 8 == 7; }},
    };
    for (const HatchCase& c : cases) {
        for (int mode : {BK_TRANSPARENT, BK_OPAQUE}) {
            CPixelImage img(12, 12, kWhite);
            CDeviceContext dc(img);
            dc.SetBkMode(mode);
            dc.SetBkColor(RGB(0, 0, 255));
            dc.FillRect(Rect{0, 0, 12, 12}, CBrush(c.style, kRed));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    // The pixels between the hatch lines take the background colour in opaque
                    // mode. In transparent mode they keep what the image held, which is white
                    // here.
                    const COLORREF gap = mode == BK_OPAQUE ? RGB(0, 0, 255) : kWhite;
                    EXPECT_EQ(img.GetPixel(x, y), c.covers(x, y) ? kRed : gap)
                        << "hatch " << c.style << " mode " << mode << " at " << x << "," << y;
                }
        }
    }
}

// The outline is drawn by inverting pixels, so inverting the same outline again removes it. The
// caller must pass the rectangle and size of the previous call as the last two arguments, or null
// when nothing is shown yet; with a wrong rectangle the old outline would stay. Pixels shared by
// both outlines, such as (1, 1), end up inverted.
TEST(DeviceContextDrag, DragRectangleMovesTheOutline)
{
    CPixelImage img(10, 8, kWhite);
    CDeviceContext dc(img);
    const Rect first{1, 1, 5, 4};
    dc.DrawDragRect(first, Size{1, 1}, nullptr, Size{1, 1});
    EXPECT_EQ(Picture(img), (std::vector<std::string>{"..........", ".####.....", ".#..#.....", ".####.....",
                                                      "..........", "..........", "..........", ".........."}));
    EXPECT_EQ(img.GetPixel(1, 1), kBlack); // inverted white
    const Rect second{1, 1, 8, 7};
    dc.DrawDragRect(second, Size{1, 1}, &first, Size{1, 1});
    EXPECT_EQ(Picture(img), (std::vector<std::string>{"..........", ".#######..", ".#.....#..", ".#.....#..",
                                                      ".#.....#..", ".#.....#..", ".#######..", ".........."}));
    dc.DrawDragRect(Rect{1, 1, 1, 1}, Size{1, 1}, &second, Size{1, 1}); // an empty rectangle shows nothing
    EXPECT_EQ(Picture(img), std::vector<std::string>(8, ".........."));
}

// RGB(1, 2, 3) is 1 + (2 << 8) + (3 << 16) = 0x030201. Writing outside the image is ignored, and
// reading there gives COLOR_INVALID, tried on both sides: x = -1 and x = 3, one past the last
// column.
TEST(DeviceContextPixels, ColoursKeepRedInTheLowByte)
{
    CPixelImage img(3, 1, kWhite);
    CDeviceContext dc(img);
    dc.SetPixel(0, 0, RGB(1, 2, 3));
    dc.SetPixel(5, 0, kBlack); // outside: nothing
    EXPECT_EQ(dc.GetPixel(0, 0), 0x030201u);
    EXPECT_EQ(dc.GetPixel(-1, 0), COLOR_INVALID);
    EXPECT_EQ(dc.GetPixel(3, 0), COLOR_INVALID);
    EXPECT_EQ(GetRed(0x030201u), 1);
    EXPECT_EQ(GetGreen(0x030201u), 2);
    EXPECT_EQ(GetBlue(0x030201u), 3);
}

TEST(DeviceContextText, MeasureThenDrawCentred)
{
    CPixelImage img(120, 20, kWhite);
    CDeviceContext dc(img);
    dc.SelectFont(CFont("Arial", 12, 200));
    // TEXT_CALC_RECT writes the measured size into the rectangle, so an empty one will do as
    // input. The returned height must equal the height of that rectangle.
    Rect r{0, 0, 0, 0};
    const int h = dc.DrawText("Version 1.001", r, TEXT_CALC_RECT);
    EXPECT_GT(r.Width(), 40);
    EXPECT_LT(r.Width(), 100);
    EXPECT_EQ(r.Height(), h);
    EXPECT_LE(h, 12);
    EXPECT_GE(h, 9);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            EXPECT_EQ(img.GetPixel(x, y), kWhite) << "measuring draws nothing";

    // Top and bottom stay as measured while the width becomes that of the image, so the centre of
    // the text should fall on the centre of the image.
    r.left = 0;
    r.right = 120;
    dc.SetBkMode(BK_TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.DrawText("Version 1.001", r, TEXT_CENTER);
    // The start values lie outside the image, so the first ink pixel replaces them. If no ink is
    // found, maxX stays -1 and the ASSERT below stops the test before the margins are compared.
    int minX = 1000, maxX = -1, maxY = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            if (img.GetPixel(x, y) != kWhite) {
                EXPECT_EQ(img.GetPixel(x, y), kBlack); // no antialiasing
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_LT(maxY, h);
    // Compares the left margin with the right one, where 119 is the last column. Ink from column
    // 20 to 98 would give 20 and 21. Three pixels of difference are allowed.
    EXPECT_NEAR(minX, 119 - maxX, 3) << "centred";
}

// With the prefix rule "&&" stands for one visible "&", and with TEXT_NO_PREFIX a single "&" is
// shown as it is, so both strings must measure the same. Two lines return twice the line height.
TEST(DeviceContextText, PrefixRuleAndOpaqueBackground)
{
    CPixelImage img(80, 16, kWhite);
    CDeviceContext dc(img);
    dc.SelectFont(CFont("Arial", 14, 500));
    Rect a{0, 0, 0, 0};
    Rect b{0, 0, 0, 0};
    dc.DrawText("A && B", a, TEXT_CALC_RECT);
    dc.DrawText("A & B", b, TEXT_CALC_RECT | TEXT_NO_PREFIX);
    EXPECT_EQ(a.Width(), b.Width()) << "\"&&\" shows as \"&\"";
    Rect two{0, 0, 0, 0};
    EXPECT_EQ(dc.DrawText("x\ny", two, TEXT_CALC_RECT), 2 * dc.GetLineHeight());

    dc.SetBkMode(BK_OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    // The rectangle reaches the right edge of the image, but the background fills just the box of
    // the text: (2, 1) turns blue and (79, 1) stays white.
    Rect r{2, 0, 80, 16};
    dc.DrawText("i", r, TEXT_LEFT);
    EXPECT_EQ(img.GetPixel(2, 1), RGB(0, 0, 255)) << "the text box takes the background colour";
    EXPECT_EQ(img.GetPixel(79, 1), kWhite);
}

} // namespace

// One row of colours on every row of a rectangle, cut by the image's edges.
TEST(DeviceContextFill, RowsRepeatOneRowOfColours)
{
    // The first colour belongs to the left edge of the rectangle even when that lies outside the
    // image. With left = -2, column 0 takes row[2] and column 3 takes row[5]; columns 4 and 5 lie
    // beyond the right edge. The bottom, 9, is cut to the 4 rows there are.
    CPixelImage img(6, 4, kWhite);
    CDeviceContext dc(img);
    dc.SetMixMode(MIX_XOR); // copied all the same
    const COLORREF row[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0)};
    dc.FillRows(Rect{-2, 1, 4, 9}, row);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const COLORREF want = y >= 1 && x < 4 ? row[x + 2] : kWhite;
            EXPECT_EQ(img.GetPixel(x, y), want) << x << "," << y;
        }
}

// The copy pen draws rows, columns (of any width) and one-pixel slanted
// lines by shortcuts of its own; the general path (taken by XOR) must agree
// pixel for pixel.
TEST(DeviceContextLines, CopyPenTouchesThePixelsOfTheGeneralPath)
{
    for (int width : {1, 2, 3, 4}) {
        // The generator starts afresh for each width, so all four widths are tried on the same 600
        // lines.
        unsigned seed = 777;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
        };
        for (int n = 0; n < 600; ++n) {
            // Coordinates lie in -20 to 39 and the image is 24 wide and high, so lines start and
            // end inside as well as beyond the edges. Both ends are drawn from the generator
            // before one coordinate is overwritten, which keeps the sequence the same for all
            // three kinds of line.
            const Point a{next(60) - 20, next(60) - 20};
            // A third of the lines are rows or columns.
            Point b{next(60) - 20, next(60) - 20};
            if (n % 3 == 1)
                b.y = a.y;
            if (n % 3 == 2)
                b.x = a.x;
            // On black, white by copy and white by XOR give the same result, as long as XOR
            // touches a pixel once. A second touch would turn it black again and show up as a
            // difference. In these pictures the line is '.' and the background '#'.
            CPixelImage copy(24, 24, kBlack);
            CPixelImage general(24, 24, kBlack);
            CDeviceContext c(copy);
            CDeviceContext g(general);
            c.SelectPen(CPen(width, kWhite));
            g.SelectPen(CPen(width, kWhite));
            g.SetMixMode(MIX_XOR);
            c.MoveTo(a.x, a.y);
            c.LineTo(b.x, b.y);
            g.MoveTo(a.x, a.y);
            g.LineTo(b.x, b.y);
            ASSERT_EQ(Picture(copy), Picture(general))
                << "width " << width << ", line " << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        }
    }
}

// Text drawn from the kept runs of a line's pixels must leave exactly the
// pixels the painter leaves: every case is drawn both ways on the same busy
// background and compared pixel for pixel.
namespace {

// The rectangles in kCases are placed against this size: one starts at (70, 50), wholly outside,
// and others cross an edge. Changing the size changes what those cases test.
constexpr int kTextWidth = 64;
constexpr int kTextHeight = 40;

// The input of one DrawText call with the state it needs. `ink` is the text colour and `paper` the
// background colour.
struct TextCase {
    const char* name;
    CFont font;
    std::string text;
    Rect rect;
    unsigned format;
    COLORREF ink;
    COLORREF paper;
    int bkMode;
};

// What two ways of drawing must agree on: the whole image, the rectangle as DrawText leaves it and
// the height it returns.
struct Drawn {
    std::vector<COLORREF> pixels;
    Rect rect;
    int height;
};

// Draws a case on a fresh patterned image, either from runs or through the painter. The switch
// doesn't belong to the context and outlasts it, so it is turned on again before returning and
// later tests find runs enabled.
Drawn Draw(const TextCase& c, bool runs, const Rect* clip)
{
    platform::SetTextRunsEnabled(runs);
    CPixelImage img(kTextWidth, kTextHeight);
    Pattern(img);
    Drawn out;
    {
        CDeviceContext dc(img);
        // A paint context's clip box: set through the internals, as the
        // window does for the part being repainted.
        if (clip)
            dc.Impl()->clip = *clip;
        dc.SelectFont(c.font);
        dc.SetTextColor(c.ink);
        dc.SetBkColor(c.paper);
        dc.SetBkMode(c.bkMode);
        // DrawText may write to its rectangle, so it gets a copy; the case stays as it was for the
        // next drawing.
        out.rect = c.rect;
        out.height = dc.DrawText(c.text, out.rect, c.format);
    }
    platform::SetTextRunsEnabled(true);
    out.pixels = Pixels(img);
    return out;
}

CFont Italic(CFont f)
{
    f.Italic = true;
    return f;
}

// For cases that are one plain line. Those without it also go through the handling of "&" or of
// line breaks.
constexpr unsigned kLine = TEXT_SINGLE_LINE | TEXT_NO_PREFIX;

// The cases differ in style, alignment, background mode and in how the line is cut: by its own
// rectangle, by an edge of the image, or not at all with TEXT_NO_CLIP. The accented letters are
// written as single bytes above 127.
const TextCase kCases[] = {
    {"label",
     CFont("Arial", 12, 400),
     "-10",
     {20, 10, 40, 22},
     TEXT_CENTER | kLine,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"label transparent",
     CFont("Arial", 12, 400),
     "2.5",
     {20, 10, 40, 22},
     TEXT_CENTER | kLine,
     RGB(200, 30, 90),
     RGB(255, 255, 255),
     BK_TRANSPARENT},
    {"descenders and bar",
     CFont("Arial", 14, 700),
     "Wg|@jy",
     {1, 3, 63, 20},
     TEXT_LEFT | kLine,
     RGB(10, 200, 40),
     RGB(0, 0, 128),
     BK_OPAQUE},
    {"italic overhang",
     Italic(CFont("Arial", 20, 400)),
     "fff",
     {5, 5, 60, 30},
     TEXT_LEFT | TEXT_NO_CLIP | kLine,
     RGB(255, 0, 0),
     RGB(0, 255, 255),
     BK_OPAQUE},
    {"serif",
     CFont("Liberation Serif", 16, 400),
     "1e+05",
     {2, 12, 62, 30},
     TEXT_RIGHT | kLine,
     RGB(1, 2, 3),
     RGB(250, 251, 252),
     BK_TRANSPARENT},
    {"clipped at the left edge",
     CFont("Arial", 12, 400),
     "-0.25",
     {-9, 4, 30, 18},
     TEXT_LEFT | kLine,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"clipped at the top edge",
     CFont("Arial", 12, 400),
     "8",
     {10, -6, 30, 6},
     TEXT_LEFT | TEXT_NO_CLIP | kLine,
     RGB(0, 0, 0),
     RGB(255, 255, 0),
     BK_OPAQUE},
    {"clipped at the right and bottom",
     CFont("Arial", 14, 400),
     "12345",
     {44, 30, 80, 48},
     TEXT_LEFT | TEXT_NO_CLIP | kLine,
     RGB(0, 90, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"outside the image",
     CFont("Arial", 12, 400),
     "42",
     {70, 50, 90, 62},
     TEXT_LEFT | TEXT_NO_CLIP | kLine,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"cut by its rectangle",
     CFont("Arial", 14, 400),
     "Version",
     {10, 10, 30, 16},
     TEXT_LEFT,
     RGB(0, 0, 255),
     RGB(255, 200, 200),
     BK_OPAQUE},
    {"centred wider than its rectangle",
     CFont("Arial", 12, 400),
     "wide label",
     {25, 2, 35, 40},
     TEXT_CENTER | TEXT_NO_CLIP,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"prefix and lines",
     CFont("Arial", 12, 400),
     "A && B\n&x\r\nz",
     {3, 1, 60, 40},
     TEXT_LEFT,
     RGB(90, 0, 90),
     RGB(200, 255, 200),
     BK_OPAQUE},
    {"line breaks as spaces",
     CFont("Arial", 12, 400),
     "a\nb",
     {3, 1, 60, 40},
     TEXT_RIGHT | TEXT_SINGLE_LINE,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_OPAQUE},
    {"empty line between",
     CFont("Arial", 13, 400),
     "1\n\n2",
     {3, 1, 60, 40},
     TEXT_CENTER,
     RGB(0, 0, 0),
     RGB(128, 128, 128),
     BK_OPAQUE},
    {"accents",
     CFont("Arial", 12, 400),
     "\xe9t\xe9 \xe0 l'\xe2ge",
     {0, 20, 64, 34},
     TEXT_LEFT,
     RGB(0, 0, 0),
     RGB(255, 255, 255),
     BK_TRANSPARENT},
};

TEST(DeviceContextTextRuns, SamePixelsAsThePainter)
{
    for (const TextCase& c : kCases) {
        // The counter keeps growing from test to test, so just its change is compared. It must
        // stand still while the painter draws and must have grown after the two passes with runs,
        // or the pixel comparison would prove nothing about runs.
        const long before = platform::TextLinesFromRuns();
        const Drawn painter = Draw(c, false, nullptr);
        ASSERT_EQ(platform::TextLinesFromRuns(), before) << c.name;
        // The first draw of a line keeps its runs, the second finds them.
        for (int pass = 0; pass < 2; ++pass) {
            const Drawn runs = Draw(c, true, nullptr);
            EXPECT_EQ(runs.pixels, painter.pixels) << c.name << ", pass " << pass;
            EXPECT_EQ(runs.height, painter.height) << c.name;
            EXPECT_EQ(runs.rect, painter.rect) << c.name;
        }
        EXPECT_GT(platform::TextLinesFromRuns(), before) << c.name << ": drawn from runs";
    }
}

TEST(DeviceContextTextRuns, SamePixelsInsideAClipBox)
{
    // An ordinary box, a single pixel, a single column, a single row reaching beyond both sides of
    // the image, and an empty box in which nothing may be drawn.
    const Rect clips[] = {{12, 8, 30, 20}, {0, 0, 1, 1}, {22, 0, 23, 40}, {-5, 15, 100, 16}, {40, 35, 40, 35}};
    for (const TextCase& c : kCases)
        for (const Rect& clip : clips)
            EXPECT_EQ(Draw(c, true, &clip).pixels, Draw(c, false, &clip).pixels)
                << c.name << ", clip " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
}

// A line wider than any label, or a font taller than any, is not kept: the
// painter draws it, with the same pixels either way.
TEST(DeviceContextTextRuns, LargeLinesGoToThePainter)
{
    // The wide line starts at x = -3000, so the image shows a piece from its middle; the tall one
    // starts above and to the left of the image.
    const TextCase cases[] = {
        {"wide line",
         CFont("Arial", 12, 400),
         std::string(700, 'W'),
         {-3000, 5, 64, 20},
         TEXT_LEFT | kLine,
         RGB(0, 0, 0),
         RGB(255, 255, 0),
         BK_OPAQUE},
        {"tall font",
         CFont("Arial", 300, 400),
         "Wy",
         {-40, -150, 64, 40},
         TEXT_LEFT | TEXT_NO_CLIP | kLine,
         RGB(0, 0, 200),
         RGB(255, 255, 255),
         BK_OPAQUE},
    };
    // Without this comparison the test would also pass if both ways of drawing left the background
    // as it was.
    CPixelImage untouched(kTextWidth, kTextHeight);
    Pattern(untouched);
    for (const TextCase& c : cases) {
        const long before = platform::TextLinesFromRuns();
        const Drawn runs = Draw(c, true, nullptr);
        EXPECT_EQ(platform::TextLinesFromRuns(), before) << c.name;
        EXPECT_EQ(runs.pixels, Draw(c, false, nullptr).pixels) << c.name;
        EXPECT_NE(runs.pixels, Pixels(untouched)) << c.name << ": something was drawn";
    }
}

// The same line at every offset of a small grid: the kept runs move with the
// line's origin exactly as the painter's glyphs do, edges included.
TEST(DeviceContextTextRuns, SamePixelsAtEveryOffset)
{
    // The 30 x 14 rectangle moves over 15 x 15 positions. It crosses each edge of the 64 x 40
    // image on the way: its left runs from -12 to 58 and its top from -8 to 34.
    for (int dy = -8; dy <= 34; dy += 3)
        for (int dx = -12; dx <= 60; dx += 5) {
            TextCase c{"moved",      CFont("Arial", 12, 400), "-3.75",  {dx, dy, dx + 30, dy + 14}, TEXT_CENTER | kLine,
                       RGB(0, 0, 0), RGB(255, 255, 255),      BK_OPAQUE};
            ASSERT_EQ(Draw(c, true, nullptr).pixels, Draw(c, false, nullptr).pixels) << "at " << dx << "," << dy;
        }
}

} // namespace
