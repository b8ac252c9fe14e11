// CWindow: the base of every window, dialog and control.
//
// A window answers messages through virtual handlers, one at a time, on the
// single user-interface thread: no handler runs while another is running,
// except where a handler itself asks for it (UpdateNow, a modal loop, a
// message box). Every window that draws itself owns a backing image at its
// client size, in logical pixels; the paint handler draws into it, and so does
// any device context taken outside paint, so both see the same pixels. The
// image is then shown on the screen, scaled by the display scale; the scale
// never changes the coordinates a window sees.
//
// Coordinates: client coordinates start at (0, 0) at the top-left of the
// client area. Screen coordinates place the client area of a top-level window
// at (0, 26) on a handheld-like screen (the 26-pixel top bar above it), so a
// top-level window of client height 268 reaches row 294, one of 294 reaches
// row 320.
#pragma once

#include "platform/PlatformTypes.h"

#include <cstddef>
#include <memory>

class CDeviceContext;
class CPixelImage;
class CWindow;
struct WindowImpl;

// Command identifiers of every dialog.
constexpr int CMD_OK = 1;
constexpr int CMD_CANCEL = 2;

// Notification codes handed with OnCommand(id, code) by controls to their
// parent. Menu and tool-bar commands arrive with code 0.
enum NotifyCode : int {
    NOTIFY_COMMAND = 0,    // menu item, tool button, or button click
    NOTIFY_CLICKED = 0,    // check box toggled, static with STYLE_NOTIFY tapped
    NOTIFY_CHANGE = 0x300, // the text of an edit field changed (typed or set)
    NOTIFY_SELCHANGE = 1,  // the user chose another entry of a combobox
};

// Style flags of Create. Controls add their own (see their headers).
enum WindowStyle : unsigned {
    STYLE_DEFAULT = 0,
    STYLE_HIDDEN = 0x0001,   // created hidden (windows are visible by default)
    STYLE_DISABLED = 0x0002, // created disabled
    STYLE_NOTIFY = 0x0004,   // statics: a tap sends OnCommand(id, NOTIFY_CLICKED) to the parent
};

// A message as the pre-translation filters see it, before it is dispatched.
enum MessageType : int {
    MSG_KEY_DOWN, // key = virtual key, repeat = auto-repeat of a held key
    MSG_KEY_UP,   // key = virtual key (once per release)
    MSG_CHAR,     // key = the UTF-16 character a key press types ("}" ...)
    MSG_PEN_DOWN, // point in the window's client coordinates, flags = PenFlags
    MSG_PEN_MOVE,
    MSG_PEN_UP,
    MSG_WHEEL, // point as for the pen, key = wheel turn (120 a notch, > 0 away from the user)
};

struct Message {
    MessageType type = MSG_KEY_DOWN;
    CWindow* window = nullptr; // the window (control) the message is for
    int key = 0;
    bool repeat = false;
    Point point;
    unsigned flags = 0;
};

// Cursor shapes for SetCursorShape.
enum CursorShape : int { CURSOR_ARROW, CURSOR_CROSS, CURSOR_WAIT };

class CWindow {
public:
    CWindow();
    virtual ~CWindow(); // destroys the window and its children's windows
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Creates the window as a child of parent at rect (parent's client
    // coordinates), with a control identifier. Returns false when the window
    // exists already or parent has no window. No handler runs during Create
    // except OnSize with the first size.
    virtual bool Create(CWindow* parent, const Rect& rect, int id, unsigned style = STYLE_DEFAULT);
    // Destroys the window (and the windows of its children); the object stays.
    void Destroy();
    bool IsCreated() const;

    int GetId() const;
    CWindow* GetParent() const;
    CWindow* GetTopLevel();          // the top-level window this one lies in
    CWindow* GetChild(int id) const; // first direct child with that identifier

    // Repaint. Invalidate marks the whole client area (or a part) for the next
    // paint; with erase, OnEraseBackground runs before OnPaint. Paints run
    // after the current handler, when no other message is waiting, and only
    // for windows that are shown. UpdateNow runs a pending paint at once.
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect& rect, bool erase = true);
    void UpdateNow();
    bool IsInvalid() const;

    // Moves the pixels of the backing image by (dx, dy) within scroll (whole
    // client area when null), clipped to clip (whole client area when null);
    // the uncovered band is invalidated without erase.
    void ScrollPixels(int dx, int dy, const Rect* scroll = nullptr, const Rect* clip = nullptr);

    // Pen capture: while captured, pen-move and pen-up come to this window
    // wherever the pointer goes.
    void SetCapture();
    void ReleaseCapture();
    static CWindow* GetCapture();

    void SetFocus();
    bool HasFocus() const;
    static CWindow* GetFocus();

    // Title of a top-level window; text of a control.
    virtual void SetWindowText(const WideText& text);
    void SetWindowText(std::string_view latin1) { SetWindowText(WidenText(latin1)); }
    virtual WideText GetWindowText() const;
    // The text shown when the pointer rests over the window.
    void SetToolTip(const WideText& text);
    WideText GetToolTip() const;

    void Show(bool show = true);
    void Hide() { Show(false); }
    bool IsShown() const;   // own flag only
    bool IsVisible() const; // shown and every parent shown
    void Enable(bool enable = true);
    bool IsEnabled() const;

