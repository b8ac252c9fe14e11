#include "plot2d/Plot2DWnd.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "platform/Keys.h"
#include "plot2d/AxisLabels.h"
#include "plot2d/CurveDrawing.h"
#include "plot2d/DCPlotCanvas.h"
#include "plot2d/GridRule.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr int LabelFontHeight = 12;
constexpr int LabelFontWeight = 400;

// The extent of a label as the calculate-rectangle text call gives it.
Size MeasureLabel(CDeviceContext& dc, const std::string& text)
{
    Rect r{0, 0, 0, 0};
    dc.DrawText(text, r, TEXT_CALC_RECT | TEXT_SINGLE_LINE | TEXT_NO_PREFIX);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

// The view draws at the screen's resolution: the same paint, finer.
CPlot2DWnd::CPlot2DWnd(IPlot2DHost* host) : host_(host) { SetDrawnAtDeviceResolution(true); }

CPlot2DWnd::~CPlot2DWnd() = default;

void CPlot2DWnd::SetMouseMode(int mode)
{
    zoomMode = mode == 2;
    zoomSelectionMode = mode == 4;
}

void CPlot2DWnd::ReadBounds()
{
    if (host_ == nullptr)
        return;
    CurveBoundsValues b = host_->Bounds();
    xMin = b.XMin;
    xMax = b.XMax;
    yMin = b.YMin;
    yMax = b.YMax;
    xPas = GridStepFromField(b.XPas);
    yPas = GridStepFromField(b.YPas);
}

CPlotMapping CPlot2DWnd::Mapping() const
{
    Rect rc = GetClientRect();
    return CPlotMapping(xMin, xMax, yMin, yMax, rc.Width(), rc.Height());
}

// --- Paint -------------------------------------------------------------------

bool CPlot2DWnd::OnEraseBackground(CDeviceContext&)
{
    // The paint fills the background itself (or, after "Clear(0)", leaves the
    // previous picture to draw over).
    return true;
}

void CPlot2DWnd::OnPaint(CDeviceContext& dc)
{
    AbortDrawing = false;
    // A fresh picture has no trace figure and no rubber band on it.
    markerShown = areaShown = bandShown = false;

    CFont oldFont = dc.SelectFont(CFont(u"Arial", LabelFontHeight, LabelFontWeight));
    int oldBkMode = dc.SetBkMode(BK_OPAQUE);
    COLORREF oldBk = dc.SetBkColor(White);
    COLORREF oldText = dc.SetTextColor(Black);

    ReadBounds();
    Rect rc = GetClientRect();
    CPlotMapping m = Mapping();
    CPen minor(1, PlotMinorGridColour);
    CPen major(1, PlotMajorGridColour);
    CPen axes(PlotAxesWidth, PlotAxesColour);
    CPen oldPen = dc.SelectPen(major);

    const bool gridShown = host_ != nullptr && showGrid && GridSpansDrawable(xMin, xMax, yMin, yMax);
    std::vector<GridLine> columns;
    if (gridShown)
        columns = GridLines(xMin, xMax, xPas);
    const bool columnsDrawn = fillBackground && gridShown && FillWithGridColumns(dc, m, rc, columns, minor, major);
    if (fillBackground && !columnsDrawn)
        dc.FillSolidRect(rc, White);

    if (host_ != nullptr) {
        if (gridShown)
            PaintGrid(dc, m, columns, columnsDrawn, minor, major);
        if (showAxes)
            PaintAxesAndLabels(dc, m, axes);
        PaintCurves(dc);
        host_->CurvesDrawn();
    }

    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    dc.SetBkMode(oldBkMode);
}

// Each grid column runs from the bottom edge up to row 1, so below row 0
// every row of the fresh background is the same white row with the column
// pixels in it: the fill writes them in its one pass down the picture,
// where a column drawn alone costs a cache line per row. Only where the
// copy pen would have drawn them onto exactly this picture; false leaves
// both the fill and the columns to the plain path.
bool CPlot2DWnd::FillWithGridColumns(CDeviceContext& dc, const CPlotMapping& m, const Rect& rc,
                                     const std::vector<GridLine>& columns, const CPen& minor, const CPen& major)
{
    const Size size = dc.GetSize();
    if (dc.GetMixMode() != MIX_COPY || minor.IsNull || major.IsNull || minor.Width != 1 || major.Width != 1 ||
        rc.left != 0 || rc.top != 0 || size.cx != rc.right || size.cy != rc.bottom || m.Bottom() != rc.bottom ||
        rc.IsEmpty())
        return false;
    std::vector<COLORREF> row(static_cast<size_t>(rc.right), White);
    for (const GridLine& g : columns) {
        int c = m.GridColumn(g.value);
        if (c >= 0 && c < rc.right)
            row[static_cast<size_t>(c)] = g.major ? major.Colour : minor.Colour;
    }
    dc.FillSolidRect(Rect{0, 0, rc.right, 1}, White);
    dc.FillRows(Rect{0, 1, rc.right, rc.bottom}, row.data());
    return true;
}

void CPlot2DWnd::PaintGrid(CDeviceContext& dc, const CPlotMapping& m, const std::vector<GridLine>& columns,
                           bool columnsDrawn, const CPen& minor, const CPen& major)
{
    const int bottom = m.Bottom(), right = m.Right();
    for (const GridLine& g : columns) {
        dc.SelectPen(g.major ? major : minor);
        int c = m.GridColumn(g.value);
        if (columnsDrawn) {
            // Already in the background; the pen and the position end as
            // the line would leave them.
            dc.MoveTo(c, 0);
            continue;
        }
        dc.MoveTo(c, bottom);
        dc.LineTo(c, 0);
    }
    for (const GridLine& g : GridLines(yMin, yMax, yPas)) {
        dc.SelectPen(g.major ? major : minor);
        int r = m.GridRow(g.value);
        dc.MoveTo(0, r);
        dc.LineTo(right, r);
    }
}

void CPlot2DWnd::PaintAxesAndLabels(CDeviceContext& dc, const CPlotMapping& m, const CPen& axes)
{
    const int bottom = m.Bottom(), right = m.Right();
    dc.SelectPen(axes);
    int x0 = 0, y0 = 0;
    // A zero span gives an infinite scale: that axis is not drawn.
    bool hasX0 = m.AxisColumn(&x0);
    bool hasY0 = m.AxisRowsAboveBottom(&y0);
    if (hasX0) {
        dc.MoveTo(x0, bottom);
        dc.LineTo(x0, 0);
    }
    if (hasY0) {
        dc.MoveTo(0, bottom - y0);
        dc.LineTo(right, bottom - y0);
    }
    const AxisLabels labels = LayOutAxisLabels(m, xPas, yPas, [&dc](const std::string& text) {
        Size s = MeasureLabel(dc, text);
        return LabelExtent{s.cx, s.cy};
    });
    for (const AxisLabel& l : labels.x) {
        Rect r{l.left, l.top, l.Right(), l.Bottom()};
        dc.DrawText(l.text, r, TEXT_CENTER | TEXT_SINGLE_LINE | TEXT_NO_PREFIX);
    }
    for (const AxisLabel& l : labels.y) {
        Rect r{l.left, l.top, l.Right(), l.Bottom()};
        dc.DrawText(l.text, r, TEXT_LEFT | TEXT_SINGLE_LINE | TEXT_NO_PREFIX);
    }
}

void CPlot2DWnd::PaintCurves(CDeviceContext& dc)
{
    CDCPlotCanvas canvas(dc, GetClientRect());
    int count = host_->CurveCount();
    for (int i = 1; i <= count && !AbortDrawing; ++i) {
        CCurve* c = host_->CurveAt(i);
        if (c != nullptr && c->HasCode())
            DrawCurve(*c, canvas);
    }
    CCurve* current = host_->CurrentCurve();
    if (current == nullptr)
        return;
    if (DerivativeTraceOn() && current->DerivativeCurve != nullptr && current->DerivativeCurve->HasCode() &&
        !AbortDrawing)
        DrawCurve(*current->DerivativeCurve, canvas);
    if (AreaTraceOn() && current->IntegralCurve != nullptr && current->IntegralCurve->HasCode() && !AbortDrawing)
        DrawCurve(*current->IntegralCurve, canvas);
}

// --- Bounds --------------------------------------------------------------------

namespace {

void SetBoundsPair(IPlot2DHost* host, EPlotBound lowField, EPlotBound highField, double low, double high)
{
    if (host == nullptr)
        return;
    int digits = BoundsDigits(low, high);
    host->SetBoundField(lowField, digits, low);
    host->SetBoundField(highField, digits, high);
}

} // namespace

void CPlot2DWnd::SetXBounds(double low, double high)
{
    SetBoundsPair(host_, PLOT_BOUND_XMIN, PLOT_BOUND_XMAX, low, high);
}

void CPlot2DWnd::SetYBounds(double low, double high)
{
    SetBoundsPair(host_, PLOT_BOUND_YMIN, PLOT_BOUND_YMAX, low, high);
}

void CPlot2DWnd::ApplyOrthonormalView()
{
    if (host_ == nullptr)
        return;
    CurveBoundsValues b = host_->Bounds();
    Rect rc = GetClientRect();
    PlaneRect out;
    if (!OrthonormalBounds({b.XMin, b.XMax, b.YMin, b.YMax}, rc.Width(), rc.Height(), &out))
        return;
    SetXBounds(out.xMin, out.xMax);
    SetYBounds(out.yMin, out.yMax);
}

void CPlot2DWnd::ReapplyOrthonormalView()
{
    if (host_ != nullptr && host_->OrthonormalView())
        ApplyOrthonormalView();
}

// --- Keys ----------------------------------------------------------------------

void CPlot2DWnd::OnKeyDown(int virtualKey, bool repeat, unsigned flags)
{
    if (virtualKey == KEY_APP2) {
        if (host_ != nullptr)
            host_->CycleMouseMode();
    } else if (virtualKey == KEY_APP3) {
        TraceKeyDown(DerivativeTrace);
    } else if (virtualKey == KEY_APP4) {
        TraceKeyDown(AreaTrace);
    }
    CWindow::OnKeyDown(virtualKey, repeat, flags);
}

void CPlot2DWnd::OnKeyUp(int virtualKey, unsigned flags)
{
    if (virtualKey == KEY_APP3)
        TraceKeyUp(DerivativeTrace);
    else if (virtualKey == KEY_APP4)
        TraceKeyUp(AreaTrace);
    CWindow::OnKeyUp(virtualKey, flags);
}

// --- Pen -------------------------------------------------------------------------

void CPlot2DWnd::OnPenDown(Point p, unsigned flags)
{
    penDown = true;
    SetCapture();
    SetFocus();
    startPoint = lastPoint = p;
    selectionRect = {p.x, p.y, p.x, p.y};
    selectionPending = (flags & PEN_FLAG_CTRL) != 0;
    bandShown = false;

    if (host_ != nullptr) {
        ReadBounds();
        CCurve* current = host_->CurrentCurve();
        if (DerivativeTraceOn())
            DrawTraceMarker(current, false, true, p.x);
        if (AreaTraceOn())
            DrawAreaPolygon(current, false, true, p.x);
    }
    CWindow::OnPenDown(p, flags);
}

void CPlot2DWnd::OnPenMove(Point p, unsigned flags)
{
    if (host_ == nullptr) {
        lastPoint = p;
        CWindow::OnPenMove(p, flags);
        return;
    }
    ReadBounds();
    CPlotMapping m = Mapping();
    const double xw = m.XOfColumn(p.x);
    const bool left = (flags & PEN_FLAG_LEFT) != 0;

    if (traceFlags != 0) {
        // The figures follow the pen only while it is down: a move without
        // the pen (the desktop's hover) has no figure at lastPoint to remove.
        CCurve* current = host_->CurrentCurve();
        if (penDown && current != nullptr && current->HasCode()) {
            if (DerivativeTraceOn()) {
                SetTitleNumber("dy/dx=%.4g", current->DerivativeAt(xw));
                DrawTraceMarker(current, true, true, p.x);
                // With both keys held the title keeps the slope, but the
                // area follows the pen too: pen-up erases it at lastPoint,
                // which must be where it was drawn.
                if (AreaTraceOn())
                    DrawAreaPolygon(current, true, true, p.x);
            } else if (AreaTraceOn()) {
                SetTitleNumber("Aire=%.4g", current->IntegralUpTo(xw, xMin, xMax));
                DrawAreaPolygon(current, true, true, p.x);
            }
        }
    } else if (left && penDown && !zoomMode && !zoomSelectionMode) {
        selectionPending = false;
        PlaneRect r = PanBounds(m, {lastPoint.x, lastPoint.y}, {p.x, p.y});
        SetXBounds(r.xMin, r.xMax);
        SetYBounds(r.yMin, r.yMax);
        Invalidate(false);
    } else if (left && penDown && zoomSelectionMode) {
        selectionPending = true;
        CDeviceContext dc(*this);
        if (dc.IsValid()) {
            PlotPoint c =
                SelectionCorner({startPoint.x, startPoint.y}, {p.x, p.y}, m.width, m.height, host_->OrthonormalView());
            Rect band{std::min(startPoint.x, c.x), std::min(startPoint.y, c.y), std::max(startPoint.x, c.x),
                      std::max(startPoint.y, c.y)};
            dc.DrawDragRect(band, {1, 1}, bandShown ? &selectionRect : nullptr, {1, 1});
            selectionRect = band;
            bandShown = true;
        }
    } else if (left && penDown && zoomMode) {
        CurveBoundsValues b = host_->Bounds();
        PlaneRect r = ZoomBounds({b.XMin, b.XMax, b.YMin, b.YMax}, p.x - lastPoint.x, m.width);
        SetXBounds(r.xMin, r.xMax);
        SetYBounds(r.yMin, r.yMax);
        ReapplyOrthonormalView();
        Invalidate(true);
    }
    lastPoint = p;
    CWindow::OnPenMove(p, flags);
}

void CPlot2DWnd::OnWheel(Point p, int delta, unsigned flags)
{
    // Not while a trace is held (its figures are drawn over this view) nor
    // during a drag.
    if (host_ == nullptr || penDown || traceFlags != 0) {
        CWindow::OnWheel(p, delta, flags);
        return;
    }
    ReadBounds();
    const CPlotMapping m = Mapping();
    if (!m.XScaleUsable() || !m.YScaleUsable())
        return;
    const CurveBoundsValues b = host_->Bounds();
    const PlaneRect r = ZoomBoundsAbout({b.XMin, b.XMax, b.YMin, b.YMax}, WheelZoomPixels(delta), m.width,
                                        m.XOfColumn(p.x), m.YOfRow(p.y));
    SetXBounds(r.xMin, r.xMax);
    SetYBounds(r.yMin, r.yMax);
    ReapplyOrthonormalView();
    Invalidate(true);
    CWindow::OnWheel(p, delta, flags);
}

void CPlot2DWnd::OnPenUp(Point p, unsigned flags)
{
    penDown = false;
    ReleaseCapture();
    if (host_ != nullptr && (selectionPending || zoomSelectionMode)) {
        ReadBounds();
        CPlotMapping m = Mapping();
        if (IsTap({startPoint.x, startPoint.y}, {p.x, p.y})) {
            // The oldest record stays: a tap with one record re-applies it.
            // With no record there is nothing to step back to and the Bounds
            // stay as they are.
            if (zoomHistory.Count() > 1)
                zoomHistory.RemoveHead();
            if (const BoundsRect* head = zoomHistory.Head()) {
                BoundsRect r = *head;
                SetXBounds(r.XMin, r.XMax);
                SetYBounds(r.YMin, r.YMax);
                host_->RepaintShownViews();
            }
        } else if (m.XScaleUsable() && m.YScaleUsable()) {
            PlaneRect r = SelectionBounds(m, {startPoint.x, startPoint.y}, {p.x, p.y});
            SetXBounds(r.xMin, r.xMax);
            SetYBounds(r.yMin, r.yMax);
            CurveBoundsValues b = host_->Bounds();
            zoomHistory.InsertHead({b.XMin, b.YMin, b.XMax, b.YMax});
            host_->RepaintShownViews();
        }
        ReapplyOrthonormalView();
    }
    bandShown = false;
    if (host_ != nullptr) {
        CCurve* current = host_->CurrentCurve();
        if (DerivativeTraceOn())
            DrawTraceMarker(current, true, false, lastPoint.x);
        if (AreaTraceOn())
            DrawAreaPolygon(current, true, false, lastPoint.x);
    }
    CWindow::OnPenUp(p, flags);
}
