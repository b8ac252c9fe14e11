// Basic value types shared by every platform service: colours, points,
// rectangles and the text type. Nothing here depends on Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine3d/PixelFormat.h"

// A colour as the drawing code stores it: red in bits 0-7, green in 8-15,
// blue in 16-23; the top byte is 0 for every real colour.
using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b) { return px::PackRgb(r, g, b); }
constexpr int GetRed(COLORREF c) { return px::RgbRed(c); }
constexpr int GetGreen(COLORREF c) { return px::RgbGreen(c); }
constexpr int GetBlue(COLORREF c) { return px::RgbBlue(c); }

// Returned by pixel reads outside the image or the clip box.
constexpr COLORREF COLOR_INVALID = 0xFFFFFFFFu;

// The dialog background and the "button face" colour of the system.
constexpr COLORREF COLOR_BUTTON_FACE = RGB(192, 192, 192);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle whose right and bottom edges lie just outside it: the pixels
// covered are left .. right-1 and top .. bottom-1.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Inflate(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const; // an empty rectangle does not count
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Window and control texts are wide (UTF-16), as on the handheld; the
// shell narrows them itself where 8-bit text is needed.
using WideText = std::u16string;

// Every byte becomes the code unit of the same value (Latin-1), the inverse of
// keeping the low byte of each code unit. (Declared alike by the curve layer,
// which has the same conversion.)
WideText WidenText(std::string_view latin1);
// UTF-8 to and from wide text, for file names and messages of the desktop.
WideText Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(const WideText& text);
