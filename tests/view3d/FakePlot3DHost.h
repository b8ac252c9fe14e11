#pragma once
// The main dialog as the 3D view sees it, for tests: the curve host of
// every curve (with the 3D view shown) and the 3D view's own host, over one
// set of Bounds and one curve list.
#include "support/FakeCurveHost.h"
#include "view3d/Plot3DHost.h"

class FakePlot3DHost : public FakeCurveHost, public IPlot3DHost {
public:
    FakePlot3DHost()
    {
        Shown[VIEW_2D] = false;
        Shown[VIEW_3D] = true;
    }

    CCurve* Current = nullptr;
    bool DerivativeTrace = false;
    bool AreaTrace = false;
    int MouseModeCycles = 0;

    CurveBoundsValues Bounds() const override { return BoundsValues; }
    int CurveCount() const override { return FakeCurveHost::CurveCount(); }
    CCurve* CurveAt(int position) const override { return FakeCurveHost::CurveAt(position); }
    CCurve* CurrentCurve() const override { return Current; }
    bool DerivativeTraceOn() const override { return DerivativeTrace; }
    bool AreaTraceOn() const override { return AreaTrace; }
    void CycleMouseMode() override { ++MouseModeCycles; }
};
