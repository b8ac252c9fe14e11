#pragma once
// Where the axis labels of the 2D view go and what they say. The positions
// come from the label rule (GridRule.h); this decides the texts and their
// rectangles so that every label is whole inside the view, no two labels
// overlap and no two neighbours read alike. Pure: the text extents come from
// the caller's measure, so the window and the tests share one rule.
#include <functional>
#include <string>
#include <vector>

#include "plot2d/PlotMapping.h"

// Columns kept clear between two x labels on one row, so that neighbours
// never run together into one strip of digits.
inline constexpr int LabelGap = 3;
// The fewest significant digits a label is written with ("%.4g").
inline constexpr int LabelDigits = 4;

struct LabelExtent {
    int width = 0;
    int height = 0;
};
// The extent of a text as the view's label font draws it.
using LabelMeasure = std::function<LabelExtent(const std::string&)>;

struct AxisLabel {
    double value;
    std::string text;
    int left, top, width, height;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
};

struct AxisLabels {
    std::vector<AxisLabel> x; // under the x axis, left to right
    std::vector<AxisLabel> y; // right of the y axis, bottom to top
};

// The label of value with the given number of significant digits ("%.*g").
std::string FormatAxisLabel(double value, int digits);

// The labels of a view with mapping m and steps xStep, yStep (as
// GridStepFromField gives them). Empty when the spans have no grid.
//
// Each label keeps the place the label rule gives it: an x label starts 3
// columns left of its grid line, 4 rows under the x axis; a y label starts 6
// columns right of the y axis, centred on its row. Then:
//  - a label is shifted to lie whole inside the view, and one whose grid
//    line lies outside the view is left out;
//  - while two neighbours on an axis would overlap, every other label is
//    left out (as the label rule doubles its step);
//  - neighbours that would read alike get more digits, the same number for
//    every label of the axis, until they differ;
//  - a y label that would overlap an x label (near the origin, or where
//    both stick to an edge) is left out.
AxisLabels LayOutAxisLabels(const CPlotMapping& m, double xStep, double yStep, const LabelMeasure& measure);
