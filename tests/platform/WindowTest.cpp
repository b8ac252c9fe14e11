// Windows driven headless: paints into backing images, drawing outside
// paint, timers by identifier, command tables, the key path and its
// filters, polling for input during long work, and the display scale.
#include "platform/Application.h"
#include "platform/DeviceContext.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Keys.h"
#include "platform/ManualTimerClock.h"
#include "platform/PlatformServices.h"
#include "platform/PlatformTesting.h"

#include "platform/PlatformInternal.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Drives real windows without a user: the windows record what reaches their handlers, and the
// tests compare those records and the pixels of the backing images. The shared fixture makes a 240
// by 268 dialog at screen row 26 with a 40 by 30 view at (10, 20) in it, and many expected numbers
// follow from that layout. Input comes from test helpers or posted messages, and a flush lets
// pending work run before results are read. The display scale is shared by the whole process, so
// tests that change it put it back to 1.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A top-level dialog that records its messages.
class RecordingDialog : public CDialog {
public:
    std::vector<Message> keys; // key and char messages reaching the handlers
    std::vector<Message> pens;
    // Client sizes in the order they were reported; a test of resizing clears the list first and
    // looks at the last entry.
    std::vector<Size> sizes;
    int paints = 0;
    bool OnInitialise() override { return true; }
    void OnPaint(CDeviceContext& dc) override
    {
        ++paints;
        dc.FillSolidRect(GetClientRect(), RGB(10, 20, 30));
    }
    void OnSize(int w, int h) override { sizes.push_back(Size{w, h}); }
};

// A child view that paints a cross and records what reaches it.
class View : public CWindow {
public:
    int paints = 0;
    int erases = 0;
    std::vector<Message> got;
    // Ticks counted by timer identifier; an identifier not seen before starts from 0.
    std::map<int, int> ticks;
    // Counts the call and leaves the filling to the base class, whose white background the pixel
    // tests rely on.
    bool OnEraseBackground(CDeviceContext& dc) override
    {
        ++erases;
        return CWindow::OnEraseBackground(dc);
    }
    void OnPaint(CDeviceContext& dc) override
    {
        ++paints;
        // The line runs along the top row to the right edge of the client area, so in a 40 pixel
        // wide view columns 0 to 39 turn red while row 1 and below keep the background.
        dc.SelectPen(CPen(1, RGB(255, 0, 0)));
        dc.MoveTo(0, 0);
        dc.LineTo(GetClientRect().right, 0);
    }
    void OnTimer(int id) override { ++ticks[id]; }
    // The key handlers rebuild a message from their arguments and leave the window unset, so tests
    // may compare type, key, repeat and flags but not the window.
    void OnKeyDown(int vk, bool repeat, unsigned flags) override
    {
        Message m;
        m.type = MSG_KEY_DOWN;
        m.key = vk;
        m.repeat = repeat;
        m.flags = flags;
        got.push_back(m);
    }
    void OnKeyUp(int vk, unsigned flags) override
    {
        Message m;
        m.type = MSG_KEY_UP;
        m.key = vk;
        m.flags = flags;
        got.push_back(m);
    }
    void OnChar(char16_t c) override
    {
        Message m;
        m.type = MSG_CHAR;
        m.key = c;
        got.push_back(m);
    }
    // The pen messages are filled by position: type, window, key, repeat, point, flags. The point
    // is kept as the handler got it, in this window's own coordinates.
    void OnPenDown(Point p, unsigned f) override { got.push_back(Message{MSG_PEN_DOWN, this, 0, false, p, f}); }
    void OnPenMove(Point p, unsigned f) override { got.push_back(Message{MSG_PEN_MOVE, this, 0, false, p, f}); }
    void OnPenUp(Point p, unsigned f) override { got.push_back(Message{MSG_PEN_UP, this, 0, false, p, f}); }
};

// Members are destroyed in reverse order, so the view goes before the dialog that is its parent.
// Keep the dialog declared first.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformSetScale(1);
        ASSERT_TRUE(dialog.CreateTopLevel());
        // The rectangle holds edges, not a size: 10 to 50 and 20 to 50 make a view of 40 by 30.
        ASSERT_TRUE(view.Create(&dialog, Rect{10, 20, 50, 50}, 1014));
        // Lets the first paints happen now, so that a test counting paints starts from a settled
        // window.
        TestFlush();
    }
    RecordingDialog dialog;
    View view;
};

