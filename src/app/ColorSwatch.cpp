/*
 * Draws a rectangle filled from Red, Green and Blue with a black edge, and passes each pen event
 * first to the parent, then to the base control.
 */
#include "app/ColorSwatch.h"

#include "platform/DeviceContext.h"

void CColorSwatch::PaintSwatch(CDeviceContext& dc)
{
    Rect r = GetClientRect();
    // A disabled swatch takes the button face colour, but Red, Green and Blue keep their values.
    dc.FillSolidRect(r, IsEnabled() ? RGB(Red, Green, Blue) : COLOR_BUTTON_FACE);
    dc.Draw3dRect(r, RGB(0, 0, 0), RGB(0, 0, 0));
}

void CColorSwatch::OnPaint(CDeviceContext& dc) { PaintSwatch(dc); }

bool CColorSwatch::OnEraseBackground(CDeviceContext& dc)
{
    // Erasing already paints the finished swatch, so no blank background shows before OnPaint.
    PaintSwatch(dc);
    return true;
}

// The parent sees the swatch's pen events in its own coordinates.
void CColorSwatch::OnPenDown(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenDown(parent->ScreenToClient(ClientToScreen(p)), flags);
    CStaticControl::OnPenDown(p, flags);
}

void CColorSwatch::OnPenMove(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenMove(parent->ScreenToClient(ClientToScreen(p)), flags);
    CStaticControl::OnPenMove(p, flags);
}

void CColorSwatch::OnPenUp(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenUp(parent->ScreenToClient(ClientToScreen(p)), flags);
    CStaticControl::OnPenUp(p, flags);
}
