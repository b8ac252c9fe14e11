// The trace readouts of the 2D view: while application key 3 (slope) or 4
// (area) is held, the current curve's derivative or integral companion is
// drawn, an XOR figure follows the pen and the title shows the number.
#include <cstdio>
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "plot2d/CurveDrawing.h"
#include "plot2d/DCPlotCanvas.h"
#include "plot2d/Plot2DWnd.h"
#include "plot2d/TraceGeometry.h"

namespace {

bool HasCode(const CCurve* c) { return c != nullptr && c->HasCode(); }

// An integral curve accumulates its sums sample by sample from the left
// edge, so it can only be evaluated by sweeping up to the column.
bool ScriptMentionsIntegral(const std::u16string& source)
{
    static const char16_t word[] = u"integral";
    const std::size_t n = sizeof word / sizeof word[0] - 1;
    if (source.size() < n)
        return false;
    for (std::size_t i = 0; i + n <= source.size(); ++i) {
        std::size_t k = 0;
        for (; k < n; ++k) {
            char16_t ch = source[i + k];
            if (ch >= u'A' && ch <= u'Z')
                ch = static_cast<char16_t>(ch - u'A' + u'a');
            if (ch != word[k])
                break;
        }
        if (k == n)
            return true;
    }
    return false;
}

} // namespace

void CPlot2DWnd::SetTitleNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    host_->SetTitle(WidenText(text));
}

void CPlot2DWnd::TraceKeyDown(unsigned flag)
{
    if (traceFlags & flag)
        return; // key repeat
    // With the other trace already on, the title holds its readout: the
    // title to come back to was kept when the first trace began.
    const bool firstTrace = (traceFlags & (DerivativeTrace | AreaTrace)) == 0;
    traceFlags |= flag;
    if (host_ == nullptr)
        return;
    const bool derivative = flag == DerivativeTrace;
    CCurve* current = host_->CurrentCurve();
    if (current != nullptr) {
        if (derivative)
            current->CreateDerivativeCurve();
        else
            current->CreateIntegralCurve();
    }
    {
        CDeviceContext dc(*this);
        AbortDrawing = false;
        CCurve* companion = current == nullptr ? nullptr
                            : derivative       ? current->DerivativeCurve
                                               : current->IntegralCurve;
        if (dc.IsValid() && HasCode(companion)) {
            CDCPlotCanvas canvas(dc, GetClientRect());
            DrawCurve(*companion, canvas);
            // The pen is already down: its figure appears at once.
            if (penDown) {
                if (derivative)
                    DrawTraceMarker(current, false, true, lastPoint.x);
                else
                    DrawAreaPolygon(current, false, true, lastPoint.x);
            }
        }
    }
    if (firstTrace)
        savedTitle = host_->Title();
}

void CPlot2DWnd::TraceKeyUp(unsigned flag)
{
    traceFlags &= ~flag;
    if (host_ == nullptr)
        return;
    CCurve* current = host_->CurrentCurve();
    if (current != nullptr) {
        if (flag == DerivativeTrace)
            DrawTraceMarker(current, true, false, lastPoint.x);
        else
            DrawAreaPolygon(current, true, false, lastPoint.x);
    }
    // The readout stays while the other trace is still held.
    if ((traceFlags & (DerivativeTrace | AreaTrace)) == 0)
        host_->SetTitle(savedTitle);
    host_->RepaintShownViews();
}

bool CPlot2DWnd::CurveRowAtColumn(CCurve& curve, int column, const Rect& rect, int* row)
{
    const CurveBoundsCopy& b = curve.CurveBounds;
    const CPlotMapping map(b.XMin, b.XMax, b.YMin, b.YMax, rect.Width(), rect.Height());
    curve.BeginSeries();
    curve.x = static_cast<double>(static_cast<float>(map.XOfColumn(column)));
    if (ScriptMentionsIntegral(curve.Source)) {
        curve.ClearIntegralSums();
        const double target = curve.x;
        // One run per pixel from the middle of the first column; the count
        // is held to the columns in between, so a step below the resolution
        // of x still ends.
        curve.x = map.XOfColumn(0.5);
        const long limit = static_cast<long>(column < 0 ? 0 : column) + 2;
        for (long n = 0; curve.x < target && n < limit; ++n) {
            curve.EvaluatePoint();
            curve.x = curve.x + map.ColumnWidth();
        }
    } else {
        curve.EvaluatePoint();
    }
    return map.CurveRowIfFinite(curve.y, row);
}

