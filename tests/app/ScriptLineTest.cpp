// The line under the script field: errors of compilation and of runs with
// their place marked in the text, the busy line of a long run and Escape
// stopping it, and the field's colours.
#include "ShellFixture.h"

#include "app/SafePoints.h"
#include "curves/CellWorkers.h"
#include "curves/Curve.h"
#include "platform/Keys.h"
#include "platform/ManualTimerClock.h"
#include "platform/PlatformServices.h"
#include "plot2d/CurveDrawing.h"
#include "resources/ResourceIds.h"
#include "script/ScriptMachine.h"

using namespace res;

namespace {

constexpr uint32_t HANG_GUARD_MS = 10000; // a stop that never comes, not a speed goal

std::u16string Message(int code) { return Utf8ToWide(ScriptErrorMessage(code)); }

struct Marked {
    bool any = false;
    int start = -1, end = -1;
};

Marked MarkOf(CMainDialog& d)
{
    Marked m;
    m.any = d.scriptField.GetMarkedRange(m.start, m.end);
    return m;
}

// Some pixel of the control's backing image that is not its background.
bool HasInk(const CWindow& w)
{
    const Rect r = w.GetClientRect();
    const COLORREF background = w.GetImagePixel(r.Width() - 1, r.Height() - 1);
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (w.GetImagePixel(x, y) != background)
                return true;
    return false;
}

TEST_F(ShellTest, CompileErrorsShowTheirPlaceAndMessage)
{
    CMainDialog& d = OpenDialog();
    struct Case {
        const char16_t* script;
        int code;
        const char16_t* place;
        int markStart;
    };
    const Case cases[] = {
        {u"y = x;\r\ny = sin(x;", ERR_NO_CLOSE_PAREN, u"Ligne 2, colonne 10 : ", 17},
        {u"y = nosuch(x);", ERR_UNDEFINED_FUNCTION, u"Ligne 1, colonne 5 : ", 4},
        {u"y = x;\ny = 2 *\n;", ERR_EXPRESSION_EXPECTED, u"Ligne 2, colonne 8 : ", 14},
        {u"[Init] y = 1;", ERR_NO_OPEN_PAREN, u"Ligne 1, colonne 8 : ", 7},
    };
    for (const Case& c : cases) {
        d.scriptField.SetWindowText(c.script);
        TestFlush();
        ASSERT_EQ(app->CurrentCurve->ErrorCode(), 0) << "the curve with an error is reset";
        const std::u16string line = d.ScriptLineText();
        const std::u16string message = Message(c.code);
        EXPECT_EQ(line.rfind(c.place, 0), 0u) << WideToUtf8(line) << " for " << WideToUtf8(c.script);
        EXPECT_EQ(line.substr(line.size() - message.size()), message) << WideToUtf8(line);
        EXPECT_TRUE(d.errorLine.IsVisible());
        EXPECT_EQ(d.errorLine.GetToolTip(), line) << "the whole message, however narrow the line";
        const Marked m = MarkOf(d);
        EXPECT_TRUE(m.any);
        EXPECT_EQ(m.start, c.markStart) << WideToUtf8(c.script);
        EXPECT_EQ(m.end, m.start + 1);
        // The text keeps its bytes.
        EXPECT_EQ(d.scriptField.GetWindowText(), c.script);
    }
    // The line is painted, under the script field.
    EXPECT_TRUE(HasInk(d.errorLine));
    const Rect field = d.scriptField.GetWindowRect();
    const Rect line = d.errorLine.GetWindowRect();
    EXPECT_EQ(line.top, field.bottom);

    // A script that compiles clears both, and the field has its room back.
    d.scriptField.SetWindowText(u"y = 2*x;");
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"");
    EXPECT_FALSE(d.errorLine.IsVisible());
    EXPECT_NE(d.errorLine.GetToolTip().rfind(u"Ligne", 0), 0u) << "the control's own tooltip again";
    EXPECT_FALSE(MarkOf(d).any);
    EXPECT_GT(d.scriptField.GetWindowRect().bottom, field.bottom);
}

