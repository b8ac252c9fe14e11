// grafivo-cli animate: a document's animation as an animated GIF. The
// document is loaded as "Ouvrir" loads it, the view is laid out at the size
// asked for, and the scripts are started as the run button starts them, but
// their timers tick on a simulated clock that moves on by one frame's time
// between two pictures: the same document gives the same bytes, however
// busy the machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/Commands.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"
#include "platform/Application.h"

namespace {

constexpr int kMaxFrames = 10000;

struct AnimateOptions {
    std::string document;
    std::string output;
    int frames = 40;
    int fps = 20;
    int width = 240; // the handheld's 2D view
    int height = 161;
    bool view3d = false;
    bool viewGiven = false;
};

int Usage(const char* why) { return CommandUsageError("animate", why); }

// A whole number from low to high, and nothing after it.
bool ParseCount(const char* text, int low, int high, int* out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    *out = static_cast<int>(v);
    return true;
}

int ParseOptions(int argc, char** argv, AnimateOptions* o)
{
    int names = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(a, "--frames") == 0) {
            if (v == nullptr || !ParseCount(v, 1, kMaxFrames, &o->frames))
                return Usage("--frames needs a whole number from 1 to 10000");
            ++i;
        } else if (std::strcmp(a, "--fps") == 0) {
            if (v == nullptr || !ParseCount(v, 1, 100, &o->fps))
                return Usage("--fps needs a whole number from 1 to 100");
            ++i;
        } else if (std::strcmp(a, "--size") == 0) {
            if (v == nullptr || !ParseViewSize(v, &o->width, &o->height))
                return Usage("--size needs WxH, each 1 to 8192");
            ++i;
        } else if (std::strcmp(a, "--view") == 0) {
            if (v == nullptr || (std::strcmp(v, "2d") != 0 && std::strcmp(v, "3d") != 0))
                return Usage("--view needs 2d or 3d");
            o->view3d = std::strcmp(v, "3d") == 0;
            o->viewGiven = true;
            ++i;
        } else if (a[0] == '-' && a[1] != '\0') {
            return Usage((std::string("unknown option ") + a).c_str());
        } else if (names == 0) {
            o->document = a;
            ++names;
        } else if (names == 1) {
            o->output = a;
            ++names;
        } else {
            return Usage("one document and one output file only");
        }
    }
    if (names < 2)
        return Usage("needs a document and an output file");
    return 0;
}

} // namespace

int AnimateCommand(int argc, char** argv)
{
    AnimateOptions opt;
    if (int status = ParseOptions(argc, argv, &opt))
        return status;
    SetCliOutput(opt.output);

    CHeadlessShell shell;
    if (!shell.Open()) {
        std::fprintf(stderr, "grafivo-cli animate: cannot open the main dialog\n");
        return 1;
    }
    const CCliScratchFolder scratch(shell.SettingsFolder());
    CMainDialog& dlg = shell.Dialog();
    ProcessPendingMessages();

    SetCliStage("loading " + opt.document);
    if (!LoadDocumentForTool("animate", dlg, opt.document))
        return CliTimedOut() ? EXIT_TIMEOUT : 1;
    ProcessPendingMessages();
    if (!opt.viewGiven)
        opt.view3d = dlg.Show3D;
    if (opt.view3d && !dlg.Show3D)
        dlg.OnView3D();
    else if (!opt.view3d && dlg.Show3D)
        dlg.OnView2D();

    CWindow& view = opt.view3d ? static_cast<CWindow&>(dlg.view3D) : static_cast<CWindow&>(dlg.view2D);
    if (!LayOutForView(dlg, view, opt.width, opt.height)) {
        std::fprintf(stderr, "grafivo-cli animate: cannot lay the view out at %dx%d\n", opt.width, opt.height);
        return 1;
    }

    SetCliStage("drawing the frames");
    CCliOutputFile file(opt.output);
    const bool written = !file.TempPath().empty() &&
                         dlg.WriteAnimation(file.TempPath(), opt.frames, opt.fps, [] { return CliTimedOut(); });
    if (CliTimedOut())
        return EXIT_TIMEOUT; // a cut-short animation is not the one asked for
    SetCliStage("writing " + opt.output);
    if (written && file.Commit())
        return 0;
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    std::fprintf(stderr, "grafivo-cli animate: cannot write %s\n", opt.output.c_str());
    return 1;
}
