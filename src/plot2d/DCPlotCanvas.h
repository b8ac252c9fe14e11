#pragma once
// The 2D curve drawing over a platform device context.
#include <vector>

#include "platform/DeviceContext.h"
#include "plot2d/CurveDrawing.h"

// Pixels (a fractal's cells) are kept in a short list and handed to the
// context together: the context checks its image once per call, which costs
// several times what setting one pixel does. The list is emptied
// before anything else draws (a line, a rectangle, the end of a curve's
// drawing, which always gives back its pen, and the canvas going away), so
// the pixels land in the order they were drawn in.
class CDCPlotCanvas : public IPlotCanvas {
public:
    CDCPlotCanvas(CDeviceContext& dc, const Rect& client) : dc_(dc), client_(client) {}
    CDCPlotCanvas(const CDCPlotCanvas&) = delete;
    CDCPlotCanvas& operator=(const CDCPlotCanvas&) = delete;
    ~CDCPlotCanvas() override { FlushPixels(); }

    CurveRect ClientRect() const override;
    void MoveTo(int x, int y) override { dc_.MoveTo(x, y); }
    void LineTo(int x, int y) override
    {
        // Lines far outnumber pixels in most documents: the flush is kept out
        // of line so that this stays a plain jump.
        if (pending_ != 0) [[unlikely]]
            FlushThenLineTo(x, y);
        else
            dc_.LineTo(x, y);
    }
    void SetPixel(int x, int y, CurveColour colour) override
    {
        // Flushing last keeps the common path free of saving registers.
        pixels_[pending_] = ColouredPixel{x, y, colour};
        if (++pending_ == PixelBatch)
            FlushPixels();
    }
    void FillSolidRect(int left, int top, int right, int bottom, CurveColour colour) override;
    void SelectSolidPen(CurveColour colour) override { dc_.SelectPen(CPen(1, colour)); }
    void PushPen() override { saved_.push_back(dc_.GetPen()); }
    void PopPen() override;

private:
    static constexpr int PixelBatch = 256;
    [[gnu::noinline]] void FlushThenLineTo(int x, int y);
    void FlushPixels()
    {
        if (pending_ != 0) {
            dc_.SetPixels(pixels_, pending_);
            pending_ = 0;
        }
    }

    CDeviceContext& dc_;
    Rect client_;
    std::vector<CPen> saved_;
    int pending_ = 0;
    ColouredPixel pixels_[PixelBatch];
};
