// Host functions other than the calculus ones, and the script timer.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support/FakeCurveHost.h"
#include "curves/Curve.h"

namespace {

// host must come before scope and c: members are destroyed in reverse order, so the curve goes
// first and the host last. Tests that need a target or a start value set it on c before Run, since
// Setup leaves those in place.
class HostFunctions : public ::testing::Test {
protected:
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    CCurve c;

    // Compiles and runs the script once as a drawing would.
    int Run(const char* script)
    {
        EXPECT_EQ(c.Setup(script), -1) << script;
        c.BeginSeries();
        return c.EvaluatePoint();
    }
};

// drawColour keeps red in the lowest byte, then green, then blue. The four doubles are the same
// arguments divided by 255, with alpha 1 where the script gives none.
struct ColourCase {
    const char* script;
    CurveColour drawColour;
    double alpha, red, green, blue;
};

// The two forms treat odd values differently. The byte form cuts the fraction and keeps the low
// byte: 300 becomes 300 - 256 = 44, 12.9 becomes 12 and -1 becomes 255. The other form has no
// upper limit, so 300 stays 300 / 255, but negative values and NaN become 0. Values outside the
// 64-bit range, and NaN, give byte 0.
const ColourCase kColourCases[] = {
    {"y = SetColor(255, 128, 0);", 0x0080FF, 1.0, 1.0, 128.0 / 255.0, 0.0},
    {"y = SetRGB(255, 128, 0);", 0x0080FF, 1.0, 1.0, 128.0 / 255.0, 0.0},
    {"y = SetRGBA(0, 0, 255, 127.5);", 0xFF0000, 0.5, 0.0, 0.0, 1.0},
    {"y = SetColor(300, 0, 0);", 44, 1.0, 300.0 / 255.0, 0.0, 0.0},
    {"y = SetColor(256, 12.9, 1);", 0x010C00, 1.0, 256.0 / 255.0, 12.9 / 255.0, 1.0 / 255.0},
    {"y = SetColor(-1, 0, 0);", 0xFF, 1.0, 0.0, 0.0, 0.0},
    {"y = SetRGBA(0, 0, 0, -4);", 0, 0.0, 0.0, 0.0, 0.0},
    {"y = SetColor(1e300, 0/0, -1e300);", 0, 1.0, 1e300 / 255.0, 0.0, 0.0},
    // Just below 2^63 (a multiple of 1024), past it, and whole numbers
    // beyond 32 bits whose low byte is 255.
    {"y = SetColor(9.21e18, -9.21e18, 4503599627370751);", 0xFF0000, 1.0, 9.21e18 / 255.0, 0.0,
     4503599627370751.0 / 255.0},
    {"y = SetColor(-1e19, 4294967551, -256.5);", 0x00FF00, 1.0, 0.0, 4294967551.0 / 255.0, 0.0},
};

TEST_F(HostFunctions, DrawingColour)
{
    for (const ColourCase& row : kColourCases) {
        ASSERT_EQ(Run(row.script), ERR_NONE) << row.script;
        EXPECT_EQ(c.y, 1.0) << row.script;
        EXPECT_EQ(c.DrawColour, row.drawColour) << row.script;
        EXPECT_NEAR(c.ColourRGBA.Alpha, row.alpha, 1e-12) << row.script;
        // The tolerance grows with the expected value, since 1e300 / 255 cannot be met to within
        // 1e-12; the added constant covers an expected 0.
        EXPECT_NEAR(c.ColourRGBA.Red, row.red, 1e-12 * std::fabs(row.red) + 1e-12) << row.script;
        EXPECT_NEAR(c.ColourRGBA.Green, row.green, 1e-12 * std::fabs(row.green) + 1e-12) << row.script;
        EXPECT_NEAR(c.ColourRGBA.Blue, row.blue, 1e-12 * std::fabs(row.blue) + 1e-12) << row.script;
    }
}

TEST_F(HostFunctions, ColourChangesThePenOfA2DLineDrawing)
{
    FakeCurveDC dc;
    c.TargetDC = &dc;
    ASSERT_EQ(Run("y = x; SetColor(0, 0, 255);"), ERR_NONE);
    // One SetColor call makes one pen, and c.Pen keeps the colour and width it was made with.
    ASSERT_EQ(dc.Pens.size(), 1u);
    EXPECT_EQ(dc.Pens[0], 0xFF0000u);
    EXPECT_TRUE(c.Pen.Made);
    EXPECT_EQ(c.Pen.Colour, 0xFF0000u);
    EXPECT_EQ(c.Pen.Width, 1);

    // Fractals and surfaces keep the pen: they colour cells and samples.
    for (const char* script : {"fractal = 2; SetColor(1, 2, 3);", "z = x * y; SetColor(1, 2, 3);"}) {
        // Pens recorded by the script before are dropped, so the check sees this run alone.
        dc.Pens.clear();
        ASSERT_EQ(Run(script), ERR_NONE) << script;
        EXPECT_TRUE(dc.Pens.empty()) << script;
        EXPECT_EQ(c.DrawColour, 0x030201u) << script;
    }
}

TEST_F(HostFunctions, ColourSetsTheMaterialOfA3DDrawing)
{
    FakeCurveDC dc;
    FakeCurve3DSink sink;
    c.TargetDC = &dc;
    c.Target3D = &sink;
    // Both targets are present, so it is this flag together with the sink that sends the colour to
    // the material; the pen list must stay empty.
    c.DrawingIn3D = true;
    ASSERT_EQ(Run("z = x * y; SetRGBA(255, 0, 51, 127.5);"), ERR_NONE);
    ASSERT_EQ(sink.Materials.size(), 1u);
    EXPECT_EQ(sink.Materials[0].R, 1.0f);
    EXPECT_EQ(sink.Materials[0].G, 0.0f);
    // 51 / 255 = 0.2 and, below, 127.5 / 255 = 0.5. Alpha keeps its fraction instead of being cut
    // to a byte first.
    EXPECT_EQ(sink.Materials[0].B, 0.2f);
    EXPECT_EQ(sink.Materials[0].A, 0.5f);
    EXPECT_TRUE(dc.Pens.empty());
}

TEST_F(HostFunctions, DisplayFlags)
{
    ASSERT_EQ(Run("a = Fill3D(2); b = WireFrame(0); y = Lighting(0.5) + a + b;"), ERR_NONE);
    EXPECT_TRUE(c.Fill3DFlag);
    EXPECT_FALSE(c.WireFrameFlag);
    EXPECT_TRUE(c.LightingFlag);
    // Each function returns its argument: 0.5 + 2 + 0 = 2.5. A flag is on for any value other than
    // 0, so 0.5 and -1 switch on too; a conversion to int first would turn 0.5 into off.
    EXPECT_EQ(c.y, 2.5);
    ASSERT_EQ(Run("Fill3D(0); WireFrame(-1); Lighting(0);"), ERR_NONE);
    EXPECT_FALSE(c.Fill3DFlag);
    EXPECT_TRUE(c.WireFrameFlag);
    EXPECT_FALSE(c.LightingFlag);
}

TEST_F(HostFunctions, ClearSetsTheBackgroundFlag)
{
    ASSERT_EQ(Run("y = Clear(0);"), ERR_NONE);
    // Clear only stores whether its argument differs from 0 and returns the argument itself, here
    // 0 and below 3.
    EXPECT_FALSE(host.BackgroundFill);
    EXPECT_EQ(c.y, 0.0);
    ASSERT_EQ(Run("y = Clear(3);"), ERR_NONE);
    EXPECT_TRUE(host.BackgroundFill);
    EXPECT_EQ(c.y, 3.0);
}

TEST_F(HostFunctions, RedrawOnlyWhileRunningAndOnlyShownViews)
{
    ASSERT_EQ(Run("y = Redraw();"), ERR_NONE);
    // The curve is not marked as running yet, so Redraw asks for no repaint. This keeps an
    // ordinary drawing from causing the next one.
    EXPECT_EQ(host.Invalidated[VIEW_2D] + host.Invalidated[VIEW_3D], 0);
    c.Running = true;
    // The compiled script is evaluated again without Setup; only Running has changed.
    c.EvaluatePoint();
    EXPECT_EQ(host.Invalidated[VIEW_2D], 1);
    EXPECT_EQ(host.Invalidated[VIEW_3D], 0);
    host.Shown[VIEW_2D] = false;
    host.Shown[VIEW_3D] = true;
    c.EvaluatePoint();
    EXPECT_EQ(host.Invalidated[VIEW_2D], 1);
    EXPECT_EQ(host.Invalidated[VIEW_3D], 1);
}

TEST_F(HostFunctions, PassThroughs)
{
    ASSERT_EQ(Run("y = Print(3) + Puts(4) * 10 + SnapShot(7, 8) * 100;"), ERR_NONE);
    // 3 + 4 * 10 + 1 * 100 = 143: Print and Puts return their argument, SnapShot returns 1. The
    // factors keep the three results apart in one number.
    EXPECT_EQ(c.y, 143.0);
}

TEST_F(HostFunctions, SetTimerKeepsAnInteger)
{
    struct {
        const char* script;
        int interval;
    } rows[] = {
        {"SetTimer(100.9);", 100},      {"SetTimer(-20.5);", -20}, {"SetTimer(1e300);", INT_MAX},
        {"SetTimer(-1e300);", INT_MIN}, {"SetTimer(0/0);", 0},
    };
    // The fraction is cut toward zero, values beyond the range of int stop at its limits, and NaN
    // becomes 0.
    for (const auto& row : rows) {
        ASSERT_EQ(Run(row.script), ERR_NONE) << row.script;
        EXPECT_EQ(c.TimerInterval, row.interval) << row.script;
    }
}

TEST_F(HostFunctions, GetTimeCountsMilliseconds)
{
    ASSERT_EQ(Run("a = GetTime(); y = GetTime() - a;"), ERR_NONE);
    EXPECT_GE(c.y, 0.0);
    EXPECT_LT(c.y, 1000.0);
    ASSERT_EQ(Run("y = GetTime();"), ERR_NONE);
    EXPECT_GE(c.y, 0.0);
    // 4294967295 is 2^32 - 1: the result is a whole number that fits 32 bits without a sign.
    EXPECT_LE(c.y, 4294967295.0);
    EXPECT_EQ(c.y, std::floor(c.y));
}

TEST_F(HostFunctions, ComplexSquareAndModulusThroughReferences)
{
    ASSERT_EQ(Run("z0r = 0.3; z0i = 0.5; y = ComplexSqr(&z0r, &z0i); a = z0r; b = z0i;"), ERR_NONE);
    // The square of 0.3 + 0.5i is (0.09 - 0.25) + 0.3i, written back through the two references.
    // The return value 0.34 = 0.09 + 0.25 is the squared modulus from before the squaring;
    // afterwards it would be 0.1156.
    EXPECT_NEAR(c.y, 0.34, 1e-12);
    EXPECT_NEAR(*c.VariableCell("z0r"), -0.16, 1e-12);
    EXPECT_NEAR(*c.VariableCell("z0i"), 0.3, 1e-12);

    ASSERT_EQ(Run("p = 3; q = 4; y = Modulus(&p, &q);"), ERR_NONE);
    // 3 * 3 + 4 * 4 = 25: Modulus returns the square, without taking the root.
    EXPECT_EQ(c.y, 25.0);

    // A slot written as a number is a slot all the same: x is bound first.
    c.x = 6.0;
    ASSERT_EQ(Run("y = 8; y = Modulus(0, 1);"), ERR_NONE);
    // Slot 0 is x = 6 and slot 1 is y = 8, so the result is 36 + 64 = 100.
    EXPECT_EQ(c.y, 100.0);
}

TEST_F(HostFunctions, BadReferencesChangeNothing)
{
    // The pairs hold a slot that is negative, fractional, past the last variable, infinite or NaN,
    // in the first or the second place. -0.5 must not be cut to slot 0. One bad reference refuses
    // the pair, so the good one is not written either.
    const char* calls[] = {
        "ComplexSqr(-1, &im)", "ComplexSqr(&re, -1)",    "ComplexSqr(-0.5, &im)", "ComplexSqr(&re + 0.5, &im)",
        "ComplexSqr(&re, 98)", "ComplexSqr(&re, 1e300)", "ComplexSqr(0/0, &im)",  "ComplexSqr(&re, -1/0)",
        "ComplexSqr(&re, 99)", "Modulus(-1, &im)",       "Modulus(&re, 98.5)",    "Modulus(&re, 1/0)",
    };
    for (const char* call : calls) {
        // y is 7 before the call, so the 0 checked below is the call's own answer and not a value
        // left over.
        const std::string script = std::string("re = 0.3; im = 0.5; y = 7; y = ") + call + ";";
        ASSERT_EQ(Run(script.c_str()), ERR_NONE) << call;
        EXPECT_EQ(c.y, 0.0) << call;
        EXPECT_EQ(*c.VariableCell("re"), 0.3) << call;
        EXPECT_EQ(*c.VariableCell("im"), 0.5) << call;
    }
}

// The last pair of references accepted is kept; every other pair, and a
// kept pair whose slots a later compilation no longer has, must answer as
// the full test does.
TEST_F(HostFunctions, KeptReferencesAnswerAsTheFullTest)
{
    struct Case {
        const char* name;
        double expected;
    };
    ASSERT_EQ(Run("p = 3; q = 4; a1 = Modulus(&p, &q); a2 = Modulus(&q, &p); a3 = Modulus(&p, &q + 0.5);"
                  "a4 = Modulus(&p, &q); a5 = ComplexSqr(&p, &q); a6 = Modulus(&p, 1/0); a7 = Modulus(&p, &q);"
                  "y = 8; b1 = Modulus(-0, 1); b2 = Modulus(0, 1); b3 = Modulus(-0, 1);"),
              ERR_NONE);
    // x is bound first (slot 0), y second; x is 0 here.
    const Case cases[] = {{"a1", 25.0}, {"a2", 25.0},  {"a3", 0.0},  {"a4", 25.0}, {"a5", 25.0},
                          {"a6", 0.0},  {"a7", 625.0}, {"b1", 64.0}, {"b2", 64.0}, {"b3", 64.0}};
    // ComplexSqr in a5 returns 9 + 16 = 25 and leaves p = -7 and q = 24, so a7 is 49 + 576 = 625:
    // a kept pair must still read the current values. a3 and a6 are refused although their first
    // reference was just accepted. b1 to b3 are 0 + 64, as -0 counts as slot 0.
    for (const Case& row : cases)
        EXPECT_EQ(*c.VariableCell(row.name), row.expected) << row.name;
    EXPECT_EQ(*c.VariableCell("p"), -7.0);
    EXPECT_EQ(*c.VariableCell("q"), 24.0);

    // Slot 20 exists in the first script only: the pair kept from it must
    // be refused by the second, which reads and writes nothing through it
    // (x, slot 0, would show it).
    c.x = 2.0;
    ASSERT_EQ(Run("a0 = 1; a1 = 2; a2 = 3; a3 = 4; a4 = 5; a5 = 6; a6 = 7; a7 = 8; a8 = 9;"
                  "y = Modulus(20, 0);"),
              ERR_NONE);
    // Twelve built-ins take slots 0 to 11, so a0 is slot 12 and a8 slot 20. The rest of the test
    // rests on this number, hence ASSERT.
    ASSERT_EQ(c.FindVariable("a8"), 20);
    // a8 is 9 and x is 2: 81 + 4 = 85. This accepted call is what leaves the pair (20, 0) kept.
    EXPECT_EQ(c.y, 85.0);
    c.z = 5.0;
    ASSERT_EQ(Run("y = 7; w = 1; y = ComplexSqr(20, 0) + Modulus(20, 0); z = ComplexSqr(2, 2);"), ERR_NONE);
    // Twelve built-ins and w: the last slot is 12, so 20 no longer exists although the kept pair
    // names it.
    EXPECT_EQ(c.NameCount(), 13);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.x, 2.0);
    // Slot 2 is z, which is 5: 25 + 25 = 50. The same slot may stand for both parts, and a valid
    // pair still works after the refused one.
    EXPECT_EQ(c.z, 50.0);
}

