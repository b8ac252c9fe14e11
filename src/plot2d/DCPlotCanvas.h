#pragma once
// The 2D curve drawing over a platform device context.
#include <vector>

#include "platform/DeviceContext.h"
#include "plot2d/CurveDrawing.h"

class CDCPlotCanvas : public IPlotCanvas {
public:
    CDCPlotCanvas(CDeviceContext& dc, const Rect& client) : dc_(dc), client_(client) {}

    CurveRect ClientRect() const override;
    void MoveTo(int x, int y) override { dc_.MoveTo(x, y); }
    void LineTo(int x, int y) override { dc_.LineTo(x, y); }
    void SetPixel(int x, int y, CurveColour colour) override { dc_.SetPixel(x, y, colour); }
    void FillSolidRect(int left, int top, int right, int bottom, CurveColour colour) override;
    void SelectSolidPen(CurveColour colour) override { dc_.SelectPen(CPen(1, colour)); }
    void PushPen() override { saved_.push_back(dc_.GetPen()); }
    void PopPen() override;

private:
    CDeviceContext& dc_;
    Rect client_;
    std::vector<CPen> saved_;
};
