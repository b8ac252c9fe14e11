#include "plot2d/DCPlotCanvas.h"

CurveRect CDCPlotCanvas::ClientRect() const { return {client_.left, client_.top, client_.right, client_.bottom}; }

void CDCPlotCanvas::FlushThenLineTo(int x, int y)
{
    FlushPixels();
    dc_.LineTo(x, y);
}

void CDCPlotCanvas::FillSolidRect(int left, int top, int right, int bottom, CurveColour colour)
{
    // A solid brush of the cell colour; the context's mix mode applies as for
    // any filled figure.
    FlushPixels();
    dc_.FillRect(Rect{left, top, right, bottom}, CBrush(colour));
}

void CDCPlotCanvas::PopPen()
{
    FlushPixels();
    if (saved_.empty())
        return;
    dc_.SelectPen(saved_.back());
    saved_.pop_back();
}
