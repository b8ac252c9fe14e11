#pragma once
// The main dialog as the 2D view sees it, for tests: nine Bounds fields that
// round what they are given as the number fields do ("%.*g" with their
// digits, read back with strtod), a curve list, a title and the mouse mode.
// It is the process's curve host as well while it lives.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "plot2d/Plot2DHost.h"
#include "plot2d/Plot2DWnd.h"

class FakePlotHost : public IPlot2DHost, public ICurveHost {
public:
    FakePlotHost() { SetCurveHost(this); }
    ~FakePlotHost() override { SetCurveHost(nullptr); }

    CurveBoundsValues bounds;
    int digits[4] = {4, 4, 4, 4};
    bool family = false;
    bool orthonormal = false;
    std::u16string title = u"Grafivo";
    int mouseMode = 1;
    int repaints = 0;
    CPlot2DWnd* view = nullptr;
    std::vector<std::unique_ptr<CCurve>> curves;
    CCurve* current = nullptr;

    CCurve* AddCurve(const char* script, CurveColour colour = CurveRGB(255, 0, 0))
    {
        curves.push_back(std::make_unique<CCurve>());
        CCurve* c = curves.back().get();
        c->BaseColour = c->DrawColour = colour;
        c->Setup(script);
        current = c;
        return c;
    }

    // IPlot2DHost
    CurveBoundsValues Bounds() const override { return bounds; }
    void SetBoundField(EPlotBound field, int d, double value) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", d, value);
        double shown = std::strtod(text, nullptr);
        digits[field] = d;
        switch (field) {
        case PLOT_BOUND_XMIN:
            bounds.XMin = shown;
            break;
        case PLOT_BOUND_XMAX:
            bounds.XMax = shown;
            break;
        case PLOT_BOUND_YMIN:
            bounds.YMin = shown;
            break;
        case PLOT_BOUND_YMAX:
            bounds.YMax = shown;
            break;
        }
    }
    int CurveCount() const override { return static_cast<int>(curves.size()); }
    CCurve* CurveAt(int position) const override
    {
        return position >= 1 && position <= CurveCount() ? curves[position - 1].get() : nullptr;
    }
    CCurve* CurrentCurve() const override { return current; }
    bool OrthonormalView() const override { return orthonormal; }
    std::u16string Title() const override { return title; }
    void SetTitle(const std::u16string& t) override { title = t; }
    void CycleMouseMode() override
    {
        mouseMode = (mouseMode & 3) * 2 + (mouseMode >> 2);
        if (view != nullptr)
            view->SetMouseMode(mouseMode);
    }
    void RepaintShownViews() override
    {
        ++repaints;
        if (view != nullptr)
            view->Invalidate(true);
    }

    // ICurveHost
    bool FamilyChecked() const override { return family; }
    bool HasMainWindow() const override { return view != nullptr; }
    CurveRect ViewClientRect(ECurveView) const override
    {
        if (view == nullptr)
            return {0, 0, 240, 161};
        Rect r = view->GetClientRect();
        return {r.left, r.top, r.right, r.bottom};
    }
    bool ViewShown(ECurveView v) const override { return v == VIEW_2D; }
    void InvalidateView(ECurveView) override
    {
        if (view != nullptr)
            view->Invalidate(true);
    }
    void SetBackgroundFill(bool fill) override
    {
        if (view != nullptr)
            view->SetBackgroundFill(fill);
    }
    void SetViewRotation(float, float, float) override {}
    void SetViewOffsets(float, float, float) override {}
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
};
