// Windows drawn at the screen's resolution: the image holds scale × scale
// device pixels per logical pixel, the paint is the same code drawn through
// the scale (antialiased), XOR figures still erase exactly, pixels a script
// sets keep their logical size, and smoothing off or scale 1 gives the
// handheld's pixels exactly.
#include "platform/Application.h"
#include "platform/DeviceContext.h"
#include "platform/Dialog.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"
#include "platform/PlatformTesting.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class Dialog : public CDialog {
public:
    bool OnInitialise() override { return true; }
};

// What both the window and the reference image draw: a diagonal, a wide
// row, a label and an ellipse.
void DrawScene(CDeviceContext& dc)
{
    // The whole area is filled first, so the result doesn't depend on what the image held before.
    // Each later step selects the pen, brush, font and text colour it needs, and coordinates are
    // logical, so the same code serves the window at any scale and the plain reference image.
    dc.FillSolidRect(Rect{0, 0, 60, 40}, kWhite);
    dc.SelectPen(CPen(1, kBlack));
    dc.MoveTo(2, 2);
    dc.LineTo(50, 30);
    dc.SelectPen(CPen(2, RGB(128, 128, 240)));
    dc.MoveTo(0, 35);
    dc.LineTo(60, 35);
    dc.SelectFont(CFont(u"Arial", 12, 400));
    dc.SetTextColor(kBlack);
    dc.SetBkMode(BK_TRANSPARENT);
    Rect r{30, 2, 60, 16};
    dc.DrawText("-2.5", r, TEXT_LEFT | TEXT_SINGLE_LINE | TEXT_NO_PREFIX);
    dc.SelectPen(CPen(1, RGB(255, 0, 0)));
    dc.SelectBrush(CBrush::Null());
    dc.Ellipse(5, 15, 25, 33);
}

class SceneView : public CWindow {
public:
    int paints = 0;
    void OnPaint(CDeviceContext& dc) override
    {
        ++paints;
        DrawScene(dc);
    }
};

// Neither the background nor one of the scene's colours: an edge pixel
// blended by antialiasing.
bool IsBlend(COLORREF c)
{
    // A colour added to DrawScene has to be added here too; otherwise its solid pixels would count
    // as blends.
    return c != kWhite && c != kBlack && c != RGB(128, 128, 240) && c != RGB(255, 0, 0) && c != COLOR_INVALID;
}

std::vector<COLORREF> DevicePixels(const CWindow& w, int width, int height)
{
    // Width and height are in device pixels, 180 x 120 for this view at scale 3. Pixel (x, y) is
    // at y * width + x, the index the XOR test relies on.
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(w.GetDevicePixel(x, y));
    return out;
}

class DeviceResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scale and smoothing belong to the platform, not to a window, so they are set to known
        // values before any window exists. The view is told to use device resolution before it is
        // created, and its rectangle gives it 60 x 40 logical pixels, the size of the scene.
        PlatformSetScale(1);
        PlatformSetSmooth(true);
        ASSERT_TRUE(dialog.CreateTopLevel());
        view.SetDrawnAtDeviceResolution(true);
        ASSERT_TRUE(view.Create(&dialog, Rect{10, 10, 70, 50}, 1014));
        ProcessPendingMessages();
    }
    void TearDown() override
    {
        // Restores the shared settings so that tests running later in the same program don't
        // inherit scale 3 or smoothing turned off.
        PlatformSetScale(1);
        PlatformSetSmooth(true);
    }
    void Repaint()
    {
        // Invalidate marks the view and UpdateNow paints it at once, so that the pixels read next
        // come from a new OnPaint.
        view.Invalidate(true);
        view.UpdateNow();
    }
    Dialog dialog;
    SceneView view;
};

