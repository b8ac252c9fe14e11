// The axis labels as the 2D view paints them with its own font: crowded
// labels leave gaps, and no label is cut at the bottom edge.
#include <gtest/gtest.h>

#include "FakePlotHost.h"
#include "platform/PlatformTesting.h"

namespace {

bool IsInk(COLORREF c) { return c != COLOR_INVALID && GetRed(c) < 110 && GetGreen(c) < 110 && GetBlue(c) < 110; }

TEST(AxisLabelView, CrowdedLabelsLeaveGapsAndNoneIsCut)
{
    const struct {
        const char* name;
        double xMin, xMax, xPas;
        Rect clear; // no label ink here
        Rect inked; // some label ink here
    } cases[] = {
        // Every other label: after "0.0012" (from column 45) nothing until
        // "0.0014" at column 93; once "0.0013" ran through here.
        {"0.001 to 0.002", 0.001, 0.002, 0.0001, {86, 84, 93, 98}, {45, 84, 60, 98}},
        // The -5 y label would be shifted onto -4: it is left out rather
        // than cut in half by the bottom edge.
        {"defaults", -5, 5, 1, {126, 152, 140, 161}, {126, 139, 140, 151}},
    };
    for (const auto& c : cases) {
        FakePlotHost host;
        CPlot2DWnd view{&host};
        host.View = &view;
        host.BoundsValues.XMin = c.xMin;
        host.BoundsValues.XMax = c.xMax;
        host.BoundsValues.XPas = c.xPas;
        ASSERT_TRUE(view.Create(nullptr, Rect{0, 0, 240, 161}, 1014));
        view.Invalidate(true);
        view.UpdateNow();
        TestFlush();
        auto ink = [&](const Rect& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    n += IsInk(view.GetImagePixel(x, y));
            return n;
        };
        EXPECT_EQ(ink(c.clear), 0) << c.name;
        EXPECT_GT(ink(c.inked), 0) << c.name;
        view.Destroy();
        host.View = nullptr;
    }
}

} // namespace