TEST_F(WindowTest, PaintDrawsIntoTheBackingImageAtLogicalSize)
{
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, 240, 268}));
    // Only a minimum is asked for, because how often a new window is painted is not part of the
    // contract.
    EXPECT_GE(view.paints, 1);
    EXPECT_EQ(view.GetImagePixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(view.GetImagePixel(39, 0), RGB(255, 0, 0));
    EXPECT_EQ(view.GetImagePixel(5, 5), kWhite) << "default erase fills white";
    EXPECT_EQ(dialog.GetImagePixel(0, 0), RGB(10, 20, 30));
}

TEST_F(WindowTest, InvalidateWithAndWithoutErase)
{
    // The counts are compared with the values at the start, since creating the window has already
    // raised them.
    const int erases = view.erases;
    const int paints = view.paints;
    view.Invalidate(false);
    EXPECT_TRUE(view.IsInvalid());
    view.UpdateNow();
    EXPECT_FALSE(view.IsInvalid());
    EXPECT_EQ(view.paints, paints + 1);
    EXPECT_EQ(view.erases, erases);
    view.Invalidate(true);
    // The requests merge until the next paint. With the one paint above this makes two in all, but
    // a single erase, as the first invalidation asked for none.
    view.Invalidate(true); // two invalidations, one paint
    TestFlush();
    EXPECT_EQ(view.paints, paints + 2);
    EXPECT_EQ(view.erases, erases + 1);
}

TEST_F(WindowTest, HiddenWindowsPaintWhenShown)
{
    view.Hide();
    const int paints = view.paints;
    // The request made while hidden is kept rather than dropped, and showing the window gives one
    // paint for it, not two.
    view.Invalidate();
    TestFlush();
    EXPECT_EQ(view.paints, paints);
    view.Show();
    TestFlush();
    EXPECT_EQ(view.paints, paints + 1);
}

TEST_F(WindowTest, DrawingOutsidePaintGoesToTheSamePixels)
{
    const COLORREF before = view.GetImagePixel(3, 5);
    {
        CDeviceContext dc(view);
        ASSERT_TRUE(dc.IsValid());
        dc.SetMixMode(MIX_XOR);
        // On white, XOR with this pen gives (34, 204, 34), as 255 ^ 221 = 34 and 255 ^ 51 = 204. A
        // second pass with the same pen gives white again.
        dc.SelectPen(CPen(1, RGB(221, 51, 221)));
        dc.MoveTo(3, 5);
        {
            // A second context open at the same time.
            CDeviceContext inner(view);
            // The point lies off the line on row 5. The outer context must keep its pen, mix mode
            // and position (3, 5) while the inner one draws, or the LineTo below goes wrong.
            inner.SetPixel(30, 20, RGB(1, 1, 1));
        }
        dc.LineTo(20, 5);
    }
    EXPECT_NE(view.GetImagePixel(3, 5), before);
    EXPECT_EQ(view.GetImagePixel(30, 20), RGB(1, 1, 1));
    {
        // Repeats the line in a new context, so the undoing depends on the pixels alone and not on
        // anything kept in the first context.
        CDeviceContext dc(view);
        dc.SetMixMode(MIX_XOR);
        dc.SelectPen(CPen(1, RGB(221, 51, 221)));
        dc.MoveTo(3, 5);
        dc.LineTo(20, 5);
    }
    EXPECT_EQ(view.GetImagePixel(3, 5), before) << "what XOR draws twice disappears";
}

TEST_F(WindowTest, MoveResizesTheImageAndSendsSize)
{
    view.Move(0, 0, 100, 60);
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 100, 60}));
    // Window rectangles are in screen coordinates, and the dialog's client area starts at row 26:
    // the view's rows 0 to 60 become 26 to 86.
    EXPECT_EQ(view.GetWindowRect(), (Rect{0, 26, 100, 86}));
    TestFlush();
    EXPECT_EQ(view.GetImagePixel(99, 0), RGB(255, 0, 0));
    // Column 99 is the last of the enlarged image; reading beyond it gives the invalid colour
    // rather than a stale pixel.
    EXPECT_EQ(view.GetImagePixel(100, 0), COLOR_INVALID);
    EXPECT_EQ(dialog.GetWindowRect(), (Rect{0, 26, 240, 294})) << "a 268-row client does not reach row 320";
}

