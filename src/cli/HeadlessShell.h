#pragma once
// The program's main dialog made without a display, without the splash and
// with its settings in a temporary store: what the document tools load
// into and save from, so that they hold exactly what Grafivo would hold.

#include <memory>
#include <string>

class CGrapherApp;
class CMainDialog;
class CWindow;

// The largest side of a picture the headless tools make.
constexpr int MaxRenderSide = 8192;

class CHeadlessShell {
public:
    CHeadlessShell();
    ~CHeadlessShell(); // closes the dialog and removes the temporary settings
    CHeadlessShell(const CHeadlessShell&) = delete;
    CHeadlessShell& operator=(const CHeadlessShell&) = delete;

    // Starts the platform offscreen and opens the main dialog. False when
    // the dialog cannot be made.
    bool Open();

    CMainDialog& Dialog() { return *dialog_; }
    CGrapherApp& App() { return *app_; }
    // The temporary folder of its settings ("" before Open).
    const std::string& SettingsFolder() const { return settingsFolder_; }

private:
    std::string settingsFolder_;
    std::unique_ptr<CGrapherApp> app_;
    std::unique_ptr<CMainDialog> dialog_;
};

// Sizes the dialog so that the view (2D or 3D) gets width × height; false
// when no dialog size gives it.
bool LayOutForView(CMainDialog& dlg, CWindow& view, int width, int height);
