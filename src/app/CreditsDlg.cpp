/*
 * Builds the credits text and rolls it with a timer. Both ways of opening set the client size
 * before the window is made; OnInitialise then fills the view and starts the timer, and from there
 * OnTimer drives all movement.
 */
#include "app/CreditsDlg.h"

#include "resources/ResourceIds.h"
#include "resources/Version.h"

const char16_t* const kCreditsTitle = u"Credits Grafivo";

WideText BuildCreditsText()
{
    // The version macro must expand to a string literal: the compiler joins it to its neighbours,
    // and unprefixed parts take the u prefix of the first.
    static const char16_t* const pieces[] = {
        u"\n\n~B- Grafivo -\n\n",
        u"~BProduction\n~NL'\u00e9quipe Grafivo\n\n",
        u"~BCo r\u00e9alisation de\n~NL'\u00e9quipe Grafivo\net\n",
        u"~NSes contributeurs\n\n",
        u"~BInterface utilisateur\n~NL'\u00e9quipe Grafivo && ses testeurs\n\n",
        u"~BInt\u00e9gration Qt\n~NL'\u00e9quipe Grafivo && ses testeurs\n\n",
        u"~BMoteur de maths\n~NL'\u00e9quipe Grafivo\n\n",
        u"~BMoteur de script\n~NL'\u00e9quipe Grafivo\n\n",
        u"~BMoteur 3D\n~NL'\u00e9quipe Grafivo\n\n",
        u"~BR\u00e9alisation de l'aide\n~NL'\u00e9quipe Grafivo\n\n",
        u"~BDessins\n~NL'\u00e9quipe Grafivo et ses amis\n\n",
        u"~BMerci tout particulier \u00e0\n~NNos premiers utilisateurs\n\n",
        u"~BGrafivo " GRAFIVO_VERSION_NUMBER "\n\n\n",
        u"~BEnvoyer un mail \u00e0\n~Ndocs/user-guide.md\n\n",
    };
    WideText t;
    for (const char16_t* p : pieces)
        t += p;
    return t;
}

int CCreditsDlg::RunCredits(CWindow* owner)
{
    SetInitialClientSize(CREDITS_CLIENT_WIDTH, CREDITS_CLIENT_HEIGHT);
    return RunModal(owner, 0);
}

bool CCreditsDlg::CreateCredits(CWindow* owner)
{
    SetInitialClientSize(CREDITS_CLIENT_WIDTH, CREDITS_CLIENT_HEIGHT);
    return CreateTopLevel(owner, 0);
}

bool CCreditsDlg::OnInitialise()
{
    CDialog::OnInitialise();
    SetWindowText(WideText(kCreditsTitle));
    view.Create(this, CREDITS_VIEW_RECT, res::IDC_CREDITS_VIEW);
    view.SetText(BuildCreditsText());
    SetTimer(CREDITS_TIMER_ID, CREDITS_TIMER_MS);
    pauseCounter = 0;
    return true;
}

void CCreditsDlg::OnTimer(int id)
{
    CDialog::OnTimer(id);
    // Ticks 1 to 46 only count, about 1.6 s at 35 ms each; tick 47 is the first to scroll. The
    // counter then stays at 46, so later rounds start without a rest.
    if (pauseCounter <= CREDITS_PAUSE_TICKS - 1)
        ++pauseCounter;
    else
        view.Scroll(-1);
}
