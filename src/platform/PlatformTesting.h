// Helpers for tests that drive windows headless: they build the same
// events the desktop would deliver and send them through the whole path
// (message filters, then the window's handler or control).
#pragma once

#include "platform/PlatformServices.h"
#include "platform/Window.h"

#include <vector>

class CDialog;

// A key press (down) or release (up). modifiers: PEN_FLAG_SHIFT and
// PEN_FLAG_CTRL. The character is the text the key types (0: none; for
// letters, digits and the usual symbols it is derived from the key).
void TestKeyDown(CWindow& target, int virtualKey, bool repeat = false, unsigned modifiers = 0, char16_t character = 0);
void TestKeyUp(CWindow& target, int virtualKey, unsigned modifiers = 0);
// Types one character as a key press with that text (e.g. u'}').
void TestTypeChar(CWindow& target, char16_t character);
// Pen events at p in the target's client coordinates. flags: PenFlags
// (PEN_FLAG_LEFT is implied by TestPenDown, and by TestPenMove between a
// TestPenDown and the next TestPenUp).
void TestPenDown(CWindow& target, Point p, unsigned flags = 0);
void TestPenMove(CWindow& target, Point p, unsigned flags = 0);
void TestPenUp(CWindow& target, Point p, unsigned flags = 0);
// The mouse wheel turned by delta (120 a notch, > 0 away from the user)
// with the pointer at p.
void TestWheel(CWindow& target, Point p, int delta, unsigned flags = 0);
// Clicks a check box or a static as the user would.
void TestClick(CWindow& control);
// Chooses combobox entry index in its list (notifies the parent).
void TestChooseComboEntry(CWindow& combo, int index);
// Resizes a top-level dialog's client area as the user would (OnSize follows).
void TestResizeClient(CWindow& topLevel, int width, int height);
// Runs the message loop for about that many milliseconds (timers, posted
// messages, paints).
void TestRunFor(uint32_t milliseconds);
// Runs everything that is waiting now (posted messages and paints).
void TestFlush();
// A key pressed while a handler may still be busy: posted as PostKeyDown
// does once that many milliseconds have passed, even while the handler
// holds the message loop (the safe point that next takes input sees it).
void TestPostKeyDownAfter(CWindow& target, int virtualKey, uint32_t milliseconds);

// What the next modal window showed, once it has been answered.
struct TestModalSeen {
    bool Seen = false;
    WideText Caption;
    WideText Text;
    std::vector<WideText> Buttons; // the words of its buttons
};
// Answers the next modal window (a message box, a progress window), once it
// is up, as the user would: with a key press of virtualKey (KEY_ESCAPE ...),
// or through its close box when virtualKey is 0. Gives up after about five
// seconds without one. seen, when given, must outlive the window.
void TestAnswerNextModal(int virtualKey, TestModalSeen* seen = nullptr);

// File dialogs: every following one returns at once with ok and path, and
// its options are kept; ClearFileDialogAnswerForTests brings the platform's
// own behaviour back (headless: every dialog answers false).
void SetFileDialogAnswerForTests(bool ok, const std::string& path);
void ClearFileDialogAnswerForTests();
// The options of the last file dialog answered by the preset answer.
const FileDialogOptions& LastFileDialogOptions();
