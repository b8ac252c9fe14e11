// grafivo-cli render: the main dialog without a display. A document given
// first is loaded as "Ouvrir" loads it; curves are added as
// "&Ajoute une courbe" and typing their scripts would, the Bounds fields are
// filled in, the dialog is laid out so that the 2D view's client area has
// the size asked for, and the view is painted once and written as a PNG, an
// SVG or a PDF by the output's extension (a PNG for any other name).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliFiles.h"
#include "cli/Commands.h"
#include "app/GrapherDocument.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"
#include "app/MainDialog.h"
#include "platform/DeviceContext.h"
#include "platform/Picture.h"
#include "platform/PlatformServices.h"
#include "platform/Window.h"
#include "platform/Application.h"
#include "platform/PlatformTypes.h"

namespace {

// The picture is at most this many pixels on a side (the platform's own
// limit for a window's image).

struct RenderOptions {
    std::string document; // a Grapher document to load first, or empty
    std::string output;
    std::vector<std::string> scripts; // file names, in order
    int width = 240;                  // the handheld's 2D view
    int height = 161;
    int scale = 1; // a PNG holds scale × scale pixels per logical pixel
    // Field texts, as typed; empty means "leave the field as it is".
    std::vector<std::string> bounds; // XMin, XMax, YMin, YMax
    std::vector<std::string> steps;  // XPas, YPas
    std::vector<std::string> family; // MMin, MMax, MPas
    std::vector<std::string> range;  // parameter (t or @) min, max, step of every curve
    bool formatGiven = false;        // --format: the picture's kind whatever the output's name
    PictureFormat format = PICTURE_PNG;
    bool view3d = false;             // --view 3d: the 3D view instead of the 2D view
    bool viewGiven = false;          // --view was given (else a document's own view)
    std::vector<std::string> rotate; // 3D view angles about z, y, x (degrees)
    std::vector<std::string> offset; // 3D view offsets x, y and distance z
};

// A comma-separated list of exactly n numbers, each kept as its text.
bool SplitNumbers(const char* text, std::size_t n, std::vector<std::string>* out)
{
    out->clear();
    std::string item;
    std::stringstream in(text);
    while (std::getline(in, item, ','))
        out->push_back(item);
    if (out->size() != n)
        return false;
    for (const std::string& s : *out) {
        if (s.empty())
            return false;
        char* end = nullptr;
        errno = 0;
        std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0')
            return false;
    }
    return true;
}

// The options that take a comma-separated list of numbers.
struct ListOption {
    const char* name;
    std::size_t count;
    std::vector<std::string> RenderOptions::*target;
    const char* needs;
};
const ListOption ListOptions[] = {
    {"--bounds", 4, &RenderOptions::bounds, "--bounds needs XMIN,XMAX,YMIN,YMAX"},
    {"--step", 2, &RenderOptions::steps, "--step needs XPAS,YPAS"},
    {"--family", 3, &RenderOptions::family, "--family needs MMIN,MMAX,MPAS"},
    {"--range", 3, &RenderOptions::range, "--range needs MIN,MAX,STEP"},
    {"--rotate", 3, &RenderOptions::rotate, "--rotate needs RZ,RY,RX"},
    {"--offset", 3, &RenderOptions::offset, "--offset needs X,Y,Z"},
};

// Returns 0 when the options are complete, else the exit status.
int ParseOptions(const CliArguments& arguments, RenderOptions* o)
{
    const auto usage = [&](const std::string& why) { return CommandUsageError(arguments, why); };
    for (const CliOptionValue& option : arguments.Options) {
        const char* v = option.Value.c_str();
        const ListOption* list = nullptr;
        for (const ListOption& l : ListOptions)
            if (option.Is(l.name))
                list = &l;
        if (list != nullptr) {
            if (!SplitNumbers(v, list->count, &(o->*(list->target))))
                return usage(list->needs);
        } else if (option.Is("--script")) {
            o->scripts.emplace_back(v);
        } else if (option.Is("--view")) {
            if (std::strcmp(v, "2d") != 0 && std::strcmp(v, "3d") != 0)
                return usage("--view needs 2d or 3d");
            o->view3d = std::strcmp(v, "3d") == 0;
            o->viewGiven = true;
        } else if (option.Is("--format")) {
            if (!PictureFormatOfPath(std::string("picture.") + v, &o->format) || std::strchr(v, '.') != nullptr)
                return usage("--format needs png, svg or pdf");
            o->formatGiven = true;
        } else if (option.Is("--scale")) {
            char* end = nullptr;
            const long s = std::strtol(v, &end, 10);
            if (end == v || *end != '\0' || s < 1 || s > 8)
                return usage("--scale needs a whole number from 1 to 8");
            o->scale = static_cast<int>(s);
        } else if (option.Is("--size")) {
            if (!ParseViewSize(v, &o->width, &o->height))
                return usage("--size needs WxH, each 1 to 8192");
        }
    }
    // Two names: the document, then the picture.
    o->output = arguments.Operands.back();
    if (arguments.Operands.size() == 2)
        o->document = arguments.Operands[0];
    std::vector<std::string> inputs = o->scripts;
    inputs.push_back(o->document);
    if (StandardStreamCount(inputs) > 1)
        return usage("only one input can be standard input (-)");
    if (!o->formatGiven && !PictureFormatOfPath(o->output, &o->format))
        o->format = PICTURE_PNG;
    return 0;
}

const char* FormatName(PictureFormat format)
{
    switch (format) {
    case PICTURE_SVG:
        return "an SVG picture";
    case PICTURE_PDF:
        return "a PDF picture";
    default:
        return "a PNG picture";
    }
}

void TypeInto(CWindow& field, const std::string& text)
{
    field.SetWindowText(WidenText(text));
    ProcessPendingMessages();
}

} // namespace

