// A context keeps the pixels of its image between drawing calls; whatever
// happens to the image in between (a copy shares it, it is resized or
// emptied, another writer takes its pixels) the next call draws into the
// image as it now is, and never into a copy or freed memory.
#include "platform/PlatformInternal.h"
#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

COLORREF CopyPixel(const QImage& img, int x, int y)
{
    return platform::FromImagePixel(reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x]);
}

TEST(DeviceContextImageChange, ACopyTakenMeanwhileKeepsWhatItSaw)
{
    // Each drawing call in turn, after the copy.
    struct Case {
        const char* name;
        std::function<void(CDeviceContext&)> draw;
    } cases[] = {
        {"SetPixel", [](CDeviceContext& dc) { dc.SetPixel(1, 1, kBlue); }},
        {"FillRect",
         [](CDeviceContext& dc) {
             dc.FillRect(Rect{1, 1, 2, 2}, CBrush(kBlue));
         }},
        {"Rectangle",
         [](CDeviceContext& dc) {
             dc.SelectPen(CPen(1, kBlue));
             dc.Rectangle(1, 1, 2, 2);
         }},
    };
    for (const Case& c : cases) {
        CPixelImage img(4, 4, kWhite);
        CDeviceContext dc(img);
        dc.SetPixel(0, 0, kRed);
        const QImage copy = img.Impl()->image;
        c.draw(dc);
        EXPECT_NE(img.GetPixel(1, 1), kWhite) << c.name;
        EXPECT_EQ(CopyPixel(copy, 1, 1), kWhite) << c.name << ": the copy changed";
        EXPECT_EQ(CopyPixel(copy, 0, 0), kRed) << c.name;
    }
}

TEST(DeviceContextImageChange, ResizedOrEmptiedImagesAreDrawnAsTheyNowAre)
{
    struct Case {
        const char* name;
        int width, height;
        int x, y;   // the pixel drawn after the change
        bool lands; // inside both the clip box and the new image
    } cases[] = {
        {"smaller, inside", 2, 2, 1, 1, true},
        {"smaller, beyond the new edge", 2, 2, 3, 3, false},
        {"larger, inside the old clip box", 8, 8, 3, 3, true},
        {"larger, beyond the old clip box", 8, 8, 5, 5, false},
        {"emptied", 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        CPixelImage img(4, 4, kWhite);
        CDeviceContext dc(img);
        dc.SetPixel(0, 0, kRed);
        img.Resize(c.width, c.height, kWhite);
        dc.SetPixel(c.x, c.y, kBlue);
        dc.FillRect(Rect{0, 0, 1, 1}, CBrush(kBlue));
        if (c.lands) {
            EXPECT_EQ(img.GetPixel(c.x, c.y), kBlue) << c.name;
            EXPECT_EQ(img.GetPixel(0, 0), kBlue) << c.name;
        } else if (c.width > 0) {
            EXPECT_NE(img.GetPixel(c.x, c.y), kBlue) << c.name;
        }
    }
}

TEST(DeviceContextImageChange, PixelsSetBesideTheContextStay)
{
    CPixelImage img(3, 1, kWhite);
    CDeviceContext dc(img);
    dc.SetPixel(0, 0, kRed);
    img.SetPixel(1, 0, kRed);
    dc.SetPixel(2, 0, kBlue);
    EXPECT_EQ(img.GetPixel(0, 0), kRed);
    EXPECT_EQ(img.GetPixel(1, 0), kRed);
    EXPECT_EQ(img.GetPixel(2, 0), kBlue);
}

} // namespace