void CPlot2DWnd::DrawMarkerAt(CDeviceContext& dc, CCurve& curve, int column)
{
    int row = 0;
    if (!CurveRowAtColumn(curve, column, GetClientRect(), &row))
        return;
    CPlotMapping m = Mapping();
    double s = curve.DerivativeAt(m.MarkerXOfColumn(column));
    TraceMarker t = TraceMarkerAt(column, row, m.PixelSlope(s));
    dc.Ellipse(t.left, t.top, t.right, t.bottom);
    if (!t.hasTangent)
        return;
    dc.MoveTo(t.a.x, t.a.y);
    dc.LineTo(t.b.x, t.b.y);
    dc.MoveTo(t.a.x, t.a.y);
    dc.LineTo(t.aBarb1.x, t.aBarb1.y);
    dc.MoveTo(t.a.x, t.a.y);
    dc.LineTo(t.aBarb2.x, t.aBarb2.y);
    dc.MoveTo(t.b.x, t.b.y);
    dc.LineTo(t.bBarb1.x, t.bBarb1.y);
    dc.MoveTo(t.b.x, t.b.y);
    dc.LineTo(t.bBarb2.x, t.bBarb2.y);
}

void CPlot2DWnd::DrawTraceMarker(CCurve* curve, bool erase, bool draw, int column)
{
    erase = erase && markerShown;
    if (!HasCode(curve) || !(erase || draw))
        return;
    CDeviceContext dc(*this);
    if (!dc.IsValid())
        return;
    CPen oldPen = dc.SelectPen(CPen(1, TraceMarkerPenColour));
    CBrush oldBrush = dc.SelectBrush(CBrush(TraceMarkerBrushColour));
    int oldMix = dc.SetMixMode(MIX_XOR);
    if (erase) {
        DrawMarkerAt(dc, *curve, lastPoint.x);
        markerShown = false;
    }
    if (draw) {
        DrawMarkerAt(dc, *curve, column);
        markerShown = true;
    }
    dc.SetMixMode(oldMix);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CPlot2DWnd::DrawAreaPolygon(CCurve* curve, bool erase, bool draw, int column)
{
    erase = erase && areaShown;
    if (!HasCode(curve) || !(erase || draw))
        return;
    CDeviceContext dc(*this);
    if (!dc.IsValid())
        return;
    int oldBk = dc.SetBkMode(BK_TRANSPARENT);
    int oldMix = dc.SetMixMode(MIX_XOR);
    Rect rc = GetClientRect();
    const int width = rc.Width();
    int axisRow = 0;
    if (width > 0 && Mapping().CurveRowIfFinite(0.0, &axisRow)) {
        std::vector<CurveAreaPoint> area(static_cast<std::size_t>(width));
        int got = curve->FillAreaPoints({rc.left, rc.top, rc.right, rc.bottom}, area.data());
        std::vector<PlotPoint> curvePoints;
        curvePoints.reserve(area.size());
        for (int i = 0; i < got && i < width; ++i)
            curvePoints.push_back({area[i].X, area[i].Y});
        std::vector<PlotPoint> pts = AreaPolygonPoints(curvePoints, width, axisRow);
        std::vector<Point> poly(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i)
            poly[i] = {pts[i].x, pts[i].y};

        CBrush oldBrush = dc.SelectBrush(CBrush(HATCH_BDIAGONAL, TraceAreaHatchColour));
        // Columns outside the view (the pen is captured) are held to its
        // edges, so the polygon never needs points the array does not have.
        if (erase) {
            int c = AreaPolygonColumn(lastPoint.x, width);
            poly[0] = {c, axisRow};
            dc.Polygon(poly.data(), AreaPolygonCount(lastPoint.x, width));
            areaShown = false;
        }
        if (draw) {
            int c = AreaPolygonColumn(column, width);
            poly[0] = {c, axisRow};
            dc.Polygon(poly.data(), AreaPolygonCount(column, width));
            areaShown = true;
        }
        dc.SelectBrush(oldBrush);
    }
    dc.SetMixMode(oldMix);
    dc.SetBkMode(oldBk);
}
