#pragma once
// CColorPickerDlg: the strip that pops up over the script panel when the
// colour swatch is tapped: a grey ramp and a hue spectrum side by side.
// The colour under the pen is previewed from the pen-down on and while it
// moves over the strip; lifting the pen commits the last colour previewed
// (or the opening colour when none was). Escape, or a pen-down outside the
// strip, cancels: the opening colour goes back and the strip closes.

#include "app/ColorListener.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

// The strip's size in pixels, and where its two pictures sit in it.
constexpr int PICKER_WIDTH = 231;
constexpr int PICKER_HEIGHT = 36;
constexpr int PICKER_RAMP_LEFT = 0;
constexpr int PICKER_SPECTRUM_LEFT = 10; // its frame covers the ramp's right frame column

class CColorPickerDlg : public CDialog, public IColorPicker {
public:
    CColorPickerDlg() = default;

    // Creates the picker hidden, as a child of parent (the main dialog).
    bool CreatePicker(CWindow* parent);

    // IColorPicker: nothing without a listener; otherwise keeps it, starts
    // from colour, and shows the strip at (x, y) of the parent's client area.
    void ShowPicker(IColorListener* listener, COLORREF colour, int y, int x) override;
    // Hides the strip and hands colour to the listener as the choice.
    void ClosePicker(COLORREF colour);
    bool CancelPicker() override;

    bool OnInitialise() override;
    void OnOK() override;     // nothing: Return does not close the strip
    void OnCancel() override; // the opening colour goes back to the listener
    void OnPenDown(Point p, unsigned flags) override;
    void OnPenMove(Point p, unsigned flags) override;
    void OnPenUp(Point p, unsigned flags) override;

    IColorListener* Listener() const { return listener; }
    COLORREF OpeningColor() const { return openingColor; }
    COLORREF CurrentColor() const { return currentColor; }
    CPictureControl& Ramp() { return ramp; }
    CPictureControl& Spectrum() { return spectrum; }

private:
    // The pictures hand every pen event to the strip, in its coordinates,
    // so that the strip sees the pen wherever it is over it.
    class CStripPicture : public CPictureControl {
    public:
        void OnPenDown(Point p, unsigned flags) override;
        void OnPenMove(Point p, unsigned flags) override;
        void OnPenUp(Point p, unsigned flags) override;
    };

    // Previews the colour under p (strip coordinates) when p lies inside
    // picture, frames excluded.
    bool PreviewFrom(CPictureControl& picture, Point p);

    IColorListener* listener = nullptr;
    bool penInStrip = false; // the pen went down on the strip
    bool previewed = false;  // a colour was previewed since the strip opened
    COLORREF openingColor = 0;
    COLORREF currentColor = 0;
    CStripPicture ramp;
    CStripPicture spectrum;
};
