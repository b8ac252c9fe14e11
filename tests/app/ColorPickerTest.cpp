// The colour picker strip: its two pictures, preview while the pen moves,
// commit on pen-up, cancel, and its place over the main dialog.
#include "ShellFixture.h"

#include <vector>

#include "app/ColorPickerDlg.h"
#include "curves/Curve.h"
#include "platform/Keys.h"

namespace {

// Drives the colour strip with simulated pen, command and key input and checks which colours it
// reports. The recording listener keeps previews and choices in separate lists in order of
// arrival, so a test can count the calls as well as compare the colours. The picker tests show the
// strip over a plain owner dialog with that listener; the shell tests open it from the main dialog
// and look at the swatch and the current curve instead. In both, a preview is provisional, and
// closing the strip delivers one final colour: the last preview on pen-up, the opening colour on
// cancel.
struct CRecordingListener : IColorListener {
    std::vector<COLORREF> previews, chosen;
    void OnColorPreview(COLORREF c) override { previews.push_back(c); }
    void OnColorChosen(COLORREF c) override { chosen.push_back(c); }
};

class PickerTest : public testing::Test {
protected:
    // The owner window has to exist before the picker, which is created on it. A failed ASSERT
    // here makes the framework skip the test body but still run TearDown.
    void SetUp() override
    {
        owner.SetInitialClientSize(240, 268);
        ASSERT_TRUE(owner.CreateTopLevel(nullptr));
        ASSERT_TRUE(picker.CreatePicker(&owner));
        TestFlush();
    }
    void TearDown() override
    {
        // Reverse order of creation: the picker's window goes before the owner it was created on.
        picker.Destroy();
        owner.Destroy();
        TestFlush();
    }
    // A point of the spectrum's picture, in the strip's coordinates.
    static Point OnSpectrum(int x, int y) { return Point{PICKER_SPECTRUM_LEFT + x, y}; }

