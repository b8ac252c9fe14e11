#pragma once
// Figures of the trace readouts, as pixel geometry: the slope marker with its
// tangent and arrow heads, and the outline of the hatched area.
#include <vector>

#include "plot2d/Navigation.h"

struct TraceMarker {
    // The dot: ellipse bounded by (left, top) and (right, bottom), right and
    // bottom excluded.
    int left = 0, top = 0, right = 0, bottom = 0;
    // False when the slope is not a finite number: only the dot is drawn.
    bool hasTangent = false;
    PlotPoint a, b;           // tangent ends, 100 pixels apart
    PlotPoint aBarb1, aBarb2; // arrow head at a
    PlotPoint bBarb1, bBarb2; // arrow head at b
};

// Marker at column c on row `row`, with the slope k in pixels (rows growing
// downward).
TraceMarker TraceMarkerAt(int c, int row, double k);

// Points of the area polygon for a view `width` pixels wide: points[0] is
// left for the caller (the column on the axis), points[1] = (0, axisRow),
// points[2 .. width+1] the curve rows of columns 0 .. width−1, those of
// columns 0 .. width−2 moved one pixel toward the axis. curvePoints holds
// one point per column (as the curve's area points give them).
std::vector<PlotPoint> AreaPolygonPoints(const std::vector<PlotPoint>& curvePoints, int width, int axisRow);

// How many leading points of the area polygon to draw for a pen at `column`:
// column + 2, with the column held inside 0 .. width so that the polygon never
// needs a point the array does not have.
int AreaPolygonCount(int column, int width);
int AreaPolygonColumn(int column, int width);
