// The curve object: defaults, Setup, kind detection, text conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "curves/Curve.h"
#include "curves/NarrowText.h"

namespace {

// Compiles small scripts with CCurve::Setup and reads back the curve's public fields. Setup
// returns -1 on success and another number on failure, with the reason in ErrorCode. Tests that
// compute a point call BeginSeries first, then set x if the script needs a value for it, then call
// EvaluatePoint and read y. Script variables are bound to the curve's own fields, which is how
// these values get in and out. Each test builds its own curves, but the table of script globals is
// shared by curves in the process.
struct KindCase {
    const char* script;
    // The whole mask, compared for equality, so one flag too many fails just like one too few. 0
    // means no kind was recognised.
    int kind;
};

// Plain assignments and reads count differently: reading m in "y = m * x;" changes the kind, while
// only assigning it in "m = 2; y = x;" leaves KIND_Y. The compound "y += x;" does not count as
// assigning y, hence 0.
const KindCase kKindCases[] = {
    {"y = sin(x);", KIND_Y},
    {"x = cos(t); y = sin(t);", 0x15},
    {"r = 1 + cos(@);", KIND_R},
    {"r = 2; @ = t;", KIND_R | KIND_PARAMETRIC | KIND_USES_T},
    {"y = m * x;", 0x9},
    {"m = 2; y = x;", KIND_Y},
    {"z = x * y;", KIND_SURFACE},
    {"z = r;", KIND_POLAR_SURFACE},
    {"z = sin(@);", KIND_POLAR_SURFACE},
    {"x = u; y = v; z = u * v;", 0x205},
    {"r = u; @ = v; z = u;", KIND_R | KIND_PARAMETRIC | KIND_UV_POLAR_SURFACE},
    {"fractal = 4;", KIND_FRACTAL},
    {"FRACTAL = 2; y = 1;", KIND_FRACTAL | KIND_Y},
    {"y += x;", 0},
    {"z = 3;", KIND_SURFACE},  // nothing else assigned: a flat z of x and y
    {"y = 1; z = x;", KIND_Y}, // y assigned: not a surface of x and y
    {"r = 1; z = 2;", KIND_R}, // r assigned and nothing of x or y used
    {"r = 1; z = x;", KIND_R | KIND_SURFACE},
    {"z = u * v;", 0},  // u and v without x and y: neither uv kind
    {"Y = X;", KIND_Y}, // names ignore case
};

TEST(CurveKind, DetectedFromAssignmentsAndUses)
{
    for (const KindCase& row : kKindCases) {
        // A new curve per row, because Kind outlives a Setup whose text has no code and bound
        // variables keep their values.
        CCurve c;
        ASSERT_EQ(c.Setup(row.script), -1) << row.script;
        EXPECT_EQ(c.Kind, row.kind) << row.script;
        // Detecting again after Setup must give the stored answer, so Setup may not use up what
        // the detection reads.
        EXPECT_EQ(c.DetectKind(), row.kind) << row.script;
    }
}

TEST(CurveObject, Defaults)
{
    CCurve c;
    EXPECT_EQ(c.Kind, 0);
    EXPECT_EQ(c.m, 1.0);
    EXPECT_EQ(c.r, 1.0);
    EXPECT_EQ(c.angle, 1.0);
    EXPECT_EQ(c.t, 1.0);
    EXPECT_EQ(c.fractal, 1.0);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.xystep, 10.0);
    EXPECT_EQ(c.TRange.Max, 10.0);
    EXPECT_EQ(c.TRange.Min, 0.0);
    EXPECT_EQ(c.TRange.Step, 1.0);
    EXPECT_EQ(c.ColourRGBA.Alpha, 1.0);
    EXPECT_EQ(c.BaseColour, 255u);
    EXPECT_EQ(c.DrawColour, 255u);
    EXPECT_TRUE(c.Visible);
    EXPECT_TRUE(c.WireFrameFlag);
    EXPECT_FALSE(c.Fill3DFlag);
    EXPECT_FALSE(c.LightingFlag);
    EXPECT_EQ(c.TimerInterval, 0);
    EXPECT_FALSE(c.Running);
    EXPECT_TRUE(c.Source.empty());
    EXPECT_FALSE(c.HasCode());

    std::uint64_t bits = 0;
    // Compares the exact bits: this is pi rounded to a float and widened to double, so the low 29
    // bits are zero.
    std::memcpy(&bits, &c.pi, sizeof bits);
    EXPECT_EQ(bits, 0x400921FB60000000ull);
}

struct HostFunctionRow {
    const char* name;
    int arguments;
    int kind;
};

