// The splash screen (its picture and where it goes, the version line) and
// the credits (text, markers, the pause, the scroll and the wrap).
#include <gtest/gtest.h>

#include <vector>

#include "app/CreditsDlg.h"
#include "app/CreditsView.h"
#include "app/SplashDlg.h"
#include "app/SplashPicture.h"
#include "platform/DeviceContext.h"
#include "platform/PlatformTesting.h"

namespace {

std::string U8(const WideText& s) { return WideToUtf8(s); }

// --- splash -----------------------------------------------------------------

TEST(SplashPlacement, PictureIsCentredOneRowLower)
{
    struct Row {
        Rect client, picture;
        Point expected;
    };
    const Row rows[] = {
        {{0, 0, 200, 244}, {0, 0, 200, 246}, {0, 0}}, // 244/2 - 246/2 + 1 = 0
        {{0, 0, 240, 268}, {0, 0, 200, 246}, {20, 12}},
        {{0, 0, 201, 245}, {0, 0, 100, 100}, {50, 73}},   // halvings truncate
        {{0, 0, 100, 100}, {0, 0, 201, 201}, {-50, -49}}, // toward zero, also below it
        {{0, 0, 200, 244}, {5, 7, 205, 253}, {0, 0}},     // only the sizes count
    };
    for (const Row& r : rows)
        EXPECT_EQ(SplashPictureOrigin(r.client, r.picture), r.expected)
            << r.client.Width() << "x" << r.client.Height() << " / " << r.picture.Width() << "x" << r.picture.Height();
}

TEST(SplashPicture, IsOurRenderedSurfaceWithItsCaption)
{
    res::Picture p = MakeSplashPicture();
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 246);
    // Caption ink: the dark blue of the letters inside the caption band.
    int ink = 0;
    for (int y = SPLASH_CAPTION_TOP; y < SPLASH_CAPTION_TOP + SPLASH_CAPTION_HEIGHT; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) == 0x6E1E14u)
                ++ink;
    EXPECT_GT(ink, 400);
    // The surface covers the middle: colours there are neither the sky's blue
    // nor white, and there are many of them (the lighting shades the quads).
    std::vector<std::uint32_t> seen;
    for (int y = 60; y < 180; y += 3)
        for (int x = 20; x < 180; x += 3) {
            std::uint32_t c = p.At(x, y);
            bool known = false;
            for (std::uint32_t s : seen)
                known = known || s == c;
            if (!known)
                seen.push_back(c);
        }
    EXPECT_GT(seen.size(), 40u);
    // And the sky above it is pale blue.
    EXPECT_EQ((p.At(2, 2) >> 16) & 0xFF, 255u);
}

TEST(SplashDialog, PicturePlacedAtTheOriginAndVersionAtTheTop)
{
    CSplashDlg splash;
    ASSERT_TRUE(splash.ShowSplash(nullptr));
    TestFlush();
    EXPECT_EQ(splash.GetClientRect(), (Rect{0, 0, 200, 244}));
    EXPECT_EQ(splash.ScreenToClient(splash.Picture().GetWindowRect()), (Rect{0, 0, 200, 246}));
    EXPECT_EQ(splash.Picture().GetPicture().Width(), 200);
    EXPECT_EQ(splash.Picture().GetPicture().Height(), 246);
    // The dialog's own painting: white, with "Version 1.001" centred along
    // its top edge.
    int black = 0, minX = 1000, maxX = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x)
            if (splash.GetImagePixel(x, y) == RGB(0, 0, 0)) {
                ++black;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GT(black, 20);
    EXPECT_LE(std::abs((minX + maxX) / 2 - 100), 3) << minX << ".." << maxX;
    EXPECT_EQ(splash.GetImagePixel(100, 100), RGB(255, 255, 255));
    EXPECT_EQ(U8(kSplashVersionText), "Version 1.001");
    splash.Destroy();
}

TEST(SplashDialog, HeadlessStartsShowNoSplash)
{
    CDialog owner;
    ASSERT_TRUE(owner.CreateTopLevel(nullptr, STYLE_HIDDEN));
    std::function<void()> close = ShowStartupSplash(owner);
    EXPECT_FALSE(close) << "nothing to wait for without a display";
    owner.Destroy();
}

// --- credits text and its lines -------------------------------------------------

