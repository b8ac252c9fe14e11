// The path of every input event: the Qt application's notify is the one
// place where key and pointer events become messages. Each message first
// goes through the application's filter (which sees every key-down), then
// to the window's handler, and only when the handler asks for the default
// handling on to the Qt control. The same place keeps events back while
// PlatformPollInput runs, so long work can watch the keyboard without any
// handler being re-entered.
#include "platform/Keys.h"
#include "platform/PlatformInternal.h"
#include "platform/PlatformServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cmath>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

class GApplication : public QApplication {
public:
    GApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

bool g_started = false;
int g_bypass = 0; // DeliverKeyNow: straight to Qt
bool g_polling = false;
bool g_sawKeyInPoll = false;
bool g_paintAfterPoll = false;
uint32_t g_lastPoll = 0;
int g_scale = 1;
std::array<bool, 256> g_keyState{};

// An event held back during a poll. The receiver is a QPointer because the widget may be deleted
// before the replay and then reads as null; the event is an owned clone, since the original may be
// gone once notify returns.
struct Deferred {
    QPointer<QObject> receiver;
    QEvent* event;
};
std::vector<Deferred> g_deferred;
// Key presses whose key-down the application filter has seen already.
std::unordered_set<const QEvent*> g_prefiltered;

const std::chrono::steady_clock::time_point g_clockStart = std::chrono::steady_clock::now();

// The menu bar's buttons are Qt's own: a press must reach them, not be
// turned into a pen-down of the dialog that holds the bar.
bool InMenuBar(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(platform::kMenuBarProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

bool InPopup(QWidget* widget)
{
    QWidget* top = widget ? widget->window() : nullptr;
    return top && (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip);
}

unsigned FlagsFromModifiers(Qt::KeyboardModifiers m)
{
    unsigned f = 0;
    if (m & Qt::ShiftModifier)
        f |= PEN_FLAG_SHIFT;
    if (m & Qt::ControlModifier)
        f |= PEN_FLAG_CTRL;
    return f;
}

void Defer(QObject* receiver, QEvent* clone) { g_deferred.push_back(Deferred{QPointer<QObject>(receiver), clone}); }

bool IsPrintable(const QString& text)
{
    return text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F;
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo in every text field,
// whatever keys the desktop's own theme binds.
bool UndoKey(QWidget* widget, const QKeyEvent* ev)
{
    // Only these four modifiers are compared, and exactly: the keypad flag is ignored, while
    // Ctrl+Alt+Z is not an undo. A read-only field returns false below, which leaves the key to
    // Qt.
    const Qt::KeyboardModifiers m =
        ev->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool undo = m == Qt::ControlModifier && ev->key() == Qt::Key_Z;
    const bool redo = (m == Qt::ControlModifier && ev->key() == Qt::Key_Y) ||
                      (m == (Qt::ControlModifier | Qt::ShiftModifier) && ev->key() == Qt::Key_Z);
    if (!undo && !redo)
        return false;
    if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        if (e->isReadOnly())
            return false;
        undo ? e->undo() : e->redo();
        return true;
    }
    if (auto* l = qobject_cast<QLineEdit*>(widget)) {
        if (l->isReadOnly())
            return false;
        undo ? l->undo() : l->redo();
        return true;
    }
    return false;
}

// Turns one Qt key event into a MSG_KEY_DOWN or MSG_KEY_UP, plus a MSG_CHAR when the press yields
// a printable character. The order is key state, application filter, window handler, Qt control,
// and a return of true before the last step ends the event there. Pressing the A key without Shift
// gives a key-down with key 'A' (65) and then a character with key 'a' (97).
bool HandleKey(GApplication& app, QWidget* widget, QKeyEvent* ev, bool down)
{
    WindowImpl* w = WindowImpl::FromWidget(widget);
    if (!w || InPopup(widget))
        return app.QApplication::notify(widget, ev);
    platform::NoteModifiers(ev->modifiers());
    const int vk = platform::VirtualKeyFromQt(ev->key());
    // This return comes before NoteKeyState, so IsKeyDown stays true for as long as the key is
    // held.
    if (!down && ev->isAutoRepeat())
        return true; // a held key comes up once
    // This must follow NoteModifiers: for Shift, Control or Alt itself the modifiers in the event
    // may not match the press or release, and this call then has the last word on the entry.
    platform::NoteKeyState(vk, down);

    Message msg;
    msg.type = down ? MSG_KEY_DOWN : MSG_KEY_UP;
    msg.window = w->self;
    msg.key = vk;
    msg.repeat = down && ev->isAutoRepeat();
    msg.flags = FlagsFromModifiers(ev->modifiers());

    // erase both asks and forgets: the set holds addresses, so an entry has to go when its event
    // is handled, or a later event at the same address would pass as filtered.
    const bool prefiltered = g_prefiltered.erase(ev) > 0;
    // During a poll the filter still hears a new press at once, but its answer is not used and the
    // key is queued either way. The clone is entered in g_prefiltered so that its replay skips the
    // filter.
    if (g_polling) {
        if (down && !prefiltered) {
            g_sawKeyInPoll = true;
            platform::FilterThroughApplication(msg);
        }
        QEvent* clone = ev->clone();
        g_prefiltered.insert(clone);
        Defer(widget, clone);
        return true;
    }

    // The filter and the handlers may destroy the window, so w is looked up again by serial after
    // such calls; a null result means the window is gone and the event is finished.
    const uint64_t serial = w->serial;
    if (!prefiltered && platform::FilterThroughApplication(msg))
        return true;
    w = WindowImpl::FromSerial(serial);
    if (!w)
        return true;
    if (!w->ActiveAncestorsEnabled())
        return true;
    const bool drawn = platform::KindIsDrawn(w->kind);

    w->passToControl = false;
    w->Dispatch(msg);
    if (!(w = WindowImpl::FromSerial(serial)))
        return true;
    bool pass = w->passToControl;

    const QString text = ev->text();
    if (down && IsPrintable(text)) {
        Message ch = msg;
        ch.type = MSG_CHAR;
        ch.key = text[0].unicode();
        if (!prefiltered && platform::FilterThroughApplication(ch))
            return true;
        if (!(w = WindowImpl::FromSerial(serial)))
            return true;
        w->passToControl = false;
        w->Dispatch(ch);
        if (!(w = WindowImpl::FromSerial(serial)))
            return true;
        // A printable press produced two messages, and the control gets the key only if both
        // handlers let it pass; if the character handler keeps it, nothing is typed.
        pass = pass && w->passToControl;
    }
    if (pass && !drawn) {
        if (down && UndoKey(widget, ev))
            return true;
        return app.QApplication::notify(widget, ev);
    }
    return true;
}

// Turns left-button and move events into pen messages in logical coordinates; a double click
// counts as another pen-down. Presses and releases of other buttons, popups and the menu bar go to
// Qt untouched, even during a poll.
bool HandleMouse(GApplication& app, QWidget* widget, QMouseEvent* ev)
{
    WindowImpl* w = WindowImpl::FromWidget(widget);
    if (!w || InPopup(widget) || InMenuBar(widget))
        return app.QApplication::notify(widget, ev);

    MessageType type;
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (ev->button() != Qt::LeftButton)
            return app.QApplication::notify(widget, ev);
        type = MSG_PEN_DOWN;
        break;
    case QEvent::MouseButtonRelease:
        if (ev->button() != Qt::LeftButton)
            return app.QApplication::notify(widget, ev);
        type = MSG_PEN_UP;
        break;
    default:
        type = MSG_PEN_MOVE;
        break;
    }
    if (g_polling) {
        Defer(widget, ev->clone());
        return true;
    }
    platform::NoteModifiers(ev->modifiers());
    platform::NotePointer(ev->globalPosition(), w->serial);

    // A captured pen reports to the capturing window wherever it goes.
    WindowImpl* target = w;
    if (CWindow* cap = CWindow::GetCapture()) {
        if (cap->Impl() && cap->Impl()->widget)
            target = cap->Impl();
    }
    // Global coordinates are mapped because the capturing window need not be the one under the
    // pointer. floor matters outside the window: at scale 2 a local x of -1 gives -0.5 and so -1,
    // where a plain cast would give 0, a point inside.
    const QPointF local = target->widget->mapFromGlobal(ev->globalPosition());
    const double s = platform::Scale();
    Message msg;
    msg.type = type;
    msg.window = target->self;
    msg.point = Point{static_cast<int>(std::floor(local.x() / s)), static_cast<int>(std::floor(local.y() / s))};
    // buttons() no longer contains the button being released, so the MSG_PEN_UP comes without
    // PEN_FLAG_LEFT.
    msg.flags = FlagsFromModifiers(ev->modifiers()) | ((ev->buttons() & Qt::LeftButton) ? PEN_FLAG_LEFT : 0u);

    if (!target->ActiveAncestorsEnabled())
        return true;
    const uint64_t serial = target->serial;
    const bool drawn = platform::KindIsDrawn(target->kind);
    if (platform::FilterThroughApplication(msg))
        return true;
    if (!(target = WindowImpl::FromSerial(serial)))
        return true;
    target->passToControl = false;
    target->Dispatch(msg);
    if (!(target = WindowImpl::FromSerial(serial)))
        return true;
    // The Qt event is in the coordinates of the widget under the pointer, so it may go on only if
    // that widget's own window handled the message; with the capture elsewhere it stops here.
    if (target->passToControl && !drawn && target == w)
        return app.QApplication::notify(widget, ev);
    return true;
}

// The wheel over a drawn window is its message; over a control it is the
// control's own (a field scrolls).
bool HandleWheel(GApplication& app, QWidget* widget, QWheelEvent* ev)
{
    WindowImpl* w = WindowImpl::FromWidget(widget);
    if (!w || w->widget != widget || !platform::KindIsDrawn(w->kind) || InPopup(widget))
        return app.QApplication::notify(widget, ev);
    const QPoint turn = ev->angleDelta();
    // A sideways turn stands in when there is no vertical one: (0, 120) and (120, 0) both give
    // 120. The amount travels in msg.key with its sign, and the message goes straight to the
    // handler without the application's filter.
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    if (delta == 0 || !w->ActiveAncestorsEnabled())
        return true;
    platform::NoteModifiers(ev->modifiers());
    const double s = platform::Scale();
    const QPointF local = ev->position();
    Message msg;
    msg.type = MSG_WHEEL;
    msg.window = w->self;
    msg.key = delta;
    msg.point = Point{static_cast<int>(std::floor(local.x() / s)), static_cast<int>(std::floor(local.y() / s))};
    msg.flags = FlagsFromModifiers(ev->modifiers());
    w->Dispatch(msg);
    return true;
}

bool GApplication::notify(QObject* receiver, QEvent* event)
{
    // The cast below relies on this test, as Qt also notifies objects that are not widgets. While
    // g_bypass is raised every event goes to Qt unchanged, which is how DeliverKeyNow reaches a
    // control without its message handler.
    if (g_bypass > 0 || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);
    auto* widget = static_cast<QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::KeyPress:
        return HandleKey(*this, widget, static_cast<QKeyEvent*>(event), true);
    case QEvent::KeyRelease:
        return HandleKey(*this, widget, static_cast<QKeyEvent*>(event), false);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return HandleMouse(*this, widget, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        if (g_polling) {
            Defer(receiver, event->clone());
            return true;
        }
        return HandleWheel(*this, widget, static_cast<QWheelEvent*>(event));
    case QEvent::ScreenChangeInternal: {
        // Sent to every widget of a window that went to another screen;
        // the window's own is enough.
        const bool result = QApplication::notify(receiver, event);
        if (widget->isWindow() && WindowImpl::FromWidget(widget))
            platform::RescaleSoon();
        return result;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Qt handles the focus change first, so OnSetFocus and OnKillFocus run after the control
        // has dealt with it. During a poll the call is posted to the router instead, so that
        // neither handler runs inside the long work.
        const bool result = QApplication::notify(receiver, event);
        auto it = WindowImpl::FromWidget(widget);
        if (it && it->widget == widget) {
            const bool in = event->type() == QEvent::FocusIn;
            if (g_polling)
                platform::PostToRouter(it->serial, in ? platform::ROUTE_FOCUS_IN : platform::ROUTE_FOCUS_OUT, 0, 0);
            else if (in)
                it->self->OnSetFocus();
            else
                it->self->OnKillFocus();
        }
        return result;
    }
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

} // namespace

namespace platform {

void FlushPendingTicks(); // Window.cpp

bool Polling() { return g_polling; }
int Scale() { return g_scale; }

// Work that came due while polling: kept for afterwards.
void DeferEvent(QObject* receiver, QEvent* clone) { Defer(receiver, clone); }
void PaintAfterPoll() { g_paintAfterPoll = true; }

// With a CApplication its answer is final and the top-level window's filter is not asked from
// here; that one is used only when there is no current application. True means the message is
// consumed.
bool FilterThroughApplication(const Message& msg)
{
    if (CApplication* app = CApplication::Current())
        return app->FilterMessage(msg);
    CWindow* top = msg.window ? msg.window->GetTopLevel() : nullptr;
    return top && top->FilterMessage(msg);
}

namespace {
QPointF g_lastPointer;
uint64_t g_lastPointerWindow = 0;
} // namespace

void NotePointer(const QPointF& global, uint64_t windowSerial)
{
    g_lastPointer = global;
    g_lastPointerWindow = windowSerial;
}

bool LastPointer(QPointF& global, uint64_t& windowSerial)
{
    global = g_lastPointer;
    windowSerial = g_lastPointerWindow;
    return windowSerial != 0;
}

void NoteKeyState(int vk, bool down)
{
    if (vk > 0 && vk < 256)
        g_keyState[static_cast<size_t>(vk)] = down;
}

void NoteModifiers(Qt::KeyboardModifiers m)
{
    g_keyState[KEY_SHIFT] = (m & Qt::ShiftModifier) != 0;
    g_keyState[KEY_CONTROL] = (m & Qt::ControlModifier) != 0;
    g_keyState[KEY_MENU] = (m & Qt::AltModifier) != 0;
}

// Read in both directions by linear search, where the first match wins. Several Qt keys may share
// one code, so the row order is significant: were Key_Backtab above Key_Tab, KEY_TAB would
// translate back to Key_Backtab.
struct KeyPair {
    int qt;
    int vk;
};

// Qt keys without an obvious code; letters and digits are mapped by range.
constexpr KeyPair kKeyTable[] = {
    {Qt::Key_Backspace, KEY_BACK},
    {Qt::Key_Tab, KEY_TAB},
    {Qt::Key_Backtab, KEY_TAB},
    {Qt::Key_Return, KEY_RETURN},
    {Qt::Key_Enter, KEY_RETURN},
    {Qt::Key_Shift, KEY_SHIFT},
    {Qt::Key_Control, KEY_CONTROL},
    {Qt::Key_Alt, KEY_MENU},
    {Qt::Key_Escape, KEY_ESCAPE},
    {Qt::Key_Space, KEY_SPACE},
    {Qt::Key_PageUp, KEY_PAGE_UP},
    {Qt::Key_PageDown, KEY_PAGE_DOWN},
    {Qt::Key_End, KEY_END},
    {Qt::Key_Home, KEY_HOME},
    {Qt::Key_Left, KEY_LEFT},
    {Qt::Key_Up, KEY_UP},
    {Qt::Key_Right, KEY_RIGHT},
    {Qt::Key_Down, KEY_DOWN},
    {Qt::Key_Insert, KEY_INSERT},
    {Qt::Key_Delete, KEY_DELETE},
    {Qt::Key_F2, KEY_APP2},
    {Qt::Key_F3, KEY_APP3},
    {Qt::Key_F4, KEY_APP4},
    {Qt::Key_Semicolon, KEY_OEM_SEMICOLON},
    {Qt::Key_Colon, KEY_OEM_SEMICOLON},
    {Qt::Key_Equal, KEY_OEM_PLUS},
    {Qt::Key_Plus, KEY_OEM_PLUS},
    {Qt::Key_Comma, KEY_OEM_COMMA},
    {Qt::Key_Less, KEY_OEM_COMMA},
    {Qt::Key_Minus, KEY_OEM_MINUS},
    {Qt::Key_Underscore, KEY_OEM_MINUS},
    {Qt::Key_Period, KEY_OEM_PERIOD},
    {Qt::Key_Greater, KEY_OEM_PERIOD},
    {Qt::Key_Slash, KEY_OEM_SLASH},
    {Qt::Key_Question, KEY_OEM_SLASH},
    {Qt::Key_QuoteLeft, KEY_OEM_BACKQUOTE},
    {Qt::Key_AsciiTilde, KEY_OEM_BACKQUOTE},
    {Qt::Key_BracketLeft, KEY_OEM_OPEN_BRACKET},
    {Qt::Key_BraceLeft, KEY_OEM_OPEN_BRACKET},
    {Qt::Key_Backslash, KEY_OEM_BACKSLASH},
    {Qt::Key_Bar, KEY_OEM_BACKSLASH},
    {Qt::Key_BracketRight, KEY_OEM_CLOSE_BRACKET},
    {Qt::Key_BraceRight, KEY_OEM_CLOSE_BRACKET},
    {Qt::Key_Apostrophe, KEY_OEM_QUOTE},
    {Qt::Key_QuoteDbl, KEY_OEM_QUOTE},
};

// Letters and digits come first, then the table, then the function keys. F2 to F4 are in the
// table, so the range starts at F5: F7 gives KEY_F1 + 4 + 2, six above KEY_F1. Unknown keys give
// KEY_NONE.
int VirtualKeyFromQt(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    for (const KeyPair& k : kKeyTable)
        if (k.qt == qtKey)
            return k.vk;
    if (qtKey == Qt::Key_F1)
        return KEY_F1;
    if (qtKey >= Qt::Key_F5 && qtKey <= Qt::Key_F24)
        return KEY_F1 + 4 + (qtKey - Qt::Key_F5);
    // Shifted digits of a US keyboard come as their symbols.
    static constexpr int kShiftedDigits[] = {
        Qt::Key_ParenRight, Qt::Key_Exclam,      Qt::Key_At,        Qt::Key_NumberSign, Qt::Key_Dollar,
        Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    // The position in the array is the digit: '(' stands at index 9 and becomes '9', ')' at index
    // 0 becomes '0'.
    for (int i = 0; i < 10; ++i)
        if (kShiftedDigits[i] == qtKey)
            return '0' + i;
    return KEY_NONE;
}

// The reverse of VirtualKeyFromQt, except that shifted forms are lost: Key_Exclam becomes '1' and
// comes back as Key_1. The function key range is tested before the table, so a table code that
// fell within KEY_F1 + 4 to KEY_F1 + 23 would not be found.
int QtKeyFromVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk == KEY_F1)
        return Qt::Key_F1;
    if (vk >= KEY_F1 + 4 && vk <= KEY_F1 + 23)
        return Qt::Key_F5 + (vk - KEY_F1 - 4);
    for (const KeyPair& k : kKeyTable)
        if (k.vk == vk)
            return k.qt; // the first pair of a code is its plain key
    return Qt::Key_unknown;
}

// Gives the character of a US keyboard, or 0 for a key without one; the callers here then leave
// the event text empty. Shifted digits are read from the string by position, so '2' with Shift
// takes index 2, '@'.
char16_t CharacterForVirtualKey(int vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return static_cast<char16_t>(shift ? u")!@#$%^&*("[vk - '0'] : vk);
    switch (vk) {
    case KEY_SPACE:
        return u' ';
    case KEY_RETURN:
        return u'\r';
    case KEY_TAB:
        return u'\t';
    case KEY_BACK:
        return u'\b';
    case KEY_ESCAPE:
        return 0x1B;
    case KEY_OEM_SEMICOLON:
        return shift ? u':' : u';';
    case KEY_OEM_PLUS:
        return shift ? u'+' : u'=';
    case KEY_OEM_COMMA:
        return shift ? u'<' : u',';
    case KEY_OEM_MINUS:
        return shift ? u'_' : u'-';
    case KEY_OEM_PERIOD:
        return shift ? u'>' : u'.';
    case KEY_OEM_SLASH:
        return shift ? u'?' : u'/';
    case KEY_OEM_BACKQUOTE:
        return shift ? u'~' : u'`';
    case KEY_OEM_OPEN_BRACKET:
        return shift ? u'{' : u'[';
    case KEY_OEM_BACKSLASH:
        return shift ? u'|' : u'\\';
    case KEY_OEM_CLOSE_BRACKET:
        return shift ? u'}' : u']';
    case KEY_OEM_QUOTE:
        return shift ? u'"' : u'\'';
    default:
        return 0;
    }
}

QFont ControlFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11 * g_scale);
    return f;
}

} // namespace platform

