// The canvas over a device context hands pixels over in batches: whatever the
// mix of pixels, lines, rectangles and pens, and whatever the context draws
// itself once a curve has given its pen back, the picture is the one the
// same calls give made straight on the context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"
#include "plot2d/DCPlotCanvas.h"

namespace {

constexpr int W = 40, H = 30;

struct Step {
    enum Kind { Pixels, Line, Fill, Pen, Push, Pop, Direct } kind;
    int n = 0; // Pixels: how many, from a seed; Line: end column; Direct: column
};

COLORREF PixelColour(int i) { return RGB(i * 37 & 255, i * 11 & 255, i * 5 & 255); }
int PixelX(int i) { return (i * 7) % (W + 6) - 3; } // a few beyond the edges
int PixelY(int i) { return (i * 13) % (H + 4) - 2; }

// Runs the steps on the canvas, or straight on the context.
void RunSteps(CDeviceContext& dc, const std::vector<Step>& steps, bool throughCanvas)
{
    CDCPlotCanvas canvas(dc, Rect{0, 0, W, H});
    int seed = 0;
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Pixels:
            for (int i = 0; i < s.n; ++i, ++seed) {
                if (throughCanvas)
                    canvas.SetPixel(PixelX(seed), PixelY(seed), PixelColour(seed));
                else
                    dc.SetPixel(PixelX(seed), PixelY(seed), PixelColour(seed));
            }
            break;
        case Step::Line:
            if (throughCanvas) {
                canvas.MoveTo(0, s.n % H);
                canvas.LineTo(s.n, H - 1);
            } else {
                dc.MoveTo(0, s.n % H);
                dc.LineTo(s.n, H - 1);
            }
            break;
        case Step::Fill:
            if (throughCanvas)
                canvas.FillSolidRect(2, 2, 2 + s.n, 12, RGB(0, 200, 0));
            else
                dc.FillRect(Rect{2, 2, 2 + s.n, 12}, CBrush(RGB(0, 200, 0)));
            break;
        case Step::Pen:
            if (throughCanvas)
                canvas.SelectSolidPen(RGB(200, 0, s.n));
            else
                dc.SelectPen(CPen(1, RGB(200, 0, s.n)));
            break;
        case Step::Push:
            if (throughCanvas)
                canvas.PushPen();
            break;
        case Step::Pop:
            if (throughCanvas)
                canvas.PopPen();
            else
                dc.SelectPen(CPen(1, RGB(0, 0, 0)));
            break;
        case Step::Direct:
            // The view drawing beside the canvas, after a curve.
            dc.FillSolidRect(Rect{s.n, 0, s.n + 3, H}, RGB(90, 90, 90));
            break;
        }
    }
}

TEST(DCPlotCanvasPixels, SamePictureAsCallsMadeStraightOnTheContext)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a few pixels, left at the end", {{Step::Pixels, 5}}},
        {"many batches", {{Step::Pixels, 1000}}},
        {"pixels under and over a line", {{Step::Pen, 9}, {Step::Pixels, 300}, {Step::Line, 39}, {Step::Pixels, 300}}},
        {"pixels under and over a rectangle", {{Step::Pixels, 400}, {Step::Fill, 20}, {Step::Pixels, 200}}},
        {"the view draws after a curve gave its pen back",
         {{Step::Push, 0},
          {Step::Pen, 3},
          {Step::Pixels, 700},
          {Step::Pop, 0},
          {Step::Direct, 10},
          {Step::Direct, 25}}},
    };
    for (const Case& c : cases) {
        CPixelImage viaCanvas(W, H), straight(W, H);
        {
            CDeviceContext dc(viaCanvas);
            dc.SelectPen(CPen(1, RGB(0, 0, 0)));
            RunSteps(dc, c.steps, true);
        }
        {
            CDeviceContext dc(straight);
            dc.SelectPen(CPen(1, RGB(0, 0, 0)));
            RunSteps(dc, c.steps, false);
        }
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differ += viaCanvas.GetPixel(x, y) != straight.GetPixel(x, y);
        EXPECT_EQ(differ, 0) << c.name;
    }
}

} // namespace