TEST_F(ShellTest, TheMarkFollowsTheBreaksOfTheText)
{
    CMainDialog& d = OpenDialog();
    // Every kind of break before the error: positions count each of their
    // characters.
    const std::u16string script = u"y = 1;\r\ny = 2;\ry = 3;\ny = nosuch(x);";
    d.scriptField.SetWindowText(script);
    TestFlush();
    const int at = static_cast<int>(script.find(u"nosuch"));
    const Marked m = MarkOf(d);
    EXPECT_EQ(m.start, at);
    EXPECT_EQ(m.end, at + 1);
    EXPECT_EQ(d.ScriptLineText(), u"Ligne 4, colonne 5 : " + Message(ERR_UNDEFINED_FUNCTION));
}

// A statement whose host calls nest too deeply: it fails when it runs.
std::u16string TooDeep()
{
    std::u16string s = u"z = ";
    for (int i = 0; i <= CCurve::MaxRawDepth; ++i)
        s += u"Derivate(";
    s += u"x";
    for (int i = 0; i <= CCurve::MaxRawDepth; ++i)
        s += u")";
    return s + u";";
}

TEST_F(ShellTest, RunErrorsShowTheirSection)
{
    CMainDialog& d = OpenDialog();
    // A host function that fails in "[Init]": too deep a nesting.
    const std::u16string deep = u"y = x;\r\n[Init]{ " + TooDeep() + u" }\r\n[body]{ y = x; }";
    d.scriptField.SetWindowText(deep);
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"Ligne 2, colonne 1 : " + Message(ERR_TOO_DEEP) + u" ([Init])");
    const Marked m = MarkOf(d);
    EXPECT_EQ(m.start, 8);
    EXPECT_EQ(m.end, 14);

    // A "[Timer]" that fails shows the same way at its tick.
    CManualTimerClock clock;
    const std::u16string timer = u"[Init]{ SetTimer(10); }\n[body]{ y = x; }\n[Timer]{ " + TooDeep() + u" }";
    d.scriptField.SetWindowText(timer);
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"");
    d.OnCommand(ID_RUN, 0);
    clock.Advance(10);
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"Ligne 3, colonne 1 : " + Message(ERR_TOO_DEEP) + u" ([Timer])");
    EXPECT_EQ(MarkOf(d).start, static_cast<int>(timer.find(u"[Timer]")));
    d.OnCommand(ID_RUN, 0);
}

// What a drawing of the current curve's body leaves in the line: a failing
// body shows its error and marks its header once the view has drawn, a
// fixed one takes both away.
TEST_F(ShellTest, BodyErrorsShowOnceTheViewHasDrawn)
{
    CMainDialog& d = OpenDialog();
    const std::u16string deep = TooDeep();
    const std::u16string tooDeep = Message(ERR_TOO_DEEP);
    struct Case {
        const char* name;
        std::u16string script;
        bool in3D;
        std::u16string line;
        int mark; // start of the marked "[body]" header, -1: no mark
    };
    const Case cases[] = {
        {"function", u"// half\r\n[body]{ y = x; if (x > 0) { " + deep + u" } }", false,
         u"Ligne 2, colonne 1 : " + tooDeep + u" ([body])", 9},
        {"parametric", u"[body]{ x = t; y = t;\n if (t > 4) { " + deep + u" } }", false,
         u"Ligne 1, colonne 1 : " + tooDeep + u" ([body])", 0},
        {"fractal", u"[Init]{ s = 3; }\n[body]{ Fractal = 1; SetColor(s, 0, 0); if (y > 0) { " + deep + u" } }", false,
         u"Ligne 2, colonne 1 : " + tooDeep + u" ([body])", 17},
        {"surface", u"[Init]{ Fill3D(1); }\r\n[body]{ z = x * y; if (x > 0) { " + deep + u" } }", true,
         u"Ligne 2, colonne 1 : " + tooDeep + u" ([body])", 22},
        {"whole script", u"y = x;\nif (x > 0) { " + deep + u" }", false, u"Ligne 1, colonne 1 : " + tooDeep, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.in3D)
            d.OnView3D();
        else
            d.OnView2D();
        d.scriptField.SetWindowText(c.script);
        TestFlush();
        EXPECT_TRUE(app->CurrentCurve->HasCode());
        EXPECT_EQ(d.ScriptLineText(), c.line) << WideToUtf8(d.ScriptLineText());
        EXPECT_TRUE(d.errorLine.IsVisible());
        EXPECT_EQ(d.errorLine.GetToolTip(), c.line);
        const Marked m = MarkOf(d);
        EXPECT_EQ(m.any, c.mark >= 0);
        if (c.mark >= 0) {
            EXPECT_EQ(m.start, c.mark);
            EXPECT_EQ(m.end, c.mark + 6);
            EXPECT_EQ(c.script.substr(m.start, 6), u"[body]");
        }
        const Rect narrow = d.scriptField.GetWindowRect();
        const int lineHeight = d.errorLine.GetWindowRect().Height();
        EXPECT_GT(lineHeight, 0);
        EXPECT_EQ(d.errorLine.GetWindowRect().top, narrow.bottom) << "the line takes the field's room";

        // The same kind of curve without the failing statement.
        std::u16string fixed = c.script;
        fixed.replace(fixed.find(deep), deep.size(), u"q = 1;");
        d.scriptField.SetWindowText(fixed);
        TestFlush();
        EXPECT_EQ(d.ScriptLineText(), u"");
        EXPECT_FALSE(d.errorLine.IsVisible());
        EXPECT_FALSE(MarkOf(d).any);
        EXPECT_EQ(d.scriptField.GetWindowRect().bottom, narrow.bottom + lineHeight);
    }
    d.OnView2D();
}

