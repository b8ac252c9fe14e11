/*
 * Computes the pixel shapes of both traces: the slope marker's dot and double arrow, and the area
 * outline, cut off at the pen column.
 */
#include "plot2d/TraceGeometry.h"

#include <algorithm>
#include <cmath>

TraceMarker TraceMarkerAt(int c, int row, double k)
{
    TraceMarker m;
    m.left = c - 2;
    m.top = row - 2;
    m.right = c + 2;
    m.bottom = row + 3;
    // Without a finite slope only the dot's box is set.
    if (!std::isfinite(k))
        return m;
    m.hasTangent = true;
    // Puts each end 50 pixels from the centre: k = 0.75 gives h = 40 and h * k = 30.
    double h = 50.0 / std::sqrt(1.0 + k * k);
    m.a = {PixelFromDouble(c - h + 0.5), PixelFromDouble(row - h * k + 0.5)};
    m.b = {PixelFromDouble(c + h + 0.5), PixelFromDouble(h * k + row + 0.5)};
    double theta = std::atan(k);
    int p1 = PixelFromDouble(std::cos(theta + 0.25) * 12.5 + 0.5);
    int q1 = PixelFromDouble(std::sin(theta + 0.25) * 12.5 + 0.5);
    int p2 = PixelFromDouble(std::cos(theta - 0.25) * 12.5 + 0.5);
    int q2 = PixelFromDouble(std::sin(theta - 0.25) * 12.5 + 0.5);
    // Added at a but subtracted at b, so both arrowheads' barbs run inward.
    m.aBarb1 = {m.a.x + p1, m.a.y + q1};
    m.aBarb2 = {m.a.x + p2, m.a.y + q2};
    m.bBarb1 = {m.b.x - p1, m.b.y - q1};
    m.bBarb2 = {m.b.x - p2, m.b.y - q2};
    return m;
}

std::vector<PlotPoint> AreaPolygonPoints(const std::vector<PlotPoint>& curvePoints, int width, int axisRow)
{
    if (width < 0)
        width = 0;
    // Slot 0 is left for the caller's axis point under the pen; the curve starts at slot 2.
    std::vector<PlotPoint> pts(static_cast<std::size_t>(width) + 2);
    int n = std::min<int>(width, static_cast<int>(curvePoints.size()));
    for (int i = 0; i < n; ++i)
        pts[i + 2] = curvePoints[i];
    // Pull the outline one pixel toward the axis so the XOR fill does not
    // cover the curve drawn underneath.
    for (int i = 0; i + 1 < n; ++i) {
        PlotPoint& p = pts[i + 2];
        p.y = p.y <= axisRow ? p.y + 1 : p.y - 1;
    }
    pts[1] = {0, axisRow};
    return pts;
}

int AreaPolygonColumn(int column, int width) { return std::clamp(column, 0, std::max(width, 0)); }

// Column 10 gives 12: two axis points and curve points 0 to 9.
int AreaPolygonCount(int column, int width) { return AreaPolygonColumn(column, width) + 2; }
