/*
 * Plays the user for tests. Input helpers build Qt key, mouse and wheel events and send them
 * synchronously to the target's widget, so its handlers have run by the time the helper returns.
 * Others work through timers, which fire only while a message loop runs, be it TestRunFor or a
 * modal box's own. Pen moves depend on a shared held flag, so presses and releases should come in
 * pairs.
 */
#include "platform/PlatformTesting.h"

#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/PlatformInternal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace {

// A modifier counts if the caller's flags ask for it or if the platform has the key noted as down,
// so an earlier TestKeyDown of Shift carries over to later events.
Qt::KeyboardModifiers Modifiers(unsigned flags)
{
    Qt::KeyboardModifiers m;
    if ((flags & PEN_FLAG_SHIFT) || IsKeyDown(KEY_SHIFT))
        m |= Qt::ShiftModifier;
    if ((flags & PEN_FLAG_CTRL) || IsKeyDown(KEY_CONTROL))
        m |= Qt::ControlModifier;
    return m;
}

// Sends one key event; does nothing if the target has no widget.
void SendKey(CWindow& target, int vk, bool down, bool repeat, unsigned modifiers, char16_t character)
{
    QWidget* w = target.Impl()->widget;
    if (!w)
        return;
    Qt::KeyboardModifiers m = Modifiers(modifiers);
    // A modifier key's own event reports the state after the change: pressing Shift includes
    // Shift, releasing it leaves Shift out, whatever the flags say.
    if (vk == KEY_SHIFT)
        m = down ? (m | Qt::ShiftModifier) : (m & ~Qt::KeyboardModifiers(Qt::ShiftModifier));
    if (vk == KEY_CONTROL)
        m = down ? (m | Qt::ControlModifier) : (m & ~Qt::KeyboardModifiers(Qt::ControlModifier));
    QString text;
    if (down) {
        // An explicit character wins over the one derived from the key. Releases carry no text, so
        // a character is typed once.
        const char16_t c = character ? character : platform::CharacterForVirtualKey(vk, (m & Qt::ShiftModifier) != 0);
        if (c)
            text = QString(QChar(c));
    }
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, platform::QtKeyFromVirtualKey(vk), m, text, repeat);
    QCoreApplication::sendEvent(w, &ev);
}

void SendPen(CWindow& target, QEvent::Type type, Point p, unsigned flags, Qt::MouseButton button,
             Qt::MouseButtons buttons)
{
    QWidget* w = target.Impl()->widget;
    if (!w)
        return;
    const int s = platform::Scale();
    // Aims at the middle of the scaled pixel block, so dividing by the scale gives p back: x = 3
    // at scale 3 is sent as 10.5, and 10.5 / 3 floors to 3.
    const QPointF local(p.x * s + s / 2.0, p.y * s + s / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent ev(type, local, global, button, buttons, Modifiers(flags));
    QCoreApplication::sendEvent(w, &ev);
}

// Between TestPenDown and TestPenUp the pen is held: moves carry the button.
bool g_penHeld = false;

} // namespace

void TestKeyDown(CWindow& target, int virtualKey, bool repeat, unsigned modifiers, char16_t character)
{
    SendKey(target, virtualKey, true, repeat, modifiers, character);
}

void TestKeyUp(CWindow& target, int virtualKey, unsigned modifiers)
{
    SendKey(target, virtualKey, false, false, modifiers, 0);
}

// Searches key codes 0 to 255, unshifted before shifted, for one that yields the character. If
// none does, the event goes out with KEY_NONE and still carries the character as its text.
void TestTypeChar(CWindow& target, char16_t character)
{
    // The key that types the character on a US keyboard, for the key-down.
    int vk = KEY_NONE;
    bool shift = false;
    for (int k = 0; k < 256 && vk == KEY_NONE; ++k) {
        for (bool sh : {false, true}) {
            if (platform::CharacterForVirtualKey(k, sh) == character) {
                vk = k;
                shift = sh;
                break;
            }
        }
    }
    // The shift a character needs is held only while it is typed.
    const bool wasShift = IsKeyDown(KEY_SHIFT);
    SendKey(target, vk, true, false, shift ? unsigned(PEN_FLAG_SHIFT) : 0u, character);
    SendKey(target, vk, false, false, shift ? unsigned(PEN_FLAG_SHIFT) : 0u, 0);
    platform::NoteKeyState(KEY_SHIFT, wasShift);
}

void TestPenDown(CWindow& target, Point p, unsigned flags)
{
    // Set before the event goes out, so a move sent from inside the press handler already carries
    // the button.
    g_penHeld = true;
    SendPen(target, QEvent::MouseButtonPress, p, flags, Qt::LeftButton, Qt::LeftButton);
}

void TestPenMove(CWindow& target, Point p, unsigned flags)
{
    SendPen(target, QEvent::MouseMove, p, flags, Qt::NoButton,
            ((flags & PEN_FLAG_LEFT) || g_penHeld) ? Qt::LeftButton : Qt::NoButton);
}

