/*
 * Draws marked-up text line by line at a scroll offset. SetText resets the offset and requests a
 * measurement, the next OnPaint stores TextHeight, and Scroll compares against that height to
 * decide when to start over.
 */
#include "app/CreditsView.h"

#include <cstdlib>

#include "platform/DeviceContext.h"

CreditsLine ParseCreditsLine(const WideText& line)
{
    CreditsLine out;
    // Whatever precedes the marker is dropped: "ab~Bcd" gives "cd" in bold.
    std::size_t tilde = line.find(u'~');
    if (tilde == WideText::npos) {
        out.text = line;
        return out;
    }
    if (tilde + 1 < line.size()) {
        if (line[tilde + 1] == u'B')
            out.font = CreditsLine::BOLD;
        else if (line[tilde + 1] == u'N')
            out.font = CreditsLine::NORMAL;
    }
    // The text starts after the marker's two characters; a "~" at the very
    // end of a line leaves nothing to draw rather than reading past it.
    std::size_t start = tilde + 2;
    out.text = start < line.size() ? line.substr(start) : WideText();
    return out;
}

CreditsScrollStep NextCreditsOffset(int offset, int d, int textHeight, int clientBottom)
{
    CreditsScrollStep s;
    s.offset = offset + d;
    if (std::abs(s.offset) > textHeight) {
        // With height 500 and bottom 260, going from -500 to -501 restarts at 261, just below the
        // view. The margin of 40 keeps that offset under textHeight, or the next step would wrap
        // again. A text of height 200 restarts at 0.
        s.offset = clientBottom <= textHeight - 40 ? clientBottom + 1 : 0;
        s.wrapped = true;
    }
    return s;
}

CCreditsView::CCreditsView() : BoldFont("Arial", 14, 600), NormalFont("Arial", 14, 500) {}

void CCreditsView::SetText(const WideText& t)
{
    text = t;
    ScrollOffset = 0;
    // Measuring needs a device context, so it waits for OnPaint.
    MeasureNext = true;
    Invalidate(true);
}

void CCreditsView::Scroll(int d)
{
    Rect client = GetClientRect();
    CreditsScrollStep s = NextCreditsOffset(ScrollOffset, d, TextHeight, client.bottom);
    ScrollOffset = s.offset;
    // A wrap makes the text jump, so shifting the old pixels would be useless.
    if (s.wrapped) {
        Invalidate(true);
        return;
    }
    ScrollPixels(0, d, &client, &client);
    Rect band = client;
    if (d < 0) {
        // For d = -1 and bottom 260 the band runs from 257 to 262: the uncovered row plus two
        // pixels on either side.
        band.top = client.bottom + d - 2;
        band.bottom = client.bottom + 2;
    } else {
        band.top = client.top;
        band.bottom = client.top + d;
    }
    InvalidateRect(band, true);
    // Painting at once keeps the screen in step with ScrollOffset before the next shift.
    UpdateNow();
}

bool CCreditsView::OnEraseBackground(CDeviceContext& dc)
{
    dc.FillSolidRect(GetClientRect(), COLOR_BUTTON_FACE);
    return true;
}

void CCreditsView::OnPaint(CDeviceContext& dc)
{
    Rect client = GetClientRect();
    dc.FillSolidRect(client, COLOR_BUTTON_FACE);
    int oldMode = dc.SetBkMode(BK_TRANSPARENT);
    CFont oldFont = dc.SelectFont(BoldFont);
    if (MeasureNext) {
        MeasureNext = false;
        Rect m{0, 0, client.right, 0};
        dc.DrawText(text, m, TEXT_CALC_RECT | TEXT_CENTER);
        TextHeight = m.bottom;
    }
    int y = ScrollOffset;
    std::size_t pos = 0;
    // pos may equal the size after a final newline; substr then yields an empty line, whereas a
    // larger pos would throw.
    while (y < client.bottom && pos <= text.size()) {
        std::size_t end = text.find(u'\n', pos);
        WideText line = text.substr(pos, end == WideText::npos ? WideText::npos : end - pos);
        Rect row{0, y, client.right, y + CREDITS_LINE_HEIGHT};
        if (row.bottom > client.bottom - 1)
            row.bottom = client.bottom - 1;
        CreditsLine parsed = ParseCreditsLine(line);
        // Fonts are chosen even for rows above the view, because a line that sets neither font
        // keeps the one in force.
        if (parsed.font == CreditsLine::BOLD)
            dc.SelectFont(BoldFont);
        else if (parsed.font == CreditsLine::NORMAL)
            dc.SelectFont(NormalFont);
        if (row.bottom >= 0)
            dc.DrawText(parsed.text, row, TEXT_CENTER | TEXT_SINGLE_LINE);
        y += CREDITS_LINE_HEIGHT;
        if (end == WideText::npos)
            break;
        pos = end + 1;
    }
    dc.SelectFont(oldFont);
    dc.SetBkMode(oldMode);
}
