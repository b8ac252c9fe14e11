// Clock, sleep, message box, file dialogs, wait cursor, display scale and
// polling for input during long work.
#pragma once

#include "platform/PlatformTypes.h"

#include <cstdint>
#include <string>

class CWindow;

// Milliseconds since the platform started, unsigned 32-bit: monotonic until
// it wraps after about 49.7 days.
uint32_t GetTickCountMs();
// The same clock read coarsely: it may lag by a few milliseconds, and costs
// a fraction of a precise read, for checks made many times a millisecond.
uint32_t GetCoarseTickCountMs();
void SleepMs(uint32_t milliseconds);

// Yes/No question. Returns ANSWER_YES or ANSWER_NO.
enum MessageBoxAnswer : int { ANSWER_YES = 6, ANSWER_NO = 7 };
int MessageBoxYesNo(CWindow* owner, const WideText& text, const WideText& caption);
// Tests: the next questions are answered with this without showing
// anything (0 restores real questions). Headless runs without a preset
// answer get ANSWER_NO.
void SetMessageBoxAnswerForTests(int answer);
// Tests: the words of the questions asked so far (answered or not).
struct MessageBoxRecord {
    WideText Text;
    WideText Caption;
    int Count = 0; // questions asked since the program started
};
const MessageBoxRecord& LastMessageBoxForTests();

// Open and save file dialogs. The filter is "Description|*.ext|...|" as pairs
// separated by "|"; defaultExtension (without dot) is added to a saved name
// that has none. On OK, path receives the chosen full path (UTF-8) and the
// result is true.
struct FileDialogOptions {
    std::string Filter;           // e.g. "Grapher Files (*.crb)|*.crb|All Files (*.*)|*.*|"
    std::string InitialFolder;    // UTF-8; empty: the current folder
    std::string InitialName;      // file name proposed
    std::string Title;            // caption of the dialog
    std::string DefaultExtension; // e.g. "crb"
};
bool OpenFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path);
bool SaveFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path);
// Tests: every following file dialog returns at once with ok and path
// (and records its options); ClearFileDialogAnswerForTests restores real
// dialogs. Headless runs without a preset answer return false.
void SetFileDialogAnswerForTests(bool ok, const std::string& path);
void ClearFileDialogAnswerForTests();
const FileDialogOptions& LastFileDialogOptions();

// The wait cursor while the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Display scale: every window is shown at this whole-number factor; logical
// coordinates, sizes and backing images never change with it. Set it
// before the first window is shown (later changes re-place open windows).
// Factors are clamped to 1 .. 8.
void PlatformSetScale(int factor);
int PlatformGetScale();
// Largest factor (at most 3) at which a logical window of this size fits
// the available screen; 1 without a screen.
int PlatformFitScale(int logicalWidth, int logicalHeight);

// True when the platform runs without a display (QT_QPA_PLATFORM=offscreen
// or minimal).
bool PlatformIsHeadless();

// For long work inside a handler (a script run, a drawing): takes the key
// presses and pen events that are waiting, at a safe point. Key-downs go to
// the application's message filter at once (which may stop the scripts);
// the input events themselves, paints, timers and posted messages are kept
// and delivered after the current handler, so no handler is re-entered.
// Cheap when called often: it looks at the clock and polls at most every
// 20 ms. Returns true when a key-down was seen.
bool PlatformPollInput();

// The pointer's position in screen coordinates (see Window.h).
Point GetCursorScreenPos();