TEST_F(ShellTest, AFractalBodyErrorIsTheSameOnTheWorkersAndOnOneThread)
{
    CMainDialog& d = OpenDialog();
    const std::u16string script =
        u"[body]{ Fractal = 1; SetColor(x * 40, 0, 0);\n if (x > 0.5 & y < 0) { " + TooDeep() + u" } }";
    std::u16string lines[2];
    const FractalThreading was = SetFractalThreading({0, 0});
    for (int workers : {0, CCellWorkers::MaxWorkers}) {
        SetFractalThreading({workers, 0});
        d.scriptField.SetWindowText(u"y = x;");
        TestFlush();
        ASSERT_EQ(d.ScriptLineText(), u"");
        d.scriptField.SetWindowText(script);
        TestFlush();
        lines[workers == 0 ? 0 : 1] = d.ScriptLineText();
    }
    SetFractalThreading(was);
    EXPECT_EQ(lines[0], u"Ligne 1, colonne 1 : " + Message(ERR_TOO_DEEP) + u" ([body])");
    EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(ShellTest, ShowingABodyErrorRepaintsTheViewsOnlyOnce)
{
    CMainDialog& d = OpenDialog();
    // [Begin] runs once per drawing: paints counts the drawings.
    d.scriptField.SetWindowText(u"[Begin]{ paints = paints + 1; }\n[body]{ y = x; " + TooDeep() + u" }");
    TestFlush();
    TestRunFor(100);
    ASSERT_FALSE(d.ScriptLineText().empty());
    const double* paints = app->CurrentCurve->VariableCell("paints");
    ASSERT_NE(paints, nullptr);
    // The drawing before the line showed and the one after the layout.
    EXPECT_GE(*paints, 1.0);
    EXPECT_LE(*paints, 3.0);
    const double settled = *paints;
    TestRunFor(300);
    EXPECT_EQ(*paints, settled) << "the line asks for no drawing once it shows the error";
    // Nor does a paint that asks for nothing new.
    d.view2D.Invalidate(true);
    TestRunFor(100);
    EXPECT_EQ(*paints, settled + 1);
}

TEST_F(ShellTest, OtherErrorsStayOverTheBody)
{
    CMainDialog& d = OpenDialog();
    // A failing "[Timer]" is not taken away by the clean drawings that follow.
    CManualTimerClock clock;
    const std::u16string timer = u"[Init]{ SetTimer(10); }\n[body]{ y = x; }\n[Timer]{ " + TooDeep() + u" }";
    d.scriptField.SetWindowText(timer);
    TestFlush();
    d.OnCommand(ID_RUN, 0);
    clock.Advance(10);
    TestFlush();
    const std::u16string timerLine = u"Ligne 3, colonne 1 : " + Message(ERR_TOO_DEEP) + u" ([Timer])";
    EXPECT_EQ(d.ScriptLineText(), timerLine);
    d.RepaintShownViews();
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), timerLine);
    d.OnCommand(ID_RUN, 0);

    // A compile error stays: its curve has no code and draws nothing.
    d.scriptField.SetWindowText(u"[body]{ y = x; " + TooDeep() + u" }");
    TestFlush();
    ASSERT_NE(d.ScriptLineText().find(u"([body])"), std::u16string::npos);
    d.scriptField.SetWindowText(u"[body]{ y = nosuch(x); }");
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"Ligne 1, colonne 13 : " + Message(ERR_UNDEFINED_FUNCTION));
}

