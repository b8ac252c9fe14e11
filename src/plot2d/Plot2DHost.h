#pragma once
// What the 2D view needs from the window that owns it. The main dialog
// implements this; tests use a small fake. The view keeps no Bounds of its
// own: it reads them here on every paint and pen event and writes them back
// here, through the number fields, whenever the stylus moves the plane.
//
// The curve drawing itself (DrawCurve) reaches the Bounds, the family box and
// the views through ICurveHost (curves/CurveHost.h), which the same main
// dialog implements over the same fields.
#include <string>

#include "curves/CurveHost.h"

class CCurve;

// The four Bounds fields the view writes.
enum EPlotBound : int {
    PLOT_BOUND_XMIN = 0,
    PLOT_BOUND_XMAX = 1,
    PLOT_BOUND_YMIN = 2,
    PLOT_BOUND_YMAX = 3,
};

class IPlot2DHost {
public:
    virtual ~IPlot2DHost() = default;

    // The values of the nine Bounds fields at the moment of the call
    // (each field's parsed Value).
    virtual CurveBoundsValues Bounds() const = 0;
    // Set the field's significant digits, then give it the value: the field
    // shows it with "%.*g" and those digits and takes its Value back from
    // that text, so later Bounds() calls return the rounded number.
    virtual void SetBoundField(EPlotBound field, int digits, double value) = 0;

    // The curve list: positions 1 .. CurveCount(); nullptr outside.
    virtual int CurveCount() const = 0;
    virtual CCurve* CurveAt(int position) const = 0;
    // The curve selected in the curve combobox, or nullptr.
    virtual CCurve* CurrentCurve() const = 0;

    // The "Vue Orthonormée" flag of the main dialog.
    virtual bool OrthonormalView() const = 0;

    // The main dialog's title (the text of the top bar).
    virtual std::u16string Title() const = 0;
    virtual void SetTitle(const std::u16string& title) = 0;

    // Application key 2 in the view: advance the mouse mode 1 → 2 → 4 → 1
    // and hand it back to both views (the view's SetMouseMode).
    virtual void CycleMouseMode() = 0;

    // Invalidate (with erase) the 2D view when it is shown and the 3D view
    // when it is shown.
    virtual void RepaintShownViews() = 0;

    // The paint has drawn the curves, or AbortDrawing has cut it short:
    // called at the end of every paint, before it returns.
    virtual void CurvesDrawn() {}
};
