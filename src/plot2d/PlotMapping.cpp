/*
 * Derives pixel scales from Bounds and a client size, converts between plane and pixels with them,
 * and answers false where a position would be no finite number.
 */
#include "plot2d/PlotMapping.h"

#include <cmath>

CPlotMapping::CPlotMapping(double x0, double x1, double y0, double y1, int w, int h)
    : xMin(x0),
      xMax(x1),
      yMin(y0),
      yMax(y1),
      width(w),
      height(h)
{
    // A zero span gives infinity or NaN here, which the finite checks below catch.
    sx = width / (xMax - xMin);
    sy = height / (yMax - yMin);
}

CPlotMapping CPlotMapping::WithScales(double x0, double x1, double y0, double y1, double sx, double sy)
{
    // Width and height stay 0, so conversions measured from the bottom edge do not fit such a
    // mapping.
    CPlotMapping m;
    m.xMin = x0;
    m.xMax = x1;
    m.yMin = y0;
    m.yMax = y1;
    m.sx = sx;
    m.sy = sy;
    return m;
}

double CPlotMapping::XOfColumn(double c) const { return c * (1.0 / sx) + xMin; }

double CPlotMapping::YOfRow(int r) const { return (height - r) * (1.0 / sy) + yMin; }

bool CPlotMapping::CurveRowIfFinite(double y, int* row) const
{
    // Tested before converting, since PixelFromDouble would turn NaN into row 0.
    if (!std::isfinite((yMax - y) * sy))
        return false;
    *row = CurveRow(y);
    return true;
}

bool CPlotMapping::AxisColumn(int* column) const
{
    const double p = -xMin * sx + 0.5;
    if (!std::isfinite(p))
        return false;
    *column = PixelFromDouble(p);
    return true;
}

bool CPlotMapping::AxisRowsAboveBottom(int* rows) const
{
    const double p = -yMin * sy + 0.5;
    if (!std::isfinite(p))
        return false;
    *rows = PixelFromDouble(p);
    return true;
}

bool CPlotMapping::NumbersMapToNumbers() const
{
    // The curve formulas subtract only these two Bounds.
    return std::isfinite(xMin) && std::isfinite(yMax) && XScaleUsable() && YScaleUsable();
}

bool CPlotMapping::XScaleUsable() const { return std::isfinite(sx) && sx != 0.0; }

bool CPlotMapping::YScaleUsable() const { return std::isfinite(sy) && sy != 0.0; }
