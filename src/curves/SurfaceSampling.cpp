/*
 * Turns a 3D curve into a rectangular grid of coloured samples and sends that grid to the engine
 * as a mesh. DrawCurve3D sets up the curve's 3D state and bounds, then runs the sampler for the
 * curve's kind inside the DrawFamily callback. Each sampler plans its two axes, allocates a grid,
 * lets SampleSurfaceGrid fill it through a store function, and draws it. The curve object is the
 * shared state throughout: the walk sets its parameter members, and the store function reads
 * position and colour back from it. Colour and bounds must therefore be in place before a sampler
 * runs.
 */
#include "curves/SurfaceSampling.h"

#include "curves/Curve.h"
#include "curves/CurveFamily.h"
#include "curves/CurveHost.h"
#include "curves/SurfaceGrid.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace {

// The 2D view's width when there is no host to ask (the handheld's).
constexpr int DefaultViewWidth = 240;

// Without a host (a curve run on its own) the handheld's 240 pixels stand in
// for the 2D view's width.
int View2DWidth()
{
    ICurveHost* host = CurveHost();
    if (host == nullptr)
        return DefaultViewWidth;
    // The rectangle is asked for on each call, so a resized 2D view counts from the next drawing
    // on.
    CurveRect rc = host->ViewClientRect(VIEW_2D);
    return rc.Right - rc.Left;
}

// One grid axis: how many points, and the step between them. When the
// count passes the cap the same span is covered by the capped number of
// points, so a huge XYStep or a tiny step still shows the whole surface.
struct AxisPlan {
    int points = 0;
    double step = 0.0;
};

// Zero points mean that there is nothing to draw, which is also the answer for a zero, infinite or
// NaN step. A negative step leaves count below 1.5, so it gives at most one point.
AxisPlan PlanAxis(double span, double step)
{
    AxisPlan plan;
    if (step == 0.0 || !std::isfinite(step))
        return plan;
    // The 1 counts the starting point and the 0.5 absorbs rounding in the division: a span of 10
    // with step 0.1 gives 101.5, hence 101 points even if the quotient comes out slightly under
    // 100.
    double count = std::fabs(span) / step + 1.5;
    plan.points = SurfaceAxisPoints(count);
    plan.step = step;
    // Reaching the cap is not enough to change the step: a count of 512.5 really means 512 points
    // and keeps it. From 513 on the span is divided into 511 intervals, so a span of 1022 gets
    // step 2 and the last point still falls on its end.
    if (plan.points == SurfaceMaxPointsPerAxis && count >= SurfaceMaxPointsPerAxis + 1.0)
        plan.step = std::fabs(span) / (SurfaceMaxPointsPerAxis - 1);
    return plan;
}

// The grid of one drawing; allocation failure draws nothing.
class CSampleGrid {
public:
    CSampleGrid(int columns, int rows) : columns_(columns), rows_(rows)
    {
        // The elements start uninitialised, so the walk has to fill the grid before Draw reads it.
        // Widening both factors first keeps the product out of int arithmetic.
        if (columns > 0 && rows > 0)
            samples_.reset(new (std::nothrow) SurfaceSample[static_cast<size_t>(columns) * static_cast<size_t>(rows)]);
    }
    bool Valid() const { return samples_ != nullptr; }
    SurfaceSample* Data() { return samples_.get(); }
    // AbortDrawing is looked at again here because it may have been set while the samples were
    // taken; such a grid is not sent.
    void Draw(CCurve& curve, ICurve3DSink& sink)
    {
        if (Valid() && !AbortDrawing)
            DrawSurfaceMesh(curve, sink, samples_.get(), columns_, rows_);
    }

private:
    int columns_, rows_;
    std::unique_ptr<SurfaceSample[]> samples_;
};

void StoreSample(SurfaceSample& s, const CCurve& curve, double x, double y)
{
    s.x = x;
    s.y = y;
    s.z = curve.z;
    s.red = curve.ColourRGBA.Red;
    s.green = curve.ColourRGBA.Green;
    s.blue = curve.ColourRGBA.Blue;
    s.alpha = curve.ColourRGBA.Alpha;
}

// The samples of each kind, from the curve as the body left it.
void StoreXY(SurfaceSample& s, const CCurve& curve) { StoreSample(s, curve, curve.x, curve.y); }

// The angle is in radians. The polar position becomes x and y here, so the mesh code only ever
// deals with Cartesian samples.
void StorePolar(SurfaceSample& s, const CCurve& curve)
{
    StoreSample(s, curve, curve.r * std::cos(curve.angle), curve.r * std::sin(curve.angle));
}

