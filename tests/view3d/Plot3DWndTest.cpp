/*
 * Drives the 3D view window with simulated pen, key, wheel and focus events and checks the view
 * values, the 16-bit frame buffer and the pixels of the backing image. The fixture builds a host,
 * a top window and a view and sets up the display, so the tests that use it start from a view
 * ready to paint. A test then changes the view or the fields of the fake host, calls Paint for one
 * synchronous frame and measures the result, mostly with InkPixels. Screen scale and display depth
 * are set outside the view, so the tests that change them put them back before an assertion can
 * end the test. The last test leaves the view out and works on the direct display functions with a
 * window of its own.
 */
#include "view3d/Plot3DWnd.h"

#include "FakePlot3DHost.h"
#include "engine3d/PixelFormat.h"
#include "platform/GX.h"
#include "platform/Keys.h"
#include "platform/PlatformTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class Plot3DView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.Create(nullptr, Rect{0, 0, 240, 268}, 0));
        // The view ends at row 161 of a window 268 high. The free rows below it leave room for the
        // second field of the focus test.
        ASSERT_TRUE(view.Create(&top, Rect{0, 0, 240, 161}, 1015));
        view.SetupDisplay();
    }
    void TearDown() override
    {
        // A test may end with a modifier held: ShiftDuringARotationZoomsFromThereWithoutAJump
        // never lets go of Shift. Releasing both keys here keeps that from reaching the next test.
        TestKeyUp(view, KEY_SHIFT);
        TestKeyUp(view, KEY_CONTROL);
    }

    // UpdateNow paints before it returns, so a test can read pixels and counters on the next line.
    // One call is one frame, which the tests of the reopen count and the frame index rely on.
    void Paint()
    {
        view.Invalidate(false);
        view.UpdateNow();
    }

    // Pixels of the backing image that are neither white nor nearly so.
    int InkPixels(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                COLORREF c = view.GetImagePixel(x, y);
                // One channel below 200 is enough, so a bright but saturated colour such as (255,
                // 0, 0) counts as ink. The right and bottom limits are exclusive, and most callers
                // start at row 16 to leave out the rows of the readout.
                n += GetRed(c) < 200 || GetGreen(c) < 200 || GetBlue(c) < 200;
            }
        return n;
    }

    // The order matters: scoped and view are both built from host, and members are destroyed in
    // reverse, so host has to come first to outlive them.
    FakePlot3DHost host;
    ScopedCurveHost scoped{host};
    CWindow top;
    CPlot3DWnd view{&host};
};

TEST_F(Plot3DView, ConstructionValues)
{
    // This view has no host and no window, so the values checked are those of the constructor
    // alone.
    CPlot3DWnd fresh;
    EXPECT_EQ(fresh.MouseMode(), PLOT3D_ROTATE);
    EXPECT_TRUE(fresh.ShowGrid());
    EXPECT_TRUE(fresh.ShowAxes());
    EXPECT_EQ(fresh.ReopenCount(), 1);
    EXPECT_EQ(fresh.View().offsetZ, 35.0f);
    EXPECT_EQ(fresh.View().rotX, 0.0f);
}

TEST_F(Plot3DView, SetupSizesTheBufferOneBorderWiderOnEachSide)
{
    // With a border of 1 the buffer is 242 by 163 for a client of 240 by 161. The display itself
    // keeps the client's width, as the check of cxWidth shows.
    EXPECT_EQ(view.BufferWidth(), 240 + 2 * GXGetSystemMetric(GX_METRIC_BORDER_WIDTH));
    EXPECT_EQ(view.BufferHeight(), 161 + 2 * GXGetSystemMetric(GX_METRIC_BORDER_HEIGHT));
    EXPECT_FALSE(view.Suspended());
    EXPECT_EQ(view.ReopenCount(), 4);
    EXPECT_EQ(view.DisplayProperties().cBPP, 16);
    EXPECT_EQ(view.DisplayProperties().cxWidth, 240u);
    EXPECT_TRUE(GXIsInputOpen());
}

