#pragma once
// The one place where plane coordinates become pixels of the 2D view and
// back. The client rectangle has left = top = 0; every conversion from a
// double to a pixel truncates toward zero.
//
// The two row formulas are not interchangeable: the grid and axes measure
// rows up from the bottom edge, curve points measure them down from YMax.
// Each is used only where its name says.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Pixel coordinates are clamped to this magnitude, so a point far outside the
// view still gives a line in the right direction without overflowing an int
// or the rasterizer's fixed point.
inline constexpr int PixelLimit = 4000000;

// Truncation toward zero, clamped to ±PixelLimit; NaN gives 0 (callers that
// care test the value first). Inline, as are the conversions below: curves
// and grids convert a point or two per pixel column.
inline int PixelFromDouble(double v)
{
    if (v >= PixelLimit)
        return PixelLimit;
    if (v <= -PixelLimit)
        return -PixelLimit;
    if (v != v)
        return 0;
    return static_cast<int>(v);
}

// PixelFromDouble for a value that is a number (NaN gives no particular
// pixel), in plain C++: clamp, then truncate.
inline int PixelFromNumberPortable(double v)
{
    v = v < PixelLimit ? v : PixelLimit;
    v = v > -PixelLimit ? v : -PixelLimit;
    return static_cast<int>(v);
}

// The same without branches where the processor has a minimum and maximum
// of doubles: along a curve the clamps depend on the data, so a branch would
// be mispredicted wherever the curve leaves the view.
inline int PixelFromNumber(double v)
{
#if defined(__SSE2__)
    const __m128d clamped = _mm_max_sd(_mm_min_sd(_mm_set_sd(v), _mm_set_sd(PixelLimit)), _mm_set_sd(-PixelLimit));
    return _mm_cvttsd_si32(clamped);
#else
    return PixelFromNumberPortable(v);
#endif
}

struct CPlotMapping {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    int width = 0, height = 0; // client width and height; bottom = height
    double sx = 0.0;           // pixels per unit along x
    double sy = 0.0;           // pixels per unit along y

    CPlotMapping() = default;
    CPlotMapping(double xMin, double xMax, double yMin, double yMax, int width, int height);
    // A curve's own mapping: its copies of the Bounds with the scales its
    // drawing computed.
    static CPlotMapping WithScales(double xMin, double xMax, double yMin, double yMax, double sx, double sy);

    int Bottom() const { return height; }
    int Right() const { return width; }

    // Vertical grid line or axis at x, and curve point column.
    int GridColumn(double x) const { return PixelFromDouble((x - xMin) * sx + 0.5); }
    int CurveColumn(double x) const { return GridColumn(x); }
    // Rows from the bottom edge up to a horizontal grid line or axis at y.
    int RowsAboveBottom(double y) const { return PixelFromDouble((y - yMin) * sy + 0.5); }
    // Horizontal grid line or axis at y: measured up from the bottom edge.
    int GridRow(double y) const { return height - RowsAboveBottom(y); }
    // Curve point row: measured down from YMax.
    int CurveRow(double y) const { return PixelFromDouble((yMax - y) * sy + 0.5); }
    // The curve point row, or false when (YMax - y) * sy is no finite number
    // (a curve value the row cannot stand for).
    bool CurveRowIfFinite(double y, int* row) const;

    // The far corner of a cell `pixels` wide at a curve point, rounded as
    // one sum: it can lie a pixel away from CurveColumn(x) + pixels.
    int CurveCellRight(double x, double pixels) const { return PixelFromDouble(pixels + (x - xMin) * sx + 0.5); }
    int CurveCellBottom(double y, double pixels) const { return PixelFromDouble(pixels + (yMax - y) * sy + 0.5); }

    // The axes: the column of x = 0 and the rows of y = 0 above the bottom
    // edge, or false when the scale makes the position no finite number (a
    // zero span).
    bool AxisColumn(int* column) const;
    bool AxisRowsAboveBottom(int* rows) const;

    // For the polyline loops: when NumbersMapToNumbers(), a curve point that
    // is a number maps to a number, and these give CurveColumn and CurveRow
    // without a branch.
    bool NumbersMapToNumbers() const;
    int CurveColumnOfNumber(double x) const { return PixelFromNumber((x - xMin) * sx + 0.5); }
    int CurveRowOfNumber(double y) const { return PixelFromNumber((yMax - y) * sy + 0.5); }

    // Plane position of a pixel (pen events and traces); a column may be a
    // fraction of a pixel.
    double XOfColumn(double c) const;
    double YOfRow(int r) const;
    // The plane x at which the slope marker reads the derivative: c / sx +
    // XMin, which may differ from XOfColumn(c) in its last bit.
    double MarkerXOfColumn(int c) const { return c / sx + xMin; }
    // One pixel's width in plane units, as the trace sweeps add it.
    double ColumnWidth() const { return 1.0 / sx; }
    // A plane slope in pixels, rows growing downward: s · (−1/sx) · sy.
    double PixelSlope(double s) const { return s * (-1.0 / sx) * sy; }

    // The scales are finite and nonzero (spans neither zero nor infinite and
    // a client area with some pixels).
    bool XScaleUsable() const;
    bool YScaleUsable() const;
};