void StoreUVPolar(SurfaceSample& s, const CCurve& curve)
{
    // This call supplies position and alpha; only red, green and blue are replaced afterwards, so
    // alpha still comes from ColourRGBA.
    StorePolar(s, curve);
    // Neither the lighting factor nor the family fading applies.
    s.red = CurveRed(curve.DrawColour) / 255.0;
    s.green = CurveGreen(curve.DrawColour) / 255.0;
    s.blue = CurveBlue(curve.DrawColour) / 255.0;
}

// Maps bytes to 0..1 and leaves Alpha as it is. With the lighting factor 0.8, a component of 255
// becomes 0.8.
void SetColourFrom(CCurve& curve, CurveColour c, double factor)
{
    curve.ColourRGBA.Red = CurveRed(c) * factor / 255.0;
    curve.ColourRGBA.Green = CurveGreen(c) * factor / 255.0;
    curve.ColourRGBA.Blue = CurveBlue(c) * factor / 255.0;
}

void SampleByKind(CCurve& curve, ICurve3DSink& sink)
{
    // The order decides when several bits are set: polar wins over both UV kinds. Fractals have no
    // branch of their own and end up in SampleSurfaceXY.
    if (curve.Kind & KIND_POLAR_SURFACE)
        SamplePolarSurface(curve, sink);
    else if (curve.Kind & (KIND_UV_SURFACE | KIND_UV_POLAR_SURFACE))
        SampleUVSurface(curve, sink);
    else
        SampleSurfaceXY(curve, sink);
}

} // namespace

void DrawSurfaceMesh(CCurve& curve, ICurve3DSink& sink, const SurfaceSample* grid, int columns, int rows)
{
    SurfaceMeshStyle style;
    style.fill = curve.Fill3DFlag;
    style.wire = curve.WireFrameFlag;
    style.lighting = curve.LightingFlag;
    DrawSurfaceMesh(sink, grid, columns, rows, style);
}

void SampleSurfaceXY(CCurve& curve, ICurve3DSink& sink)
{
    curve.BeginSeries();
    if (curve.Kind & KIND_FRACTAL) {
        // The body runs once before the grid is planned, so that the fractal value used next is
        // the one it leaves behind.
        curve.EvaluatePoint();
        // Here fractal is the width of a cell in 2D view pixels: a 240 pixel view and a fractal of
        // 4 give 60 intervals per axis.
        curve.xystep = View2DWidth() / curve.fractal;
    }
    if (curve.xystep == 0.0)
        curve.xystep = 1.0;
    const CurveBoundsCopy& b = curve.CurveBounds;
    // xystep is a number of intervals, not a distance: with 20 and an x range from -5 to 5, dx is
    // 0.5 and PlanAxis arrives at 21 points. The fallback of 1 samples just the corners.
    double dx = (1.0 / curve.xystep) * (b.XMax - b.XMin);
    double dy = (b.YMax - b.YMin) * (1.0 / curve.xystep);
    // A flat y span would make the row count 0/0; it has no surface either.
    if (dx == 0.0 || dy == 0.0 || curve.TRange.Step == 0.0)
        return;
    AxisPlan columns = PlanAxis(b.XMax - b.XMin, dx);
    AxisPlan rows = PlanAxis(b.YMax - b.YMin, dy);
    if (columns.points == 0 || rows.points == 0)
        return;
    CSampleGrid grid(columns.points, rows.points);
    if (!grid.Valid())
        return;
    // The first axis is the row axis and the second the column axis. This has to match the grid's
    // row by row layout and the columns, rows order given to CSampleGrid.
    const SurfaceGridWalk walk{{&CCurve::y, b.YMin, rows.step, rows.points},
                               {&CCurve::x, b.XMin, columns.step, columns.points},
                               &StoreXY,
                               {&CCurve::z, &CCurve::fractal}};
    SampleSurfaceGrid(curve, walk, grid.Data());
    grid.Draw(curve, sink);
}

void SamplePolarSurface(CCurve& curve, ICurve3DSink& sink)
{
    curve.BeginSeries();
    if (curve.xystep == 0.0)
        curve.xystep = 1.0;
    const CurveBoundsCopy& b = curve.CurveBounds;
    // The radius runs over the x bounds, divided into xystep intervals, while the angle takes its
    // range and step from TRange. The y bounds play no part.
    double dr = (b.XMax - b.XMin) / curve.xystep;
    if (dr == 0.0 || curve.TRange.Step == 0.0)
        return;
    AxisPlan columns = PlanAxis(curve.TRange.Max - curve.TRange.Min, curve.TRange.Step);
    AxisPlan rows = PlanAxis(b.XMax - b.XMin, dr);
    if (columns.points == 0 || rows.points == 0)
        return;
    CSampleGrid grid(columns.points, rows.points);
    if (!grid.Valid())
        return;
    const SurfaceGridWalk walk{{&CCurve::r, b.XMin, rows.step, rows.points},
                               {&CCurve::angle, curve.TRange.Min, columns.step, columns.points},
                               &StorePolar,
                               {&CCurve::z, &CCurve::fractal}};
    SampleSurfaceGrid(curve, walk, grid.Data());
    grid.Draw(curve, sink);
}