TEST_F(WindowTest, ResizingTheTopLevelWindowLaysOutAgain)
{
    // Drops the sizes reported while the dialog was created. More than one may follow the resize,
    // so only the last is compared.
    dialog.sizes.clear();
    TestResizeClient(dialog, 300, 294);
    ASSERT_FALSE(dialog.sizes.empty());
    EXPECT_EQ(dialog.sizes.back(), (Size{300, 294}));
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, 300, 294}));
    // The client area starts at row 26, and 26 + 294 = 320.
    EXPECT_EQ(dialog.GetWindowRect().bottom, 320);
}

TEST_F(WindowTest, ScaleChangesNeitherCoordinatesNorImages)
{
    PlatformSetScale(2);
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, 240, 268}));
    // Only the Qt widget grows, from 40 to 80 pixels; the rectangles above stay in logical units.
    EXPECT_EQ(view.Impl()->widget->width(), 80);
    view.got.clear();
    // The helpers take logical points, which must come back unchanged although the widget is now
    // twice as large.
    TestPenDown(view, Point{7, 9});
    TestPenMove(view, Point{8, 9}, PEN_FLAG_LEFT);
    TestPenUp(view, Point{8, 10});
    ASSERT_EQ(view.got.size(), 3u);
    EXPECT_EQ(view.got[0].point, (Point{7, 9}));
    EXPECT_EQ(view.got[0].flags & PEN_FLAG_LEFT, unsigned(PEN_FLAG_LEFT));
    EXPECT_EQ(view.got[1].point, (Point{8, 9}));
    EXPECT_EQ(view.got[2].type, MSG_PEN_UP);
    // By the time the pen-up arrives the button is no longer held, so the left flag is gone.
    EXPECT_EQ(view.got[2].flags & PEN_FLAG_LEFT, 0u);
    view.Invalidate();
    TestFlush();
    EXPECT_EQ(view.GetImagePixel(39, 0), RGB(255, 0, 0));
    PlatformSetScale(1);
}

TEST_F(WindowTest, PenMovesArriveWithoutTheButtonAndWithCtrl)
{
    view.got.clear();
    TestPenMove(view, Point{4, 4});
    TestPenDown(view, Point{5, 5}, PEN_FLAG_CTRL);
    ASSERT_EQ(view.got.size(), 2u);
    EXPECT_EQ(view.got[0].type, MSG_PEN_MOVE);
    EXPECT_EQ(view.got[0].flags, 0u);
    // Pressing adds the left flag by itself; the test passed only Ctrl.
    EXPECT_EQ(view.got[1].flags, unsigned(PEN_FLAG_LEFT | PEN_FLAG_CTRL));
    TestPenUp(view, Point{5, 5});
}

TEST_F(WindowTest, CapturedPenReportsToTheCapturingWindow)
{
    View other;
    ASSERT_TRUE(other.Create(&dialog, Rect{100, 100, 140, 140}, 7));
    view.SetCapture();
    view.got.clear();
    TestPenMove(other, Point{1, 2}, PEN_FLAG_LEFT);
    ASSERT_EQ(view.got.size(), 1u);
    // The point (1, 2) of the other window is (101, 102) in the dialog, and less the view's origin
    // (10, 20) that is (91, 82).
    EXPECT_EQ(view.got[0].point, (Point{91, 82})) << "in the capturing window's coordinates";
    EXPECT_TRUE(other.got.empty());
    view.ReleaseCapture();
    // With the capture released the same kind of move goes to the window under the pen again.
    TestPenMove(other, Point{1, 2});
    EXPECT_EQ(other.got.size(), 1u);
}

TEST_F(WindowTest, TimersTickByIdentifierUntilKilled)
{
    // While this clock exists, time passes only through Advance, which makes the tick counts
    // exact. It is made before the timers are set.
    CManualTimerClock clock;
    ASSERT_TRUE(view.SetTimer(1, 10));
    ASSERT_TRUE(view.SetTimer(3, 25));
    // In 200 ms this ticks 200 / 25 = 8 times.
    clock.Advance(200);
    EXPECT_EQ(view.ticks[1], 20);
    EXPECT_EQ(view.ticks[3], 8);
    view.KillTimer(1);
    clock.Advance(60);
    EXPECT_EQ(view.ticks[1], 20);
    // Time now stands at 260, and the ticks due at 225 and 250 have been added to the 8.
    EXPECT_EQ(view.ticks[3], 10);
    EXPECT_TRUE(view.HasTimer(3));
    ASSERT_TRUE(view.SetTimer(4, 0)); // no faster than every 10 ms
    clock.Advance(100);
    EXPECT_EQ(view.ticks[4], 10);
    ASSERT_TRUE(view.SetTimer(3, 50)); // setting it again restarts it at the new pace
    clock.Advance(100);
    // Timer 3 had 10 ticks at 260, then 275, 300, 325 and 350 made 14. Set again at 360 with 50
    // ms, it ticks at 410 and 460, which makes 16.
    EXPECT_EQ(view.ticks[3], 16);
    // Timers 3 and 4 are left. Setting timer 3 again replaced it and did not add another.
    EXPECT_EQ(clock.Running(), 2);
    view.Destroy(); // a destroyed window's timers stop with it
    EXPECT_EQ(clock.Running(), 0);
    clock.Advance(60);
    EXPECT_FALSE(view.HasTimer(3));
    EXPECT_EQ(view.ticks[3], 16);
}