TEST_F(HostFunctions, CameraMoves)
{
    ASSERT_EQ(Run("y = Rotate(3.14159265, 1, -0.5) + Translate(1, 2.5, -3);"), ERR_NONE);
    // Rotate and Translate return 1 each.
    EXPECT_EQ(c.y, 2.0);
    EXPECT_NEAR(host.Rotation[0], 180.0f, 1e-4f);
    // The angle is turned from radians into degrees in double precision and only then rounded to
    // float, so the comparison can be exact.
    EXPECT_EQ(host.Rotation[1], static_cast<float>(57.29577950749413));
    EXPECT_EQ(host.Rotation[2], static_cast<float>(-0.5 * 57.29577950749413));
    EXPECT_EQ(host.Offsets[0], 1.0f);
    EXPECT_EQ(host.Offsets[1], 2.5f);
    EXPECT_EQ(host.Offsets[2], -3.0f);

    // Beyond the float range: infinities, as the engine's rounding gives.
    ASSERT_EQ(Run("Rotate(1e300, -1e300, 0/0); Translate(1e39, 0, 0);"), ERR_NONE);
    EXPECT_EQ(host.Rotation[0], INFINITY);
    EXPECT_EQ(host.Rotation[1], -INFINITY);
    EXPECT_TRUE(std::isnan(host.Rotation[2]));
    EXPECT_EQ(host.Offsets[0], INFINITY);
}