// One drag: the mode and modifiers held throughout, the distance from pen-down to pen-up in
// pixels, and the change expected in each view value. A zero is checked too: that value must stay
// as it was.
struct DragCase {
    const char* name;
    int mode;
    unsigned modifiers;
    int dx, dy;
    // Changes of rotY, rotX, offsetX, offsetY, offsetZ.
    float dRotY, dRotX, dOffsetX, dOffsetY, dOffsetZ;
};

class Plot3DDrags : public Plot3DView, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Plot3DDrags, ChangesFromTheValuesAtPenDown)
{
    const DragCase& c = GetParam();
    Plot3DViewValues start;
    // The start values are all different and not zero, so a drag that resets a value or writes to
    // the wrong one is noticed.
    start.rotY = 12.0f;
    start.rotX = -7.0f;
    start.offsetX = 0.5f;
    start.offsetY = -0.25f;
    start.offsetZ = 30.0f;
    view.SetView(start);
    view.SetMouseMode(c.mode);
    const Point down{100, 80};
    TestPenDown(view, down, c.modifiers);
    // Halfway first: the result depends on the anchor only.
    TestPenMove(view, Point{down.x + c.dx / 2, down.y + c.dy / 2}, c.modifiers);
    // Each move must be measured from pen-down and applied to the values held then. For the case
    // of 30 to the right, rotY goes from 12 to 27 and then to 42; adding each distance to the
    // current value would give 12 + 15 + 30 = 57.
    TestPenMove(view, Point{down.x + c.dx, down.y + c.dy}, c.modifiers);
    TestPenUp(view, Point{down.x + c.dx, down.y + c.dy}, c.modifiers);
    const Plot3DViewValues& v = view.View();
    EXPECT_FLOAT_EQ(v.rotY, start.rotY + c.dRotY);
    EXPECT_FLOAT_EQ(v.rotX, start.rotX + c.dRotX);
    EXPECT_FLOAT_EQ(v.offsetX, start.offsetX + c.dOffsetX);
    EXPECT_FLOAT_EQ(v.offsetY, start.offsetY + c.dOffsetY);
    EXPECT_FLOAT_EQ(v.offsetZ, start.offsetZ + c.dOffsetZ);
    EXPECT_EQ(v.rotZ, 0.0f);
}

