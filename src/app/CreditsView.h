#pragma once
// CCreditsView: the child window of the credits dialog that draws the
// credits text centred line by line and scrolls it. A line may start with a
// font marker: "~B" bold, "~N" normal; the font chosen stays for the lines
// after it.

#include "platform/Controls.h"
#include "platform/DrawObjects.h"

constexpr int CREDITS_LINE_HEIGHT = 14;

// One line of the credits text as it is drawn: the font it selects (if
// any) and the text after the marker.
struct CreditsLine {
    enum Font { KEEP, BOLD, NORMAL } font = KEEP;
    WideText text;
};
CreditsLine ParseCreditsLine(const WideText& line);

// Where the text's top goes after scrolling by d: wrapped is true when the
// text had left the view and starts again (below the bottom edge when it is
// at least 40 pixels taller than the view, else at the top).
struct CreditsScrollStep {
    int offset = 0;
    bool wrapped = false;
};
CreditsScrollStep NextCreditsOffset(int offset, int d, int textHeight, int clientBottom);

class CCreditsView : public CStaticControl {
public:
    CCreditsView();

    void SetText(const WideText& t);
    void Scroll(int d);

    void OnPaint(CDeviceContext& dc) override;
    bool OnEraseBackground(CDeviceContext& dc) override;

    const WideText& Text() const { return text; }

    // The text shown, how far it has scrolled, the height it takes, and
    // the fonts it is measured and drawn in (measured again when set).
    WideText text;
    int ScrollOffset = 0;
    int TextHeight = 0;
    bool MeasureNext = true;
    CFont BoldFont;
    CFont NormalFont;
};
