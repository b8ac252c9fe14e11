// A script that never ends must not freeze the program: a key press stops
// it at the next safe point (in "[Init]", in a drawing, in "[Timer]"), the
// window then answers, and a key taken at a safe point is not handled in the
// middle of the run it interrupts.
#include "ShellFixture.h"

#include "resources/ResourceIds.h"
#include "app/SafePoints.h"
#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "platform/DeviceContext.h"
#include "platform/Keys.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"

using namespace res;

namespace {

// A hang guard, not a speed goal: a stop that never comes would block the
// test until ctest's own limit.
constexpr uint32_t HANG_GUARD_MS = 10000;

class SafePointTest : public ShellTest {
protected:
    // Paints the 2D view once, as its paint message would, and returns how
    // long that took.
    uint32_t Paint2D(CMainDialog& d)
    {
        const Rect rc = d.view2D.GetClientRect();
        CPixelImage picture(rc.Width(), rc.Height());
        const uint32_t start = GetTickCountMs();
        {
            CDeviceContext dc(picture);
            d.view2D.OnEraseBackground(dc);
            d.view2D.OnPaint(dc);
        }
        return GetTickCountMs() - start;
    }
};

TEST_F(SafePointTest, AKeyStopsAnInitThatNeverEnds)
{
    CMainDialog& d = OpenDialog();
    d.PostKeyDown(KEY_SHIFT);
    const uint32_t start = GetTickCountMs();
    d.scriptField.SetWindowText(u"[Init]{ while(1){x=x+1;} } [body]{ y=x; }");
    EXPECT_LT(GetTickCountMs() - start, HANG_GUARD_MS);
    // A stopped "[Init]" is an error: the curve is not drawn.
    EXPECT_FALSE(app->CurrentCurve->HasCode());
    TestKeyUp(d, KEY_SHIFT);
    TestFlush();
    // The window answers and the script can be fixed.
    d.scriptField.SetWindowText(u"y=2*x;");
    TestFlush();
    EXPECT_TRUE(app->CurrentCurve->HasCode());
    EXPECT_NE(app->CurrentCurve->ErrorCode(), ERR_STOPPED);
}

TEST_F(SafePointTest, AKeyStopsADrawingWhoseBodyNeverEnds)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"[body]{ y=x; while(1){} }");
    ASSERT_TRUE(app->CurrentCurve->HasCode());
    d.PostKeyDown(KEY_SHIFT);
    EXPECT_LT(Paint2D(d), HANG_GUARD_MS);
    EXPECT_EQ(app->CurrentCurve->ErrorCode(), ERR_STOPPED);
    EXPECT_TRUE(AbortDrawing);
    TestKeyUp(d, KEY_SHIFT);
    // The key stops what runs until the program is next idle; the user's
    // next keystroke comes later than that.
    SleepMs(3 * SAFE_POINT_QUIET_MS);
    d.scriptField.SetWindowText(u"y=x;");
    TestFlush();
    EXPECT_LT(Paint2D(d), HANG_GUARD_MS);
    EXPECT_NE(app->CurrentCurve->ErrorCode(), ERR_STOPPED);
    EXPECT_FALSE(AbortDrawing);
}

TEST_F(SafePointTest, AKeyStopsATimerSectionThatNeverEnds)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"[Init]{ SetTimer(10); } [Timer]{ while(1){} } [body]{ y=x; }");
    d.OnCommand(ID_RUN, 0);
    ASSERT_TRUE(d.HasTimer(1));
    d.PostKeyDown(KEY_SHIFT);
    const uint32_t start = GetTickCountMs();
    TestRunFor(100); // the first tick runs "[Timer]"; the key ends it
    EXPECT_LT(GetTickCountMs() - start, HANG_GUARD_MS);
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
    TestKeyUp(d, KEY_SHIFT);
}

// A timer that ticks every 10 ms behind a "[Timer]" that takes about 60 ms:
// the safe points poll several times during each run, and the ticks that
// came due meanwhile must not queue up, or every message posted later
// (paints, commands) would wait behind a growing line of runs.
TEST_F(SafePointTest, TimerTicksDoNotPileUpBehindALongTimerRun)
{
    CMainDialog& d = OpenDialog();
    // Loop steps for about 80 ms on this build, measured on the same loop.
    d.scriptField.SetWindowText(u"[Init]{ t=0; while(t<200000){t=t+1;} } [body]{ y=x; }");
    const uint32_t begin = GetTickCountMs();
    app->CurrentCurve->RunSection("[Init]");
    const double perMs = 200000.0 / std::max<uint32_t>(1, GetTickCountMs() - begin);
    const std::string steps = std::to_string(static_cast<long>(perMs * 80));
    const std::string script =
        "[Init]{ SetTimer(10); m=0; } [Timer]{ m=m+1; t=0; while(t<" + steps + "){t=t+1;} } [body]{ y=x; }";
    d.scriptField.SetWindowText(std::u16string(script.begin(), script.end()));
    d.OnCommand(ID_RUN, 0);
    ASSERT_TRUE(d.ScriptsRunning);
    CCurve* c = app->CurrentCurve;
    TestRunFor(800);
    const double before = c->m;
    ASSERT_GT(before, 2.0);
    // The run command again stops the scripts; it waits behind the ticks
    // queued before it, which must be few.
    d.PostCommand(ID_RUN);
    TestRunFor(1500);
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_LE(c->m - before, 2.0) << "runs between posting the stop and its handling";
}

// A key taken at a safe point stops the scripts and nothing more while the
// run is in progress: handling it there (a Tab in the script field edits the
// text and compiles it again) would reset the very machine that is running.
TEST_F(SafePointTest, AKeyTakenDuringARunIsHandledAfterIt)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetFocus();
    TestFlush();
    d.scriptField.PostKeyDown(KEY_TAB);
    d.scriptField.SetWindowText(u"[Init]{ while(1){} }");
    // The run has ended and the edit the key makes has not happened yet.
    EXPECT_EQ(d.scriptField.GetWindowText(), u"[Init]{ while(1){} }");
    EXPECT_FALSE(app->CurrentCurve->HasCode());
    // Now the field takes the Tab; the text it makes still never ends, and
    // the next key stops it in turn.
    d.PostKeyDown(KEY_SHIFT);
    TestFlush();
    TestKeyUp(d, KEY_SHIFT);
    EXPECT_NE(d.scriptField.GetWindowText(), u"[Init]{ while(1){} }");
    EXPECT_FALSE(app->CurrentCurve->HasCode());
}

} // namespace
