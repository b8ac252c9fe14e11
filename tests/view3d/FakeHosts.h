/*
 * Serves curves and the 3D view from one object, so both read the same bounds, rectangles and
 * curve list that a test fills in directly. Requests to repaint, move the camera or run timers are
 * dropped, while mouse mode changes are counted. A scoped installer registers such a host with
 * SetCurveHost before curves need it and clears it afterwards.
 */
#pragma once
// Stand-ins for the main dialog: the curve host every curve reaches, and
// the 3D view's own host, over one set of Bounds and one curve list.
#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "view3d/Plot3DHost.h"

#include <vector>

class CFakeHost : public ICurveHost, public IPlot3DHost {
public:
    CurveBoundsValues BoundsValues;
    bool Family = false;
    // Indexed by ECurveView.
    CurveRect Rects[2] = {{0, 0, 240, 161}, {0, 0, 240, 161}};
    // Plain pointers that are not deleted here; the test keeps the curves alive while they are
    // listed.
    std::vector<CCurve*> List;
    CCurve* Current = nullptr;
    bool DerivativeTrace = false;
    bool AreaTrace = false;
    int MouseModeCycles = 0;

    CurveBoundsValues Bounds() const override { return BoundsValues; }
    bool FamilyChecked() const override { return Family; }
    bool HasMainWindow() const override { return true; }
    CurveRect ViewClientRect(ECurveView view) const override { return Rects[view]; }
    bool ViewShown(ECurveView view) const override { return view == VIEW_3D; }
    void InvalidateView(ECurveView) override {}
    void SetBackgroundFill(bool) override {}
    void SetViewRotation(float, float, float) override {}
    void SetViewOffsets(float, float, float) override {}
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    int CurveCount() const override { return static_cast<int>(List.size()); }
    CCurve* CurveAt(int position) const override
    {
        // Positions count from 1, so 0 and anything past the list give null, and position 1 is
        // List[0].
        if (position < 1 || position > CurveCount())
            return nullptr;
        return List[static_cast<size_t>(position - 1)];
    }
    CCurve* CurrentCurve() const override { return Current; }
    bool DerivativeTraceOn() const override { return DerivativeTrace; }
    bool AreaTraceOn() const override { return AreaTrace; }
    void CycleMouseMode() override { ++MouseModeCycles; }
};

// Installs the curve host for the life of a test.
class CScopedCurveHost {
public:
    explicit CScopedCurveHost(ICurveHost* host) { SetCurveHost(host); }
    // Resets to null rather than to an earlier host, so these scopes must not be nested.
    ~CScopedCurveHost() { SetCurveHost(nullptr); }
    CScopedCurveHost(const CScopedCurveHost&) = delete;
    CScopedCurveHost& operator=(const CScopedCurveHost&) = delete;
};