TEST_F(WindowTest, TimersDueTogetherTickInTheOrderTheyWereStarted)
{
    struct Recorder : View {
        std::vector<int> order;
        void OnTimer(int id) override { order.push_back(id); }
    };
    Recorder r;
    ASSERT_TRUE(r.Create(&dialog, Rect{0, 0, 10, 10}, 8));
    CManualTimerClock clock;
    // The timer started first has the higher identifier and the longer interval, so the order
    // below cannot come from sorting by identifier.
    ASSERT_TRUE(r.SetTimer(5, 20));
    ASSERT_TRUE(r.SetTimer(2, 10));
    clock.Advance(20);
    // Timer 2 ticks alone at 10. At 20 both are due, and 5 goes first because it was started
    // first; sorted by identifier the list would be 2, 2, 5.
    EXPECT_EQ(r.order, (std::vector<int>{2, 5, 2}));
    EXPECT_EQ(clock.Now(), 20u);
}

TEST_F(WindowTest, WithoutAManualClockTimersFollowTheWallClock)
{
    ASSERT_TRUE(view.SetTimer(1, 10));
    // However slow the machine, two ticks come within a few seconds.
    for (int waited = 0; waited < 5000 && view.ticks[1] < 2; waited += 20)
        TestRunFor(20);
    EXPECT_GE(view.ticks[1], 2);
    view.KillTimer(1);
}

// Commands found by a table, and what no window takes goes to the application.
class CommandWindow : public CWindow {
public:
    std::vector<int> ran;
    void OnAdd() { ran.push_back(1); }
    void OnRemove() { ran.push_back(2); }
    void OnChanged() { ran.push_back(3); }
    // The third field is the notification code. Entries without one answer to code 0, as the rows
    // of the dispatch test show.
    static constexpr CommandEntry<CommandWindow> kCommands[] = {
        {32779, &CommandWindow::OnAdd},
        {32780, &CommandWindow::OnRemove},
        {1000, &CommandWindow::OnChanged, NOTIFY_CHANGE},
    };
    // The result tells whether an entry matched both identifier and code; on false the command
    // goes on to the application.
    bool OnCommand(int id, int code) override { return DispatchCommand(this, kCommands, id, code); }
};

// Stands in as the application for as long as it exists. It takes whatever command reaches it and
// notes a message before deciding on it, so swallowed keys are recorded as well.
class RecordingApp : public CApplication {
public:
    std::vector<int> commands;
    std::vector<Message> filtered;
    bool swallowKeys = false;
    bool OnCommand(int id, int) override
    {
        commands.push_back(id);
        return true;
    }
    bool FilterMessage(const Message& msg) override
    {
        filtered.push_back(msg);
        if (swallowKeys && msg.type == MSG_KEY_DOWN)
            return true;
        return CApplication::FilterMessage(msg);
    }
};

TEST(CommandTable, DispatchesByIdentifierAndCode)
{
    RecordingApp app;
    CommandWindow w;
    ASSERT_TRUE(w.Create(nullptr, Rect{0, 0, 20, 20}, 0));
    struct Row {
        int id;
        int code;
        std::vector<int> ran;
        std::vector<int> toApp;
    };
    const Row rows[] = {
        {32779, 0, {1}, {}},     {32780, 0, {2}, {}}, {1000, NOTIFY_CHANGE, {3}, {}},
        {1000, 0, {}, {1000}}, // right identifier, other code
        {57664, 0, {}, {57664}},
    };
    for (const Row& r : rows) {
        // Both lists are emptied for each row, so a command handled by the window and also passed
        // on to the application would show up.
        w.ran.clear();
        app.commands.clear();
        w.PostCommand(r.id, r.code);
        EXPECT_TRUE(w.ran.empty()) << "posted commands wait for the loop";
        TestFlush();
        EXPECT_EQ(w.ran, r.ran) << r.id;
        EXPECT_EQ(app.commands, r.toApp) << r.id;
    }
}

