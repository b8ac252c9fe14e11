#pragma once
// The program's main dialog made without a display, without the splash and
// with its settings in a temporary store: what the document tools load
// into and save from, so that they hold exactly what Grafivo would hold.

#include <functional>
#include <memory>
#include <string>

class CGrapherApp;
class CMainDialog;
class CPicture;
class CWindow;

// The largest side of a picture the headless tools make.
constexpr int MaxRenderSide = 8192;

class CHeadlessShell {
public:
    CHeadlessShell();
    ~CHeadlessShell(); // closes the dialog and removes the temporary settings
    CHeadlessShell(const CHeadlessShell&) = delete;
    CHeadlessShell& operator=(const CHeadlessShell&) = delete;

    // Starts the platform offscreen and opens the main dialog, its settings
    // in settingsFolder (made by NewSettingsFolder; a new one when empty),
    // which the shell removes at the end. False when the dialog cannot be
    // made.
    bool Open(const std::string& settingsFolder = {});
    // A new empty folder for a shell's settings, in the temporary folder;
    // "" when it cannot be made.
    static std::string NewSettingsFolder();

    CMainDialog& Dialog() { return *dialog_; }
    CGrapherApp& App() { return *app_; }
    // The temporary folder of its settings ("" before Open).
    const std::string& SettingsFolder() const { return settingsFolder_; }

private:
    std::string settingsFolder_;
    std::unique_ptr<CGrapherApp> app_;
    std::unique_ptr<CMainDialog> dialog_;
};

// Loads the document at path into the dialog, read once. On failure prints
// "grafivo-cli TOOL: LABEL: reason" on standard error and returns false;
// label is how the user named the file.
bool LoadDocumentForTool(const char* tool, CMainDialog& dlg, const std::string& path, const std::string& label);

// The curves of the program from first on (from 1) whose script did not
// compile or whose "[Init]" failed, which hold no code and are not drawn:
// one line each on standard error, "grafivo-cli TOOL: ORIGIN: curve NAME:
// line L, column C: reason", origin(i) naming where curve i came from.
// Their scripts are compiled again to find the reason, so this is for a
// command that gives up when there is one. Returns how many there are.
int ReportScriptErrors(const char* tool, CGrapherApp& app, int first, const std::function<std::string(int)>& origin);

// After a drawing: the curves whose "[body]" failed on some point, which
// the picture shows only in part, one warning line each on standard error,
// "grafivo-cli TOOL: ORIGIN: curve NAME: [body]: reason". A drawing stopped
// by the time limit is not reported. Returns how many there are.
int ReportBodyErrors(const char* tool, CGrapherApp& app, const std::function<std::string(int)>& origin);

// A view size "WxH" (or "WXH"), each side 1 to MaxRenderSide; false, and
// nothing set, for anything else.
bool ParseViewSize(const char* text, int* width, int* height);

// Sizes the dialog so that the view (2D or 3D) gets width × height; false
// when no dialog size gives it.
bool LayOutForView(CMainDialog& dlg, CWindow& view, int width, int height);

// The view the dialog shows (3D or 2D).
CWindow& ShownView(CMainDialog& dlg);
// Draws the shown view, as it is laid out, into picture (of the view's
// client size): the 2D view's own paint through the picture's scale, or the
// 3D view's frame, rendered at the window's device resolution, as an image.
// The 3D frame-rate readout is left out. False when the sizes differ.
bool DrawShownView(CMainDialog& dlg, CPicture& picture);
// Lays the shown view out at width × height and writes it to path as PNG
// (scale times the size), SVG or PDF by the file's extension. The 3D frame
// is rendered at scale device pixels per logical pixel (at least 3 for the
// vector files, where it is an image), the display scale set back after.
// False when the extension names none of them, the layout cannot give the
// size, or the file cannot be written.
bool WriteShownView(CMainDialog& dlg, const std::string& path, int width, int height, int scale = 1);
