// The 2D view at display scale 3: the same picture drawn finer and
// antialiased, and the trace figures and the rubber band still coming off
// the finer picture exactly.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakePlotHost.h"
#include "platform/Keys.h"
#include "platform/PlatformServices.h"
#include "platform/PlatformTesting.h"

namespace {

// Drives a plot view at three device pixels per logical pixel and checks the picture through its
// device pixels. Each test adds its curve to the host before Open, which links host and view,
// creates the window and paints it. Pen positions and window sizes stay logical, while the pixels
// read back are in device units. The second test compares whole snapshots, so one pixel left
// behind by a trace or band fails it.
class Plot2DScaleTest : public ::testing::Test {
protected:
    FakePlotHost host;
    CPlot2DWnd view{&host};

    void SetUp() override { PlatformSetScale(3); }
    void Open(int width, int height)
    {
        host.View = &view;
        ASSERT_TRUE(view.Create(nullptr, Rect{0, 0, width, height}, 1014));
        Paint();
    }
    void TearDown() override
    {
        view.Destroy();
        host.View = nullptr;
        // The scale is set outside the view, so it goes back to 1 for tests that run later in the
        // same process.
        PlatformSetScale(1);
    }
    void Paint()
    {
        view.Invalidate(true);
        view.UpdateNow();
        TestFlush();
    }
    // Row by row in device pixels: a 240 x 161 view at scale 3 gives 720 x 483 entries.
    std::vector<COLORREF> Device() const
    {
        const Rect r = view.GetClientRect();
        const int s = view.DeviceScale();
        std::vector<COLORREF> px;
        for (int y = 0; y < r.bottom * s; ++y)
            for (int x = 0; x < r.right * s; ++x)
                px.push_back(view.GetDevicePixel(x, y));
        return px;
    }
};

TEST_F(Plot2DScaleTest, TheCurveIsDrawnFinerAndAntialiased)
{
    host.AddCurve("y = x/2;");
    Open(240, 161);
    ASSERT_EQ(view.DeviceScale(), 3);
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 240, 161}));
    // Along the red line, pixels blended with the white and grey around it.
    int blended = 0, red = 0;
    for (int x = 30; x < 690; ++x)
        for (int y = 0; y < 483; ++y) {
            const COLORREF p = view.GetDevicePixel(x, y);
            red += p == RGB(255, 0, 0);
            // Equal green and blue keep the bluish axis colour out, and green above 20 keeps out
            // pure red.
            blended += GetRed(p) > 200 && GetGreen(p) > 20 && GetGreen(p) < 200 && GetBlue(p) == GetGreen(p);
        }
    EXPECT_GT(red, 600) << "the line is about three device pixels wide";
    EXPECT_GT(blended, 300);
    // The y axis is six device pixels wide: logical columns 119 and 120.
    for (int x = 357; x < 363; ++x)
        EXPECT_EQ(view.GetDevicePixel(x, 30), RGB(128, 128, 240)) << x;
    EXPECT_NE(view.GetDevicePixel(355, 30), RGB(128, 128, 240));
    EXPECT_NE(view.GetDevicePixel(364, 30), RGB(128, 128, 240));
}

TEST_F(Plot2DScaleTest, TracesAndTheRubberBandComeOffExactly)
{
    host.AddCurve("y = x*x/4;");
    Open(240, 240);
    for (int key : {KEY_APP3, KEY_APP4}) {
        SCOPED_TRACE("key " + std::to_string(key));
        TestKeyDown(view, key);
        // The snapshot must follow a repaint with the key already held, so that later differences
        // come from the pen alone.
        Paint();
        const std::vector<COLORREF> before = Device();
        TestPenDown(view, {144, 100});
        TestPenMove(view, {150, 100}, PEN_FLAG_LEFT);
        TestPenMove(view, {60, 100}, PEN_FLAG_LEFT);
        EXPECT_NE(Device(), before);
        TestPenUp(view, {60, 100});
        EXPECT_EQ(Device(), before);
        TestKeyUp(view, key);
    }
    Paint();
    const std::vector<COLORREF> before = Device();
    view.SetMouseMode(4);
    TestPenDown(view, {40, 40});
    TestPenMove(view, {100, 90}, PEN_FLAG_LEFT);
    EXPECT_NE(Device(), before);
    // Back on the starting point the band is empty, so the picture must be whole before pen-up.
    TestPenMove(view, {40, 40}, PEN_FLAG_LEFT);
    EXPECT_EQ(Device(), before);
    TestPenUp(view, {40, 40});
}

} // namespace