// The expected numbers follow from fixed rates: 1 per pixel for rotation, 0.05 per pixel for
// panning with y reversed, and -0.4 per pixel for zoom, so 10 pixels to the right give -4. The
// name of a case becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plot3DDrags,
    ::testing::Values(DragCase{"rotate_30_right_10_down", PLOT3D_ROTATE, 0, 30, 10, 30, 10, 0, 0, 0},
                      DragCase{"pan_20_right_20_down", PLOT3D_PAN, 0, 20, 20, 0, 0, 1.0f, -1.0f, 0},
                      DragCase{"zoom_10_right", PLOT3D_ZOOM, 0, 10, 0, 0, 0, 0, 0, -4.0f},
                      DragCase{"zoom_10_left", PLOT3D_ZOOM, 0, -10, 0, 0, 0, 0, 0, 4.0f},
                      // Zoom follows x only.
                      DragCase{"zoom_ignores_y", PLOT3D_ZOOM, 0, 0, 25, 0, 0, 0, 0, 0},
                      DragCase{"ctrl_pans", PLOT3D_ROTATE, PEN_FLAG_CTRL, 20, 20, 0, 0, 1.0f, -1.0f, 0},
                      DragCase{"shift_zooms", PLOT3D_PAN, PEN_FLAG_SHIFT, 10, 10, 0, 0, 0, 0, -4.0f},
                      DragCase{"shift_wins_over_ctrl", PLOT3D_ROTATE, PEN_FLAG_SHIFT | PEN_FLAG_CTRL, 10, 10, 0, 0, 0,
                               0, -4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Plot3DView, ShiftDuringARotationZoomsFromThereWithoutAJump)
{
    view.SetMouseMode(PLOT3D_ROTATE);
    TestPenDown(view, Point{10, 10});
    TestPenMove(view, Point{40, 10});
    EXPECT_FLOAT_EQ(view.View().rotY, 30.0f);
    // The key press makes the present point and view the new start of the drag. The move to the
    // same point (40, 10) therefore changes nothing, and the next 10 pixels give 35 - 4 = 31 while
    // rotY keeps its 30.
    TestKeyDown(view, KEY_SHIFT, false, PEN_FLAG_SHIFT);
    TestPenMove(view, Point{40, 10}, PEN_FLAG_SHIFT);
    EXPECT_FLOAT_EQ(view.View().offsetZ, 35.0f) << "no jump when Shift goes down";
    TestPenMove(view, Point{50, 10}, PEN_FLAG_SHIFT);
    EXPECT_FLOAT_EQ(view.View().offsetZ, 31.0f);
    EXPECT_FLOAT_EQ(view.View().rotY, 30.0f);
    TestPenUp(view, Point{50, 10}, PEN_FLAG_SHIFT);
}

TEST_F(Plot3DView, ShiftSeenOnlyByTheMoveStillCarriesOnFromThePresentView)
{
    // The key press went elsewhere; the move is the first to say Shift is
    // down, and the drag must not jump by the distance dragged so far.
    view.SetMouseMode(PLOT3D_ROTATE);
    TestPenDown(view, Point{10, 10});
    TestPenMove(view, Point{40, 20});
    // Only the 5 pixels since the last move count as zoom, which gives 35 - 2 = 33. Measured from
    // pen-down it would be 35 pixels and a jump to 21.
    TestPenMove(view, Point{45, 20}, PEN_FLAG_SHIFT);
    EXPECT_FLOAT_EQ(view.View().rotY, 30.0f);
    EXPECT_FLOAT_EQ(view.View().rotX, 10.0f);
    EXPECT_FLOAT_EQ(view.View().offsetZ, 35.0f + 5 * CPlot3DWnd::kZoomPerPixel);
    // Shift let go: rotation again, from the present angles.
    TestKeyUp(view, KEY_SHIFT);
    // The 10 pixels from x = 45 to 55 add to the 30 already reached, and the zoom made under Shift
    // stays.
    TestPenMove(view, Point{55, 20});
    EXPECT_FLOAT_EQ(view.View().rotY, 40.0f);
    EXPECT_FLOAT_EQ(view.View().offsetZ, 35.0f + 5 * CPlot3DWnd::kZoomPerPixel);
    TestPenUp(view, Point{55, 20});
}

TEST_F(Plot3DView, AClickTakesTheFocusSoF2ReachesTheView)
{
    // The field lies below the view, in the same top window. It takes the focus first, so that the
    // click has something to take it from.
    CWindow field;
    ASSERT_TRUE(field.Create(&top, Rect{0, 170, 240, 190}, 1016));
    field.SetFocus();
    TestFlush();
    ASSERT_FALSE(view.HasFocus());
    TestPenDown(view, Point{30, 30});
    TestPenUp(view, Point{30, 30});
    TestFlush();
    ASSERT_TRUE(view.HasFocus());
    CWindow* focus = CWindow::GetFocus();
    ASSERT_NE(focus, nullptr);
    // The key goes to whichever window holds the focus, not straight to the view, so the count
    // rises only if the click really moved the focus.
    TestKeyDown(*focus, KEY_APP2);
    EXPECT_EQ(host.MouseModeCycles, 1);
    // Moving the focus to a field beside the view keeps its display.
    field.SetFocus();
    TestFlush();
    EXPECT_FALSE(view.Suspended());
    field.Destroy();
}

TEST_F(Plot3DView, TheWheelMovesTheViewNearerAndFarther)
{
    const float start = view.View().offsetZ;
    // One notch is 120 wheel units. The three turns below add up: +1 notch, then -2 for a total of
    // -1, then +0.5 for a total of -0.5.
    const float notch = CPlot3DWnd::kWheelPixels * CPlot3DWnd::kZoomPerPixel; // a zoom drag to the right
    TestWheel(view, Point{100, 80}, 120);
    EXPECT_FLOAT_EQ(view.View().offsetZ, start + notch) << "away from the user: nearer";
    TestWheel(view, Point{100, 80}, -240);
    EXPECT_FLOAT_EQ(view.View().offsetZ, start - notch);
    TestWheel(view, Point{100, 80}, 60); // half a notch from a fine wheel
    EXPECT_FLOAT_EQ(view.View().offsetZ, start - notch / 2);
    EXPECT_EQ(view.View().rotY, 0.0f);
    EXPECT_EQ(view.View().offsetX, 0.0f);
}

TEST_F(Plot3DView, MovesWithoutThePenDownChangeNothing)
{
    TestPenMove(view, Point{50, 50});
    // The left button flag on a move does not start a drag; that takes a pen-down in the view.
    TestPenMove(view, Point{90, 70}, PEN_FLAG_LEFT);
    EXPECT_EQ(view.View().rotY, 0.0f);
    EXPECT_EQ(view.View().rotX, 0.0f);
}

TEST_F(Plot3DView, ApplicationKeyTwoCyclesTheMouseMode)
{
    TestKeyDown(view, KEY_APP2);
    EXPECT_EQ(host.MouseModeCycles, 1);
    TestKeyDown(view, 'A');
    EXPECT_EQ(host.MouseModeCycles, 1);
}

TEST_F(Plot3DView, ThePresentedFrameIsTheBufferCentredOnTheClient)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("z = x*y;"), -1);
    host.List = {&curve};
    Paint();
    const int bw = view.BufferWidth();
    const int ox = GXGetSystemMetric(GX_METRIC_BORDER_WIDTH);
    const int oy = GXGetSystemMetric(GX_METRIC_BORDER_HEIGHT);
    const uint16_t* frame = view.FrameBuffer();
    int compared = 0, mismatched = 0;
    // Below the readout's rows the image is the frame, shifted by one border.
    for (int y = 16; y < 161; ++y)
        for (int x = 0; x < 240; ++x) {
            // Both borders have to be skipped, and a row is bw pixels long, not 240. With borders
            // of 1 and bw = 242, image pixel (0, 16) is frame[17 * 242 + 1].
            uint16_t p = frame[(y + oy) * bw + (x + ox)];
            COLORREF c = view.GetImagePixel(x, y);
            ++compared;
            // The masks drop the low bits that a 5-6-5 pixel does not hold. The image shows full
            // red as 255, while the value unpacked from the frame has its low three bits clear, so
            // both are compared as 248.
            mismatched += (GetRed(c) & 0xF8) != static_cast<int>(px::Red565(p)) ||
                          (GetGreen(c) & 0xFC) != static_cast<int>(px::Green565(p)) ||
                          (GetBlue(c) & 0xF8) != static_cast<int>(px::Blue565(p));
        }
    EXPECT_EQ(mismatched, 0) << "of " << compared;
    EXPECT_GT(InkPixels(0, 16, 240, 161), 200) << "grid, axes and surface are drawn";
}