int RenderCommand(const CliArguments& arguments)
{
    RenderOptions opt;
    if (int status = ParseOptions(arguments, &opt))
        return status;
    const PictureFormat format = opt.format;
    if (format != PICTURE_PNG && opt.scale != 1)
        return CommandUsageError(arguments, "--scale is for PNG pictures; SVG and PDF are vectors");
    if (int64_t(std::max(opt.width, opt.height)) * opt.scale > 16384)
        return CommandUsageError(arguments, "--size times --scale gives more than 16384 pixels a side");
    if (!StandardOutputTakes("render", opt.output, format != PICTURE_SVG, FormatName(format)))
        return EXIT_FAILED;

    SetCliOutput(OutputLabel(opt.output));
    SetCliStage("reading the scripts");
    std::vector<std::string> texts;
    for (const std::string& file : opt.scripts) {
        std::string text;
        if (!ReadInput(file, text)) {
            std::fprintf(stderr, "grafivo-cli render: %s: cannot read it: %s\n", InputLabel(file).c_str(),
                         std::strerror(errno));
            return EXIT_FAILED;
        }
        texts.push_back(text);
    }
    if (CliTimedOut())
        return EXIT_TIMEOUT;

    // No display, no splash, settings of our own.
    const CCliScratchFolder scratch;
    CHeadlessShell shell;
    if (!shell.Open(scratch.Path())) {
        std::fprintf(stderr, "grafivo-cli render: cannot open the main dialog\n");
        return EXIT_FAILED;
    }
    CMainDialog& dlg = shell.Dialog();
    ProcessPendingMessages();

    const std::string documentLabel = InputLabel(opt.document);
    if (!opt.document.empty()) {
        SetCliStage("loading " + documentLabel);
        const std::string path = DocumentInputPath("render", opt.document, shell.SettingsFolder());
        if (path.empty() || !LoadDocumentForTool("render", dlg, path, documentLabel))
            return CliTimedOut() ? EXIT_TIMEOUT : EXIT_FAILED;
        ProcessPendingMessages();
        // The document's view unless --view says otherwise.
        if (!opt.viewGiven)
            opt.view3d = dlg.Show3D;
        else if (!opt.view3d && dlg.Show3D)
            dlg.OnView2D();
    }

    // Every script needs a curve of its own; without a document the first
    // one goes into the dialog's first curve.
    const std::size_t room =
        static_cast<std::size_t>(GRAPHER_DOCUMENT_MAX_CURVES - dlg.CurveCount()) + (opt.document.empty() ? 1 : 0);
    if (texts.size() > room) {
        std::fprintf(stderr, "grafivo-cli render: %zu scripts do not fit: a document holds at most %d curves\n",
                     texts.size(), GRAPHER_DOCUMENT_MAX_CURVES);
        return EXIT_FAILED;
    }

    SetCliStage("compiling the scripts");
    // Without a document the dialog starts with an empty curve "1": the
    // first script goes there. Every other one, and every one after a
    // document's curves, goes into a curve added by the menu command.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 || !opt.document.empty())
            dlg.OnAddCurve();
        TypeInto(dlg.scriptField, texts[i]);
        // The parameter fields belong to the curve just added.
        if (!opt.range.empty()) {
            TypeInto(dlg.PMin, opt.range[0]);
            TypeInto(dlg.PMax, opt.range[1]);
            TypeInto(dlg.PPas, opt.range[2]);
        }
    }
    if (!opt.bounds.empty()) {
        TypeInto(dlg.XMin, opt.bounds[0]);
        TypeInto(dlg.XMax, opt.bounds[1]);
        TypeInto(dlg.YMin, opt.bounds[2]);
        TypeInto(dlg.YMax, opt.bounds[3]);
    }
    if (!opt.steps.empty()) {
        TypeInto(dlg.XPas, opt.steps[0]);
        TypeInto(dlg.YPas, opt.steps[1]);
    }
    if (!opt.family.empty()) {
        dlg.familyBox.SetCheck(true);
        dlg.OnFamilyBox();
        TypeInto(dlg.MMin, opt.family[0]);
        TypeInto(dlg.MMax, opt.family[1]);
        TypeInto(dlg.MPas, opt.family[2]);
    }

    // A script cut short by the time limit is not an error of its own.
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    // A script of the command line that draws nothing because it is wrong:
    // the picture would not be the one asked for. The document's own
    // curves are drawn as the window draws them, a wrong one not at all.
    const int documentCurves = opt.document.empty() ? 0 : dlg.CurveCount() - static_cast<int>(texts.size());
    const auto origin = [&](int curve) {
        const std::size_t script = static_cast<std::size_t>(curve - documentCurves - 1);
        return script < opt.scripts.size() ? InputLabel(opt.scripts[script]) : std::string("render");
    };
    if (!texts.empty() && ReportScriptErrors("render", shell.App(), documentCurves + 1, origin) > 0)
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_SCRIPT_ERROR;

    // The 3D view is shown as its menu command shows it, in place of the 2D
    // view, and laid out at the same size.
    SetCliStage("drawing the picture");
    if (opt.view3d) {
        // Its frame is rendered at the picture's resolution (finer for the
        // vector files, where it goes as an image).
        PlatformSetScale(format == PICTURE_PNG ? opt.scale : 3);
        dlg.OnView3D();
    }
    CWindow& view = opt.view3d ? static_cast<CWindow&>(dlg.view3D) : static_cast<CWindow&>(dlg.view2D);
    if (!LayOutForView(dlg, view, opt.width, opt.height)) {
        std::fprintf(stderr, "grafivo-cli render: cannot lay the view out at %dx%d\n", opt.width, opt.height);
        return EXIT_FAILED;
    }
    if (opt.view3d) {
        auto number = [](const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); };
        if (!opt.rotate.empty())
            dlg.view3D.SetViewRotation(number(opt.rotate[0]), number(opt.rotate[1]), number(opt.rotate[2]));
        if (!opt.offset.empty())
            dlg.view3D.SetViewOffsets(number(opt.offset[0]), number(opt.offset[1]), number(opt.offset[2]));
    }
    // The paint of the view, once, into a picture of its client area.
    CPicture picture(format, opt.width, opt.height, opt.scale);
    const bool drawn = DrawShownView(dlg, picture);
    if (CliTimedOut())
        return EXIT_TIMEOUT; // a cut-short frame is not the picture asked for
    if (!drawn) {
        std::fprintf(stderr, "grafivo-cli render: cannot draw the view at %dx%d\n", opt.width, opt.height);
        return EXIT_FAILED;
    }
    // Drawn as the window draws it: a body that fails on some points leaves
    // them out, which is worth a warning but is still the picture asked for.
    ReportBodyErrors("render", shell.App(),
                     [&](int curve) { return curve <= documentCurves ? InputLabel(opt.document) : origin(curve); });
    SetCliStage("writing " + OutputLabel(opt.output));
    CCliOutput out(opt.output, shell.SettingsFolder());
    errno = 0;
    bool written = false;
    if (out.ToStandardOutput()) {
        written = out.CommitBytes(picture.Bytes());
    } else {
        written = !out.Path().empty() && picture.Save(out.Path()) && out.Commit();
    }
    return written ? EXIT_OK : out.Failed("render", "the picture could not be encoded");
}
