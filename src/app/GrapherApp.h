#pragma once
// CGrapherApp: the application object. It keeps the curve list and the
// current curve, takes the document named on the command line, sets the
// dialog colours and runs the main dialog modally; when the dialog ends, the
// program ends.

#include <memory>
#include <string>
#include <vector>

#include "app/CurveList.h"
#include "app/GrapherDocument.h"
#include "platform/Application.h"

class CCurve;
class CMainDialog;
struct CommandLine;

// The nine Bounds as the settings store keeps them, in the order they are
// read and written: section "Bornes", key, default text.
struct BoundSetting {
    const char* key;
    const char* defaultText;
};
inline constexpr BoundSetting kBoundSettings[9] = {
    {"XMin", "-5.0"}, {"XMax", "5.0"}, {"XPas", "1.0"}, {"YMax", "5.0"}, {"YMin", "-5.0"},
    {"YPas", "1.0"},  {"MMin", "0.0"}, {"MMax", "1.0"}, {"MPas", "1.0"},
};
inline constexpr const char* kBoundsSection = "Bornes";
inline constexpr const char* kPathsSection = "Paths";
inline constexpr const char* kDocumentFolderKey = "Crb";

// The dialog background and text colours.
inline constexpr COLORREF kDialogBackground = RGB(192, 192, 192);
inline constexpr COLORREF kDialogText = RGB(0, 0, 0);

class CGrapherApp : public CApplication {
public:
    CGrapherApp();
    ~CGrapherApp() override; // frees the script globals and every curve

    bool Initialise() override;
    // Every key-down stops the scripts before it goes anywhere.
    bool FilterMessage(const Message& msg) override;
    bool OnCommand(int id, int code) override;

    // The one application object, or null.
    static CGrapherApp* Instance();

    CMainDialog* MainDialog() const { return dialog_.get(); }

    // Takes the documents the command line names, before the dialog is
    // made: the first is opened at start, the others are said not to be.
    // When the first is "-", the document is read from inputFd now, so
    // that nothing waits on it once the window is up.
    void TakeCommandLine(const CommandLine& line, int inputFd);

    CCurveList curves;
    CCurve* CurrentCurve = nullptr;
    std::string startupDocument;                // UTF-8; empty when none was given; "-": standard input
    std::vector<std::string> unopenedDocuments; // named after the first one
    // The document read from standard input, or why it could not be read.
    std::vector<unsigned char> startupInput;
    DocumentResult startupInputResult;

    // The factor at which the window is shown: the stored one, else the
    // largest that fits the screen.
    static int DisplayScaleFromSettings();
    // Whether the views are drawn at the screen's resolution, antialiased
    // ("Display"/"Smooth", on by default), or as the handheld's pixels
    // enlarged.
    static bool SmoothFromSettings();

private:
    std::unique_ptr<CMainDialog> dialog_;
};
