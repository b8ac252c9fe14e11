#include "plot2d/Navigation.h"

#include <algorithm>
#include <cmath>

int BoundsDigits(double low, double high)
{
    constexpr int MaxDigits = 17;
    int a = 0;
    double w = std::fabs(high - low);
    // A zero span would never reach 1; NaN fails the test at once.
    if (w > 0.0) {
        while (w < 1.0 && a < MaxDigits) {
            w *= 10.0;
            ++a;
        }
    }
    int b = 0;
    double z = std::max(std::fabs(low), std::fabs(high));
    if (z >= 1.0) {
        while (z >= 1.0 && b < MaxDigits) {
            z *= 0.1;
            ++b;
        }
    }
    int digits = a + b + 2;
    return std::clamp(digits, 4, MaxDigits);
}

PlaneRect PanBounds(const CPlotMapping& m, PlotPoint from, PlotPoint to)
{
    double dx = m.XOfColumn(from.x) - m.XOfColumn(to.x);
    double dy = m.YOfRow(from.y) - m.YOfRow(to.y);
    return {m.xMin + dx, m.xMax + dx, m.yMin + dy, m.yMax + dy};
}

PlaneRect ZoomBounds(const PlaneRect& b, int d, int width)
{
    if (width <= 0)
        return b;
    double ex = (b.xMax - b.xMin) * d / width;
    double ey = (b.yMax - b.yMin) * d / width;
    return {b.xMin - ex, b.xMax + ex, b.yMin - ey, b.yMax + ey};
}

PlaneRect ZoomBoundsAbout(const PlaneRect& b, double d, int width, double x, double y)
{
    if (width <= 0)
        return b;
    // ZoomBounds widens each side by span * d / width: the spans grow by
    // 1 + 2d/width. Here every distance from (x, y) grows by that factor.
    const double f = 1.0 + 2.0 * d / width;
    if (!(f > 0.0))
        return b; // a turn past a point: the view would turn inside out
    return {x - (x - b.xMin) * f, x + (b.xMax - x) * f, y - (y - b.yMin) * f, y + (b.yMax - y) * f};
}

double WheelZoomPixels(int delta) { return -12.0 * delta / 120.0; }

bool OrthonormalBounds(const PlaneRect& b, int width, int height, PlaneRect* out)
{
    if (width <= 0 || height <= 0)
        return false;
    double cx = (b.xMax + b.xMin) * 0.5;
    double cy = (b.yMax + b.yMin) * 0.5;
    double hx = (b.xMax - b.xMin) * 0.5;
    double hy = (b.yMax - b.yMin) * 0.5;
    const CPlotMapping m(b.xMin, b.xMax, b.yMin, b.yMax, width, height);
    const double sx = m.sx, sy = m.sy;
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    double g = std::sqrt(sx * sy);
    hx = (1.0 / g) * sx * hx;
    hy = (1.0 / g) * sy * hy;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(hx) || !std::isfinite(hy))
        return false;
    *out = {cx - hx, cx + hx, cy - hy, cy + hy};
    return true;
}

PlotPoint SelectionCorner(PlotPoint start, PlotPoint pen, int width, int height, bool orthonormal)
{
    if (!orthonormal || width <= 0 || height <= 0)
        return pen;
    double dx = pen.x - start.x;
    double dy = pen.y - start.y;
    double ratio = static_cast<double>(width) / height;
    double v = ((dx < 0) != (dy < 0)) ? -1.0 : 1.0;
    // A drag with dy = 0 gives an infinite ratio and a band of no width;
    // the pen-up widens such a selection by a pixel anyway.
    if (std::fabs(dx / dy) > ratio)
        dx = v * ratio * dy;
    else
        dy = (dx / ratio) * v;
    return {PixelFromDouble(dx + 0.5) + start.x, PixelFromDouble(dy + 0.5) + start.y};
}

PlaneRect SelectionBounds(const CPlotMapping& m, PlotPoint start, PlotPoint end)
{
    int x1 = end.x == start.x ? end.x + 1 : end.x;
    int y1 = end.y == start.y ? end.y + 1 : end.y;
    double ax = m.XOfColumn(x1), ay = m.YOfRow(y1);
    double bx = m.XOfColumn(start.x), by = m.YOfRow(start.y);
    return {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
}

bool IsTap(PlotPoint start, PlotPoint end) { return std::abs(end.x - start.x) < 4 && std::abs(end.y - start.y) < 4; }