TEST(KeyMapping, DesktopKeysBecomeTheHandheldsCodes)
{
    struct Row {
        int qt;
        int vk;
    };
    const Row rows[] = {
        {Qt::Key_F2, 0xC2},      {Qt::Key_F3, 0xC3},    {Qt::Key_F4, 0xC4},         {Qt::Key_Escape, 0x1B},
        {Qt::Key_Return, 0x0D},  {Qt::Key_Enter, 0x0D}, {Qt::Key_Tab, 0x09},        {Qt::Key_Shift, 0x10},
        {Qt::Key_Control, 0x11}, {Qt::Key_A, 'A'},      {Qt::Key_Z, 'Z'},           {Qt::Key_5, '5'},
        {Qt::Key_F1, 0x70},      {Qt::Key_F5, 0x74},    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Left, 0x25},
        {Qt::Key_Delete, 0x2E},
    };
    for (const Row& r : rows)
        EXPECT_EQ(platform::VirtualKeyFromQt(r.qt), r.vk) << "Qt key " << std::hex << r.qt;
    // The round trip starts from the handheld's code, because Return and Enter share 0x0D and the
    // way back can give only one of them.
    for (int vk : {0xC2, 0xC3, 0xC4, 0x1B, 0x0D, 0x09, 0x10, 0x11, int('A'), int('7'), 0x70, 0x7B})
        EXPECT_EQ(platform::VirtualKeyFromQt(platform::QtKeyFromVirtualKey(vk)), vk) << "round trip " << vk;
}

TEST_F(WindowTest, KeyDownRepeatsKeyUpComesOnceAndCharactersFollow)
{
    view.got.clear();
    TestKeyDown(view, KEY_APP3);
    TestKeyDown(view, KEY_APP3, true);
    // A held key on the desktop sends release and press pairs marked as repeats.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, QString(), true);
    // The release marked as a repeat must not reach the view as a key-up, since the key is still
    // held.
    QCoreApplication::sendEvent(view.Impl()->widget, &repeatUp);
    TestKeyUp(view, KEY_APP3);
    TestTypeChar(view, u'}');
    // Two key-downs and one key-up for the held key, then key-down, character and key-up for the
    // typed one.
    ASSERT_EQ(view.got.size(), 6u);
    EXPECT_EQ(view.got[0].type, MSG_KEY_DOWN);
    EXPECT_EQ(view.got[0].key, 0xC3);
    EXPECT_FALSE(view.got[0].repeat);
    EXPECT_TRUE(view.got[1].repeat);
    EXPECT_EQ(view.got[2].type, MSG_KEY_UP);
    EXPECT_EQ(view.got[3].type, MSG_KEY_DOWN);
    EXPECT_EQ(view.got[3].key, KEY_OEM_CLOSE_BRACKET);
    EXPECT_EQ(view.got[4].type, MSG_CHAR);
    EXPECT_EQ(view.got[4].key, u'}');
    EXPECT_EQ(view.got[5].type, MSG_KEY_UP);
}

TEST_F(WindowTest, CtrlAndShiftStateFollowTheKeys)
{
    TestKeyDown(view, KEY_CONTROL);
    EXPECT_TRUE(IsKeyDown(KEY_CONTROL));
    EXPECT_FALSE(IsKeyDown(KEY_SHIFT));
    view.got.clear();
    // No flag is passed here; the Ctrl flag expected below comes from the key that is still held.
    TestPenDown(view, Point{1, 1});
    ASSERT_EQ(view.got.size(), 1u);
    EXPECT_EQ(view.got[0].flags & PEN_FLAG_CTRL, unsigned(PEN_FLAG_CTRL));
    TestPenUp(view, Point{1, 1});
    TestKeyUp(view, KEY_CONTROL);
    EXPECT_FALSE(IsKeyDown(KEY_CONTROL));
    TestKeyDown(view, KEY_SHIFT);
    EXPECT_TRUE(IsKeyDown(KEY_SHIFT));
    TestKeyUp(view, KEY_SHIFT);
    EXPECT_FALSE(IsKeyDown(KEY_SHIFT));
}

