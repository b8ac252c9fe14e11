// A window moved to a screen of another pixel ratio: the windows drawn at
// the screen's resolution make their images again at the new ratio and
// draw again, and going back gives the plain pixels again. The program
// starts on two headless screens, the second of ratio 2.
#include "platform/Application.h"
#include "platform/DeviceContext.h"
#include "platform/Dialog.h"
#include "platform/PlatformInternal.h"
#include "platform/PlatformServices.h"
#include "platform/Window.h"
#include "platform/testmain/TestAnswers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

const char* TestPlatformForTests() { return "offscreen:configfile=" GRAFIVO_TWO_SCREENS; }

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class Dialog : public CDialog {
public:
    bool OnInitialise() override { return true; }
};

// A diagonal on white: at ratio 2 its edges are blended.
class DiagonalView : public CWindow {
public:
    int paints = 0;
    void OnPaint(CDeviceContext& dc) override
    {
        ++paints;
        dc.FillSolidRect(Rect{0, 0, 60, 40}, kWhite);
        dc.SelectPen(CPen(1, kBlack));
        dc.MoveTo(2, 2);
        dc.LineTo(50, 30);
    }
};

int BlendedPixels(const CWindow& w, int width, int height)
{
    int blended = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = w.GetDevicePixel(x, y);
            blended += c != kWhite && c != kBlack && c != COLOR_INVALID;
        }
    return blended;
}

// The screens are "plain" (ratio 1) and "fine" (ratio 2).
void MoveToScreen(CWindow& topLevel, const char* name)
{
    QScreen* screen = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            screen = s;
    ASSERT_NE(screen, nullptr) << "the headless screens were not made";
    ASSERT_EQ(screen->devicePixelRatio(), name[0] == 'f' ? 2.0 : 1.0);
    QWidget* top = topLevel.Impl()->frame;
    ASSERT_NE(top, nullptr);
    top->windowHandle()->setScreen(screen);
    top->move(screen->geometry().topLeft() + QPoint(40, 40));
    ProcessPendingMessages();
    ASSERT_EQ(top->screen(), screen);
}

class ScreenChange : public ::testing::Test {
protected:
    // A view drawn at the screen's resolution in a shown dialog.
    void Open(bool smooth)
    {
        PlatformSetScale(1);
        PlatformSetSmooth(smooth);
        ASSERT_TRUE(dialog.CreateTopLevel());
        view.SetDrawnAtDeviceResolution(true);
        ASSERT_TRUE(view.Create(&dialog, Rect{10, 10, 70, 50}, 1014));
        dialog.Show();
    }
    void TearDown() override { PlatformSetSmooth(true); }
    Dialog dialog;
    DiagonalView view;
};

TEST_F(ScreenChange, AViewFollowsThePixelRatioOfTheScreenItIsOn)
{
    Open(true);
    MoveToScreen(dialog, "plain");
    view.Invalidate(true);
    view.UpdateNow();
    ASSERT_EQ(view.DeviceScale(), 1);
    EXPECT_EQ(view.GetDevicePixel(59, 39), kWhite);
    EXPECT_EQ(view.GetDevicePixel(60, 0), COLOR_INVALID);
    EXPECT_EQ(BlendedPixels(view, 60, 40), 0) << "ratio 1: the plain pixels";

    const int paints = view.paints;
    MoveToScreen(dialog, "fine");
    EXPECT_EQ(view.DeviceScale(), 2);
    EXPECT_GT(view.paints, paints) << "drawn again at the new ratio";
    EXPECT_EQ(view.GetDevicePixel(119, 79), kWhite);
    EXPECT_GT(BlendedPixels(view, 120, 80), 0) << "the diagonal drawn finer";

    MoveToScreen(dialog, "plain");
    EXPECT_EQ(view.DeviceScale(), 1);
    EXPECT_EQ(view.GetDevicePixel(60, 0), COLOR_INVALID);
    EXPECT_EQ(BlendedPixels(view, 60, 40), 0);
}

// Smoothing off keeps the handheld's pixels on every screen.
TEST_F(ScreenChange, WithoutSmoothingTheImageKeepsItsScale)
{
    Open(false);
    MoveToScreen(dialog, "fine");
    EXPECT_EQ(view.DeviceScale(), 1);
    MoveToScreen(dialog, "plain");
    EXPECT_EQ(view.DeviceScale(), 1);
}

} // namespace
