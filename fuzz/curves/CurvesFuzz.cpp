// Whole curves from arbitrary bytes: Setup, the evaluation protocol, the
// companion curves, the timer section, and the 2D and 3D sampling on a small
// target. The first bytes choose the Bounds (from a table of hostile values),
// the family box, the target size and the ranges; the rest is the script.
// Endless scripts end through the statement hook: past the budget it stops
// the run and raises AbortDrawing, which every drawing loop tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "curves/SurfaceSampling.h"
#include "plot2d/CurveDrawing.h"
#include "script/ScriptBuiltins.h"
#include "support/FakeCurveHost.h"

namespace {

constexpr int STATEMENT_BUDGET = 40000;
constexpr int HOOK_INTERVAL = 64;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Values a Bounds field or a range may hold after a hostile document or
// settings file: ordinary ones, zero, tiny, huge, inverted, not finite.
constexpr double kValues[16] = {
    -5.0, 5.0, 1.0, 0.0, -1.0, 0.5, 1e-300, 1e300, -1e300, INF, -INF, NaN, 2147483647.0, -2147483648.0, 1e9, 0.1,
};

struct Budget {
    int Statements = 0;
};

void Watch(CScriptMachine& machine, void* context)
{
    auto* budget = static_cast<Budget*>(context);
    budget->Statements += HOOK_INTERVAL;
    if (budget->Statements > STATEMENT_BUDGET) {
        machine.RequestStop();
        AbortDrawing = true;
    }
}

// A device context clips what falls outside it, so coordinates may be
// anything; what must hold is that pens are pushed and popped in pairs.
class CCheckedCanvas : public IPlotCanvas {
public:
    CurveRect Rect;
    explicit CCheckedCanvas(const CurveRect& r) : Rect(r) {}
    CurveRect ClientRect() const override { return Rect; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void SetPixel(int, int, CurveColour) override {}
    void FillSolidRect(int, int, int, int, CurveColour) override {}
    void PushPen() override { ++Depth; }
    void PopPen() override
    {
        if (--Depth < 0)
            __builtin_trap();
    }
    void SelectSolidPen(CurveColour) override {}
    int Depth = 0;
};

class CCountingSink : public ICurve3DSink {
public:
    long Items = 0;
    void SubmitSegment3D(const double*, const double*) override { ++Items; }
    void SubmitPolyline3D(const CurvePoint* points, int count) override
    {
        if (count < 0 || (count > 0 && points == nullptr))
            __builtin_trap();
        Items += count;
    }
    void SubmitQuad3D(const double[4][3], bool) override { ++Items; }
    void SetMaterialColor(float, float, float, float) override {}
    void SetLightingEnabled(bool) override {}
    void SetDepthTest(bool, bool) override {}
    void EnableBlending(bool) override {}
    void SetFillMode(bool) override {}
    void SetMaterialPower(float) override {}
    void SetLightSpecular(int, float, float, float, float) override {}
};

double Pick(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 1.0;
    const double v = kValues[*data & 15];
    ++data;
    --size;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const uint8_t shape = data[1];
    data += 2;
    size -= 2;

    FakeCurveHost host;
    const bool withHost = (flags & 1) != 0;
    host.Family = (flags & 2) != 0;
    const CurveRect target{0, 0, 4 + (shape & 15), 3 + (shape >> 4)};
    host.Rects[VIEW_2D] = host.Rects[VIEW_3D] = target;
    if (flags & 4) {
        CurveBoundsValues& b = host.BoundsValues;
        b.XMin = Pick(data, size);
        b.XMax = Pick(data, size);
        b.XPas = Pick(data, size);
        b.YMin = Pick(data, size);
        b.YMax = Pick(data, size);
        b.YPas = Pick(data, size);
        b.MMin = Pick(data, size);
        b.MMax = Pick(data, size);
        b.MPas = Pick(data, size);
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    AbortDrawing = false;
    SeedScriptRandom(1);
    Budget budget;
    {
        CCurve curve;
        host.List = {&curve};
        SetCurveHost(withHost ? &host : nullptr);
        curve.SetStatementHook(&Watch, &budget, HOOK_INTERVAL);
        if (flags & 8) {
            curve.TRange = CurveRange{kValues[shape & 15], kValues[shape >> 4], kValues[(flags >> 4) & 15]};
            curve.URange = CurveRange{1.0, -1.0, kValues[(flags >> 4) & 15]};
        }
        const int offset = curve.Setup(text.c_str());
        if (offset < -1 || offset > static_cast<int>(text.size()))
            __builtin_trap();
        if (curve.HasCode()) {
            curve.Kind = curve.DetectKind();
            curve.BeginSeries();
            for (int i = 0; i < 4 && !AbortDrawing; ++i) {
                curve.x = i - 1.5;
                curve.t = i * 0.5;
                curve.EvaluatePoint();
            }
            CCheckedCanvas canvas(target);
            AbortDrawing = budget.Statements > STATEMENT_BUDGET;
            DrawCurve(curve, canvas);
            if (canvas.Depth != 0)
                __builtin_trap();
            CCountingSink sink;
            AbortDrawing = budget.Statements > STATEMENT_BUDGET;
            DrawCurve(curve, sink);
            AbortDrawing = budget.Statements > STATEMENT_BUDGET;
            if (curve.Kind & (KIND_SURFACE_MASK | KIND_FRACTAL))
                DrawCurve3D(curve, sink);
            if (flags & 16) {
                curve.OnScriptTimer();
                curve.StopScript();
            }
            if ((flags & 32) && curve.CreateDerivativeCurve() && curve.DerivativeCurve) {
                curve.DerivativeCurve->SetStatementHook(&Watch, &budget, HOOK_INTERVAL);
                (void)curve.DerivativeAt(0.25);
            }
            if ((flags & 64) && curve.CreateIntegralCurve() && curve.IntegralCurve) {
                curve.IntegralCurve->SetStatementHook(&Watch, &budget, HOOK_INTERVAL);
                (void)curve.IntegralUpTo(1.0, 0.0, 1.0);
                CurveAreaPoint area[24];
                (void)curve.FillAreaPoints(target, area);
            }
        }
        SetCurveHost(nullptr);
        host.List.clear();
    }
    AbortDrawing = false;
    return 0;
}
