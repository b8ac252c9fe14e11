#include "cli/HeadlessShell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "curves/Curve.h"
#include "script/ScriptColours.h"
#include "script/ScriptMachine.h"
#include "platform/Application.h"
#include "platform/DeviceContext.h"
#include "platform/Picture.h"
#include "platform/PlatformServices.h"
#include "platform/SettingsStore.h"

#include <algorithm>

CHeadlessShell::CHeadlessShell() = default;

CHeadlessShell::~CHeadlessShell()
{
    if (app_)
        app_->SetMainWindow(nullptr);
    dialog_.reset(); // writes the Bounds, into the temporary store
    app_.reset();
    if (!settingsFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(settingsFolder_, ignored);
    }
}

std::string CHeadlessShell::NewSettingsFolder()
{
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty())
        base = "/tmp";
    std::string pattern = base + "/grafivo-cli-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
        return {};
    return buf.data();
}

bool CHeadlessShell::Open(const std::string& settingsFolder)
{
    // The user's own settings are neither read nor written.
    settingsFolder_ = settingsFolder.empty() ? NewSettingsFolder() : settingsFolder;
    if (settingsFolder_.empty())
        return false;

    // A tool never shows a window, wherever it runs; without a runtime
    // folder of its own the toolkit would complain on standard error.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        ::setenv("XDG_RUNTIME_DIR", settingsFolder_.c_str(), 1);
    static char name[] = "grafivo-cli";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    PlatformStart(argc, argv);
    CSettingsStore::SetFolder(settingsFolder_);
    // Nobody can answer a box in a tool: its text goes to standard error and
    // the answer is the one that changes nothing (Cancel, No, OK).
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "grafivo-cli: %s\n", WideToUtf8(request.Text).c_str());
        switch (request.Kind) {
        case MESSAGE_YES_NO_CANCEL:
            return static_cast<int>(ANSWER_CANCEL);
        case MESSAGE_YES_NO:
            return static_cast<int>(ANSWER_NO);
        default:
            return static_cast<int>(ANSWER_OK);
        }
    });

    SetDialogColors(kDialogBackground, kDialogText);
    app_ = std::make_unique<CGrapherApp>();
    dialog_ = std::make_unique<CMainDialog>(*app_);
    dialog_->SplashMinimumMs = 0;
    app_->SetMainWindow(dialog_.get());
    return dialog_->CreateTopLevel(nullptr, STYLE_HIDDEN);
}

bool ParseViewSize(const char* text, int* width, int* height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || w < 1 || h < 1 || w > MaxRenderSide || h > MaxRenderSide)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

int ReportScriptErrors(const char* tool, CGrapherApp& app, int first, const std::function<std::string(int)>& origin)
{
    int errors = 0;
    for (int i = std::max(first, 1); i <= app.curves.Count(); ++i) {
        CCurve& curve = *app.curves.CurveAt(i);
        if (curve.HasCode())
            continue;
        const std::string text = curve.PrepareSourceText();
        const int offset = curve.Setup(text.c_str());
        const int code = curve.ErrorCode();
        const bool compiled = curve.HasCode();
        curve.Reset(); // not drawn, as before
        if (code == ERR_NONE)
            continue;
        std::string where;
        if (compiled) {
            where = "[Init]";
        } else {
            const ScriptPlace place = ScriptTextPlace(curve.Source, offset);
            where = "line " + std::to_string(place.Line) + ", column " + std::to_string(place.Column);
        }
        std::fprintf(stderr, "grafivo-cli %s: %s: curve %s: %s: %s\n", tool, origin(i).c_str(),
                     WideToUtf8(curve.Name).c_str(), where.c_str(), ScriptErrorMessage(code));
        ++errors;
    }
    return errors;
}

int ReportBodyErrors(const char* tool, CGrapherApp& app, const std::function<std::string(int)>& origin)
{
    int errors = 0;
    for (int i = 1; i <= app.curves.Count(); ++i) {
        const CCurve& curve = *app.curves.CurveAt(i);
        const int code = curve.BodyError();
        if (!curve.HasCode() || code == ERR_NONE || code == ERR_STOPPED)
            continue;
        std::fprintf(stderr, "grafivo-cli %s: %s: curve %s: [body]: %s\n", tool, origin(i).c_str(),
                     WideToUtf8(curve.Name).c_str(), ScriptErrorMessage(code));
        ++errors;
    }
    return errors;
}

bool LoadDocumentForTool(const char* tool, CMainDialog& dlg, const std::string& path, const std::string& label)
{
    DocumentResult read;
    if (dlg.LoadDocument(path, &read))
        return true;
    // A load the dialog gave up although the file read well (only the time
    // limit stops one in a tool) counts as a read that did not finish.
    std::fprintf(stderr, "grafivo-cli %s: %s: %s\n", tool, label.c_str(),
                 GrapherDocumentErrorText(read.Ok() ? DocumentResult{DOC_ERR_READ} : read).c_str());
    return false;
}

// Sizes the dialog so that the view (2D or 3D) gets width × height. Its
// height follows the client height less the panels, which depend on the
// current curve's kind; a client reaching the bottom of the handheld's
// screen loses the menu bar's 26 pixels, so a size can be out of reach with
// the panels shown, and is then made with the panels hidden.
bool LayOutForView(CMainDialog& dlg, CWindow& view, int width, int height)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            dlg.ShowBounds = false;
            dlg.ShowScript = false;
        }
        int clientHeight = height;
        for (int i = 0; i < 6; ++i) {
            dlg.Move(0, 0, width, clientHeight);
            dlg.LayoutControls();
            ProcessPendingMessages();
            Rect v = view.GetClientRect();
            if (v.Width() == width && v.Height() == height)
                return true;
            int next = clientHeight + (height - v.Height());
            if (next == clientHeight || next < 1 || next > MaxRenderSide)
                break;
            clientHeight = next;
        }
    }
    return false;
}

CWindow& ShownView(CMainDialog& dlg)
{
    return dlg.Show3D ? static_cast<CWindow&>(dlg.view3D) : static_cast<CWindow&>(dlg.view2D);
}

bool DrawShownView(CMainDialog& dlg, CPicture& picture) { return dlg.DrawShownView(picture); }

bool WriteShownView(CMainDialog& dlg, const std::string& path, int width, int height, int scale)
{
    PictureFormat format;
    if (!PictureFormatOfPath(path, &format))
        return false;
    const int before = PlatformDisplayScale();
    if (dlg.Show3D)
        PlatformSetScale(format == PICTURE_PNG ? scale : std::max(scale, 3));
    bool ok = LayOutForView(dlg, ShownView(dlg), width, height);
    if (ok) {
        CPicture picture(format, width, height, scale);
        ok = DrawShownView(dlg, picture) && picture.Save(path);
    }
    if (dlg.Show3D)
        PlatformSetScale(before);
    return ok;
}
