// Clock, sleep, message box, file dialogs, wait cursor, display scale and
// polling for input during long work.
#pragma once

#include "platform/PlatformTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class CWindow;

// Milliseconds since the platform started, unsigned 32-bit: monotonic until
// it wraps after about 49.7 days.
uint32_t GetTickCountMs();
// The same clock read coarsely: it may lag by a few milliseconds, and costs
// a fraction of a precise read, for checks made many times a millisecond.
uint32_t GetCoarseTickCountMs();
void SleepMs(uint32_t milliseconds);

// Message boxes. Every box is modal and runs the message loop until it is
// answered. Answers keep the handheld's numbers.
enum MessageBoxAnswer : int { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };
enum MessageBoxKind : int { MESSAGE_OK, MESSAGE_YES_NO, MESSAGE_YES_NO_CANCEL };

// The words of the buttons; an empty one keeps the platform's own word.
struct MessageBoxLabels {
    WideText Yes, No, Cancel;
};

// Yes/No question: ANSWER_YES or ANSWER_NO; Escape and the close box
// answer No.
int MessageBoxYesNo(CWindow* owner, const WideText& text, const WideText& caption, const MessageBoxLabels& labels = {});
// Three answers: ANSWER_YES, ANSWER_NO or ANSWER_CANCEL; Escape and the
// close box answer Cancel, so a question dismissed without a choice never
// counts as either of the other two.
int MessageBoxYesNoCancel(CWindow* owner, const WideText& text, const WideText& caption,
                          const MessageBoxLabels& labels = {});
// A message with one OK button (a failure the user should know of).
void MessageBoxWarning(CWindow* owner, const WideText& text, const WideText& caption);

// Everything a box is asked to show.
struct MessageBoxRequest {
    CWindow* Owner = nullptr;
    WideText Text;
    WideText Caption;
    MessageBoxKind Kind = MESSAGE_OK;
    MessageBoxLabels Labels;
};
// What answers instead of the real boxes: it is handed each request and
// returns the answer. An empty handler brings the real boxes back. A test
// harness installs one so that nothing waits for a user.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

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

// What answers instead of the real file dialogs: it is handed each request
// and returns what the dialog would (true with path set, or false). An empty
// handler brings the real dialogs back. A test harness installs one so that
// nothing waits for a user; without one, headless runs answer false.
struct FileDialogRequest {
    CWindow* Owner = nullptr;
    FileDialogOptions Options;
    bool Save = false;
};
using FileDialogHandler = std::function<bool(const FileDialogRequest&, std::string& path)>;
void SetFileDialogHandler(FileDialogHandler handler);

// The user guide installed with the program: user-guide.md under
// share/doc/grafivo or share/grafivo beside the folder that holds the
// program (programFolder, UTF-8). Empty when there is none.
std::string FindUserGuide(const std::string& programFolder);

// Opens the guide found from the running program's folder with the
// desktop's browser.
enum UserGuideResult { GUIDE_OPENED, GUIDE_NOT_FOUND, GUIDE_NOT_OPENED };
UserGuideResult OpenUserGuide();

// What opens a local file in the desktop's program for it instead of the
// desktop itself (a test harness installs one); handed the file's path,
// returns whether it opened. An empty handler brings the desktop back.
using FileOpenHandler = std::function<bool(const std::string& path)>;
void SetFileOpenHandler(FileOpenHandler handler);

// The wait cursor while the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Progress of long work done inside a handler. Nothing shows until the work
// has lasted delayMs; then a small modal window shows the text, a bar and a
// cancel button. Escape, the button and the close box cancel. Step runs
// the message loop of that window only, so no other handler of the program
// runs meanwhile except paints and timers.
class CProgress {
public:
    CProgress(CWindow* owner, const WideText& text, const WideText& cancelLabel, int total, uint32_t delayMs);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // done of total so far; false once the user has cancelled.
    bool Step(int done);
    bool Cancelled() const { return cancelled_; }
    bool Shown() const { return window_ != nullptr; }

private:
    CWindow* owner_;
    WideText text_, cancelLabel_;
    int total_;
    uint32_t delayMs_, start_, lastPoll_ = 0;
    bool cancelled_ = false;
    void* window_ = nullptr; // the platform's window, once shown
};

// Display scale: every window is shown at this whole-number factor; logical
// coordinates, sizes and backing images never change with it. Set it
// before the first window is shown (later changes re-place open windows).
// Factors are clamped to 1 .. 8.
void PlatformSetScale(int factor);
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