TEST(HostFunctionsWithoutHost, RunQuietly)
{
    SetCurveHost(nullptr);
    CCurve c;
    c.Running = true;
    ASSERT_EQ(c.Setup("y = Clear(0) + Redraw() + Rotate(1, 2, 3) + Translate(1, 2, 3) + KillTimer();"), -1);
    c.BeginSeries();
    EXPECT_EQ(c.EvaluatePoint(), ERR_NONE);
    // The functions still give numbers when there is no host to act on, and the timer calls below
    // must run through without one as well.
    EXPECT_EQ(c.y, 2.0);
    c.StartScriptTimer();
    c.StopScript();
    c.OnScriptTimer();
}

// --- script timer ----------------------------------------------------------------

class ScriptTimer : public ::testing::Test {
protected:
    // The curves are declared after host and scope and so are destroyed before them.
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    CCurve first;
    CCurve second;

    void SetUp() override
    {
        // Only Source is set; StartScriptTimer does the compiling. The third tick brings t to 3
        // and the script stops its own timer.
        first.Source = u"[Init]{ SetTimer(100); t = 0; } [Timer]{ t = t + 1; if (t >= 3) { KillTimer(); } }";
        second.Source = u"[Init]{ SetTimer(250); } [Timer]{ m = m + 1; }";
        // The first curve stands twice in the list, at positions 1 and 3.
        host.List = {&first, &second, &first};
    }
};