const HostFunctionRow kHostFunctions[] = {
    {"Derivate", 1, FN_HOST_RAW}, {"dx", 1, FN_HOST_RAW},     {"Integral", 1, FN_HOST_RAW}, {"SetColor", 3, FN_HOST},
    {"SetRGB", 3, FN_HOST},       {"SetRGBA", 4, FN_HOST},    {"Fill3D", 1, FN_HOST},       {"WireFrame", 1, FN_HOST},
    {"Lighting", 1, FN_HOST},     {"Clear", 1, FN_HOST},      {"Redraw", 0, FN_HOST},       {"Print", 1, FN_HOST},
    {"Puts", 1, FN_HOST},         {"SetTimer", 1, FN_HOST},   {"KillTimer", 0, FN_HOST},    {"GetTime", 0, FN_HOST},
    {"Modulus", 2, FN_HOST},      {"ComplexSqr", 2, FN_HOST}, {"SnapShot", 2, FN_HOST},     {"Rotate", 3, FN_HOST},
    {"Translate", 3, FN_HOST},
};

TEST(CurveSetup, RegistersTheHostFunctionsAndBindsTheBuiltins)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = 1;"), -1);
    // 21 is the number of rows in kHostFunctions. The loop below would not notice an extra
    // registration, but this count does.
    EXPECT_EQ(c.FunctionCount(), BUILTIN_FUNCTION_COUNT + 21);
    for (const HostFunctionRow& row : kHostFunctions) {
        const int index = c.FindFunction(row.name);
        ASSERT_GE(index, 0) << row.name;
        EXPECT_EQ(c.FunctionAt(index).ArgumentCount, row.arguments) << row.name;
        EXPECT_EQ(c.FunctionAt(index).Kind, row.kind) << row.name;
        EXPECT_EQ(c.FunctionAt(index).Object, &c) << row.name;
    }
    struct {
        const char* name;
        const double* cell;
    } builtins[] = {{"x", &c.x}, {"y", &c.y},     {"z", &c.z},           {"m", &c.m},
                    {"r", &c.r}, {"@", &c.angle}, {"t", &c.t},           {"u", &c.u},
                    {"v", &c.v}, {"pi", &c.pi},   {"XYSTEP", &c.xystep}, {"Fractal", &c.fractal}};
    // Counts the rows, so x must have index 0 and Fractal index 11. A variable bound in the middle
    // shifts all those after it.
    int slot = 0;
    for (const auto& row : builtins) {
        EXPECT_EQ(c.VariableCell(row.name), row.cell) << row.name;
        EXPECT_EQ(c.FindVariable(row.name), slot++) << row.name; // bound in this order
    }
}

TEST(CurveObject, PiIsTheSinglePrecisionValue)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = PI - 3.141592653589793;"), -1);
    c.BeginSeries();
    c.EvaluatePoint();
    // The float value 3.14159274101 less the literal 3.14159265359 leaves about 8.74e-8. With a
    // double precision pi the difference would be 0.
    EXPECT_NEAR(c.y, 8.74e-8, 1e-10);
    EXPECT_NE(c.y, 0.0);
}

TEST(CurveObject, CurvesShareTheProcessGlobals)
{
    CCurve a;
    CCurve b;
    ASSERT_NE(CCurve::ProcessGlobalTable(), nullptr);
    EXPECT_EQ(a.Globals(), CCurve::ProcessGlobalTable());
    EXPECT_EQ(b.Globals(), a.Globals());
    // Curve a is set up but never evaluated, so the 41 must reach the shared table during Setup
    // for b to compute 41 + 1.
    ASSERT_EQ(a.Setup("global sharedcount = 41; y = 1;"), -1);
    ASSERT_EQ(b.Setup("global sharedcount; y = sharedcount + 1;"), -1);
    b.BeginSeries();
    b.EvaluatePoint();
    EXPECT_EQ(b.y, 42.0);
}

TEST(CurveSetup, InitRunsAfterCompiling)
{
    CCurve c;
    EXPECT_EQ(c.Setup("[Init]{ y = 5; }"), -1);
    // No point has been evaluated, so the 5 can only come from Setup running the section itself.
    EXPECT_EQ(c.y, 5.0);
    EXPECT_EQ(c.ErrorCode(), ERR_NONE);
}

TEST(CurveSetup, MissingInitIsNoError)
{
    CCurve c;
    EXPECT_EQ(c.Setup("y = x;"), -1);
    EXPECT_EQ(c.ErrorCode(), ERR_NONE);
    EXPECT_EQ(c.y, 0.0); // nothing ran but "[Init]"
}