    CDialog owner;
    CColorPickerDlg picker;
    // Declared last, so it is destroyed before the picker that was given its address; TearDown has
    // destroyed the picker's window by then.
    CRecordingListener listener;
};

// The colour of the six named hues nearest to c.
const char* HueName(COLORREF c)
{
    struct Named {
        const char* name;
        int r, g, b;
    };
    static const Named hues[] = {{"red", 255, 0, 0},    {"yellow", 255, 255, 0}, {"green", 0, 255, 0},
                                 {"cyan", 0, 255, 255}, {"blue", 0, 0, 255},     {"magenta", 255, 0, 255}};
    const Named* best = nullptr;
    long bestDistance = 0;
    for (const Named& h : hues) {
        long dr = GetRed(c) - h.r, dg = GetGreen(c) - h.g, db = GetBlue(c) - h.b;
        long d = dr * dr + dg * dg + db * db;
        if (best == nullptr || d < bestDistance) {
            best = &h;
            bestDistance = d;
        }
    }
    return best->name;
}

TEST_F(PickerTest, PicturesHaveTheirSizesFramesAndRamp)
{
    const CPixelImage& ramp = picker.Ramp().GetPicture();
    const CPixelImage& hues = picker.Spectrum().GetPicture();
    ASSERT_EQ(ramp.Width(), 11);
    ASSERT_EQ(ramp.Height(), 36);
    ASSERT_EQ(hues.Width(), 221);
    ASSERT_EQ(hues.Height(), 36);
    // The frame is one pixel wide on every side, which leaves columns 1 to 9 of the ramp, columns
    // 1 to 219 of the spectrum and rows 1 to 34 of both for colours. The coordinates in the other
    // tests rely on these limits.
    for (const CPixelImage* p : {&ramp, &hues}) {
        for (int x = 0; x < p->Width(); ++x) {
            EXPECT_EQ(p->GetPixel(x, 0), RGB(0, 0, 0)) << "top frame " << x;
            EXPECT_EQ(p->GetPixel(x, p->Height() - 1), RGB(0, 0, 0)) << "bottom frame " << x;
        }
        for (int y = 0; y < p->Height(); ++y) {
            EXPECT_EQ(p->GetPixel(0, y), RGB(0, 0, 0)) << "left frame " << y;
            EXPECT_EQ(p->GetPixel(p->Width() - 1, y), RGB(0, 0, 0)) << "right frame " << y;
        }
    }
    EXPECT_EQ(ramp.GetPixel(5, 1), RGB(255, 255, 255));
    EXPECT_EQ(ramp.GetPixel(5, 34), RGB(5, 5, 5));
    // Row 35 is the frame, so the comparison stops at row 34. Each row must be strictly darker
    // than the one above; two equal neighbours fail.
    for (int y = 2; y < 35; ++y)
        EXPECT_LT(GetRed(ramp.GetPixel(5, y)), GetRed(ramp.GetPixel(5, y - 1))) << "the ramp darkens, row " << y;
    // Pale at the top of a column, dark at its bottom.
    COLORREF top = hues.GetPixel(1, 1), bottom = hues.GetPixel(1, 34);
    EXPECT_GT(GetGreen(top), 150);
    EXPECT_LT(GetRed(bottom), 130);
}

TEST_F(PickerTest, ShowPlacesTheStripAndNeedsAListener)
{
    // Without a listener there is nobody to report to, so the strip must stay hidden.
    picker.ShowPicker(nullptr, RGB(1, 2, 3), 100, 4);
    EXPECT_FALSE(picker.IsShown());
    picker.ShowPicker(&listener, RGB(1, 2, 3), 100, 4);
    EXPECT_TRUE(picker.IsShown());
    // ShowPicker takes the top before the left: 100 and 4 give left 4, top 100, right 235 and
    // bottom 136. The width of 231 is one less than the two pictures' 11 + 221.
    EXPECT_EQ(owner.ScreenToClient(picker.GetWindowRect()), (Rect{4, 100, 4 + 231, 136}));
    EXPECT_EQ(picker.OpeningColor(), RGB(1, 2, 3));
    EXPECT_EQ(picker.CurrentColor(), RGB(1, 2, 3));
}

TEST_F(PickerTest, AClickPicksTheColourUnderThePen)
{
    picker.ShowPicker(&listener, RGB(10, 20, 30), 100, 4);
    // Column 1 is the first inside the frame and row 18 lies in the middle, where the hue is pure
    // red. The pen-down makes the one preview; the pen-up adds a choice but no second preview.
    TestPenDown(picker, OnSpectrum(1, 18));
    TestPenUp(picker, OnSpectrum(1, 18));
    ASSERT_EQ(listener.previews.size(), 1u);
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], RGB(255, 0, 0));
    EXPECT_FALSE(picker.IsShown());
}

TEST_F(PickerTest, AClickOnAFrameKeepsTheOpeningColour)
{
    picker.ShowPicker(&listener, RGB(10, 20, 30), 100, 4);
    TestPenDown(picker, OnSpectrum(50, 0));
    TestPenUp(picker, OnSpectrum(50, 0));
    // A frame pixel has no colour to offer, yet the pen-up still commits and closes, so the
    // listener gets the colour the strip opened with.
    EXPECT_TRUE(listener.previews.empty());
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], RGB(10, 20, 30));
    EXPECT_FALSE(picker.IsShown());
}

TEST_F(PickerTest, ThePenUpOfTheOpeningTapChoosesNothing)
{
    picker.ShowPicker(&listener, RGB(10, 20, 30), 100, 4);
    // The tap that opens the strip ends after the strip is shown. Its pen-up has no pen-down on
    // the strip before it, so it must neither commit nor close.
    TestPenUp(owner, Point{20, 200});
    EXPECT_TRUE(listener.chosen.empty());
    EXPECT_TRUE(picker.IsShown());
}

