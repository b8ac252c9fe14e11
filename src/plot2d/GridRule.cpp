/*
 * Turns a span and a step into positions along one axis, with pure functions that share no state.
 * Both walks start at lo less its fmod remainder, advance by the step scaled by powers of two and
 * stop before hi. LabelValues only filters what LabelPositions returns, and a span
 * GridSpanDrawable refuses gives an empty list.
 */
#include "plot2d/GridRule.h"

#include <cmath>

namespace {
// No sensible grid has more lines than this; the cap only matters when the
// positions stop advancing (a step below the resolution of the doubles).
constexpr int MaxLinesPerAxis = 1000;
} // namespace

double GridStepFromField(double step)
{
    double s = std::fabs(step);
    if (s == 0.0 || !std::isfinite(s))
        return 1.0;
    return s;
}

bool GridSpanDrawable(double lo, double hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    return lo != hi && std::fabs(lo - hi) > GridMinimumSpan && lo < hi;
}

bool GridSpansDrawable(double xMin, double xMax, double yMin, double yMax)
{
    return GridSpanDrawable(xMin, xMax) && GridSpanDrawable(yMin, yMax);
}

GridStep GridStepRule(double lines)
{
    GridStep g;
    // Only a positive finite count can be brought into range by doubling or
    // halving; anything else keeps d = k = 1.
    if (!(lines > 0.0) || !std::isfinite(lines))
        return g;
    double l = lines;
    // A count of 3 doubles to 12, so the divisor is 4; a count of 100 halves to 25, so the
    // multiplier is 4.
    while (l < 10.0) {
        l *= 2.0;
        g.divisor *= 2.0;
    }
    while (l > 40.0) {
        l /= 2.0;
        g.multiplier *= 2.0;
    }
    return g;
}

std::vector<GridLine> GridLines(double lo, double hi, double step)
{
    std::vector<GridLine> out;
    if (!GridSpanDrawable(lo, hi) || !(step > 0.0) || !std::isfinite(step))
        return out;
    GridStep g = GridStepRule((hi - lo) / step);
    // fmod keeps the sign of lo: at a spacing of 0.25, 1.3 starts at 1.25, just below lo, but -1.3
    // starts at -1.25, inside the span.
    double u = lo - std::fmod(lo, step / g.divisor);
    double advance = step * g.multiplier / g.divisor;
    while (u < hi && static_cast<int>(out.size()) < MaxLinesPerAxis) {
        double r = std::fmod(u, step);
        if (std::fabs(r) < GridMajorTolerance)
            r = 0.0;
        // Rounding can leave u just short of a multiple, where the remainder is almost a full
        // step.
        if (std::fabs(r) > step - GridMajorTolerance)
            r = 0.0;
        out.push_back({u, r == 0.0});
        double next = u + advance;
        if (!(next > u))
            break;
        u = next;
    }
    return out;
}

std::vector<double> LabelValues(double lo, double hi, double step)
{
    std::vector<double> out = LabelPositions(lo, hi, step);
    std::erase_if(out, [](double u) { return std::fabs(u) < LabelZeroTolerance; });
    return out;
}

std::vector<double> LabelPositions(double lo, double hi, double step)
{
    std::vector<double> out;
    if (!GridSpanDrawable(lo, hi) || !(step > 0.0) || !std::isfinite(step))
        return out;
    double l = (hi - lo) / step;
    double k = 1.0;
    if (std::isfinite(l)) {
        // An infinite ratio would stay infinite under halving and never leave this loop. A ratio
        // of 25 ends at 6.25 with k = 4.
        while (l > 10.0) {
            l /= 2.0;
            k *= 2.0;
        }
    }
    double u = lo - std::fmod(lo, step);
    double advance = step * k;
    for (int n = 0; u < hi && n < MaxLinesPerAxis; ++n) {
        out.push_back(u);
        double next = u + advance;
        if (!(next > u))
            break;
        u = next;
    }
    return out;
}
