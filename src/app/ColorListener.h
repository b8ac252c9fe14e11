#pragma once
// How the colour picker reports to the window that opened it.

#include "platform/PlatformTypes.h"

class IColorListener {
public:
    virtual ~IColorListener() = default;
    // The colour under the pen while it moves over the strip.
    virtual void OnColorPreview(COLORREF colour) = 0;
    // The colour committed when the pen is lifted (or the opening colour on cancel).
    virtual void OnColorChosen(COLORREF colour) = 0;
};

// What the main dialog needs of its colour picker: a child dialog it makes
// once, hidden, and shows at each tap on the swatch.
class IColorPicker {
public:
    virtual ~IColorPicker() = default;
    // Shows the picker at (x, y) of its parent's client area, starting from
    // colour; nothing when listener is null.
    virtual void ShowPicker(IColorListener* listener, COLORREF colour, int y, int x) = 0;
    // Closes a shown picker with the opening colour; false when it was not
    // shown (the key or click is then someone else's).
    virtual bool CancelPicker() { return false; }
};