TEST_F(PickerTest, AClickOutsideTheStripCancels)
{
    picker.ShowPicker(&listener, RGB(10, 20, 30), 100, 4);
    // The preview comes first so that the final colour can tell a cancel from a commit: a commit
    // would deliver the previewed hue, not (10, 20, 30).
    TestPenMove(picker, OnSpectrum(30, 18), PEN_FLAG_LEFT);
    ASSERT_EQ(listener.previews.size(), 1u);
    // Below the strip, over the owner: the pen is the strip's while it is up.
    TestPenDown(owner, Point{20, 200});
    TestPenUp(owner, Point{20, 200});
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], RGB(10, 20, 30));
    EXPECT_FALSE(picker.IsShown());
    // A capture left behind would keep sending the owner's pen events to a hidden strip.
    EXPECT_EQ(CWindow::GetCapture(), nullptr);
}

TEST_F(PickerTest, DragAlongTheMiddleRowRunsThroughTheHues)
{
    picker.ShowPicker(&listener, RGB(0, 0, 0), 100, 4);
    TestPenDown(picker, OnSpectrum(1, 18));
    for (int x = 1; x <= 219; ++x)
        TestPenMove(picker, OnSpectrum(x, 18), PEN_FLAG_LEFT);
    // One pen-down and 219 moves make 220. The first move repeats the pen-down's point and still
    // counts, so previews are not filtered for duplicates.
    ASSERT_EQ(listener.previews.size(), 220u) << "the pen-down and every move";
    // Collapses runs of the same hue name, leaving only the changes. Red appears at both ends
    // because the hue circle closes on itself.
    std::vector<std::string> seen;
    for (COLORREF c : listener.previews)
        if (seen.empty() || seen.back() != HueName(c))
            seen.push_back(HueName(c));
    EXPECT_EQ(seen, (std::vector<std::string>{"red", "yellow", "green", "cyan", "blue", "magenta", "red"}));
    EXPECT_EQ(listener.previews.front(), RGB(255, 0, 0));
    TestPenUp(picker, OnSpectrum(219, 18));
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], listener.previews.back()) << "pen-up commits the last preview";
}

TEST_F(PickerTest, FramePixelsAndPenMovesWithoutThePenPreviewNothing)
{
    picker.ShowPicker(&listener, RGB(9, 9, 9), 100, 4);
    // Top, bottom and right edge of the spectrum, then left, top and bottom edge of the ramp.
    const Point frames[] = {OnSpectrum(40, 0), OnSpectrum(40, 35), OnSpectrum(220, 10),
                            Point{0, 10},      Point{5, 0},        Point{5, 35}};
    for (Point p : frames)
        TestPenMove(picker, p, PEN_FLAG_LEFT);
    EXPECT_TRUE(listener.previews.empty());
    // The same column well inside the picture, but with no button flag, so only the missing pen
    // can be what suppresses the preview.
    TestPenMove(picker, OnSpectrum(40, 18), 0);
    EXPECT_TRUE(listener.previews.empty()) << "no preview without the pen down";
    TestPenMove(picker, Point{5, 18}, PEN_FLAG_LEFT);
    ASSERT_EQ(listener.previews.size(), 1u);
    EXPECT_EQ(GetRed(listener.previews[0]), GetGreen(listener.previews[0])) << "a grey from the ramp";
}

TEST_F(PickerTest, PenEventsOverThePicturesReachTheStrip)
{
    picker.ShowPicker(&listener, RGB(9, 9, 9), 100, 4);
    // These points are in the spectrum window's own coordinates, without PICKER_SPECTRUM_LEFT.
    // They must give the same red as the equivalent point sent to the strip itself.
    TestPenDown(picker.Spectrum(), Point{1, 18});
    TestPenMove(picker.Spectrum(), Point{1, 18}, PEN_FLAG_LEFT);
    ASSERT_EQ(listener.previews.size(), 2u);
    EXPECT_EQ(listener.previews[0], RGB(255, 0, 0));
    EXPECT_EQ(listener.previews[1], RGB(255, 0, 0));
    TestPenUp(picker.Spectrum(), Point{1, 18});
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], RGB(255, 0, 0));
}