TEST_F(WindowTest, TheApplicationFilterSeesEveryKeyDownFirst)
{
    RecordingApp app;
    view.got.clear();
    TestKeyDown(view, 'A');
    // At least one, because the filter may be shown the character as well as the key-down.
    ASSERT_GE(app.filtered.size(), 1u);
    EXPECT_EQ(app.filtered[0].type, MSG_KEY_DOWN);
    EXPECT_EQ(app.filtered[0].window, &view);
    EXPECT_EQ(view.got.size(), 2u) << "key-down and its character";
    app.swallowKeys = true;
    view.got.clear();
    TestKeyDown(view, 'B');
    // Swallowing the key-down also removes the character that would have followed it.
    EXPECT_TRUE(view.got.empty());
}

TEST_F(WindowTest, DialogTurnsReturnIntoOkAndEscapeIntoCancel)
{
    struct OkDialog : RecordingDialog {
        int ok = 0;
        int cancel = 0;
        // These overrides count instead of closing the dialog, so it is still there for the second
        // key.
        void OnOK() override { ++ok; }
        void OnCancel() override { ++cancel; }
    } d;
    ASSERT_TRUE(d.CreateTopLevel());
    View v;
    ASSERT_TRUE(v.Create(&d, Rect{0, 0, 10, 10}, 5));
    TestKeyDown(v, KEY_RETURN);
    TestKeyDown(v, KEY_ESCAPE);
    EXPECT_EQ(d.ok, 1);
    EXPECT_EQ(d.cancel, 1);
    // The dialog takes both keys before the focused child sees them.
    EXPECT_TRUE(v.got.empty());
}

TEST(ModalRun, EndsWithTheCodeGivenToEndModal)
{
    struct Quick : CDialog {
        bool OnInitialise() override
        {
            // The run can end only from inside its own loop, so a timer started here calls
            // EndModal once the loop is going.
            SetTimer(1, 5);
            return true;
        }
        void OnTimer(int) override
        {
            KillTimer(1);
            EndModal(42);
        }
    } d;
    EXPECT_EQ(d.RunModal(), 42);
    EXPECT_FALSE(d.IsInModalRun());
    EXPECT_FALSE(d.IsShown());
}

// Long work in a handler watches the keyboard through the poll; nothing is
// re-entered, and what was kept back arrives afterwards.
class BusyView : public View {
public:
    // Depth counts the handlers now running in this view and maxDepth the most at one time. It
    // stays at 1 as long as no handler starts inside another.
    int depth = 0;
    int maxDepth = 0;
    bool sawKey = false;
    int ticksDuringWork = 0;
    void OnTimer(int id) override
    {
        Enter();
        View::OnTimer(id);
        Leave();
    }
    void OnKeyDown(int vk, bool repeat, unsigned flags) override
    {
        Enter();
        View::OnKeyDown(vk, repeat, flags);
        Leave();
    }
    void OnPaint(CDeviceContext& dc) override
    {
        Enter();
        View::OnPaint(dc);
        Leave();
    }
    bool OnCommand(int, int) override
    {
        Enter();
        // Starts a timer and asks for a paint on purpose: both become due during the work below,
        // and either would raise maxDepth if the poll let it through.
        SetTimer(9, 5);
        Invalidate();
        const int ticksBefore = ticks[9];
        const uint32_t start = GetTickCountMs();
        // The unsigned difference stays right even if the tick count wraps round to 0 during the
        // wait.
        while (GetTickCountMs() - start < 150)
            if (PlatformPollInput())
                sawKey = true;
        // Compared with the count from before the loop, so the difference is 0 only if no tick was
        // delivered during the work.
        ticksDuringWork = ticks[9] - ticksBefore;
        KillTimer(9);
        Leave();
        return true;
    }
    // Enter and Leave must be called in pairs in each handler, or later calls would seem nested.
    void Enter() { maxDepth = std::max(maxDepth, ++depth); }
    void Leave() { --depth; }
};

