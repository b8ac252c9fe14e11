#pragma once
// What the 3D view needs from the window that owns it. The main dialog
// implements this; tests use a small fake. Like the 2D view, the 3D view
// keeps no Bounds of its own: it reads them here at the start of every frame.
//
// The surface sampling (DrawCurve3D) and the curve drawing (DrawCurve) reach
// the Bounds, the family box and the views through ICurveHost
// (curves/CurveHost.h), which the same main dialog implements over the same
// fields. The other way round, the main dialog calls the view's
// SetViewRotation and SetViewOffsets when a script's Rotate or Translate
// reaches ICurveHost.
#include "curves/CurveHost.h"

class CCurve;

class IPlot3DHost {
public:
    virtual ~IPlot3DHost() = default;

    // The values of the nine Bounds fields at the moment of the call.
    virtual CurveBoundsValues Bounds() const = 0;

    // The curve list: positions 1 .. CurveCount(); nullptr outside.
    virtual int CurveCount() const = 0;
    virtual CCurve* CurveAt(int position) const = 0;
    // The curve selected in the curve combobox, or nullptr.
    virtual CCurve* CurrentCurve() const = 0;

    // The 2D view's trace state: while a trace key is held the 3D view draws
    // the current curve's derivative (DerivativeTrace) or integral
    // (AreaTrace) curve after the others, as the 2D paint does.
    virtual bool DerivativeTraceOn() const = 0;
    virtual bool AreaTraceOn() const = 0;

    // Application key 2 in the view: advance the mouse mode 1 → 2 → 4 → 1
    // and hand it back to both views (the 3D view's SetMouseMode).
    virtual void CycleMouseMode() = 0;

    // The frame has drawn the curves, or AbortDrawing has cut it short:
    // called once per frame, before AbortDrawing is cleared for the next.
    virtual void CurvesDrawn() {}
};