TEST(CreditsText, KeepsItsHeadingsInOrderWithMarkers)
{
    const std::string t = U8(BuildCreditsText());
    EXPECT_EQ(t.rfind("\n\n~B- Grafivo -\n\n~BProduction\n~N", 0), 0u);
    const char* headings[] = {"~BProduction\n~N",
                              "~BCo r\xC3\xA9"
                              "alisation de\n~N",
                              "~BInterface utilisateur\n~N",
                              "~BInt\xC3\xA9gration Qt\n~N",
                              "~BMoteur de maths\n~N",
                              "~BMoteur de script\n~N",
                              "~BMoteur 3D\n~N",
                              "~BR\xC3\xA9"
                              "alisation de l'aide\n~N",
                              "~BDessins\n~N",
                              "~BMerci tout particulier \xC3\xA0\n~N",
                              "~BEnvoyer un mail \xC3\xA0\n~N"};
    std::size_t at = 0;
    for (const char* h : headings) {
        std::size_t found = t.find(h, at);
        ASSERT_NE(found, std::string::npos) << h;
        at = found;
    }
    EXPECT_NE(t.find("L'\xC3\xA9quipe Grafivo"), std::string::npos);
    EXPECT_NE(t.find("docs/"), std::string::npos) << "the contact line points to the documentation";
    EXPECT_NE(t.find(" && "), std::string::npos);
}

TEST(CreditsText, MarkersChooseTheFontAndAreNotDrawn)
{
    struct Row {
        const char16_t* line;
        CreditsLine::Font font;
        const char* text;
    };
    const Row rows[] = {
        {u"~BDessins", CreditsLine::BOLD, "Dessins"},
        {u"~NL'\u00e9quipe", CreditsLine::NORMAL, "L'\xC3\xA9quipe"},
        {u"et", CreditsLine::KEEP, "et"},
        {u"", CreditsLine::KEEP, ""},
        {u"~Xrest", CreditsLine::KEEP, "rest"},
        {u"ab~Ncd~Bef", CreditsLine::NORMAL, "cd~Bef"},
        {u"~", CreditsLine::KEEP, ""},
        {u"end~", CreditsLine::KEEP, ""},
        {u"~B", CreditsLine::BOLD, ""},
    };
    for (const Row& r : rows) {
        CreditsLine l = ParseCreditsLine(r.line);
        EXPECT_EQ(l.font, r.font) << U8(r.line);
        EXPECT_EQ(U8(l.text), r.text) << U8(r.line);
    }
}

TEST(CreditsScroll, OffsetMovesThenWrapsBelowOrToTheTop)
{
    struct Row {
        int offset, d, textHeight, clientBottom;
        int expected;
        bool wrapped;
    };
    const Row rows[] = {
        {0, -1, 500, 260, -1, false},      {-500, -1, 500, 260, 261, true}, // gone: enters again from below
        {-499, -1, 500, 260, -500, false},                                  // its last row still shows
        {-100, -1, 100, 60, 61, true},                                      // exactly 40 taller than the view
        {-100, -1, 100, 61, 0, true},                                       // less than 40 taller: back to the top
        {-30, -1, 30, 260, 0, true},                                        // a short text
        {0, 5, 3, 260, 0, true},
    };
    for (const Row& r : rows) {
        CreditsScrollStep s = NextCreditsOffset(r.offset, r.d, r.textHeight, r.clientBottom);
        EXPECT_EQ(s.offset, r.expected) << r.offset << " by " << r.d;
        EXPECT_EQ(s.wrapped, r.wrapped) << r.offset << " by " << r.d;
    }
}

// --- the credits dialog ------------------------------------------------------------

class CreditsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(credits.CreateCredits(nullptr));
        TestFlush();
    }
    void TearDown() override
    {
        credits.Destroy();
        TestFlush();
    }
    // Rows of the view's image, to follow the pixels as they move.
    std::vector<COLORREF> Row(int y)
    {
        std::vector<COLORREF> r;
        for (int x = 0; x < credits.View().GetClientRect().right; ++x)
            r.push_back(credits.View().GetImagePixel(x, y));
        return r;
    }
    int Ink(int top, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (COLORREF c : Row(y))
                if (c != COLOR_BUTTON_FACE)
                    ++n;
        return n;
    }
    CCreditsDlg credits;
};