TEST_F(Plot3DView, WhiteWhileSuspendedUntilTheNextSetup)
{
    Paint();
    ASSERT_GT(InkPixels(0, 16, 240, 161), 0);
    view.OnKillFocus();
    EXPECT_TRUE(view.Suspended());
    Paint();
    // Counted from row 0 this time: while suspended, the readout must be gone as well.
    EXPECT_EQ(InkPixels(0, 0, 240, 161), 0);
    view.SetupDisplay();
    Paint();
    EXPECT_GT(InkPixels(0, 16, 240, 161), 0);
}

// Leaving the program with the focus in the view and coming back: the view
// draws again as soon as it has the focus, without waiting for a layout.
TEST_F(Plot3DView, TheFocusComingBackEndsTheSuspension)
{
    Paint();
    view.OnKillFocus();
    ASSERT_TRUE(view.Suspended());
    view.OnSetFocus();
    EXPECT_FALSE(view.Suspended());
    Paint();
    EXPECT_GT(InkPixels(0, 16, 240, 161), 0);
}

TEST_F(Plot3DView, TheDisplayIsReopenedOverTheNextFourFrames)
{
    // SetupDisplay in the fixture leaves the count at 4. Four paints take it through 3, 2, 1 and
    // 0, and the fifth must leave it at 0 rather than go below.
    for (int expected = 3; expected >= 0; --expected) {
        Paint();
        EXPECT_EQ(view.ReopenCount(), expected);
    }
    Paint();
    EXPECT_EQ(view.ReopenCount(), 0);
}