TEST_F(ShellTest, ABodyStoppedByAKeyShowsNoError)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"[body]{ y = x; while (1) {} }");
    ASSERT_TRUE(app->CurrentCurve->HasCode());
    // A key stops the drawing: its body did not fail.
    d.PostKeyDown(KEY_SHIFT);
    const uint32_t start = GetTickCountMs();
    {
        const Rect rc = d.view2D.GetClientRect();
        CPixelImage picture(rc.Width(), rc.Height());
        CDeviceContext dc(picture);
        d.view2D.OnPaint(dc);
    }
    EXPECT_LT(GetTickCountMs() - start, HANG_GUARD_MS);
    EXPECT_EQ(app->CurrentCurve->BodyError(), ERR_STOPPED);
    d.OnCommand(CMainDialog::kBodyErrorCommand, 0);
    EXPECT_EQ(d.ScriptLineText(), u"");
    TestKeyUp(d, KEY_SHIFT);
    // Gone before the next drawing runs, which nothing would stop.
    SleepMs(3 * SAFE_POINT_QUIET_MS);
    d.scriptField.SetWindowText(u"y = x;");
    TestFlush();
    EXPECT_EQ(d.ScriptLineText(), u"");
}

TEST_F(ShellTest, ALongRunShowsTheBusyLineUntilItReturns)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y = nosuch(x);");
    TestFlush();
    const std::u16string error = d.ScriptLineText();
    ASSERT_FALSE(error.empty());
    // An "[Init]" that ends by itself after about 0.7 s.
    d.scriptField.SetWindowText(u"[Init]{ t0 = GetTime(); while(GetTime() - t0 < 700){} }\n[body]{ y = x; }");
    // Back from the handler, before the event loop has run: the line still
    // says a script runs, and it was painted while it ran.
    EXPECT_TRUE(d.ScriptBusyShown());
    EXPECT_NE(d.ScriptLineText().find(u"Échap"), std::u16string::npos) << WideToUtf8(d.ScriptLineText());
    EXPECT_TRUE(d.errorLine.IsVisible());
    EXPECT_TRUE(HasInk(d.errorLine));
    TestFlush();
    EXPECT_FALSE(d.ScriptBusyShown());
    EXPECT_EQ(d.ScriptLineText(), u"") << "the script compiled and ran";

    // A short run shows nothing.
    d.scriptField.SetWindowText(u"[Init]{ t0 = GetTime(); while(GetTime() - t0 < 100){} }\n[body]{ y = x; }");
    EXPECT_FALSE(d.ScriptBusyShown());
    TestFlush();
}

TEST_F(ShellTest, EscapeStopsAScriptThatNeverEnds)
{
    CMainDialog& d = OpenDialog();
    // Escape comes once the busy line shows, as a user would press it.
    TestPostKeyDownAfter(d.scriptField, KEY_ESCAPE, 800);
    const uint32_t start = GetTickCountMs();
    d.scriptField.SetWindowText(u"[Init]{ while(1){ x = x + 1; } }\n[body]{ y = x; }");
    const uint32_t took = GetTickCountMs() - start;
    EXPECT_LT(took, HANG_GUARD_MS);
    EXPECT_GE(took, 700u);
    EXPECT_TRUE(d.ScriptBusyShown()) << WideToUtf8(d.ScriptLineText());
    EXPECT_FALSE(app->CurrentCurve->HasCode()) << "a stopped [Init] is not drawn";
    TestKeyUp(d, KEY_ESCAPE);
    TestFlush();
    EXPECT_FALSE(d.ScriptBusyShown());
    EXPECT_EQ(d.ScriptLineText(), u"Script arrêté.");
}