void SampleUVSurface(CCurve& curve, ICurve3DSink& sink)
{
    curve.BeginSeries();
    if (curve.xystep == 0.0)
        curve.xystep = 1.0;
    if (curve.URange.Step == 0.0 || curve.VRange.Step == 0.0)
        return;
    // Both steps come straight from the curve's ranges, so xystep does not affect this grid. U
    // runs along the rows and V along the columns.
    AxisPlan rows = PlanAxis(curve.URange.Max - curve.URange.Min, curve.URange.Step);
    AxisPlan columns = PlanAxis(curve.VRange.Max - curve.VRange.Min, curve.VRange.Step);
    if (columns.points == 0 || rows.points == 0)
        return;
    CSampleGrid grid(columns.points, rows.points);
    if (!grid.Valid())
        return;
    SurfaceGridWalk walk{{&CCurve::u, curve.URange.Min, rows.step, rows.points},
                         {&CCurve::v, curve.VRange.Min, columns.step, columns.points},
                         &StoreXY,
                         {&CCurve::x, &CCurve::y, &CCurve::z, &CCurve::fractal}};
    // r, @, z of u and v.
    if ((curve.Kind & KIND_UV_SURFACE) == 0) {
        // Store and Outputs must change together: StoreUVPolar reads r and angle, whereas StoreXY
        // reads x and y.
        walk.Store = &StoreUVPolar;
        walk.Outputs = {&CCurve::r, &CCurve::angle, &CCurve::z, &CCurve::fractal};
    }
    SampleSurfaceGrid(curve, walk, grid.Data());
    grid.Draw(curve, sink);
}

void DrawCurve3D(CCurve& curve, ICurve3DSink& sink)
{
    // The body's error tells of this drawing alone (see CCurve::BodyError).
    curve.ClearBodyError();
    if (!curve.Visible)
        return;
    // Saved and put back at the end, so that a drawing nested in another leaves the outer one's
    // target intact. Target3D points at the caller's sink and must not outlive this call.
    const bool wasIn3D = curve.DrawingIn3D;
    ICurve3DSink* const wasTarget = curve.Target3D;
    curve.DrawingIn3D = true;
    curve.Target3D = &sink;

    ICurveHost* host = CurveHost();
    CurveBoundsCopy& b = curve.CurveBounds;
    // Without a host the curve keeps the bounds it already holds, which lets a caller set them
    // beforehand.
    if (host != nullptr) {
        CurveBoundsValues v = host->Bounds();
        // Makes a step usable as a positive divisor: -0.5 becomes 0.5 and 0 becomes 1. MPas is
        // copied without it, so its sign and a zero survive.
        auto step = [](double s) { return s == 0.0 ? 1.0 : std::fabs(s); };
        b.XMin = v.XMin;
        b.XMax = v.XMax;
        b.YMin = v.YMin;
        b.YMax = v.YMax;
        b.XPas = step(v.XPas);
        b.YPas = step(v.YPas);
        b.MMin = v.MMin;
        b.MMax = v.MMax;
        b.MPas = v.MPas;
    }

    sink.SetLightingEnabled(curve.LightingFlag);
    const double k = curve.LightingFlag ? static_cast<double>(SurfaceLightingFactor) : 1.0;
    // The callback runs with the colour chosen for one family member. The colour must be set
    // before sampling, because the store functions copy ColourRGBA into every sample unless they
    // override it.
    DrawFamily(curve, curve.DrawColour, [&](CurveColour c) {
        SetColourFrom(curve, c, k);
        SampleByKind(curve, sink);
    });

    // Lighting is switched off again so that it does not carry over to what is drawn into the sink
    // next.
    if (curve.LightingFlag)
        sink.SetLightingEnabled(false);
    // A missing "[begin]" or "[body]" is no error for "[End]" to stop at.
    if (curve.ErrorCode() == ERR_NO_SECTION)
        curve.SetErrorCode(0);
    if (curve.ErrorCode() == 0 && !AbortDrawing)
        curve.RunSection("[End]");

    // "[End]" runs before this point, so it still sees the 3D state and the sink.
    curve.DrawingIn3D = wasIn3D;
    curve.Target3D = wasTarget;
}
