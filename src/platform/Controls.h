// The controls of a dialog on Qt widgets: edit fields (one-line and the
// multi-line script field), the sorted drop-down combobox, check boxes,
// statics and picture controls. Each is a CWindow: the dialog shows, hides,
// moves and enables them like any window. Their change and click
// notifications reach the parent's OnCommand(id, code).
#pragma once

#include "platform/PixelImage.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <vector>

enum EditStyle : unsigned {
    EDIT_MULTILINE = 0x0010,   // several lines, vertical scrolling
    EDIT_WANT_RETURN = 0x0020, // Return inserts a line break instead of going to the dialog
    EDIT_AUTO_VSCROLL = 0x0040,
    EDIT_READ_ONLY = 0x0080,
};

// A coloured run of one line of a multi-line field: start and length in
// code units of that line.
struct TextColourSpan {
    int start = 0;
    int length = 0;
    COLORREF colour = 0;
};
// Colours one line of a multi-line field's text (no break inside), which
// starts in state (0 for the first line); appends its spans and returns the
// state the next line starts in.
using LineColourer = std::function<int(const WideText& line, int state, std::vector<TextColourSpan>& out)>;

// An edit field. A multi-line field gives back exactly the text it was
// given, every character and every line break as it came ("\r\n", a lone
// '\r' or a lone '\n'); a break the user types is "\r\n". Character
// positions count every character of a break (treat '\n' as the end of a
// line).
class CEditField : public CWindow {
public:
    bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT) override;

    // Sets the whole text; the change handling (OnChange) runs before this
    // returns, exactly as after typing.
    void SetWindowText(const WideText& text) override;
    using CWindow::SetWindowText;
    WideText GetWindowText() const override;
    int GetTextLength() const;

    // Selection in character positions; start == end is the caret.
    void SetSelection(int start, int end);
    void GetSelection(int& start, int& end) const;
    // Replaces the selection (inserts at the caret); runs OnChange.
    void ReplaceSelection(const WideText& text);
    void ScrollCaret();

    // Multi-line fields only. Colours the text as it is shown (the text
    // itself is not changed); an empty colourer takes the colours away.
    void SetLineColourer(LineColourer colourer);
    // The colour shown at a character position, or COLOR_INVALID for the
    // plain text colour (and outside the text).
    COLORREF ShownColourAt(int position) const;
    // Marks the characters from start to end (character positions as for
    // SetSelection) with a red wavy underline on a pale red background: the
    // place of an error. start < 0 takes the mark away. The mark moves with
    // edits of the text around it.
    void SetMarkedRange(int start, int end);
    // False when nothing is marked.
    bool GetMarkedRange(int& start, int& end) const;

    // The change notification, after every change of the text. Default:
    // OnCommand(id, NOTIFY_CHANGE) on the parent.
    virtual void OnChange();

    void OnPaint(CDeviceContext& dc) override;
};

// The drop-down combobox with an editable text and a sorted list: entries
// added with AddString are kept in case-insensitive alphabetical order.
// Choosing an entry in the list sends OnCommand(id, NOTIFY_SELCHANGE) to the
// parent; SetCurSel by the program sends nothing.
class CComboBox : public CWindow {
public:
    bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT) override;

    int AddString(const WideText& text); // sorted insertion; returns the index
    // Every text added as AddString would add them one after the other; into
    // an empty list by one sort and one insertion, however many there are.
    void AddStrings(const std::vector<WideText>& texts);
    int InsertString(int index, const WideText& text); // at index (-1: at the end), unsorted; returns the index or -1
    int DeleteString(int index);                       // returns the count left, or -1
    void ResetContent();
    int GetCount() const;
    WideText GetItemText(int index) const; // empty outside the list
    // First entry after startAfter (-1: from the start, wrapping around)
    // that begins with prefix, ignoring case; -1 when none.
    int FindString(int startAfter, const WideText& prefix) const;
    int SetCurSel(int index); // -1 clears; returns index or -1
    int GetCurSel() const;
    // The edit text (the combobox's window text).
    void SetWindowText(const WideText& text) override;
    using CWindow::SetWindowText;
    WideText GetWindowText() const override;

    void OnPaint(CDeviceContext& dc) override;
};

// An automatic check box: a click toggles it and sends
// OnCommand(id, NOTIFY_CLICKED) to the parent. SetCheck sends nothing.
class CCheckBox : public CWindow {
public:
    bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT) override;
    void SetCheck(bool checked);
    bool GetCheck() const;
    void SetWindowText(const WideText& text) override;
    using CWindow::SetWindowText;
    WideText GetWindowText() const override;

    void OnPaint(CDeviceContext& dc) override;
};

// A static control drawn by the platform into its backing image: the
// dialog background with the text left-aligned at the top, grey when
// disabled. Subclasses (the colour swatch, the credits view) paint
// themselves. With STYLE_NOTIFY a pen-down sends OnCommand(id, NOTIFY_CLICKED)
// to the parent.
class CStaticControl : public CWindow {
public:
    bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT) override;
    void SetWindowText(const WideText& text) override; // repaints
    using CWindow::SetWindowText;
    WideText GetWindowText() const override;

    void OnPaint(CDeviceContext& dc) override;
    void OnPenDown(Point p, unsigned flags) override;

private:
    WideText m_text;
};

// A picture control: shows an image at its top-left corner, over the
// dialog background. GetPicture gives the picture's own pixels.
class CPictureControl : public CStaticControl {
public:
    void SetPicture(const CPixelImage& picture); // repaints
    const CPixelImage& GetPicture() const { return m_picture; }
    void OnPaint(CDeviceContext& dc) override;

private:
    CPixelImage m_picture;
};