TEST_F(ScriptTimer, StartRecompilesAndStartsATimerPerPosition)
{
    // A value other than 0, so that the 0 below can only come from a new run of "[Init]".
    first.t = 42.0;
    first.StartScriptTimer();
    EXPECT_TRUE(first.Running);
    EXPECT_EQ(first.t, 0.0); // "[Init]" ran again
    EXPECT_EQ(first.TimerInterval, 100);
    ASSERT_EQ(host.Timers.size(), 2u);
    // Timers are identified by the position in the list, counted from 1. The curve standing at 1
    // and 3 therefore gets two.
    EXPECT_EQ(host.Timers[1], 100);
    EXPECT_EQ(host.Timers[3], 100);
}

TEST_F(ScriptTimer, NoIntervalNoTimer)
{
    CCurve quiet;
    quiet.Source = u"y = x;";
    host.List.push_back(&quiet);
    quiet.StartScriptTimer();
    // The curve counts as running even when its script sets no interval. A negative interval, as
    // below, starts no timer either.
    EXPECT_TRUE(quiet.Running);
    EXPECT_TRUE(host.Timers.empty());

    quiet.Source = u"[Init]{ SetTimer(-5); }";
    quiet.StartScriptTimer();
    EXPECT_TRUE(host.Timers.empty());
}

