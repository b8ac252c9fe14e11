#pragma once
// Where grid lines and axis labels go along one axis. The 2D paint and the
// 3D grid both take their positions from here, so the two views always agree.
#include <vector>

// Spans closer than this (or equal) have no grid and no labels.
inline constexpr double GridMinimumSpan = 1e-5;
// Remainders this close to a whole step count as a major line.
inline constexpr double GridMajorTolerance = 1e-7;
// A label this close to zero is not drawn (the axes cross there).
inline constexpr double LabelZeroTolerance = 1e-7;

// The divisor d and multiplier k that bring span/step into 10..40 lines:
// the line step is step·k/d.
struct GridStep {
    // Powers of two kept as doubles: an extreme span/step ratio needs more
    // doublings than an int holds.
    double divisor = 1.0;    // GridStepDivisor
    double multiplier = 1.0; // GridStepMultiplier
};

struct GridLine {
    double value; // position in plane units
    bool major;   // on a whole multiple of the step
};

// The step field as the grid uses it: |step|, with 0 (and any value that is
// not a finite number) taken as 1.0.
double GridStepFromField(double step);

// True when both spans are wide enough for a grid and labels. An inverted
// span (min > max) fails here as well: its lines would have to run
// backwards, so an inverted view shows its axes but no grid.
bool GridSpansDrawable(double xMin, double xMax, double yMin, double yMax);
bool GridSpanDrawable(double lo, double hi);

// The step rule for span/step lines; lines is (hi − lo)/step.
GridStep GridStepRule(double lines);

// Every grid line from lo (truncated toward zero to a multiple of step/d)
// while below hi. step must come from GridStepFromField. Empty when the span
// is not drawable.
std::vector<GridLine> GridLines(double lo, double hi, double step);

// Every label position from lo truncated toward zero to a multiple of step,
// every step·k with k doubling while more than 10 labels would fit, zero
// included. Empty when the span is not drawable.
std::vector<double> LabelPositions(double lo, double hi, double step);

// Label positions: from lo truncated toward zero to a multiple of step,
// every step·k with k doubling while more than 10 labels would fit. Values
// within LabelZeroTolerance of zero are left out. Empty when the span is not
// drawable.
std::vector<double> LabelValues(double lo, double hi, double step);