bool IsKeyDown(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return false;
    return g_keyState[static_cast<size_t>(virtualKey)];
}

// --- starting the platform -------------------------------------------------------

void PlatformStart(int& argc, char** argv)
{
    if (g_started)
        return;
    // QApplication keeps a reference to argc and uses argv for its whole life, so both must
    // outlive this call; hence the statics.
    static int s_argc = 0;
    static char** s_argv = nullptr;
    s_argc = argc;
    s_argv = argv;
    if (!QCoreApplication::instance())
        new GApplication(s_argc, s_argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // Without this, hiding the last visible window, a dialog for example, could end the message
    // loop, which is to run until QuitMessageLoop.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(platform::ControlFont());
    g_started = true;
}

bool PlatformStarted() { return g_started; }

int RunMessageLoop() { return g_started ? QApplication::exec() : -1; }

void QuitMessageLoop(int code)
{
    if (g_started)
        QCoreApplication::exit(code);
}

void ProcessPendingMessages()
{
    if (!g_started)
        return;
    // A handled message may post another (a layout posts its paints, a paint
    // its readout); a few rounds reach the end of such chains.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// --- services that live with the event path ---------------------------------------

uint32_t GetTickCountMs()
{
    const auto elapsed = std::chrono::steady_clock::now() - g_clockStart;
    // The 32-bit count wraps after about 49.7 days. Differences taken in uint32_t survive that:
    // from 0xFFFFFFFB to 5 is 10.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint32_t GetCoarseTickCountMs()
{
#if defined(CLOCK_MONOTONIC_COARSE)
    // The kernel's last tick, without asking the hardware clock; the same
    // clock as steady_clock's, so the two readings differ by its lag only.
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
        const auto elapsed =
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) - g_clockStart.time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
#endif
    return GetTickCountMs();
}

void SleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Lets long work look for input without running the input handlers: pending events are taken in
// with g_polling set, which makes the functions above queue clones, and the queue is posted back
// afterwards. True means a key press arrived during this call. False may also mean that nothing
// was checked, because a poll is running already or less than 20 ms have passed.
bool PlatformPollInput()
{
    if (!g_started || g_polling)
        return false;
    const uint32_t now = GetTickCountMs();
    if (now - g_lastPoll < 20)
        return false;
    g_lastPoll = now;
    g_polling = true;
    g_sawKeyInPoll = false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_polling = false;
    std::vector<Deferred> kept;
    kept.swap(g_deferred);
    for (Deferred& d : kept) {
        if (d.receiver) {
            // postEvent only queues, so the handlers run when the message loop next gets to them
            // and not inside this call. It also takes over the ownership of the clone.
            QCoreApplication::postEvent(d.receiver, d.event);
        } else {
            // The address must leave the set before the clone is deleted, since a new event could
            // be allocated there and would then skip the filter.
            g_prefiltered.erase(d.event);
            delete d.event;
        }
    }
    platform::FlushPendingTicks();
    if (g_paintAfterPoll) {
        g_paintAfterPoll = false;
        platform::PostToRouter(0, platform::ROUTE_PAINT, 0, 0);
    }
    return g_sawKeyInPoll;
}

void PlatformSetScale(int factor)
{
    // A factor of 0 or less becomes 1. Before PlatformStart only the value is stored;
    // PlatformStart then builds the font from it.
    factor = std::clamp(factor, 1, 8);
    if (factor == g_scale)
        return;
    g_scale = factor;
    if (g_started) {
        QApplication::setFont(platform::ControlFont());
        platform::RepaintAllForScale();
    }
}


int PlatformFitScale(int logicalWidth, int logicalHeight)
{
    if (!g_started || logicalWidth <= 0 || logicalHeight <= 0)
        return 1;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QRect avail = screen->availableGeometry();
    // Leave room for the desktop's own window frame.
    const int w = avail.width() - 16;
    const int h = avail.height() - 48;
    // Tries 3, then 2, and settles for 1 even if that does not fit. Of an available 1920 x 1032,
    // 1904 x 984 remain: 640 x 480 fails at 3 (1920 wide) and fits at 2 (1280 x 960).
    for (int s = 3; s > 1; --s)
        if (logicalWidth * s <= w && logicalHeight * s <= h)
            return s;
    return 1;
}

bool PlatformIsHeadless()
{
    if (!g_started)
        return true;
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

bool MoveFocusToNextControl(CWindow& from, bool backwards)
{
    QWidget* start = from.Impl() ? from.Impl()->widget.data() : nullptr;
    if (!start)
        return false;
    QWidget* top = start->window();
    // The controls that take the focus from the keyboard, in the order the
    // eye reads them: row by row, left to right. Only the controls
    // themselves count, not the parts Qt builds inside them nor the menu
    // bar's buttons.
    std::vector<QWidget*> controls;
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        WindowImpl* control = WindowImpl::FromWidget(w);
        if (!control || control->widget != w || InMenuBar(w) || w->window() != top ||
            !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(top))
            continue;
        if (std::find(controls.begin(), controls.end(), w) == controls.end())
            controls.push_back(w);
    }
    // Places compare by y first and then x, in whole pixels: a control at (10, 41) comes after one
    // at (200, 40). The sort is stable, so controls at the same place keep Qt's focus order.
    const auto place = [top](QWidget* w) {
        const QPoint p = w->mapTo(top, QPoint(0, 0));
        return std::pair(p.y(), p.x());
    };
    std::stable_sort(controls.begin(), controls.end(),
                     [&place](QWidget* a, QWidget* b) { return place(a) < place(b); });
    if (controls.empty())
        return false;
    const auto at = std::find(controls.begin(), controls.end(), start);
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(controls.size());
    std::ptrdiff_t i;
    if (at == controls.end()) {
        // From a control outside the list (a view): the first or the last.
        i = backwards ? n - 1 : 0;
    } else {
        const std::ptrdiff_t here = at - controls.begin();
        // Going back adds n - 1 instead of taking 1 away, because % of a negative number does not
        // wrap: with three controls, index 0 gives 2 % 3 = 2, the last. Forwards from index 2, 3 %
        // 3 = 0 is the first.
        i = (here + (backwards ? n - 1 : 1)) % n;
    }
    if (controls[static_cast<size_t>(i)] == start)
        return false;
    controls[static_cast<size_t>(i)]->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

// --- default pre-translation and direct delivery ------------------------------------

bool CWindow::DefaultFilterMessage(const Message& msg)
{
    if (msg.type != MSG_KEY_DOWN)
        return false;
    if (msg.key == KEY_RETURN) {
        // An edit control with the 0x0020 style bit keeps Return for itself; from other windows
        // the key becomes CMD_OK.
        if (msg.window && msg.window->Impl()->kind == platform::KIND_EDIT && (msg.window->Impl()->style & 0x0020u))
            return false;
        platform::RouteCommand(this, CMD_OK, 0);
        return true;
    }
    if (msg.key == KEY_ESCAPE) {
        platform::RouteCommand(this, CMD_CANCEL, 0);
        return true;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab move on and back from every control, also
    // from those where Tab itself is text.
    if (msg.key == KEY_TAB && (msg.flags & PEN_FLAG_CTRL) && msg.window) {
        MoveFocusToNextControl(*msg.window, (msg.flags & PEN_FLAG_SHIFT) != 0);
        return true;
    }
    return false;
}

// Delivers a key message at once, past the application's filter. A drawn window gets it through
// its handler; a Qt control gets a key press built from it, so for controls only MSG_KEY_DOWN and
// MSG_CHAR have an effect.
void CWindow::DeliverKeyNow(const Message& msg)
{
    WindowImpl& w = *m_impl;
    if (!w.widget)
        return;
    if (platform::KindIsDrawn(w.kind)) {
        w.Dispatch(msg);
        return;
    }
    if (msg.type != MSG_KEY_DOWN && msg.type != MSG_CHAR)
        return;
    int qtKey;
    QString text;
    if (msg.type == MSG_CHAR) {
        qtKey = Qt::Key_unknown;
        text = QString(QChar(static_cast<char16_t>(msg.key)));
    } else {
        qtKey = platform::QtKeyFromVirtualKey(msg.key);
        const char16_t c = platform::CharacterForVirtualKey(msg.key, IsKeyDown(KEY_SHIFT));
        if (c)
            text = QString(QChar(c));
    }
    Qt::KeyboardModifiers mods;
    if (msg.flags & PEN_FLAG_SHIFT)
        mods |= Qt::ShiftModifier;
    if (msg.flags & PEN_FLAG_CTRL)
        mods |= Qt::ControlModifier;
    QKeyEvent ev(QEvent::KeyPress, qtKey, mods, text);
    // With g_bypass raised, notify hands the press to Qt directly; otherwise HandleKey would turn
    // it into a message again. Being a counter, it stays raised for an outer delivery when a
    // nested one ends. sendEvent returns only after the handling, so the event can live on the
    // stack.
    ++g_bypass;
    QCoreApplication::sendEvent(w.widget, &ev);
    --g_bypass;
}

// Unlike DeliverKeyNow this queues the press without raising g_bypass, so it takes the path
// through HandleKey, filter included. Shift and Control are read from the key state now, not when
// the event is handled.
void CWindow::PostKeyDown(int virtualKey)
{
    WindowImpl& w = *m_impl;
    if (!w.widget)
        return;
    const bool shift = IsKeyDown(KEY_SHIFT);
    const char16_t c = platform::CharacterForVirtualKey(virtualKey, shift);
    QString text;
    if (c)
        text = QString(QChar(c));
    Qt::KeyboardModifiers mods;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (IsKeyDown(KEY_CONTROL))
        mods |= Qt::ControlModifier;
    QCoreApplication::postEvent(w.widget,
                                new QKeyEvent(QEvent::KeyPress, platform::QtKeyFromVirtualKey(virtualKey), mods, text));
}
