#pragma once
// The one place where plane coordinates become pixels of the 2D view and
// back. The client rectangle has left = top = 0; every conversion from a
// double to a pixel truncates toward zero.
//
// The two row formulas are not interchangeable: the grid and axes measure
// rows up from the bottom edge, curve points measure them down from YMax.
// Each is used only where its name says.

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
    // Horizontal grid line or axis at y: measured up from the bottom edge.
    int GridRow(double y) const { return height - PixelFromDouble((y - yMin) * sy + 0.5); }
    // Curve point row: measured down from YMax.
    int CurveRow(double y) const { return PixelFromDouble((yMax - y) * sy + 0.5); }
    // Plane position of a pixel (pen events and traces).
    double XOfColumn(int c) const;
    double YOfRow(int r) const;

    // The scales are finite and nonzero (spans neither zero nor infinite and
    // a client area with some pixels).
    bool XScaleUsable() const;
    bool YScaleUsable() const;
};