TEST_F(DeviceResolutionTest, AtScaleOneTheViewHasTheHandheldPixelsExactly)
{
    // The same scene on a plain image, without a window or a scale, gives the pixels the view must
    // match one by one.
    CPixelImage reference(60, 40);
    {
        CDeviceContext dc(reference);
        DrawScene(dc);
    }
    Repaint();
    EXPECT_EQ(view.DeviceScale(), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(view.GetDevicePixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
}

TEST_F(DeviceResolutionTest, AtScaleThreeThePictureIsDrawnFinerAndAntialiased)
{
    // The new scale is followed by handling the pending messages and then by a repaint, before any
    // pixel is read.
    PlatformSetScale(3);
    ProcessPendingMessages();
    Repaint();
    ASSERT_EQ(view.DeviceScale(), 3);
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 60, 40})) << "coordinates stay logical";
    // 60 x 3 = 180 and 40 x 3 = 120, so (179, 119) is the last device pixel and (180, 120) is
    // already outside.
    EXPECT_NE(view.GetDevicePixel(179, 119), COLOR_INVALID);
    EXPECT_EQ(view.GetDevicePixel(180, 120), COLOR_INVALID);

    // The diagonal: blended pixels along it, none of the 3 × 3 blocks an
    // enlarged picture would have.
    int blends = 0;
    // Follows the line from (2, 2) to (50, 30) in device pixels, that is from (6, 6) with a slope
    // of 28 / 48; at x = 78 this gives y = 48. Three pixels above and below are looked at too,
    // since the edges lie beside the computed row.
    for (int x = 6; x < 150; ++x) {
        const int y = 6 + (x - 6) * 28 / 48;
        for (int dy = -3; dy <= 3; ++dy)
            blends += IsBlend(view.GetDevicePixel(x, y + dy)) ? 1 : 0;
    }
    EXPECT_GT(blends, 100) << "the line's edges are antialiased";

    // The wide row covers the band its pixels cover: logical rows 34 and
    // 35, device rows 102 .. 107, solid in the middle.
    EXPECT_EQ(view.GetDevicePixel(90, 104), RGB(128, 128, 240));
    // Rows 98 and 111 lie four pixels clear of the band, leaving room for blended edges. Column 90
    // lies to the right of the ellipse, which ends before device column 75.
    EXPECT_EQ(view.GetDevicePixel(90, 98), kWhite);
    EXPECT_EQ(view.GetDevicePixel(90, 111), kWhite);

    // The label is the same font three times as large: its ink spans about
    // three times the rows it spans on the handheld's grid.
    auto inkRows = [](const std::function<COLORREF(int, int)>& pixel, int x0, int x1, int y0, int y1) {
        // Counts from the first row with ink to the last, including blank rows between them, and
        // gives 0 when there is no ink. Pixels outside the image don't count.
        int first = -1, last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y) != kWhite && pixel(x, y) != COLOR_INVALID) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    CPixelImage reference(60, 40);
    {
        CDeviceContext dc(reference);
        DrawScene(dc);
    }
    // Both windows cover the label's box, the second one with all numbers times three. The
    // diagonal stays out of them: at column 30 it is already at row 2 + 28 * 28 / 48 = 18, below
    // the box.
    const int small = inkRows([&](int x, int y) { return reference.GetPixel(x, y); }, 30, 60, 2, 16);
    const int large = inkRows([&](int x, int y) { return view.GetDevicePixel(x, y); }, 90, 180, 6, 48);
    ASSERT_GT(small, 3);
    // The tolerance of three device rows is one logical row.
    EXPECT_GE(large, 3 * small - 3);
    EXPECT_LE(large, 3 * small + 3);
}