TEST_F(PickerTest, CancelGivesTheOpeningColourBack)
{
    picker.ShowPicker(&listener, RGB(7, 8, 9), 100, 4);
    TestPenMove(picker, OnSpectrum(30, 18), PEN_FLAG_LEFT);
    TestPenMove(picker, OnSpectrum(120, 18), PEN_FLAG_LEFT);
    TestPenMove(picker, Point{5, 20}, PEN_FLAG_LEFT);
    ASSERT_EQ(listener.previews.size(), 3u);
    // Cancelling reports through OnColorChosen, so a listener that applied the previews is put
    // back by one ordinary call.
    picker.OnCommand(CMD_CANCEL, 0);
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0], RGB(7, 8, 9));
    EXPECT_FALSE(picker.IsShown());
    // The strip is already closed here; a late OK must not report a second choice.
    picker.OnCommand(CMD_OK, 0);
    EXPECT_EQ(listener.chosen.size(), 1u) << "OK does nothing";
}

// The strip as the main dialog uses it: a tap on the swatch, a drag, pen-up.
TEST_F(ShellTest, TheSwatchOpensThePickerAndTheChoiceColoursTheCurve)
{
    CMainDialog& d = OpenDialog();
    auto* strip = dynamic_cast<CColorPickerDlg*>(d.colorPicker.get());
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->IsShown());
    d.OpenColorPicker();
    ASSERT_TRUE(strip->IsShown());
    const Rect r = d.ScreenToClient(strip->GetWindowRect());
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, d.GetWindowRect().bottom - 70);
    EXPECT_EQ(strip->OpeningColor(), RGB(255, 0, 0));

    // The 1 steps over the frame column, and 146 is two thirds of the 219 colour columns.
    const Point blue{PICKER_SPECTRUM_LEFT + 1 + 146, 18}; // two thirds along: blue
    TestPenDown(*strip, blue);
    TestPenMove(*strip, blue, PEN_FLAG_LEFT);
    // Read before the pen-up, so that the checks after the commit compare with the colour that was
    // actually previewed.
    const COLORREF previewed = strip->CurrentColor();
    EXPECT_STREQ(HueName(previewed), "blue");
    EXPECT_EQ(d.swatch.Colour(), previewed) << "the swatch previews";
    EXPECT_EQ(app->CurrentCurve->BaseColour, RGB(255, 0, 0)) << "the curve waits for pen-up";
    TestPenUp(*strip, blue);
    // The commit has to reach both colour fields of the curve.
    EXPECT_EQ(app->CurrentCurve->BaseColour, previewed);
    EXPECT_EQ(app->CurrentCurve->DrawColour, previewed);
}

TEST_F(ShellTest, EscapeClosesThePickerWithTheOpeningColour)
{
    CMainDialog& d = OpenDialog();
    auto* strip = dynamic_cast<CColorPickerDlg*>(d.colorPicker.get());
    ASSERT_NE(strip, nullptr);
    d.OpenColorPicker();
    ASSERT_TRUE(strip->IsShown());
    TestPenMove(*strip, Point{PICKER_SPECTRUM_LEFT + 1 + 146, 18}, PEN_FLAG_LEFT);
    // Makes sure the preview really changed the swatch; otherwise finding it red after Escape
    // would prove nothing.
    ASSERT_NE(d.swatch.Colour(), RGB(255, 0, 0));
    // Escape goes to the window with the focus, or to the dialog if there is none. The pointer is
    // taken once, so the key-up reaches the same window even if closing the strip moves the focus.
    CWindow* focus = CWindow::GetFocus();
    TestKeyDown(focus != nullptr ? *focus : static_cast<CWindow&>(d), KEY_ESCAPE);
    TestKeyUp(focus != nullptr ? *focus : static_cast<CWindow&>(d), KEY_ESCAPE);
    EXPECT_FALSE(strip->IsShown());
    EXPECT_EQ(d.swatch.Colour(), RGB(255, 0, 0));
    EXPECT_EQ(app->CurrentCurve->BaseColour, RGB(255, 0, 0));
    EXPECT_TRUE(d.IsShown()) << "Escape closes the strip, not the dialog";
}

} // namespace
