#include "plot2d/AxisLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot2d/GridRule.h"

namespace {

// Enough digits for any two different doubles to read differently.
constexpr int MaxLabelDigits = 17;

struct Position {
    double value;
    int anchor; // column of an x label's grid line, rows above the bottom of a y label's
};

bool Overlap(const AxisLabel& a, const AxisLabel& b, int gapX)
{
    return a.left < b.Right() + gapX && b.left < a.Right() + gapX && a.top < b.Bottom() && b.top < a.Bottom();
}

struct PlacedLabel {
    AxisLabel label;
    bool shifted; // moved from its own place to lie inside the view
};

// The labels of one axis at every stride-th position: the fewest digits from
// LabelDigits up at which no two neighbours read alike, then each rectangle
// placed by place.
template <typename Place>
std::vector<PlacedLabel> LabelsAtStride(const std::vector<Position>& positions, size_t stride,
                                        const LabelMeasure& measure, Place place)
{
    std::vector<const Position*> kept;
    for (size_t i = 0; i < positions.size(); i += stride)
        if (std::fabs(positions[i].value) >= LabelZeroTolerance)
            kept.push_back(&positions[i]);

    std::vector<std::string> texts(kept.size());
    for (int digits = LabelDigits; digits <= MaxLabelDigits; ++digits) {
        bool alike = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            texts[i] = FormatAxisLabel(kept[i]->value, digits);
            alike = alike || (i > 0 && texts[i] == texts[i - 1]);
        }
        if (!alike)
            break;
    }

    std::vector<PlacedLabel> out;
    out.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        LabelExtent e = measure(texts[i]);
        PlacedLabel l{{kept[i]->value, texts[i], 0, 0, e.width, e.height}, false};
        l.shifted = place(*kept[i], l.label);
        out.push_back(std::move(l));
    }
    return out;
}

// Every other label left out until no two neighbours in their own places
// overlap; then a label shifted in from an edge that would overlap another
// is left out on its own, rather than thinning the whole axis.
template <typename Place>
std::vector<AxisLabel> LayOutAxis(const std::vector<Position>& positions, int gapX, const LabelMeasure& measure,
                                  Place place)
{
    for (size_t stride = 1;; stride *= 2) {
        std::vector<PlacedLabel> labels = LabelsAtStride(positions, stride, measure, place);
        bool overlap = false;
        for (size_t i = 1; i < labels.size() && !overlap; ++i)
            overlap =
                !labels[i - 1].shifted && !labels[i].shifted && Overlap(labels[i - 1].label, labels[i].label, gapX);
        if (overlap && stride < positions.size())
            continue;
        std::vector<AxisLabel> out;
        for (size_t i = 0; i < labels.size(); ++i) {
            const PlacedLabel& l = labels[i];
            bool clash = false;
            for (size_t j = 0; j < labels.size() && l.shifted && !clash; ++j)
                clash = j != i && Overlap(l.label, labels[j].label, gapX);
            if (!clash)
                out.push_back(l.label);
        }
        return out;
    }
}

} // namespace

std::string FormatAxisLabel(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

AxisLabels LayOutAxisLabels(const CPlotMapping& m, double xStep, double yStep, const LabelMeasure& measure)
{
    AxisLabels out;
    if (!GridSpansDrawable(m.xMin, m.xMax, m.yMin, m.yMax) || !measure)
        return out;
    const int bottom = m.Bottom(), right = m.Right();
    int x0 = 0, y0 = 0;
    m.AxisColumn(&x0);
    m.AxisRowsAboveBottom(&y0);

    // Only positions whose grid line is in the view have a label.
    std::vector<Position> columns, rows;
    for (double u : LabelPositions(m.xMin, m.xMax, xStep)) {
        int c = m.GridColumn(u);
        if (c >= 0 && c <= right)
            columns.push_back({u, c});
    }
    for (double v : LabelPositions(m.yMin, m.yMax, yStep)) {
        int r = m.RowsAboveBottom(v);
        if (r >= 0 && r <= bottom)
            rows.push_back({v, r});
    }

    // Each returns true when it had to move the label along its axis.
    out.x = LayOutAxis(columns, LabelGap, measure, [&](const Position& p, AxisLabel& l) {
        const int own = p.anchor - 3;
        l.left = std::max(std::min(own, right - l.width), 0);
        l.top = std::min(std::max(bottom - y0 + 4, 0), bottom - l.height);
        return l.left != own;
    });
    out.y = LayOutAxis(rows, 0, measure, [&](const Position& p, AxisLabel& l) {
        const int own = bottom - l.height / 2 - p.anchor;
        l.left = std::min(std::max(x0 + 6, 0), right - l.width);
        l.top = std::max(std::min(own, bottom - l.height), 0);
        return l.top != own;
    });
    // A view too small for a label has no room for it anywhere.
    auto outside = [&](const AxisLabel& l) {
        return l.left < 0 || l.top < 0 || l.Right() > right || l.Bottom() > bottom;
    };
    std::erase_if(out.x, outside);
    std::erase_if(out.y, outside);
    std::erase_if(out.y, [&](const AxisLabel& y) {
        return std::any_of(out.x.begin(), out.x.end(), [&](const AxisLabel& x) { return Overlap(x, y, 0); });
    });
    return out;
}
