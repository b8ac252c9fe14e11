#pragma once
// The arithmetic of moving the 2D view: digit counts of the Bounds fields,
// pan, zoom, selection zoom and the orthonormal view. Pure functions over
// plain numbers; the window applies their results through its host.
#include "plot2d/PlotMapping.h"

struct PlotPoint {
    int x = 0, y = 0;
};

struct PlaneRect {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

// Significant digits a Bounds pair is written with: enough decimals for the
// span (a) plus enough for the integer part of the larger magnitude (b), plus
// two, at least 4. A zero span has no decimals to show and counts a = 0; the
// count never exceeds 17, which already gives every double back exactly.
int BoundsDigits(double low, double high);

// Pan: the plane under the pen follows it from `from` to `to`.
PlaneRect PanBounds(const CPlotMapping& m, PlotPoint from, PlotPoint to);

// Zoom by a horizontal pen move of d pixels in a view `width` wide: both spans
// grow by the factor 1 + 2d/width (both measured against the width).
PlaneRect ZoomBounds(const PlaneRect& b, int d, int width);

// The same zoom by d pixels about the plane point (x, y) instead of the
// centre: that point keeps its place in the view.
PlaneRect ZoomBoundsAbout(const PlaneRect& b, double d, int width, double x, double y);

// The zoom drag's pixels that one wheel turn of delta stands for (120 a
// notch): turning away from the user zooms in.
double WheelZoomPixels(int delta);

// Both scales become their geometric mean, the centre stays. False (and *out
// untouched) when the scales cannot be combined: an empty client area, a
// zero, inverted or non-finite span.
bool OrthonormalBounds(const PlaneRect& b, int width, int height, PlaneRect* out);

// The corner of the rubber band for the pen at `pen`. With the orthonormal
// view on, the band keeps the client area's proportions.
PlotPoint SelectionCorner(PlotPoint start, PlotPoint pen, int width, int height, bool orthonormal);

// The plane rectangle between the pen-down and pen-up positions, widened by
// one pixel where they coincide so that no span is zero. Sorted low to high.
PlaneRect SelectionBounds(const CPlotMapping& m, PlotPoint start, PlotPoint end);

// A pen-up this close (in both directions) to its pen-down is a tap.
bool IsTap(PlotPoint start, PlotPoint end);
