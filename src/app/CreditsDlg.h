#pragma once
// CCreditsDlg: the About box. It rolls the credits text up the view after a
// short rest, one pixel per tick, and starts again once the text is gone.

#include "app/CreditsView.h"
#include "platform/Dialog.h"

constexpr int CREDITS_TIMER_ID = 1;
constexpr unsigned CREDITS_TIMER_MS = 35;
constexpr int CREDITS_PAUSE_TICKS = 46;

// The dialog's client area and the view's place in it, in pixels.
constexpr int CREDITS_CLIENT_WIDTH = 240;
constexpr int CREDITS_CLIENT_HEIGHT = 268;
constexpr Rect CREDITS_VIEW_RECT{2, 2, 238, 262};

extern const char16_t* const kCreditsTitle; // "Credits Grafivo"

// The whole credits text with its font markers.
WideText BuildCreditsText();

class CCreditsDlg : public CDialog {
public:
    CCreditsDlg() = default;

    // Runs the dialog modally over owner (the About command).
    int RunCredits(CWindow* owner);
    // Creates it without a modal loop (tests).
    bool CreateCredits(CWindow* owner);

    bool OnInitialise() override;
    void OnTimer(int id) override;

    CCreditsView& View() { return view; }
    int PauseCounter() const { return pauseCounter; }

private:
    CCreditsView view;
    int pauseCounter = 0;
};
