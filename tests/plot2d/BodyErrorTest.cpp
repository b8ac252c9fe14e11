// The first error the per-point code raises in a drawing, kept by the curve:
// by kind of curve and view, over a family, cleared by the next drawing and
// by Setup, and a stop kept as ERR_STOPPED.
#include <string>

#include <gtest/gtest.h>

#include "curves/Curve.h"
#include "curves/SurfaceSampling.h"
#include "plot2d/CurveDrawing.h"
#include "support/FakeCurveHost.h"

namespace {

// Counts the calls that move or draw and ignores pen changes, so a count above 0 means the curve
// sent something to the canvas beyond choosing its pen.
class CountingCanvas : public IPlotCanvas {
public:
    int calls = 0;
    CurveRect ClientRect() const override { return {0, 0, 60, 40}; }
    void MoveTo(int, int) override { ++calls; }
    void LineTo(int, int) override { ++calls; }
    void SetPixel(int, int, CurveColour) override { ++calls; }
    void FillSolidRect(int, int, int, int, CurveColour) override { ++calls; }
    void SelectSolidPen(CurveColour) override {}
    void PushPen() override {}
    void PopPen() override {}
};

// A statement whose host calls nest too deeply: it fails each time it runs.
std::string TooDeep()
{
    // Both loops include MaxRawDepth itself, which gives one call more than the limit: with a
    // limit of 2 the text would be q = Derivate(Derivate(Derivate(x)));. The tests expect Setup to
    // accept it, so the error comes up only when the statement runs, and an if around it picks the
    // points that fail.
    std::string s = "q = ";
    for (int i = 0; i <= CCurve::MaxRawDepth; ++i)
        s += "Derivate(";
    s += "x";
    for (int i = 0; i <= CCurve::MaxRawDepth; ++i)
        s += ")";
    return s + ";";
}

class BodyErrors : public ::testing::Test {
protected:
    // Must stay ahead of scope, which is built from it: members are built in this order and
    // destroyed in reverse.
    FakeCurveHost host;
    ScopedCurveHost scope{host};