TEST_F(Plot3DView, EveryPaintIsTimed)
{
    Paint();
    Paint();
    EXPECT_EQ(view.FrameRate().FrameIndex(), 2);
}

TEST_F(Plot3DView, GridAndAxesFollowTheFlags)
{
    // The host's list is empty here, so the grid and the axes are the only things that can leave
    // ink below the readout.
    Paint();
    const int both = InkPixels(0, 16, 240, 161);
    view.SetGridAndAxes(false, false);
    Paint();
    EXPECT_EQ(InkPixels(0, 16, 240, 161), 0);
    view.SetGridAndAxes(false, true);
    Paint();
    const int axes = InkPixels(0, 16, 240, 161);
    EXPECT_GT(axes, 0);
    EXPECT_GT(both, axes);
}

// A line one pixel wide on the handheld is as wide as the display scale:
// at scale 3 the axes cover about nine times the pixels (three times as
// long, three times as wide), not three.
TEST_F(Plot3DView, LinesAreAsWideAsTheDisplayScale)
{
    // Counts in the frame buffer, which is as large as the scale makes it. SetupDisplay has to run
    // again after a change of scale so that the buffer gets its new size. 0xFFFF is white in
    // 5-6-5.
    const auto axesInk = [this] {
        view.SetGridAndAxes(false, true);
        view.SetupDisplay();
        Paint();
        const uint16_t* frame = view.FrameBuffer();
        int ink = 0;
        for (int i = 0; i < view.BufferWidth() * view.BufferHeight(); ++i)
            ink += frame[i] != 0xFFFF;
        return ink;
    };
    const int plain = axesInk();
    ASSERT_GT(plain, 0);
    PlatformSetScale(3);
    // The -1 stands for a view that did not take up the scale, and fails the check below. The
    // scale goes back to 1 before that check, because a failed ASSERT leaves the test at once and
    // later tests would run at scale 3.
    const int fine = view.DeviceScale() == 3 ? axesInk() : -1;
    PlatformSetScale(1);
    ASSERT_GT(fine, 0) << "the view is not drawn at the screen's resolution";
    // The bounds lie on both sides of nine. If plain is 500, fine must be between 3500 and 5500;
    // lines that stayed one pixel wide would give only about 1500.
    EXPECT_GT(fine, 7 * plain) << plain << " pixels at scale 1, " << fine << " at scale 3";
    EXPECT_LT(fine, 11 * plain) << plain << " pixels at scale 1, " << fine << " at scale 3";
}

TEST_F(Plot3DView, ThirtyTwoBitDisplaysGetTheFrameWidened)
{
    GXSetDeviceDepth(32);
    view.SetupDisplay();
    Paint();
    // Only SetupDisplay takes over the depth, so the view stays at 32 bits for the checks below.
    // Setting 16 again here keeps the change from other tests even if an ASSERT fails.
    GXSetDeviceDepth(16);
    ASSERT_EQ(view.DisplayProperties().cBPP, 32);
    const uint16_t* frame = view.FrameBuffer();
    const int bw = view.BufferWidth();
    int mismatched = 0;
    for (int y = 16; y < 161; y += 3)
        for (int x = 0; x < 240; x += 3) {
            uint16_t p = frame[(y + 1) * bw + (x + 1)];
            COLORREF c = view.GetImagePixel(x, y);
            // No masks here, unlike the 16-bit comparison: widening must give exactly the unpacked
            // values, with nothing filled into the low bits.
            mismatched += GetRed(c) != static_cast<int>(px::Red565(p)) ||
                          GetGreen(c) != static_cast<int>(px::Green565(p)) ||
                          GetBlue(c) != static_cast<int>(px::Blue565(p));
        }
    EXPECT_EQ(mismatched, 0);
    // Opens the display once more, now at the restored depth.
    view.SetupDisplay();
}