TEST_F(ShellTest, EscapeStopsABodyThatNeverEndsAndTheViewStaysStopped)
{
    CMainDialog& d = OpenDialog();
    TestPostKeyDownAfter(d.scriptField, KEY_ESCAPE, 800);
    const uint32_t start = GetTickCountMs();
    // "a" counts the points the body was started on.
    d.scriptField.SetWindowText(u"[body]{ a = a + 1; while(1){ b = b + 1; } y = x; }");
    TestFlush();
    EXPECT_LT(GetTickCountMs() - start, HANG_GUARD_MS);
    TestKeyUp(d, KEY_ESCAPE);
    TestFlush();
    EXPECT_FALSE(d.ScriptBusyShown());
    const double* runs = app->CurrentCurve->VariableCell("a");
    ASSERT_NE(runs, nullptr);
    const double stoppedAt = *runs;
    EXPECT_GE(stoppedAt, 1.0);
    // The busy line going away moves the script field; the view keeps what
    // it drew and does not run the endless body again by itself.
    TestRunFor(700);
    EXPECT_EQ(*runs, stoppedAt);
    EXPECT_FALSE(d.ScriptBusyShown());
}

TEST_F(ShellTest, AStoppedTimerSectionIsNoError)
{
    // The curve still draws: a key that ends a long "[Timer]" says nothing.
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"[Init]{ SetTimer(10); } [Timer]{ while(1){} } [body]{ y=x; }");
    d.OnCommand(ID_RUN, 0);
    d.PostKeyDown(KEY_SHIFT);
    TestRunFor(100);
    TestKeyUp(d, KEY_SHIFT);
    TestFlush();
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_EQ(d.ScriptLineText(), u"");
    EXPECT_FALSE(MarkOf(d).any);
}

TEST_F(ShellTest, TheScriptFieldIsColouredWithoutChangingItsText)
{
    CMainDialog& d = OpenDialog();
    const std::u16string script =
        u"// note\r\n[Init]{ SetTimer(10); }\r[body]{\n  if (x > 1.5) y = sin(x); else y = \"a\r\nb\"; }";
    d.scriptField.SetWindowText(script);
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), script);
    const auto colourOf = [&](const char16_t* word, int skip = 0) {
        return d.scriptField.ShownColourAt(static_cast<int>(script.find(word)) + skip);
    };
    const COLORREF comment = colourOf(u"note"), section = colourOf(u"[Init]"), host = colourOf(u"SetTimer"),
                   number = colourOf(u"1.5"), keyword = colourOf(u"if"), builtin = colourOf(u"sin"),
                   string = colourOf(u"\"a"), stringGoesOn = colourOf(u"b\"");
    const COLORREF colours[] = {comment, section, host, number, keyword, builtin, string};
    for (COLORREF c : colours)
        EXPECT_NE(c, COLOR_INVALID);
    for (std::size_t i = 0; i < std::size(colours); ++i)
        for (std::size_t j = i + 1; j < std::size(colours); ++j)
            EXPECT_NE(colours[i], colours[j]) << i << " " << j;
    EXPECT_EQ(stringGoesOn, string) << "a string runs on over its line break";
    EXPECT_EQ(colourOf(u"else"), keyword);
    EXPECT_EQ(colourOf(u"[body]"), section);
    EXPECT_EQ(colourOf(u"10"), number);
    EXPECT_EQ(d.scriptField.ShownColourAt(static_cast<int>(script.find(u"x > "))), COLOR_INVALID);

    // Typing keeps colouring, and the text still keeps its bytes.
    d.scriptField.SetSelection(0, 0);
    TestTypeChar(d.scriptField, u'7');
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), u"7" + script);
    EXPECT_EQ(d.scriptField.ShownColourAt(0), number);
    // Closing the string earlier colours the following line again.
    const int open = static_cast<int>(script.find(u"\"a")) + 1;
    d.scriptField.SetSelection(open + 2, open + 2);
    TestTypeChar(d.scriptField, u'"');
    TestFlush();
    const std::u16string now = d.scriptField.GetWindowText();
    EXPECT_EQ(now, u"7" + script.substr(0, open + 1) + u"\"" + script.substr(open + 1));
    EXPECT_EQ(d.scriptField.ShownColourAt(static_cast<int>(now.find(u"b\"")) + 1), string)
        << "the quote after b now opens a string";
}

} // namespace
