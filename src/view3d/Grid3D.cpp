/*
 * Draws the grid and the lettered axes of a 3D view as single line segments handed to a sink. The
 * grid lies in the plane z = 0 and the axes pass through the origin. DrawGridAndAxes3D sets the
 * blending and depth state first, then draws the grid before the axes; each part sets its colour
 * on the sink ahead of its segments.
 */
#include "view3d/Grid3D.h"

#include "plot2d/GridRule.h"

#include <algorithm>

namespace {

void SetColour(ICurve3DSink& sink, const Grid3DColour& c) { sink.SetMaterialColor(c.r, c.g, c.b, c.a); }

void Segment(ICurve3DSink& sink, double x1, double y1, double z1, double x2, double y2, double z2)
{
    // Both arrays live only until the call returns, so a sink that keeps the segment must copy the
    // coordinates.
    const double p1[3] = {x1, y1, z1};
    const double p2[3] = {x2, y2, z2};
    sink.SubmitSegment3D(p1, p2);
}

// The letter offsets are single-precision constants widened to double, as
// the sums with the Bounds are formed in double precision.
constexpr double F(float v) { return static_cast<double>(v); }

void DrawAxes(ICurve3DSink& sink, const Grid3DBounds& b)
{
    SetColour(sink, Grid3DAxesColour);
    // The bounds used here have no z range, so the z axis takes the widest reach of the other two:
    // x from -5 to 5 and y from -2 to 8 give z from -5 to 8.
    const double M = std::max(b.xMax, b.yMax);
    const double m = std::min(b.xMin, b.yMin);
    const double xMin = b.xMin, xMax = b.xMax, yMin = b.yMin, yMax = b.yMax;

    // z axis, Z at its top, -Z at its far end.
    Segment(sink, 0, 0, m, 0, 0, M);
    // Letter strokes are fixed offsets from the axis end and do not scale with the bounds: with M
    // = 5 the Z stands between heights 5.2 and 5.4.
    Segment(sink, F(-0.08f), 0, M + F(0.4f), F(0.08f), 0, M + F(0.4f));
    Segment(sink, F(0.08f), 0, M + F(0.4f), F(-0.08f), 0, M + F(0.2f));
    Segment(sink, F(-0.08f), 0, M + F(0.2f), F(0.08f), 0, M + F(0.2f));
    Segment(sink, F(0.09f), 0, m - F(0.4f), F(-0.07f), 0, m - F(0.4f));
    Segment(sink, F(-0.07f), 0, m - F(0.4f), F(0.09f), 0, m - F(0.2f));
    Segment(sink, F(0.09f), 0, m - F(0.2f), F(-0.07f), 0, m - F(0.2f));
    Segment(sink, F(-0.2f), 0, m - F(0.3f), F(-0.1f), 0, m - F(0.3f));

    // y axis, Y and -Y.
    Segment(sink, 0, yMin, 0, 0, yMax, 0);
    Segment(sink, F(-0.05f), yMax + F(0.4f), 0, 0, yMax + F(0.25f), 0);
    Segment(sink, F(0.05f), yMax + F(0.4f), 0, 0, yMax + F(0.25f), 0);
    Segment(sink, 0, yMax + F(0.25f), 0, 0, yMax + F(0.2f), 0);
    // The letter is centred on x = 0.01, and the last stroke of the group is its minus sign.
    Segment(sink, F(-0.04f), yMin - F(0.2f), 0, F(0.01f), yMin - F(0.35f), 0);
    Segment(sink, F(0.06f), yMin - F(0.2f), 0, F(0.01f), yMin - F(0.35f), 0);
    Segment(sink, F(0.01f), yMin - F(0.35f), 0, F(0.01f), yMin - F(0.4f), 0);
    Segment(sink, F(-0.14f), yMin - F(0.35f), 0, F(-0.04f), yMin - F(0.35f), 0);

    // x axis, X and -X.
    Segment(sink, xMin, 0, 0, xMax, 0, 0);
    Segment(sink, xMax + F(0.2f), F(0.1f), 0, xMax + F(0.3f), F(-0.1f), 0);
    Segment(sink, xMax + F(0.3f), F(0.1f), 0, xMax + F(0.2f), F(-0.1f), 0);
    Segment(sink, xMin - F(0.2f), F(0.1f), 0, xMin - F(0.3f), F(-0.1f), 0);
    Segment(sink, xMin - F(0.3f), F(0.1f), 0, xMin - F(0.2f), F(-0.1f), 0);
    Segment(sink, xMin - F(0.5f), 0, 0, xMin - F(0.4f), 0, 0);
}

void DrawGrid(ICurve3DSink& sink, const Grid3DBounds& b)
{
    // Leaves before any colour is set; the axes are drawn regardless of this test.
    if (!GridSpansDrawable(b.xMin, b.xMax, b.yMin, b.yMax))
        return;
    // At 0 the colour is still set but the line is left to the axis.
    for (const GridLine& line : GridLines(b.xMin, b.xMax, GridStepFromField(b.xPas))) {
        SetColour(sink, line.major ? Grid3DMajorColour : Grid3DMinorColour);
        if (line.value != 0.0)
            Segment(sink, line.value, b.yMin, 0, line.value, b.yMax, 0);
    }
    for (const GridLine& line : GridLines(b.yMin, b.yMax, GridStepFromField(b.yPas))) {
        SetColour(sink, line.major ? Grid3DMajorColour : Grid3DMinorColour);
        if (line.value != 0.0)
            Segment(sink, b.xMin, line.value, 0, b.xMax, line.value, 0);
    }
}

} // namespace

void DrawGridAndAxes3D(ICurve3DSink& sink, const Grid3DBounds& bounds, bool showGrid, bool showAxes)
{
    sink.EnableBlending(false);
    sink.SetDepthTest(true, true);
    if (showGrid)
        DrawGrid(sink, bounds);
    if (showAxes)
        DrawAxes(sink, bounds);
}
