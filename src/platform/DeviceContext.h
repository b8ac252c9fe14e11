// CDeviceContext: drawing on a window's backing image (or a CPixelImage or
// CPicture), in logical pixels. On a target of one device pixel per logical
// pixel it keeps the handheld's pixel rules, antialiasing off:
//
//   - LineTo draws from the current position up to, but not including, the
//     end point, and makes the end point the current position.
//   - Ellipse, Rectangle and FillRect cover left .. right-1 and top .. bottom-1.
//   - Polygon fills the pixels whose centres lie inside (alternate rule) and
//     outlines the closed figure with the pen.
//   - In MIX_XOR each pixel of a figure is XORed with the pen (or brush)
//     colour exactly once, so drawing the same figure twice restores the
//     pixels. MIX_NOT inverts the pixels of the figure.
//   - Text is drawn with the text colour, on a box of the background colour
//     when the background mode is BK_OPAQUE.
//
// On a finer target (a window drawn at the screen's resolution, a PNG at a
// scale, an SVG or a PDF) the same calls are drawn through a scale
// transform, antialiased: a pen of width w covers the band its square of
// pixels would, text is the same font s times as large, and every figure
// keeps its place. XOR and NOT figures keep the exact rules there, each
// logical pixel a block of device pixels, so that they still erase exactly.
//
// A context taken outside paint draws into the same pixels the paint uses
// and shows them on the screen when it is released. Several contexts may be
// open on one window at the same time (each keeps its own state).
#pragma once

#include "platform/DrawObjects.h"
#include "platform/PlatformTypes.h"

#include <memory>

class CWindow;
class CPixelImage;
class CPicture;
struct DcImpl;

enum MixMode : int { MIX_COPY = 13, MIX_XOR = 7, MIX_NOT = 6 };
enum BackgroundMode : int { BK_TRANSPARENT = 1, BK_OPAQUE = 2 };

// Text format flags of DrawText.
enum TextFormat : unsigned {
    TEXT_LEFT = 0x0000,
    TEXT_CENTER = 0x0001, // horizontally centred in the rectangle
    TEXT_RIGHT = 0x0002,
    TEXT_SINGLE_LINE = 0x0020, // line breaks are drawn as spaces
    TEXT_NO_CLIP = 0x0100,     // otherwise clipped to the rectangle
    TEXT_CALC_RECT = 0x0400,   // measure only: right and bottom are set from left and top
    TEXT_NO_PREFIX = 0x0800,   // otherwise "&&" shows as "&" and a single "&" is dropped
};

// One pixel of a SetPixels list.
struct ColouredPixel {
    int x, y;
    COLORREF colour;
};

class CDeviceContext {
public:
    // A context on a window's backing image outside paint; invalid when the
    // window does not exist.
    explicit CDeviceContext(CWindow& window);
    // A context on an off-screen image.
    explicit CDeviceContext(CPixelImage& image);
    // A context on a picture for a file (invalid once it has been written).
    explicit CDeviceContext(CPicture& picture);
    ~CDeviceContext();
    CDeviceContext(const CDeviceContext&) = delete;
    CDeviceContext& operator=(const CDeviceContext&) = delete;

    bool IsValid() const;
    // Drawing is clipped to this box: the image, and in paint the part
    // being repainted.
    Rect GetClipBox() const;
    Size GetSize() const; // logical size of the image
    // Device pixels per logical pixel of the target's pixels: 1 on the
    // handheld's grid, more where the context draws finer.
    int DeviceScale() const;

    // Selection returns the previous value so that callers can restore it.
    CPen SelectPen(const CPen& pen);
    CBrush SelectBrush(const CBrush& brush);
    CFont SelectFont(const CFont& font);
    const CPen& GetPen() const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);  // BK_OPAQUE or BK_TRANSPARENT
    int SetMixMode(int mode); // MIX_COPY, MIX_XOR or MIX_NOT
    int GetMixMode() const;

    // Lines with the selected pen (nothing with the null pen).
    Point MoveTo(int x, int y); // returns the previous position
    void LineTo(int x, int y);
    Point GetCurrentPosition() const;

    // Outline with the pen, inside with the brush.
    void Ellipse(int left, int top, int right, int bottom);
    void Rectangle(int left, int top, int right, int bottom);
    void Polygon(const Point* points, int count); // nothing below 2 points

    void SetPixel(int x, int y, COLORREF colour); // always sets, whatever the mix mode
    // The pixels of the list in order, as that many SetPixel calls would set
    // them, for callers that produce pixels one by one (a fractal's cells).
    void SetPixels(const ColouredPixel* pixels, int count);
    COLORREF GetPixel(int x, int y) const; // COLOR_INVALID outside the image

    // Always copies the brush, whatever the mix mode (hatch gaps follow the
    // background mode).
    void FillRect(const Rect& rect, const CBrush& brush);
    void FillSolidRect(const Rect& rect, COLORREF colour); // always copies
    // Copies one row of colours onto every row of rect: pixel (x, y) takes
    // row[x - rect.left], whatever the mix mode. row holds rect.Width() colours.
    void FillRows(const Rect& rect, const COLORREF* row);
    // One-pixel frame with topLeft on the left and top edges and bottomRight
    // on the right and bottom edges.
    void Draw3dRect(const Rect& rect, COLORREF topLeft, COLORREF bottomRight);

    // The drag rectangle of a rubber band: inverts the outline (border cx by
    // cy pixels) of rect, after inverting that of last when given, so the
    // previous outline disappears and the new one appears.
    void DrawDragRect(const Rect& rect, Size border, const Rect* last, Size lastBorder);

    // Text with the selected font. Returns the height of the text; with
    // TEXT_CALC_RECT nothing is drawn and rect.right, rect.bottom receive the
    // extent of the text (widest line, lines times line height).
    int DrawText(const WideText& text, Rect& rect, unsigned format);
    int DrawText(std::string_view latin1, Rect& rect, unsigned format)
    {
        return DrawText(WidenText(latin1), rect, format);
    }
    int GetLineHeight() const;

    // The picture of a drawn window (at the resolution it was drawn at)
    // over dest, scaled to fit.
    void DrawWindowImage(const CWindow& window, const Rect& dest);

    DcImpl* Impl() const { return m_impl.get(); }

private:
    friend struct WindowImpl;
    CDeviceContext(); // paint contexts, made by the window
    std::unique_ptr<DcImpl> m_impl;
};
