#include "app/GrapherApp.h"

#include "app/CommandLine.h"
#include "app/CreditsDlg.h"
#include "app/MainDialog.h"
#include "app/NumberText.h"
#include "resources/ResourceIds.h"
#include "app/SafePoints.h"
#include "curves/Curve.h"
#include "curves/NarrowText.h"
#include "platform/MenuBar.h"
#include "platform/PlatformServices.h"
#include "platform/SettingsStore.h"
#include "platform/Dialog.h"
#include "platform/Window.h"

#include <cctype>
#include <string>

// Every script of the program answers a key press while it runs.
CGrapherApp::CGrapherApp() { InstallSafePoints(); }

CGrapherApp::~CGrapherApp()
{
    dialog_.reset();
    CurrentCurve = nullptr;
    // The curves go before the globals they share, so none outlives its table.
    curves.DeleteAll(true);
    CCurve::FreeProcessGlobalTable();
    RemoveSafePoints();
}

CGrapherApp* CGrapherApp::Instance() { return dynamic_cast<CGrapherApp*>(CApplication::Current()); }

void CGrapherApp::TakeCommandLine(const CommandLine& line, int inputFd)
{
    startupDocument.clear();
    unopenedDocuments.clear();
    startupInput.clear();
    startupInputResult = DocumentResult{};
    if (line.Documents.empty())
        return;
    startupDocument = line.Documents.front();
    unopenedDocuments.assign(line.Documents.begin() + 1, line.Documents.end());
    if (startupDocument == kStandardInputArgument)
        startupInputResult = ReadGrapherDocumentStream(inputFd, startupInput);
}

bool CGrapherApp::Initialise()
{
    // The settings store needs no opening: it is the platform's per-user
    // store. The command line was taken before the platform started.
    SetDialogColors(kDialogBackground, kDialogText);
    PlatformSetScale(DisplayScaleFromSettings());
    PlatformSetSmooth(SmoothFromSettings());

    dialog_ = std::make_unique<CMainDialog>(*this);
    dialog_->Interactive = true;
    SetMainWindow(dialog_.get());
    dialog_->RunModal();
    SetMainWindow(nullptr);
    dialog_.reset(); // writes the Bounds to the settings store
    return false;
}

int CGrapherApp::DisplayScaleFromSettings()
{
    // "Display"/"Scale" is a whole factor; without one the window takes the
    // largest factor (at most 3) at which the handheld's screen fits.
    const std::string text = NarrowText(CSettingsStore::ReadText("Display", "Scale", ""));
    const double stored = AtoF(text);
    // The platform shows at most 8 times; a larger or broken value is not cast.
    if (stored >= 1.0 && stored <= 8.0)
        return static_cast<int>(stored);
    return PlatformFitScale(240, 268 + MENU_BAR_HEIGHT);
}

bool CGrapherApp::SmoothFromSettings()
{
    // "Display"/"Smooth" is on unless it says 0 (or "off", "false", "non").
    std::string text = NarrowText(CSettingsStore::ReadText("Display", "Smooth", "1"));
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    return !(text == "0" || text == "off" || text == "false" || text == "non" || text == "no");
}

bool CGrapherApp::FilterMessage(const Message& msg)
{
    if (msg.type == MSG_KEY_DOWN)
        if (auto* d = dynamic_cast<CMainDialog*>(GetMainWindow()))
            d->StopAllScripts();
    // A key taken at a safe point arrives in the middle of a run: the
    // dialog's own key handling (a Tab or a brace in the script field compiles
    // the text again) would reset the machine that is running. The key is
    // delivered to its window once the run has ended.
    if (InSafePointPoll())
        return true;
    return CApplication::FilterMessage(msg);
}

bool CGrapherApp::OnCommand(int id, int code)
{
    if (id == res::ID_APP_ABOUT && code == 0) {
        CCreditsDlg credits;
        credits.RunCredits(GetMainWindow());
        return true;
    }
    return CApplication::OnCommand(id, code);
}