TEST_F(WindowTest, PollingTakesKeysWithoutReenteringHandlers)
{
    RecordingApp app;
    BusyView busy;
    ASSERT_TRUE(busy.Create(&dialog, Rect{0, 0, 30, 30}, 9));
    TestFlush();
    busy.got.clear();
    app.filtered.clear();
    // The command is posted first, so the key is still waiting in the queue when the work begins
    // and only the poll can find it.
    busy.PostCommand(1);
    busy.PostKeyDown(KEY_ESCAPE);
    QCoreApplication::sendPostedEvents(nullptr, 0); // runs the command; the key waits behind it
    EXPECT_TRUE(busy.sawKey);
    ASSERT_FALSE(app.filtered.empty());
    EXPECT_EQ(app.filtered[0].key, KEY_ESCAPE);
    EXPECT_EQ(busy.ticksDuringWork, 0);
    EXPECT_TRUE(busy.got.empty()) << "the key reaches the window only after the work";
    TestFlush();
    EXPECT_EQ(busy.maxDepth, 1);
    // The key taken by the poll was held back, not lost: it arrives once, after the command has
    // returned.
    ASSERT_EQ(busy.got.size(), 1u);
    EXPECT_EQ(busy.got[0].key, KEY_ESCAPE);
    int filteredEscapes = 0;
    // The key passes the filter during the poll, and delivering it later must not show it to the
    // filter again.
    for (const Message& m : app.filtered)
        if (m.type == MSG_KEY_DOWN && m.key == KEY_ESCAPE)
            ++filteredEscapes;
    EXPECT_EQ(filteredEscapes, 1) << "the filter sees the key once";
}

TEST(Clock, TicksAreMillisecondsAndSleepWaits)
{
    const uint32_t a = GetTickCountMs();
    SleepMs(30);
    const uint32_t b = GetTickCountMs();
    EXPECT_GE(b - a, 30u);
    // The upper bound is loose for slow machines, yet still catches a wrong unit: 30 ms counted in
    // microseconds would be 30000.
    EXPECT_LT(b - a, 1000u);
}

TEST(Clock, CoarseTicksFollowThePreciseOnesClosely)
{
    // The coarse clock lags by at most a kernel tick (a few milliseconds)
    // and never runs ahead.
    for (int round = 0; round < 5; ++round) {
        // The coarse reading is taken between two precise ones, so it can be held against both.
        const uint32_t before = GetTickCountMs();
        const uint32_t coarse = GetCoarseTickCountMs();
        const uint32_t after = GetTickCountMs();
        // The cast makes a small lead or lag a small signed number, even across a wrap. With after
        // = 100 and coarse = 96 the result is -4, which passes.
        EXPECT_LE(static_cast<int32_t>(coarse - after), 1) << "round " << round;
        EXPECT_LE(static_cast<int32_t>(before - coarse), 25) << "round " << round;
        // The pause moves each round to another point within the coarse clock's step.
        SleepMs(7);
    }
}

} // namespace