void TestPenUp(CWindow& target, Point p, unsigned flags)
{
    g_penHeld = false;
    // Qt lists in buttons what is still held after the event, so a release names the left button
    // as its cause but reports none down.
    SendPen(target, QEvent::MouseButtonRelease, p, flags, Qt::LeftButton, Qt::NoButton);
}

void TestWheel(CWindow& target, Point p, int delta, unsigned flags)
{
    QWidget* w = target.Impl()->widget;
    if (!w)
        return;
    const int s = platform::Scale();
    const QPointF local(p.x * s + s / 2.0, p.y * s + s / 2.0);
    // The delta goes in as the angle, where 120 is one notch; the pixel delta stays empty, as with
    // an ordinary wheel.
    QWheelEvent ev(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Modifiers(flags),
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ev);
}

void TestClick(CWindow& control)
{
    // A check box is toggled through Qt's own click; any other control gets a pen press and
    // release at its centre, (40, 10) for a client area of 80 by 20.
    if (auto* box = qobject_cast<QCheckBox*>(control.Impl()->widget.data())) {
        box->click();
        return;
    }
    const Rect r = control.GetClientRect();
    const Point centre{r.Width() / 2, r.Height() / 2};
    TestPenDown(control, centre);
    TestPenUp(control, centre);
}

void TestChooseComboEntry(CWindow& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo.Impl()->widget.data());
    // A window that is not a combobox, or an index outside the list, is ignored without a sign to
    // the test.
    if (!box || index < 0 || index >= box->count())
        return;
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand. It also fires when the entry was already the current one.
    Q_EMIT box->activated(index);
}

void TestResizeClient(CWindow& topLevel, int width, int height)
{
    WindowImpl* w = topLevel.Impl();
    if (!w->frame)
        return;
    const int s = platform::Scale();
    // The frame holds the menu bar as well, so its height is added before scaling: 200 by 100 with
    // a bar of 20 at scale 2 makes 400 by 240.
    w->frame->resize(width * s, (height + w->menuBarHeight) * s);
    w->frame->PlaceChildren();
}

void TestPostKeyDownAfter(CWindow& target, int virtualKey, uint32_t milliseconds)
{
    // Keeps the serial, not the window: if the target is gone when the timer fires, the lookup
    // finds nothing and no key is posted.
    const uint64_t serial = target.Impl()->serial;
    QTimer::singleShot(static_cast<int>(milliseconds), QCoreApplication::instance(), [serial, virtualKey] {
        if (WindowImpl* w = WindowImpl::FromSerial(serial))
            w->self->PostKeyDown(virtualKey);
    });
}

void TestRunFor(uint32_t milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        // Short passes of about 5 ms let the elapsed time be checked often. A duration of 0 runs
        // nothing.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
}

void TestFlush() { ProcessPendingMessages(); }

// Call it before the code that opens the modal window, since that code blocks; the timer then
// fires inside the window's own loop.
void TestAnswerNextModal(int virtualKey, TestModalSeen* seen)
{
    auto* timer = new QTimer(qApp);
    // On the heap because the ticks outlive this function; the final tick frees it.
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, virtualKey, seen] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) {
            // Ticks come every 10 ms, so 500 of them make the five seconds. The 500th falls
            // through to the clean-up and leaves seen untouched.
            if (++*waited < 500)
                return;
        } else {
            // Copied before answering, as the answer may close the window and destroy its
            // contents. Text and Buttons come from message boxes only; for another window Text
            // keeps its old value and Buttons ends up empty.
            if (seen) {
                seen->Seen = true;
                seen->Caption = platform::FromQString(box->windowTitle());
                seen->Buttons.clear();
                if (auto* message = qobject_cast<QMessageBox*>(box)) {
                    seen->Text = platform::FromQString(message->text());
                    for (QAbstractButton* b : message->buttons())
                        seen->Buttons.push_back(platform::FromQString(b->text()));
                }
            }
            if (virtualKey != 0) {
                const int key = platform::QtKeyFromVirtualKey(virtualKey);
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &release);
            } else {
                box->close();
            }
        }
        timer->stop();
        // The timer is still emitting the signal that runs this lambda, so it is deleted later
        // from the event loop and not on the spot.
        timer->deleteLater();
        delete waited;
    });
    timer->start(10);
}

namespace {
// Kept apart from the handler, so the options can still be read after the preset answer is
// cleared.
FileDialogOptions g_lastFileDialogOptions;
}

void SetFileDialogAnswerForTests(bool ok, const std::string& path)
{
    // Captures ok and path by value, so the caller's string need not outlive the call. The options
    // are recorded for refused dialogs too.
    SetFileDialogHandler([ok, path](const FileDialogRequest& request, std::string& chosen) {
        g_lastFileDialogOptions = request.Options;
        if (ok)
            chosen = path;
        return ok;
    });
}

void ClearFileDialogAnswerForTests() { SetFileDialogHandler(nullptr); }

// Refers to the stored options themselves, so the next answered dialog changes what the caller
// sees; copy them to compare two dialogs.
const FileDialogOptions& LastFileDialogOptions() { return g_lastFileDialogOptions; }
