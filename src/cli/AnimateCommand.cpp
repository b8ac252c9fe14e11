// grafivo-cli animate: a document's animation as an animated GIF. The
// document is loaded as "Ouvrir" loads it, the view is laid out at the size
// asked for, and the scripts are started as the run button starts them, but
// their timers tick on a simulated clock that moves on by one frame's time
// between two pictures: the same document gives the same bytes, however
// busy the machine.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/CliFiles.h"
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

int ParseOptions(const CliArguments& arguments, AnimateOptions* o)
{
    const auto usage = [&](const char* why) { return CommandUsageError(arguments, why); };
    for (const CliOptionValue& option : arguments.Options) {
        const char* v = option.Value.c_str();
        if (option.Is("--frames")) {
            if (!ParseCount(v, 1, kMaxFrames, &o->frames))
                return usage("--frames needs a whole number from 1 to 10000");
        } else if (option.Is("--fps")) {
            if (!ParseCount(v, 1, 100, &o->fps))
                return usage("--fps needs a whole number from 1 to 100");
        } else if (option.Is("--size")) {
            if (!ParseViewSize(v, &o->width, &o->height))
                return usage("--size needs WxH, each 1 to 8192");
        } else if (option.Is("--view")) {
            if (std::strcmp(v, "2d") != 0 && std::strcmp(v, "3d") != 0)
                return usage("--view needs 2d or 3d");
            o->view3d = std::strcmp(v, "3d") == 0;
            o->viewGiven = true;
        }
    }
    o->document = arguments.Operands[0];
    o->output = arguments.Operands[1];
    return 0;
}

} // namespace

int AnimateCommand(const CliArguments& arguments)
{
    AnimateOptions opt;
    if (int status = ParseOptions(arguments, &opt))
        return status;
    const std::string documentLabel = InputLabel(opt.document);
    if (!StandardOutputTakes("animate", opt.output, true, "a GIF animation"))
        return EXIT_FAILED;
    SetCliOutput(OutputLabel(opt.output));

    const CCliScratchFolder scratch;
    CHeadlessShell shell;
    if (!shell.Open(scratch.Path())) {
        std::fprintf(stderr, "grafivo-cli animate: cannot open the main dialog\n");
        return EXIT_FAILED;
    }
    CMainDialog& dlg = shell.Dialog();
    ProcessPendingMessages();

    SetCliStage("loading " + documentLabel);
    const std::string path = DocumentInputPath("animate", opt.document, shell.SettingsFolder());
    if (path.empty() || !LoadDocumentForTool("animate", dlg, path, documentLabel))
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_FAILED;
    ProcessPendingMessages();
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    if (!opt.viewGiven)
        opt.view3d = dlg.Show3D;
    if (opt.view3d && !dlg.Show3D)
        dlg.OnView3D();
    else if (!opt.view3d && dlg.Show3D)
        dlg.OnView2D();

    CWindow& view = opt.view3d ? static_cast<CWindow&>(dlg.view3D) : static_cast<CWindow&>(dlg.view2D);
    if (!LayOutForView(dlg, view, opt.width, opt.height)) {
        std::fprintf(stderr, "grafivo-cli animate: cannot lay the view out at %dx%d\n", opt.width, opt.height);
        return EXIT_FAILED;
    }

    SetCliStage("drawing the frames");
    CCliOutput out(opt.output, shell.SettingsFolder());
    errno = 0;
    const bool recorded =
        !out.Path().empty() && dlg.WriteAnimation(out.Path(), opt.frames, opt.fps, [] { return CliTimedOut(); });
    if (CliTimedOut())
        return EXIT_TIMEOUT; // a cut-short animation is not the one asked for
    SetCliStage("writing " + out.Label());
    if (recorded && out.Commit())
        return EXIT_OK;
    return out.Failed("animate", "the animation could not be encoded");
}
