#pragma once
// CSplashDlg: the picture shown while the main dialog starts, with the
// version written across its top edge.

#include <functional>

#include "platform/Controls.h"
#include "platform/Dialog.h"

// The splash's client area in pixels.
constexpr int SPLASH_CLIENT_WIDTH = 200;
constexpr int SPLASH_CLIENT_HEIGHT = 244;

extern const char16_t* const kSplashVersionText; // "Version 1.001"

// Where the picture goes in the client area: centred, one row lower, every
// halving truncated toward zero.
Point SplashPictureOrigin(const Rect& client, const Rect& picture);

class CSplashDlg : public CDialog {
public:
    CSplashDlg() = default;

    // Creates and shows the splash as a modeless window owned by owner.
    bool ShowSplash(CWindow* owner);

    bool OnInitialise() override;
    void OnPaint(CDeviceContext& dc) override;

    CPictureControl& Picture() { return picture; }

private:
    CPictureControl picture;
};

// The main dialog's splash hook: shows a splash owned by owner and hands
// back what closes it. Headless runs (tests, the command-line tools) get no
// splash and an empty closer, so nothing waits for it.
std::function<void()> ShowStartupSplash(CWindow& owner);