TEST_F(CreditsTest, OpensWithItsTitleTextAndTimer)
{
    EXPECT_EQ(U8(credits.GetWindowText()), "Credits Grafivo");
    EXPECT_EQ(credits.View().Text(), BuildCreditsText());
    EXPECT_TRUE(credits.HasTimer(CREDITS_TIMER_ID));
    // Ticks may already have come while the dialog opened (a slow or
    // sanitized build takes longer than one 35 ms tick); the pause holds.
    EXPECT_LT(credits.PauseCounter(), CREDITS_PAUSE_TICKS);
    EXPECT_EQ(credits.View().ScrollOffset, 0);
    EXPECT_GT(credits.View().TextHeight, credits.View().GetClientRect().bottom + 40) << "measured at the first paint";
}

TEST_F(CreditsTest, RestsFortySixTicksThenRisesOnePixelATick)
{
    // The ticks are driven by hand from here on; real ones may already have
    // come while the dialog opened on a slow or sanitized build.
    credits.KillTimer(CREDITS_TIMER_ID);
    ASSERT_LT(credits.PauseCounter(), CREDITS_PAUSE_TICKS);
    for (int i = credits.PauseCounter(); i < CREDITS_PAUSE_TICKS; ++i)
        credits.OnTimer(CREDITS_TIMER_ID);
    EXPECT_EQ(credits.View().ScrollOffset, 0);
    EXPECT_EQ(credits.PauseCounter(), 46);
    credits.OnTimer(CREDITS_TIMER_ID);
    EXPECT_EQ(credits.View().ScrollOffset, -1);
    for (int i = 0; i < 9; ++i)
        credits.OnTimer(CREDITS_TIMER_ID);
    EXPECT_EQ(credits.View().ScrollOffset, -10);
}

TEST_F(CreditsTest, ScrollMovesThePixelsUpAndRedrawsTheBottomBand)
{
    CCreditsView& v = credits.View();
    TestFlush();
    const int bottom = v.GetClientRect().bottom;
    std::vector<std::vector<COLORREF>> before;
    for (int y = 0; y < bottom; ++y)
        before.push_back(Row(y));
    v.Scroll(-1);
    TestFlush();
    for (int y = 0; y < bottom - 4; ++y)
        EXPECT_EQ(Row(y), before[std::size_t(y) + 1]) << "row " << y;
    // Scrolled by hand, the same picture as a fresh paint at that offset.
    std::vector<std::vector<COLORREF>> scrolled;
    for (int y = 0; y < bottom; ++y)
        scrolled.push_back(Row(y));
    v.Invalidate(true);
    TestFlush();
    for (int y = 0; y < bottom - 1; ++y)
        EXPECT_EQ(Row(y), scrolled[std::size_t(y)]) << "row " << y;
}

TEST_F(CreditsTest, TextThatHasLeftTheTopComesBackFromBelow)
{
    CCreditsView& v = credits.View();
    const int bottom = v.GetClientRect().bottom;
    v.ScrollOffset = -v.TextHeight;
    v.Scroll(-1);
    EXPECT_EQ(v.ScrollOffset, bottom + 1);
    TestFlush();
    EXPECT_EQ(Ink(0, bottom), 0) << "nothing shows until the text rises into the view";
    for (int i = 0; i < 40; ++i)
        v.Scroll(-1);
    TestFlush();
    EXPECT_GT(Ink(bottom - 39, bottom - 1), 0);
}

TEST_F(CreditsTest, MarkersSwitchFontsAndTheFontStaysForUnmarkedLines)
{
    CCreditsView& v = credits.View();
    v.SetText(u"~BWWWWWW\n~NWWWWWW\nWWWWWW\n~BWWWWWW\nWWWWWW");
    TestFlush();
    const int bold = Ink(0, 14), normal = Ink(14, 28), kept = Ink(28, 42), boldAgain = Ink(42, 56),
              keptBold = Ink(56, 70);
    EXPECT_GT(bold, normal) << "bold draws more ink";
    EXPECT_EQ(kept, normal) << "a line without a marker keeps the normal font";
    EXPECT_EQ(boldAgain, bold);
    EXPECT_EQ(keptBold, bold);
    EXPECT_EQ(Ink(70, 100), 0);
}

TEST_F(CreditsTest, DoubledAmpersandShowsAsOne)
{
    CCreditsView& v = credits.View();
    v.SetText(u"~NA & B"); // a single "&" is a prefix and is not drawn
    TestFlush();
    const int single = Ink(0, 14);
    v.SetText(u"~NA && B");
    TestFlush();
    EXPECT_GT(Ink(0, 14), single);
}

} // namespace