TEST_F(ScriptTimer, TicksRunTimerAndRepaintTheShownViews)
{
    second.StartScriptTimer();
    // m is read after the start, so the count of ticks does not depend on its start value.
    const double m0 = second.m;
    second.OnScriptTimer();
    second.OnScriptTimer();
    EXPECT_EQ(second.m, m0 + 2.0);
    EXPECT_EQ(host.Invalidated[VIEW_2D], 2);
    EXPECT_EQ(host.Invalidated[VIEW_3D], 0);

    // Without a main window the tick still runs "[Timer]", and m grows to m0 + 3, but no further
    // repaint is asked for.
    host.MainWindow = false;
    second.OnScriptTimer();
    EXPECT_EQ(second.m, m0 + 3.0);
    EXPECT_EQ(host.Invalidated[VIEW_2D], 2);
}

TEST_F(ScriptTimer, KillTimerStopsOnlyThisCurve)
{
    first.StartScriptTimer();
    second.StartScriptTimer();
    ASSERT_EQ(host.Timers.size(), 3u);
    for (int tick = 0; tick < 3; ++tick)
        first.OnScriptTimer();
    EXPECT_EQ(first.TimerInterval, 0);
    // KillTimer on the third tick stops both timers of first, at positions 1 and 3; only the one
    // of second, at 2, is left.
    ASSERT_EQ(host.Timers.size(), 1u);
    EXPECT_EQ(host.Timers[2], 250);
    EXPECT_TRUE(first.Running); // only the timer stopped
}

