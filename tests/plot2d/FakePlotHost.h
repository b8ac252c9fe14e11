#pragma once
// The main dialog as the 2D view sees it, for tests: nine Bounds fields that
// round what they are given as the number fields do ("%.*g" with their
// digits, read back with strtod), a curve list it owns, a title and the
// mouse mode. It is the process's curve host as well while it lives, with
// its repaints and background flag passed on to the view.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plot2d/Plot2DHost.h"
#include "plot2d/Plot2DWnd.h"
#include "support/FakeCurveHost.h"

class FakePlotHost : public FakeCurveHost, public IPlot2DHost {
public:
    FakePlotHost() { SetCurveHost(this); }
    ~FakePlotHost() override { SetCurveHost(nullptr); }

    int Digits[4] = {4, 4, 4, 4};
    bool Orthonormal = false;
    std::u16string TitleText = u"Grafivo";
    int MouseMode = 1;
    int Repaints = 0;
    CPlot2DWnd* View = nullptr;
    CCurve* Current = nullptr;

    CCurve* AddCurve(const char* script, CurveColour colour = CurveRGB(255, 0, 0))
    {
        owned_.push_back(std::make_unique<CCurve>());
        CCurve* c = owned_.back().get();
        c->BaseColour = c->DrawColour = colour;
        c->Setup(script);
        List.push_back(c);
        Current = c;
        return c;
    }
    void RemoveCurves()
    {
        List.clear();
        owned_.clear();
        Current = nullptr;
    }

    // IPlot2DHost
    CurveBoundsValues Bounds() const override { return BoundsValues; }
    void SetBoundField(EPlotBound field, int d, double value) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", d, value);
        double shown = std::strtod(text, nullptr);
        Digits[field] = d;
        switch (field) {
        case PLOT_BOUND_XMIN:
            BoundsValues.XMin = shown;
            break;
        case PLOT_BOUND_XMAX:
            BoundsValues.XMax = shown;
            break;
        case PLOT_BOUND_YMIN:
            BoundsValues.YMin = shown;
            break;
        case PLOT_BOUND_YMAX:
            BoundsValues.YMax = shown;
            break;
        }
    }
    int CurveCount() const override { return FakeCurveHost::CurveCount(); }
    CCurve* CurveAt(int position) const override { return FakeCurveHost::CurveAt(position); }
    CCurve* CurrentCurve() const override { return Current; }
    bool OrthonormalView() const override { return Orthonormal; }
    std::u16string Title() const override { return TitleText; }
    void SetTitle(const std::u16string& t) override { TitleText = t; }
    void CycleMouseMode() override
    {
        MouseMode = (MouseMode & 3) * 2 + (MouseMode >> 2);
        if (View != nullptr)
            View->SetMouseMode(MouseMode);
    }
    void RepaintShownViews() override
    {
        ++Repaints;
        if (View != nullptr)
            View->Invalidate(true);
    }

    // ICurveHost, over the view once there is one.
    bool HasMainWindow() const override { return View != nullptr; }
    CurveRect ViewClientRect(ECurveView view) const override
    {
        if (View == nullptr)
            return FakeCurveHost::ViewClientRect(view);
        Rect r = View->GetClientRect();
        return {r.left, r.top, r.right, r.bottom};
    }
    void InvalidateView(ECurveView view) override
    {
        FakeCurveHost::InvalidateView(view);
        if (View != nullptr)
            View->Invalidate(true);
    }
    void SetBackgroundFill(bool fill) override
    {
        FakeCurveHost::SetBackgroundFill(fill);
        if (View != nullptr)
            View->SetBackgroundFill(fill);
    }

private:
    std::vector<std::unique_ptr<CCurve>> owned_;
};
