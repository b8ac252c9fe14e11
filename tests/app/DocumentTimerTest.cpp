// The run command and the curves' script timers on the main window: timer
// identifiers are list positions, ticks run "[Timer]" and repaint, a key
// stops everything, and "KillTimer" stops only its own curve. The timers
// run on a clock the tests move, so every count is exact.
#include "ShellFixture.h"

#include "resources/ResourceIds.h"
#include "curves/Curve.h"
#include "platform/Keys.h"
#include "platform/ManualTimerClock.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"

using namespace res;

namespace {

class TimerTest : public ShellTest {
protected:
    // Two curves: the first counts t up to 3 and then kills its timer, the
    // second counts m for ever.
    CMainDialog& OpenWithTwoTimedCurves()
    {
        CMainDialog& d = OpenDialog();
        d.scriptField.SetWindowText(
            u"[Init]{ SetTimer(40); t = 0; } [Timer]{ t = t + 1; if (t >= 3) { KillTimer(); } }");
        d.OnCommand(ID_ADD_CURVE, 0);
        d.scriptField.SetWindowText(u"[Init]{ SetTimer(250); m = 0; } [Timer]{ m = m + 1; }");
        TestFlush();
        first = app->curves.CurveAt(1);
        second = app->curves.CurveAt(2);
        return d;
    }
    CManualTimerClock clock;
    CCurve* first = nullptr;
    CCurve* second = nullptr;
};

TEST_F(TimerTest, RunStartsATimerPerCurvePositionAndRunAgainStopsThem)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    EXPECT_FALSE(d.HasTimer(1));
    d.OnCommand(ID_RUN, 0);
    EXPECT_TRUE(d.ScriptsRunning);
    EXPECT_TRUE(d.HasTimer(1));
    EXPECT_TRUE(d.HasTimer(2));
    EXPECT_FALSE(d.HasTimer(3));
    EXPECT_EQ(first->TimerInterval, 40);
    EXPECT_EQ(second->TimerInterval, 250);
    EXPECT_TRUE(first->Running);

    d.OnCommand(ID_RUN, 0);
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
    EXPECT_FALSE(d.HasTimer(2));
    EXPECT_EQ(first->TimerInterval, 0);
    EXPECT_FALSE(first->Running);
}

TEST_F(TimerTest, ATickRunsThatCurvesTimerSectionAndRepaintsTheShownView)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    d.OnCommand(ID_RUN, 0);
    TestFlush();
    ASSERT_FALSE(d.view2D.IsInvalid());
    d.OnTimer(2);
    EXPECT_EQ(second->m, 1.0);
    EXPECT_EQ(first->t, 0.0) << "only the curve at position 2";
    EXPECT_TRUE(d.view2D.IsInvalid());
    d.OnTimer(7); // no curve there: nothing
    EXPECT_EQ(second->m, 1.0);
}

TEST_F(TimerTest, KillTimerStopsOnlyItsOwnCurve)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    d.OnCommand(ID_RUN, 0);
    for (int i = 0; i < 3; ++i)
        d.OnTimer(1);
    EXPECT_EQ(first->t, 3.0);
    EXPECT_FALSE(d.HasTimer(1));
    EXPECT_EQ(first->TimerInterval, 0);
    EXPECT_TRUE(d.HasTimer(2));
    EXPECT_TRUE(d.ScriptsRunning);
}

TEST_F(TimerTest, TicksArriveAsTimerMessagesAtEachCurvesPace)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    d.OnCommand(ID_RUN, 0);
    clock.Advance(100);
    EXPECT_EQ(first->t, 2.0); // at 40 and 80 ms
    EXPECT_EQ(second->m, 0.0);
    clock.Advance(500);
    // The first curve reached 3 and stopped itself; the second ticked at
    // 250 and 500 ms and goes on.
    EXPECT_EQ(first->t, 3.0);
    EXPECT_FALSE(d.HasTimer(1));
    EXPECT_EQ(second->m, 2.0);
    EXPECT_TRUE(d.HasTimer(2));
    // Besides the recovery copy's timer, which runs while the edits are unsaved.
    EXPECT_EQ(clock.Running() - (d.HasTimer(CMainDialog::kRecoveryTimerId) ? 1 : 0), 1);
}

TEST_F(TimerTest, AnyKeyStopsEveryScript)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    d.OnCommand(ID_RUN, 0);
    TestFlush(); // the paints clear the abort flag
    TestKeyDown(d, KEY_SHIFT);
    TestKeyUp(d, KEY_SHIFT);
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
    EXPECT_FALSE(d.HasTimer(2));
    EXPECT_FALSE(second->Running);
}

TEST_F(TimerTest, DocumentCommandsStopTheTimersFirst)
{
    CMainDialog& d = OpenWithTwoTimedCurves();
    d.OnCommand(ID_RUN, 0);
    TestFlush();
    SetMessageBoxAnswerForTests(ANSWER_NO);
    d.OnCommand(ID_NEW, 0);
    SetMessageBoxAnswerForTests(0);
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
    EXPECT_FALSE(d.HasTimer(2));
    ASSERT_EQ(app->curves.Count(), 1);
    EXPECT_EQ(clock.Running(), 0);
    clock.Advance(600); // a stray tick would find an empty curve, not a freed one
    EXPECT_EQ(app->curves.CurveAt(1)->t, 1.0);
}

} // namespace