TEST_F(Plot3DView, HiddenAndCodelessCurvesAreSkipped)
{
    CCurve surface, hidden, empty;
    ASSERT_EQ(surface.Setup("[Init]{ Fill3D(1); } [body]{ z = 2; }"), -1);
    ASSERT_EQ(hidden.Setup("z = x;"), -1);
    hidden.Visible = false;
    // One curve never had a script and the other compiles but is not visible. With grid and axes
    // off, a single pixel of ink means that one of them was drawn.
    host.List = {&empty, &hidden};
    view.SetGridAndAxes(false, false);
    Paint();
    EXPECT_EQ(InkPixels(0, 16, 240, 161), 0);
    host.List = {&empty, &hidden, &surface};
    Paint();
    EXPECT_GT(InkPixels(0, 16, 240, 161), 1000) << "the filled plane z = 2";
}

TEST_F(Plot3DView, TheTracedCompanionCurvesAreDrawnAfterTheOthers)
{
    CCurve current;
    ASSERT_EQ(current.Setup("y = 0.25;"), -1); // both companions stay in sight
    ASSERT_TRUE(current.CreateDerivativeCurve());
    ASSERT_TRUE(current.CreateIntegralCurve());
    current.Visible = false; // only the companions can ink the view
    host.List = {&current};
    host.Current = &current;
    view.SetGridAndAxes(false, false);
    Paint();
    // The companions exist by now but neither trace flag is set, so the view must stay empty. Each
    // flag is then turned on alone, to show that it brings out a curve by itself.
    EXPECT_EQ(InkPixels(0, 16, 240, 161), 0);
    host.DerivativeTrace = true;
    Paint();
    const int derivative = InkPixels(0, 16, 240, 161);
    EXPECT_GT(derivative, 20);
    host.DerivativeTrace = false;
    host.AreaTrace = true;
    Paint();
    EXPECT_GT(InkPixels(0, 16, 240, 161), 20);
}

TEST(DirectDisplay, BeginAndEndShowTheMemoryInTheWindow)
{
    CWindow top;
    ASSERT_TRUE(top.Create(nullptr, Rect{0, 0, 20, 10}, 0));
    // Opening without a window is refused with 0, and the call after it must still succeed.
    EXPECT_EQ(GXOpenDisplay(nullptr, 0), 0);
    ASSERT_NE(GXOpenDisplay(&top, 0), 0);
    GXDisplayProperties p = GXGetDisplayProperties();
    EXPECT_EQ(p.cxWidth, 20u);
    EXPECT_EQ(p.cyHeight, 10u);
    // The pitch is in bytes: 20 pixels of 2 bytes. The memory is used as 16-bit values below, so
    // pixel (4, 3) is at index 3 * 20 + 4 = 64.
    EXPECT_EQ(p.cbyPitch, 40);
    EXPECT_EQ(p.cBPP, 16);
    EXPECT_TRUE(p.ffFormat & GX_FORMAT_DIRECT_565);
    auto* memory = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(memory, nullptr);
    // A second begin gets no memory until GXEndDraw has closed the first, and an end without a
    // begin returns 0.
    EXPECT_EQ(GXBeginDraw(), nullptr) << "one draw at a time";
    memory[3 * 20 + 4] = px::Pack565(255, 0, 0);
    memory[9 * 20 + 19] = px::Pack565(0, 0, 255);
    EXPECT_NE(GXEndDraw(), 0);
    EXPECT_EQ(top.GetImagePixel(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(top.GetImagePixel(19, 9), RGB(0, 0, 255));
    EXPECT_EQ(top.GetImagePixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GXEndDraw(), 0) << "no draw in progress";

    // The viewport limits what is shown.
    GXSetViewport(0, 0, 10, 10);
    memory = static_cast<uint16_t*>(GXBeginDraw());
    memory[0] = 0;
    memory[15] = 0;
    GXEndDraw();
    EXPECT_EQ(top.GetImagePixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(top.GetImagePixel(15, 0), RGB(255, 255, 255));
    // Makes the viewport far larger than the window, so the limit of 10 by 10 does not outlast
    // this check.
    GXSetViewport(0, 0, 1u << 16, 1u << 16);

    GXCloseDisplay();
    EXPECT_EQ(GXBeginDraw(), nullptr);
    EXPECT_EQ(GXGetDisplayProperties().cBPP, 0);
}

} // namespace
