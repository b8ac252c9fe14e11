#pragma once
// CColorSwatch: the small square of the script panel that shows the current
// curve's colour. The main dialog writes Red, Green and Blue and invalidates
// it; pen events are handed on to the dialog, which opens the colour picker
// when the pen goes down inside the swatch.

#include "platform/Controls.h"

class CColorSwatch : public CStaticControl {
public:
    COLORREF Colour() const { return RGB(Red, Green, Blue); }
    void SetColour(COLORREF c)
    {
        Red = GetRed(c);
        Green = GetGreen(c);
        Blue = GetBlue(c);
    }

    void OnPaint(CDeviceContext& dc) override;
    bool OnEraseBackground(CDeviceContext& dc) override;
    void OnPenDown(Point p, unsigned flags) override;
    void OnPenMove(Point p, unsigned flags) override;
    void OnPenUp(Point p, unsigned flags) override;

    int Red = 255;
    int Green = 0;
    int Blue = 0;

private:
    void PaintSwatch(CDeviceContext& dc);
};
