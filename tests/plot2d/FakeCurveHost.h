/*
 * Answers the curve code from public fields read at each call, so a test can change them between
 * two drawings; repaints, view moves and timers do nothing.
 */
#pragma once
// A curve host for tests of the curve drawing: Bounds, family box and view
// rectangles set by the test; installs itself for the test's lifetime.
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveHost.h"

class FakeCurveHost : public ICurveHost {
public:
    FakeCurveHost() { SetCurveHost(this); }
    // Leaves no host rather than putting an earlier one back, so two of these must not overlap in
    // lifetime.
    ~FakeCurveHost() override { SetCurveHost(nullptr); }

    CurveBoundsValues bounds;
    bool family = false;
    CurveRect rect2D{0, 0, 240, 161};
    CurveRect rect3D{0, 0, 240, 161};
    // Borrowed pointers: the test keeps the curves alive.
    std::vector<CCurve*> curves;
    bool backgroundFill = true;

    CurveBoundsValues Bounds() const override { return bounds; }
    bool FamilyChecked() const override { return family; }
    bool HasMainWindow() const override { return false; }
    CurveRect ViewClientRect(ECurveView view) const override { return view == VIEW_3D ? rect3D : rect2D; }
    bool ViewShown(ECurveView view) const override { return view == VIEW_2D; }
    void InvalidateView(ECurveView) override {}
    void SetBackgroundFill(bool fill) override { backgroundFill = fill; }
    void SetViewRotation(float, float, float) override {}
    void SetViewOffsets(float, float, float) override {}
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    int CurveCount() const override { return static_cast<int>(curves.size()); }
    CCurve* CurveAt(int position) const override
    {
        // Positions count from 1: with two curves, 1 and 2 give curves[0] and curves[1], while 0
        // and 3 give null.
        return position >= 1 && position <= CurveCount() ? curves[position - 1] : nullptr;
    }
};