    void SetUp() override
    {
        // Not a member of the fixture, so a value left by an earlier test would carry over into
        // this one.
        AbortDrawing = false;
        // Both views take the canvas's own 60 by 40, so host and canvas agree on the size.
        host.Rects[VIEW_2D] = host.Rects[VIEW_3D] = CountingCanvas().ClientRect();
        host.BoundsValues.XMin = host.BoundsValues.YMin = -5.0;
        host.BoundsValues.XMax = host.BoundsValues.YMax = 5.0;
    }
};

enum EView { IN_2D, IN_3D };

TEST_F(BodyErrors, TheFirstErrorOfADrawingIsKept)
{
    const std::string deep = TooDeep();
    struct Case {
        const char* name;
        std::string script;
        EView view;
        int code;
        bool drawsSome; // points before the failing ones are drawn
    };
    // Conditions such as x > 0 let part of the range from -5 to 5 run clean and the rest fail. A
    // section that executes itself must end in the same ERR_TOO_DEEP as nested calls do. drawsSome
    // is looked at in 2D only, and false makes no claim about the canvas.
    const Case cases[] = {
        {"clean function", "[body]{ y = x; }", IN_2D, ERR_NONE, true},
        {"every point", "[body]{ y = x; " + deep + " }", IN_2D, ERR_TOO_DEEP, false},
        {"right half", "[body]{ y = x; if (x > 0) { " + deep + " } }", IN_2D, ERR_TOO_DEEP, true},
        {"whole script", "y = x; if (x > 0) { " + deep + " }", IN_2D, ERR_TOO_DEEP, true},
        {"exec without end", "[a]{ exec [a]; } [body]{ y = x; if (x > 0) { exec [a]; } }", IN_2D, ERR_TOO_DEEP, true},
        {"parametric", "[body]{ x = t; y = t; if (t > 4) { " + deep + " } }", IN_2D, ERR_TOO_DEEP, true},
        {"polar", "[body]{ r = @; if (@ > 4) { " + deep + " } }", IN_2D, ERR_TOO_DEEP, true},
        {"fractal", "[body]{ Fractal = 1; SetColor(0, 0, 0); if (x > 0) { " + deep + " } }", IN_2D, ERR_TOO_DEEP, true},
        {"polyline in 3D", "[body]{ y = x; if (x > 0) { " + deep + " } }", IN_3D, ERR_TOO_DEEP, true},
        {"surface", "[body]{ z = x * y; if (y > 0) { " + deep + " } }", IN_3D, ERR_TOO_DEEP, true},
        {"clean surface", "[body]{ z = x * y; }", IN_3D, ERR_NONE, true},
        {"polar surface", "[body]{ z = r; if (r > 3) { " + deep + " } }", IN_3D, ERR_TOO_DEEP, true},
        {"uv surface", "[body]{ x = u; y = v; z = u * v; if (u > 5) { " + deep + " } }", IN_3D, ERR_TOO_DEEP, true},
        {"fractal surface", "[body]{ Fractal = 30; z = x; if (x > 0) { " + deep + " } }", IN_3D, ERR_TOO_DEEP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCurve curve;
        ASSERT_EQ(curve.Setup(c.script.c_str()), -1) << c.script;
        EXPECT_EQ(curve.BodyError(), ERR_NONE) << "nothing drawn yet";
        CountingCanvas canvas;
        FakeCurve3DSink sink;
        // In 3D a surface has its own call, while the other kinds go through DrawCurve with the
        // sink in place of the canvas. Kind depends on the script, so this choice has to follow
        // Setup.
        if (c.view == IN_2D)
            DrawCurve(curve, canvas);
        else if (curve.Kind & KIND_SURFACE_MASK)
            DrawCurve3D(curve, sink);
        else
            DrawCurve(curve, sink);
        EXPECT_EQ(curve.BodyError(), c.code);
        if (c.view == IN_2D && c.drawsSome) {
            EXPECT_GT(canvas.calls, 0);
        }
    }
}

TEST_F(BodyErrors, TheNextDrawingAndSetupStartAfresh)
{
    // Each body fails only where x > 2.
    const std::string deep = TooDeep();
    // One plane curve and one surface, so both drawing calls have to clear the old error.
    const std::string scripts[] = {"[body]{ y = x; if (x > 2) { " + deep + " } }",
                                   "[body]{ z = x * y; if (x > 2) { " + deep + " } }"};
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        CCurve curve;
        ASSERT_EQ(curve.Setup(script.c_str()), -1);
        CountingCanvas canvas;
        FakeCurve3DSink sink;
        // Captures by reference, so each call works with the bounds and visibility set just before
        // it.
        const auto draw = [&] {
            if (curve.Kind & KIND_SURFACE_MASK)
                DrawCurve3D(curve, sink);
            else
                DrawCurve(curve, canvas);
            return curve.BodyError();
        };
        host.BoundsValues.XMax = 5.0;
        ASSERT_EQ(draw(), ERR_TOO_DEEP);
        // The same body over x from -5 to 1 never fails.
        host.BoundsValues.XMax = 1.0;
        EXPECT_EQ(draw(), ERR_NONE);
        host.BoundsValues.XMax = 5.0;
        // Brings the error back on purpose: otherwise the ERR_NONE expected of the hidden curve
        // could be left over from the clean drawing.
        ASSERT_EQ(draw(), ERR_TOO_DEEP);
        // A hidden curve runs nothing: nothing failed.
        curve.Visible = false;
        EXPECT_EQ(draw(), ERR_NONE);
        curve.Visible = true;
        ASSERT_EQ(draw(), ERR_TOO_DEEP);
        // A new script has no error of the old one.
        ASSERT_EQ(curve.Setup("[body]{ y = 2 * x; }"), -1);
        EXPECT_EQ(curve.BodyError(), ERR_NONE);
    }
}

TEST_F(BodyErrors, AFamilyKeepsTheErrorOfItsFirstMember)
{
    // Only m = 0 fails; the members after it run clean.
    const std::string script = "[body]{ y = x * m; if (m < 0.5) { " + TooDeep() + " } }";
    // With the bounds below, m takes 0, 1 and 2. If the error were cleared for each member, the
    // clean runs for 1 and 2 would wipe out the one from 0.
    host.Family = true;
    host.BoundsValues.MMin = 0.0;
    host.BoundsValues.MMax = 2.0;
    host.BoundsValues.MPas = 1.0;
    CCurve curve;
    ASSERT_EQ(curve.Setup(script.c_str()), -1);
    // A curve not marked as using m would prove nothing about families.
    ASSERT_TRUE(curve.Kind & KIND_USES_M);
    CountingCanvas canvas;
    DrawCurve(curve, canvas);
    EXPECT_EQ(curve.BodyError(), ERR_TOO_DEEP);
    FakeCurve3DSink sink;
    DrawCurve(curve, sink);
    EXPECT_EQ(curve.BodyError(), ERR_TOO_DEEP);
}

// Asks for a stop each time the machine calls the hook; the second argument is unused.
void StopEveryRun(CScriptMachine& machine, void*) { machine.RequestStop(); }

TEST_F(BodyErrors, AStopIsKeptAsSuch)
{
    CCurve curve;
    ASSERT_EQ(curve.Setup("[body]{ y = x; }"), -1);
    curve.SetStatementHook(&StopEveryRun, nullptr);
    CountingCanvas canvas;
    DrawCurve(curve, canvas);
    // The script has no error of its own, so this code can come only from the stop, which must not
    // pass for a clean drawing.
    EXPECT_EQ(curve.BodyError(), ERR_STOPPED);
}

} // namespace
