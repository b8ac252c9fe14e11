#pragma once
// CPlot2DWnd: the 2D graph view. A child window of the main dialog that
// paints grid, axes, labels and every curve from the Bounds fields, moves the
// plane under the stylus (pan, zoom, selection zoom with its history), and
// traces the current curve while application key 3 or 4 is held.
//
// The view keeps no Bounds of its own beyond one paint or pen event: it reads
// them from its host each time into the cache below and writes them back
// through SetXBounds and SetYBounds.
#include <string>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/Window.h"
#include "plot2d/GridRule.h"
#include "plot2d/Navigation.h"
#include "plot2d/Plot2DHost.h"
#include "plot2d/ZoomHistory.h"

class CCurve;

// traceFlags bits. The three derivative bits are always set and cleared
// together.
enum : unsigned {
    DerivativeTrace = 0x0001 | 0x0100 | 0x1000,
    AreaTrace = 0x0010,
};

// Pens and brushes of the paint and the traces.
inline constexpr COLORREF PlotMinorGridColour = RGB(240, 240, 240);
inline constexpr COLORREF PlotMajorGridColour = RGB(192, 192, 192);
inline constexpr COLORREF PlotAxesColour = RGB(128, 128, 240);
inline constexpr int PlotAxesWidth = 2;
inline constexpr COLORREF TraceMarkerPenColour = RGB(221, 51, 221);
inline constexpr COLORREF TraceMarkerBrushColour = RGB(34, 204, 34);
inline constexpr COLORREF TraceAreaHatchColour = RGB(221, 170, 221);

class CPlot2DWnd : public CWindow {
public:
    explicit CPlot2DWnd(IPlot2DHost* host = nullptr);
    ~CPlot2DWnd() override;

    void SetHost(IPlot2DHost* host) { host_ = host; }
    IPlot2DHost* Host() const { return host_; }

    // The main dialog's flags handed to the view.
    void SetShowGrid(bool on) { showGrid = on; }
    void SetShowAxes(bool on) { showAxes = on; }
    bool ShowGrid() const { return showGrid; }
    bool ShowAxes() const { return showAxes; }
    // The script's "Clear"; "Nouveau" sets it back to true.
    void SetBackgroundFill(bool on) { fillBackground = on; }
    bool BackgroundFill() const { return fillBackground; }
    // 1 pan, 2 zoom, 4 zoom to selection.
    void SetMouseMode(int mode);

    bool DerivativeTraceOn() const { return (traceFlags & DerivativeTrace) != 0; }
    bool AreaTraceOn() const { return (traceFlags & AreaTrace) != 0; }
    unsigned TraceFlags() const { return traceFlags; }
    const ZoomHistory& History() const { return zoomHistory; }

    // Write a pair of Bounds into the fields with the digits their span and
    // size need (BoundsDigits).
    void SetXBounds(double low, double high);
    void SetYBounds(double low, double high);
    // Both scales become their geometric mean; the centre stays. Leaves the
    // Bounds alone when they cannot be combined (see OrthonormalBounds).
    void ApplyOrthonormalView();
    // ApplyOrthonormalView when the host's OrthonormalView flag is on.
    void ReapplyOrthonormalView();

    // The XOR figures of the traces, drawn straight on the window: erase
    // draws the figure at lastPoint.x again (removing it) when it is shown,
    // draw draws it at column.
    void DrawTraceMarker(CCurve* curve, bool erase, bool draw, int column);
    void DrawAreaPolygon(CCurve* curve, bool erase, bool draw, int column);
    // Pixel row of the curve at a column, from the curve's own Bounds copies
    // (set by its last drawing). False when the curve gives no number there.
    bool CurveRowAtColumn(CCurve& curve, int column, const Rect& rect, int* row);

    // Message handlers.
    void OnPaint(CDeviceContext& dc) override;
    bool OnEraseBackground(CDeviceContext& dc) override;
    void OnKeyDown(int virtualKey, bool repeat, unsigned flags) override;
    void OnKeyUp(int virtualKey, unsigned flags) override;
    void OnPenDown(Point p, unsigned flags) override;
    void OnPenMove(Point p, unsigned flags) override;
    void OnWheel(Point p, int delta, unsigned flags) override;
    void OnPenUp(Point p, unsigned flags) override;

private:
    void ReadBounds();
    CPlotMapping Mapping() const;
    bool FillWithGridColumns(CDeviceContext& dc, const CPlotMapping& m, const Rect& rc,
                             const std::vector<GridLine>& columns, const CPen& minor, const CPen& major);
    void PaintGrid(CDeviceContext& dc, const CPlotMapping& m, const std::vector<GridLine>& columns, bool columnsDrawn,
                   const CPen& minor, const CPen& major);
    void PaintAxesAndLabels(CDeviceContext& dc, const CPlotMapping& m, const CPen& axes);
    void PaintCurves(CDeviceContext& dc);
    void TraceKeyDown(unsigned flag);
    void TraceKeyUp(unsigned flag);
    void DrawMarkerAt(CDeviceContext& dc, CCurve& curve, int column);
    void SetTitleNumber(const char* format, double value);

    IPlot2DHost* host_ = nullptr;

    // In the order the view has always kept them.
    Point startPoint;
    Point lastPoint;
    bool selectionPending = false;
    ZoomHistory zoomHistory;
    Rect selectionRect;
    double xMin = 0.0, xMax = 0.0;
    double xPas = 0.0;
    double yMin = 0.0, yMax = 0.0;
    double yPas = 0.0;
    unsigned traceFlags = 0;
    bool showGrid = true;
    bool showAxes = true;
    bool fillBackground = true;
    bool penDown = false;
    bool zoomMode = false;
    bool zoomSelectionMode = false;
    std::u16string savedTitle;
    // The rubber band has been drawn since pen-down, so the next one
    // restores its outline (the first has no outline to restore).
    bool bandShown = false;
    // The XOR figures are on the picture now. A paint takes them off, so
    // the next pen event must not "erase" (that is, draw) them again at the
    // old column.
    bool markerShown = false;
    bool areaShown = false;
};
