// CDialog: a dialog window. As a top-level window it has a title and may
// carry the bottom menu bar; as a child it lies in its parent's client area
// (the colour picker). Its controls are created in OnInitialise by the
// dialog's own code and placed by its own layout code (absolute positions).
#pragma once

#include "platform/Window.h"

enum DialogStyle : unsigned {
    DIALOG_RESIZABLE = 0x0100, // the user may resize a top-level dialog
};

class CDialog : public CWindow {
public:
    CDialog();
    ~CDialog() override;

    // Logical client size of a top-level dialog before it is created
    // (default 240 x 268).
    void SetInitialClientSize(int width, int height);

    // Creates a top-level dialog (hidden), runs OnInitialise, then shows it
    // and runs the modal loop until EndModal. Returns the code given to
    // EndModal, or -1 when the window could not be created. A dialog that
    // exists already is shown and run as it is.
    int RunModal(CWindow* owner = nullptr, unsigned style = DIALOG_RESIZABLE);
    // Creates a top-level dialog without a modal loop (splash, headless
    // rendering): runs OnInitialise and shows the dialog unless
    // STYLE_HIDDEN is given.
    bool CreateTopLevel(CWindow* owner = nullptr, unsigned style = DIALOG_RESIZABLE);
    // A child dialog: CWindow::Create, then OnInitialise.
    bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT) override;

    // Ends the modal run (after the current handler) with that code, and
    // hides the dialog. Outside a modal run it only hides the dialog.
    void EndModal(int code);
    bool IsInModalRun() const;

    // Called once the window and its frame exist, before it is shown;
    // the return value is kept for the caller (the focus is not touched).
    virtual bool OnInitialise();
    virtual void OnOK();     // default: EndModal(CMD_OK)
    virtual void OnCancel(); // default: EndModal(CMD_CANCEL)
    void OnClose() override; // default: OnCancel()
    // CMD_OK and CMD_CANCEL reach OnOK and OnCancel.
    bool OnCommand(int id, int code) override;
    // Default: DefaultFilterMessage.
    bool FilterMessage(const Message& msg) override;

    void OnPaint(CDeviceContext& dc) override;
};

// The colours of every dialog's background and text (default 0xC0C0C0 and
// black); they apply to dialogs and statics created afterwards and to those
// already open.
void SetDialogColors(COLORREF background, COLORREF text);
COLORREF GetDialogBackgroundColor();
COLORREF GetDialogTextColor();