namespace {

class FocusView : public View {
public:
    int gained = 0;
    int lost = 0;
    void OnSetFocus() override { ++gained; }
    void OnKillFocus() override { ++lost; }
};

TEST_F(WindowTest, FocusMovesBetweenWindowsWithTheirHandlers)
{
    // The fixture leaves the dialog hidden, and Qt gives the keyboard focus only within a shown,
    // active window.
    dialog.Show();
    FocusView a;
    FocusView b;
    ASSERT_TRUE(a.Create(&dialog, Rect{0, 100, 20, 120}, 1));
    ASSERT_TRUE(b.Create(&dialog, Rect{30, 100, 50, 120}, 2));
    TestFlush();
    a.SetFocus();
    // Focus changes are flushed before the check, so the handlers have run by the time their
    // counts are read.
    TestFlush();
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(CWindow::GetFocus(), &a);
    EXPECT_EQ(a.gained, 1);
    b.SetFocus();
    TestFlush();
    EXPECT_TRUE(b.HasFocus());
    EXPECT_FALSE(a.HasFocus());
    // The window that loses the focus is told as well, and the earlier gain is not counted twice.
    EXPECT_EQ(a.lost, 1);
    EXPECT_EQ(b.gained, 1);
}

TEST_F(WindowTest, ScrollPixelsMovesTheImageAndInvalidatesTheFreedBand)
{
    {
        CDeviceContext dc(view);
        // Gives each row its own colour, row y being (y, 0, 0), so that after a scroll a pixel
        // tells which row it came from.
        for (int y = 0; y < 30; ++y)
            dc.FillSolidRect(Rect{0, y, 40, y + 1}, RGB(y, 0, 0));
    }
    view.ScrollPixels(0, -1);
    // Moving up by one puts row y + 1 in row y. Row 29 has no row below it to copy, so it is left
    // out here and must be invalid instead.
    for (int y = 0; y < 29; ++y)
        EXPECT_EQ(view.GetImagePixel(5, y), RGB(y + 1, 0, 0)) << "row " << y;
    EXPECT_TRUE(view.IsInvalid()) << "the last row is to be drawn again";
    const Rect band{0, 20, 40, 30};
    // Paints the freed row first, so that nothing is pending when the band is scrolled.
    view.UpdateNow();
    view.ScrollPixels(0, 2, &band, nullptr);
    EXPECT_EQ(view.GetImagePixel(5, 19), RGB(20, 0, 0)) << "outside the scrolled band";
    // Row 24 received row 22, which has held the colour 23 since the first scroll. Row 19 lies
    // above the band and keeps its 20.
    EXPECT_EQ(view.GetImagePixel(5, 24), RGB(23, 0, 0));
}

TEST_F(WindowTest, SaveImageComposesTheControlsOfADialog)
{
    const std::string path = ::testing::TempDir() + "grafivo-dialog.png";
    ASSERT_TRUE(dialog.SaveImage(path));
    CPixelImage saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_EQ(saved.Width(), 240);
    EXPECT_EQ(saved.Height(), 268);
    EXPECT_EQ(saved.GetPixel(200, 200), RGB(10, 20, 30)) << "the dialog's own paint";
    // The view sits at (10, 20) in the dialog, so its top left pixel must cover the dialog's own
    // colour there.
    EXPECT_EQ(saved.GetPixel(10, 20), RGB(255, 0, 0)) << "the child view's first row";
    std::vector<uint32_t> pixels(40 * 30);
    ASSERT_TRUE(view.CopyImage(pixels.data(), 40, 30));
    EXPECT_EQ(pixels[0], RGB(255, 0, 0));
    // The buffer has room for 40 * 30 = 1200 pixels and a width of 41 would need 1230, so the
    // refusal has to come before anything is written.
    EXPECT_FALSE(view.CopyImage(pixels.data(), 41, 30)) << "the size must match";
}

} // namespace

namespace {

TEST_F(WindowTest, CursorPositionFollowsThePenInScreenCoordinates)
{
    TestPenMove(view, Point{5, 7});
    // The view's (5, 7) plus its place (10, 20) is (15, 27) in the dialog, and the client area's
    // start at row 26 makes it (15, 53).
    EXPECT_EQ(GetCursorScreenPos(), (Point{15, 26 + 27})) << "view at (10, 20) of a client placed at row 26";
    EXPECT_EQ(view.ScreenToClient(GetCursorScreenPos()), (Point{5, 7}));
}

} // namespace

namespace {

// Whether some s x s block of the image holds more than one colour: an image
// drawn at the screen's resolution, not enlarged from logical pixels.
bool HasFinerDetailThanBlocks(const QImage& image, int s)
{
    // Each pixel is compared with the top left one of its block. Incomplete blocks at the right
    // and bottom edges are left out, and with s = 1 the answer is always false.
    for (int y = 0; y + s <= image.height(); y += s)
        for (int x = 0; x + s <= image.width(); x += s)
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i)
                    if (image.pixel(x + i, y + j) != image.pixel(x, y))
                        return true;
    return false;
}

TEST_F(WindowTest, LabelsAreDrawnAtTheScreensResolutionAndRepaintWhole)
{
    PlatformSetScale(2);
    CStaticControl changed, fresh;
    ASSERT_TRUE(changed.Create(&dialog, Rect{2, 200, 16, 214}, 50));
    ASSERT_TRUE(fresh.Create(&dialog, Rect{20, 200, 34, 214}, 51));
    changed.SetWindowText(u"X:");
    fresh.SetWindowText(u"U:");
    // Makes sure the first text is really drawn; otherwise the second would simply replace it and
    // no old pixels could be left behind.
    TestFlush();
    changed.SetWindowText(u"U:");
    TestFlush();
    const QImage& a = changed.Impl()->image;
    const QImage& b = fresh.Impl()->image;
    // The controls are 14 by 14 logical pixels, so at scale 2 their images are 28 by 28.
    ASSERT_EQ(a.size(), QSize(28, 28));
    EXPECT_TRUE(HasFinerDetailThanBlocks(b, 2));
    // One label had another text before and the other did not. Equal images mean that the
    // background was cleared before the new text was drawn.
    EXPECT_TRUE(a == b) << "the old text is gone once the new one is drawn";
    PlatformSetScale(1);
}

} // namespace