TEST_F(ScriptTimer, StopScriptStopsTimersAndClearsTheInterval)
{
    second.StartScriptTimer();
    second.StopScript();
    EXPECT_FALSE(second.Running);
    EXPECT_EQ(second.TimerInterval, 0);
    EXPECT_TRUE(host.Timers.empty());
    ASSERT_EQ(host.Stopped.size(), 1u);
    EXPECT_EQ(host.Stopped[0], 2);
}

// A curve stops the timers it started, by their identifiers: after the list
// has changed under it, the timer it started is the one that stops, and a
// restart does not make it stop a timer twice.
TEST_F(ScriptTimer, StopsTheTimersItStartedWhereverItNowStands)
{
    host.List = {&second, &first};
    first.StartScriptTimer();
    first.StartScriptTimer();
    ASSERT_EQ(host.Timers.size(), 1u);
    EXPECT_EQ(host.Timers[2], 100);
    host.List = {&first}; // the curve before it was taken out
    // Position 1 is where first stands now. Stopping by the current position would end this timer
    // and leave number 2 running.
    host.Timers[1] = 250; // a timer that is not its own
    first.StopScript();
    EXPECT_EQ(host.Stopped, std::vector<int>{2});
    ASSERT_EQ(host.Timers.size(), 1u);
    EXPECT_EQ(host.Timers[1], 250);
    first.StopScript(); // nothing of its own is left to stop
    EXPECT_EQ(host.Stopped.size(), 1u);
}

TEST_F(ScriptTimer, MissingTimerSectionOnlySetsItsCode)
{
    CCurve plain;
    ASSERT_EQ(plain.Setup("y = 3;"), -1);
    plain.OnScriptTimer();
    EXPECT_EQ(plain.ErrorCode(), ERR_NO_SECTION);
    // A missing "[Timer]" does not fall back to the body, which would have set y to 3.
    EXPECT_EQ(plain.y, 0.0);
}

} // namespace
