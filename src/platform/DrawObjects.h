// Pens, brushes and fonts: small values that a device context selects.
// Selecting copies the value, so a pen may go out of scope while selected.
#pragma once

#include "platform/PlatformTypes.h"

// A solid pen of width 1 or more (the callers use 1 and 2), or no pen.
struct CPen {
    CPen() = default;
    CPen(int width, COLORREF colour) : Width(width < 1 ? 1 : width), Colour(colour) {}
    static CPen Null()
    {
        CPen p;
        p.IsNull = true;
        return p;
    }

    int Width = 1;
    COLORREF Colour = RGB(0, 0, 0);
    bool IsNull = false;
};

// Hatch styles of a hatched brush; the pattern repeats every 8 pixels from
// the client origin. The gaps take the background colour when the
// background mode is opaque and stay untouched when it is transparent.
enum HatchStyle : int {
    HATCH_HORIZONTAL = 0, // rows y % 8 == 4
    HATCH_VERTICAL = 1,   // columns x % 8 == 4
    HATCH_FDIAGONAL = 2,  // downward diagonal "\": (x - y) % 8 == 0
    HATCH_BDIAGONAL = 3,  // upward diagonal "/": (x + y) % 8 == 7
    HATCH_CROSS = 4,      // horizontal and vertical
    HATCH_DIAGCROSS = 5,  // both diagonals
};

struct CBrush {
    CBrush() = default;
    explicit CBrush(COLORREF colour) : Colour(colour) {}
    CBrush(HatchStyle hatch, COLORREF colour) : Colour(colour), Hatched(true), Hatch(hatch) {}
    static CBrush Null()
    {
        CBrush b;
        b.IsNull = true;
        return b;
    }

    // True when the hatch (or a solid brush) covers pixel (x, y).
    bool Covers(int x, int y) const;

    COLORREF Colour = RGB(255, 255, 255);
    bool Hatched = false;
    HatchStyle Hatch = HATCH_HORIZONTAL;
    bool IsNull = false;
};

// A font by face, height and weight. Height is the cell height in pixels
// (ascent plus descent); a negative height is the character height without
// internal leading. Weight runs from 100 (thin) to 900 (black), 400 normal,
// 700 bold. The face "Arial" is drawn with the metric-compatible Liberation
// Sans.
struct CFont {
    CFont() = default;
    CFont(const WideText& face, int height, int weight = 400) : Face(face), Height(height), Weight(weight) {}
    CFont(std::string_view face, int height, int weight = 400) : Face(WidenText(face)), Height(height), Weight(weight)
    {}

    WideText Face = u"Arial";
    int Height = 13;
    int Weight = 400;
    bool Italic = false;
    friend bool operator==(const CFont&, const CFont&) = default;
};