TEST_F(DeviceResolutionTest, SmoothingOffShowsTheHandheldPixelsEnlarged)
{
    PlatformSetScale(3);
    PlatformSetSmooth(false);
    ProcessPendingMessages();
    Repaint();
    // With smoothing off the view goes back to one pixel per logical pixel although the platform's
    // scale is still 3, which is why GetImagePixel is read over 60 x 40.
    EXPECT_EQ(view.DeviceScale(), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_FALSE(IsBlend(view.GetImagePixel(x, y))) << x << "," << y;
    // Turning smoothing on again is enough to bring the finer image back once the messages are
    // handled.
    PlatformSetSmooth(true);
    ProcessPendingMessages();
    EXPECT_EQ(view.DeviceScale(), 3);
}

TEST_F(DeviceResolutionTest, XorFiguresEraseExactlyOverTheFinerPicture)
{
    PlatformSetScale(3);
    ProcessPendingMessages();
    Repaint();
    const std::vector<COLORREF> before = DevicePixels(view, 180, 120);
    const Point poly[] = {{3, 30}, {20, 4}, {41, 22}, {57, 6}, {57, 30}};
    const std::function<void(CDeviceContext&)> figures[] = {
        [](CDeviceContext& dc) {
            dc.SelectPen(CPen(1, RGB(221, 51, 221)));
            dc.MoveTo(1, 1);
            dc.LineTo(58, 37);
            dc.LineTo(58, 2);
        },
        [&poly](CDeviceContext& dc) {
            dc.SelectPen(CPen(1, RGB(221, 51, 221)));
            dc.SelectBrush(CBrush(HATCH_BDIAGONAL, RGB(221, 170, 221)));
            dc.SetBkMode(BK_TRANSPARENT);
            dc.Polygon(poly, 5);
        },
        [](CDeviceContext& dc) {
            dc.SelectPen(CPen(2, RGB(221, 51, 221)));
            dc.SelectBrush(CBrush(RGB(34, 204, 34)));
            dc.Ellipse(10, 10, 30, 27);
            dc.Rectangle(33, 5, 50, 20);
        },
    };
    // Each pass uses a new context, so a pen, brush or background mode selected in the first pass
    // can't reach the second. The mix mode has to be set again for the same reason.
    for (const auto& figure : figures) {
        for (int pass = 0; pass < 2; ++pass) {
            CDeviceContext dc(view);
            dc.SetMixMode(MIX_XOR);
            figure(dc);
        }
        EXPECT_EQ(DevicePixels(view, 180, 120), before);
    }
    // Drawn once, a figure changes whole 3 × 3 blocks.
    {
        // This figure is left on the picture on purpose: the drag rectangles below start from it
        // and must return to it.
        CDeviceContext dc(view);
        dc.SetMixMode(MIX_XOR);
        figures[2](dc);
    }
    const std::vector<COLORREF> once = DevicePixels(view, 180, 120);
    EXPECT_NE(once, before);
    for (int by = 0; by < 40; ++by)
        for (int bx = 0; bx < 60; ++bx) {
            // The top-left pixel of a block decides for all nine: either the whole block changed
            // or none of it. Block (2, 1), for example, starts at index 3 * 180 + 6 = 546.
            const bool changed =
                once[size_t(by * 3) * 180 + size_t(bx * 3)] != before[size_t(by * 3) * 180 + size_t(bx * 3)];
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const size_t k = size_t(by * 3 + j) * 180 + size_t(bx * 3 + i);
                    ASSERT_EQ(once[k] != before[k], changed) << bx << "," << by;
                }
        }
    // The rubber band's outline, inverted and restored.
    {
        CDeviceContext dc(view);
        const Rect band{4, 4, 40, 30};
        // The first call shows `band`, the second removes it and shows `next`, and the third,
        // which names no previous rectangle, inverts `next` once more and so removes it.
        dc.DrawDragRect(band, {1, 1}, nullptr, {1, 1});
        const Rect next{6, 8, 50, 36};
        dc.DrawDragRect(next, {1, 1}, &band, {1, 1});
        dc.DrawDragRect(next, {1, 1}, nullptr, {1, 1});
    }
    EXPECT_EQ(DevicePixels(view, 180, 120), once);
}

TEST_F(DeviceResolutionTest, PixelsKeepTheirLogicalSize)
{
    PlatformSetScale(3);
    ProcessPendingMessages();
    Repaint();
    {
        CDeviceContext dc(view);
        // The third cell lies at x = 70, beyond the 60 logical columns of the view.
        const ColouredPixel cells[] = {{4, 5, RGB(1, 2, 3)}, {5, 5, RGB(4, 5, 6)}, {70, 5, RGB(7, 8, 9)}};
        dc.SetPixels(cells, 3);
        dc.SetPixel(0, 0, RGB(9, 9, 9));
        EXPECT_EQ(dc.GetPixel(4, 5), RGB(1, 2, 3));
        EXPECT_EQ(dc.GetSize(), (Size{60, 40}));
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Logical pixel (4, 5) covers device columns 12 to 14 and rows 15 to 17, and (5, 5)
            // the next three columns. Device column 18 already belongs to logical column 6 and
            // must not take the colour.
            EXPECT_EQ(view.GetDevicePixel(12 + i, 15 + j), RGB(1, 2, 3));
            EXPECT_EQ(view.GetDevicePixel(15 + i, 15 + j), RGB(4, 5, 6));
            EXPECT_EQ(view.GetDevicePixel(i, j), RGB(9, 9, 9));
        }
    EXPECT_NE(view.GetDevicePixel(18, 15), RGB(4, 5, 6));
}

} // namespace