    // Moves and resizes: a child in its parent's client coordinates; a
    // top-level window keeps its place on the desktop and takes the client
    // size (width, height). OnSize follows when the size changed.
    void Move(int x, int y, int width, int height, bool repaint = true);
    void Move(const Rect& rect, bool repaint = true)
    {
        Move(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
    }
    Rect GetClientRect() const; // (0, 0, width, height)
    Rect GetWindowRect() const; // in screen coordinates (see the top of this file)
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    Rect ClientToScreen(const Rect& r) const;
    Rect ScreenToClient(const Rect& r) const;

    // Window timers. Ticks arrive as OnTimer(id) on the user-interface thread,
    // never during another handler; a tick missed while a handler runs is
    // delivered once afterwards. Setting an identifier again restarts it with
    // the new interval; intervals below 10 ms tick every 10 ms. Returns false
    // when the window does not exist.
    bool SetTimer(int id, unsigned intervalMs);
    void KillTimer(int id);
    bool HasTimer(int id) const;

    // Queued messages: they run after the current handler, in order.
    // PostKeyDown sends the key through the whole key path (filters first),
    // as if typed; PostCommand calls OnCommand(id, code); PostClose OnClose.
    void PostKeyDown(int virtualKey);
    void PostCommand(int id, int code = 0);
    void PostClose();
    // The close message, at once.
    void SendClose();


    void SetCursorShape(CursorShape shape);

    // Window icon of a top-level window (big and small alike).
    void SetIcon(const CPixelImage& icon);

    // The backing image, for tests and for the headless renderer. A pixel
    // in logical coordinates reads the first device pixel of its block.
    COLORREF GetImagePixel(int x, int y) const;  // COLOR_INVALID outside
    COLORREF GetDevicePixel(int x, int y) const; // device coordinates
    // The picture as drawn (at device resolution when the window is).
    bool SaveImage(const std::string& pngPathUtf8) const;
    // A copy of the client area as 0x00BBGGRR values, row after row: of the
    // logical size, or of the device size of a window drawn finer.
    bool CopyImage(uint32_t* pixels, int width, int height) const;

    // A view asks to be drawn at the screen's own resolution: its image
    // then holds DeviceScale() device pixels per logical pixel (the display
    // scale times the screen's ratio, unless smoothing is off), and its
    // paint draws through the scale. Its coordinates stay logical.
    void SetDrawnAtDeviceResolution(bool on);
    int DeviceScale() const;

    // A resizable top-level window: its client area is never made smaller
    // than this (logical pixels; the menu bar comes on top), by the user's
    // resize or by Move(). A smaller window grows to it at once.
    void SetMinimumClientSize(int width, int height);

    // The message handlers. The base versions are the default handling: for
    // plain windows they do nothing (erase fills the background colour); for
    // controls they let the control do its usual work with the message.
    virtual void OnPaint(CDeviceContext& dc);
    virtual bool OnEraseBackground(CDeviceContext& dc); // true: background erased
    virtual void OnSize(int width, int height);
    virtual void OnTimer(int id);
    virtual bool OnCommand(int id, int code); // true: handled; false: goes to the parent, then the application
    virtual void OnKeyDown(int virtualKey, bool repeat, unsigned flags);
    virtual void OnKeyUp(int virtualKey, unsigned flags);
    virtual void OnChar(char16_t character);
    virtual void OnPenDown(Point p, unsigned flags);
    virtual void OnPenMove(Point p, unsigned flags); // also without the pen down (no PEN_FLAG_LEFT)
    virtual void OnPenUp(Point p, unsigned flags);
    // The mouse wheel over a drawn window; delta as MSG_WHEEL's key.
    virtual void OnWheel(Point p, int delta, unsigned flags);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnClose(); // default: Destroy() for windows; dialogs end their modal run
    // Pre-translation of a top-level window: sees every message for itself or
    // any window inside it before dispatch; true swallows the message.
    virtual bool FilterMessage(const Message& msg);
    // Default pre-translation of a dialog (Return runs OnCommand(CMD_OK) unless
    // the focus wants Return, Escape runs OnCommand(CMD_CANCEL)).
    bool DefaultFilterMessage(const Message& msg);

    // Delivers a key-down or character to this control's own processing now,
    // bypassing every filter (the "let the field insert its line break"
    // step of a pre-translation).
    void DeliverKeyNow(const Message& msg);

    WindowImpl* Impl() const { return m_impl.get(); }

protected:
    // Creates the window on a widget made by a control class.
    bool CreateOn(CWindow* parent, const Rect& rect, int id, unsigned style, int kind);

private:
    std::unique_ptr<WindowImpl> m_impl;
    friend struct WindowImpl;
};

// Smoothing (on at start): windows that ask for it are drawn at the
// screen's resolution, antialiased; off, every window shows the handheld's
// pixels enlarged by the display scale.
void PlatformSetSmooth(bool on);
bool PlatformSmooth();
// The display scale now (see PlatformSetScale).
int PlatformDisplayScale();

// Command tables: a class lists its commands once and dispatches by them.
//
//     static constexpr CommandEntry<CMainDialog> kCommands[] = {
//         {32779, &CMainDialog::OnAddCurve},
//         {1010, &CMainDialog::OnFamilyBox, NOTIFY_CLICKED},
//     };
//     bool CMainDialog::OnCommand(int id, int code)
//     { return DispatchCommand(this, kCommands, id, code) || CDialog::OnCommand(id, code); }
template <class T>
struct CommandEntry {
    int id;
    void (T::*handler)();
    int code = 0; // notification code the entry answers
};

template <class T, std::size_t N>
bool DispatchCommand(T* self, const CommandEntry<T> (&table)[N], int id, int code)
{
    for (const CommandEntry<T>& e : table) {
        if (e.id == id && e.code == code) {
            (self->*e.handler)();
            return true;
        }
    }
    return false;
}

// Milliseconds on the clock the window timers tick on, unsigned 32-bit: the
// wall clock (GetTickCountMs), or a simulated clock while one drives the
// timers, so that a script reading the time sees the time its ticks see.
uint32_t GetTimerClockMs();
