/*
 * Shows dialogs as top-level windows or as children and runs them modally on top of Qt's event
 * loop. RunModal creates the window hidden when needed, shows it and blocks in a local QEventLoop,
 * whose address it leaves in a property of the client widget. EndModal stores the result, hides
 * the dialog and makes that loop exit; the OK, Cancel and close handlers end there by default. Two
 * file-level colours are shared by the dialogs, and changing them invalidates the open windows
 * that use the dialog background.
 */
#include "platform/MenuBar.h"
#include "platform/PlatformInternal.h"

#include <QEventLoop>
#include <QVariant>

#include <algorithm>

namespace {
COLORREF g_dialogBackground = COLOR_BUTTON_FACE;
COLORREF g_dialogText = RGB(0, 0, 0);
} // namespace

void SetDialogColors(COLORREF background, COLORREF text)
{
    // Only the low 24 bits are kept, so 0xFF102030 is stored as 0x102030.
    g_dialogBackground = background & 0xFFFFFFu;
    g_dialogText = text & 0xFFFFFFu;
    WindowImpl::ForAll([](WindowImpl* w) {
        if (w->backgroundIsDialog) {
            w->background = g_dialogBackground;
            w->self->Invalidate(true);
        }
    });
}

COLORREF GetDialogBackgroundColor() { return g_dialogBackground; }
COLORREF GetDialogTextColor() { return g_dialogText; }

CDialog::CDialog() { Impl()->place = Rect{0, 0, 240, 268}; }

CDialog::~CDialog()
{
    // A modal run cannot outlive its dialog.
    Impl()->inModal = false;
}

void CDialog::SetInitialClientSize(int width, int height)
{
    if (!IsCreated())
        Impl()->place = Rect{0, 0, std::max(0, width), std::max(0, height)};
}

bool CDialog::CreateTopLevel(CWindow*, unsigned style)
{
    if (IsCreated())
        return false;
    const Rect size = Impl()->place;
    Impl()->resizable = (style & DIALOG_RESIZABLE) != 0;
    // STYLE_HIDDEN is forced here so that OnInitialise can build the controls before anything is
    // visible; the caller's own style is stored right after, and the test below it decides whether
    // to show.
    if (!CreateOn(nullptr, size, 0, style | STYLE_HIDDEN, platform::KIND_DIALOG))
        return false;
    Impl()->style = style;
    OnInitialise();
    if (!(style & STYLE_HIDDEN) && IsCreated())
        Show(true);
    return true;
}

bool CDialog::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    if (!parent) {
        Impl()->place = Rect{0, 0, rect.Width(), rect.Height()};
        return CreateTopLevel(nullptr, style);
    }
    if (!CreateOn(parent, rect, id, style, platform::KIND_DIALOG))
        return false;
    OnInitialise();
    return true;
}

int CDialog::RunModal(CWindow* owner, unsigned style)
{
    WindowImpl& w = *Impl();
    if (w.inModal)
        return -1;
    if (!IsCreated() && !CreateTopLevel(owner, style | STYLE_HIDDEN))
        return -1;
    if (!IsCreated())
        return -1; // OnInitialise may have ended it
    w.endRequested = false;
    Show(true);
    if (w.frame) {
        w.frame->raise();
        w.frame->activateWindow();
    }
    // EndModal may have run already (inside OnInitialise).
    if (w.endRequested) {
        w.endRequested = false;
        return w.modalResult;
    }
    QEventLoop loop;
    const uint64_t serial = w.serial;
    w.inModal = true;
    w.modalResult = 0;
    // The loop pointer is reached through a property of the client widget.
    w.widget->setProperty("grafivoModalLoop", QVariant::fromValue<void*>(&loop));
    loop.exec();
    WindowImpl* after = WindowImpl::FromSerial(serial);
    if (!after)
        return w.modalResult;
    after->inModal = false;
    // The loop lives on this function's stack, so its address must be gone from the widget before
    // the call returns.
    if (after->widget)
        after->widget->setProperty("grafivoModalLoop", QVariant());
    return after->modalResult;
}

void CDialog::EndModal(int code)
{
    WindowImpl& w = *Impl();
    w.modalResult = code;
    w.endRequested = true;
    Hide();
    if (w.inModal && w.widget) {
        auto* loop = static_cast<QEventLoop*>(w.widget->property("grafivoModalLoop").value<void*>());
        // exit only marks the loop as finished: exec returns in RunModal once the handler that
        // called EndModal has returned.
        if (loop)
            loop->exit(code);
    }
}

bool CDialog::IsInModalRun() const { return Impl()->inModal; }

bool CDialog::OnInitialise() { return true; }
void CDialog::OnOK() { EndModal(CMD_OK); }
void CDialog::OnCancel() { EndModal(CMD_CANCEL); }
void CDialog::OnClose() { OnCancel(); }

bool CDialog::OnCommand(int id, int)
{
    if (id == CMD_OK) {
        OnOK();
        return true;
    }
    if (id == CMD_CANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialog::FilterMessage(const Message& msg) { return DefaultFilterMessage(msg); }

void CDialog::OnPaint(CDeviceContext&) {}