TEST(CurveSetup, EmptyTextHasNoCodeAndRunsNothing)
{
    CCurve c;
    // Differs from the default 0, so a Setup that reset or assigned y would show.
    c.y = 3.0;
    EXPECT_EQ(c.Setup(""), -1);
    EXPECT_FALSE(c.HasCode());
    EXPECT_EQ(c.y, 3.0);
    EXPECT_EQ(c.Setup(nullptr), -1);
    EXPECT_FALSE(c.HasCode());
}

TEST(CurveSetup, CompileErrorGivesItsOffsetAndKeepsTheText)
{
    CCurve c;
    const char* text = "y = 1;\ny = ;";
    const int offset = c.Setup(text);
    EXPECT_EQ(c.ErrorCode(), ERR_EXPRESSION_EXPECTED);
    // The line break is at offset 6, so a larger offset places the error in the second statement.
    EXPECT_GT(offset, 6);
    EXPECT_EQ(NarrowText(c.Source), text);
}

TEST(CurveSetup, InitErrorIsKeptAndGivesTheCompileOffset)
{
    CCurve c;
    std::string init = "[Init]{ y = ";
    for (int i = 0; i < 16; ++i)
        init += "Integral(";
    init += "1";
    // Must close as many brackets as the loop above opens, or a syntax error would hide
    // ERR_TOO_DEEP.
    for (int i = 0; i < 16; ++i)
        init += ")";
    init += "; }";
    c.ScaleX = 24.0;
    // 0 is a failure here: callers must compare with -1, not test for zero.
    EXPECT_EQ(c.Setup(init.c_str()), 0);
    EXPECT_EQ(c.ErrorCode(), ERR_TOO_DEEP);
}

TEST(CurveSetup, BoundVariablesKeepTheirValuesAcrossSetups)
{
    CCurve c;
    ASSERT_EQ(c.Setup("[Init]{ m = 7; a = 3; }"), -1);
    ASSERT_EQ(c.Setup("y = m + a;"), -1);
    c.BeginSeries();
    c.EvaluatePoint();
    // Had the local kept its 3 as well, the sum would be 10.
    EXPECT_EQ(c.y, 7.0); // m kept, the local a starts again at 0
}

TEST(CurveSetup, KindIsKeptWhenTheTextHasNoCode)
{
    CCurve c;
    ASSERT_EQ(c.Setup("y = x;"), -1);
    ASSERT_EQ(c.Setup("  // nothing\n"), -1);
    EXPECT_EQ(c.Kind, KIND_Y);
}

TEST(CurveEvaluation, BodyWhenPresentElseTheWholeProgram)
{
    CCurve withBody;
    ASSERT_EQ(withBody.Setup("[Begin]{ k = 10; } [body]{ y = x + k; }"), -1);
    // Runs the [Begin] section, which sets k to 10. EvaluatePoint then runs only the body: 2 + 10
    // = 12.
    withBody.BeginSeries();
    withBody.x = 2.0;
    EXPECT_EQ(withBody.EvaluatePoint(), ERR_NONE);
    EXPECT_EQ(withBody.y, 12.0);

    CCurve plain;
    ASSERT_EQ(plain.Setup("y = 2 * x;"), -1);
    plain.BeginSeries();
    plain.x = 4.0;
    EXPECT_EQ(plain.EvaluatePoint(), ERR_NONE);
    EXPECT_EQ(plain.y, 8.0);
}

TEST(CurveText, NarrowKeepsTheLowByte)
{
    const std::u16string wide = u"y = x;\u00e9\u0141";
    const std::string narrow = NarrowText(wide);
    // One byte per UTF-16 unit, so an offset means the same place in both forms of the text.
    ASSERT_EQ(narrow.size(), wide.size());
    EXPECT_EQ(narrow.substr(0, 6), "y = x;");
    // Where char is signed, 0xE9 reads as -23 and would not equal 233 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(narrow[6]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(narrow[7]), 0x41);
}

TEST(CurveText, SetupKeepsTheTextAsWideCharacters)
{
    CCurve c;
    const char text[] = {'y', '=', '1', ';', ' ', '/', '/', ' ', static_cast<char>(0xE9), 0};
    ASSERT_EQ(c.Setup(text), -1);
    // The byte 0xE9 must widen as unsigned; sign extension would give U+FFE9.
    EXPECT_EQ(c.Source, u"y=1; // \u00e9");
}

TEST(CurveText, PrepareSourceTextNarrowsTheSource)
{
    CCurve c;
    c.Source = u"y = 3;";
    const char* text = c.PrepareSourceText();
    EXPECT_STREQ(text, "y = 3;");
    // The curve's own narrowed text goes back into the same curve, and storing it must leave
    // Source unchanged.
    EXPECT_EQ(c.Setup(text), -1);
    EXPECT_EQ(c.Source, u"y = 3;");
}

} // namespace
