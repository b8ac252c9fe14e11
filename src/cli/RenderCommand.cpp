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
    bool view3d = false;             // --view 3d: the 3D view instead of the 2D view
    bool viewGiven = false;          // --view was given (else a document's own view)
    std::vector<std::string> rotate; // 3D view angles about z, y, x (degrees)
    std::vector<std::string> offset; // 3D view offsets x, y and distance z
};

int Usage(const char* why) { return CommandUsageError("render", why); }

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
int ParseOptions(int argc, char** argv, RenderOptions* o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        const ListOption* list = nullptr;
        for (const ListOption& l : ListOptions)
            if (std::strcmp(a, l.name) == 0)
                list = &l;
        if (list != nullptr) {
            if (v == nullptr || !SplitNumbers(v, list->count, &(o->*(list->target))))
                return Usage(list->needs);
            ++i;
        } else if (std::strcmp(a, "--script") == 0) {
            if (v == nullptr)
                return Usage("--script needs a file");
            o->scripts.emplace_back(v);
            ++i;
        } else if (std::strcmp(a, "--view") == 0) {
            if (v == nullptr || (std::strcmp(v, "2d") != 0 && std::strcmp(v, "3d") != 0))
                return Usage("--view needs 2d or 3d");
            o->view3d = std::strcmp(v, "3d") == 0;
            o->viewGiven = true;
            ++i;
        } else if (std::strcmp(a, "--scale") == 0) {
            char* end = nullptr;
            const long s = v == nullptr ? 0 : std::strtol(v, &end, 10);
            if (v == nullptr || end == v || *end != '\0' || s < 1 || s > 8)
                return Usage("--scale needs a whole number from 1 to 8");
            o->scale = static_cast<int>(s);
            ++i;
        } else if (std::strcmp(a, "--size") == 0) {
            if (v == nullptr || !ParseViewSize(v, &o->width, &o->height))
                return Usage("--size needs WxH, each 1 to 8192");
            ++i;
        } else if (a[0] == '-' && a[1] != '\0') {
            return Usage((std::string("unknown option ") + a).c_str());
        } else if (o->output.empty()) {
            o->output = a;
        } else if (o->document.empty()) {
            // Two names: the document, then the picture.
            o->document = o->output;
            o->output = a;
        } else {
            return Usage("one document and one output file only");
        }
    }
    if (o->output.empty())
        return Usage("no output file");
    return 0;
}

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return false;
    *text = s.str();
    return true;
}

// The end of a render: the picture, written beside the target, takes its
// place unless the time limit has passed meanwhile.
int WriteOutput(CCliOutputFile& file, bool written)
{
    if (written && file.Commit())
        return 0;
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    std::fprintf(stderr, "grafivo-cli render: cannot write %s\n", file.Target().c_str());
    return 1;
}

void TypeInto(CWindow& field, const std::string& text)
{
    field.SetWindowText(WidenText(text));
    ProcessPendingMessages();
}

} // namespace

int RenderCommand(int argc, char** argv)
{
    RenderOptions opt;
    if (int status = ParseOptions(argc, argv, &opt))
        return status;

    SetCliOutput(opt.output);
    SetCliStage("reading the scripts");
    std::vector<std::string> texts;
    for (const std::string& file : opt.scripts) {
        std::string text;
        if (!ReadFile(file, &text)) {
            std::fprintf(stderr, "grafivo-cli render: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
            return 1;
        }
        texts.push_back(text);
    }
    if (CliTimedOut())
        return EXIT_TIMEOUT;

    // No display, no splash, settings of our own.
    CHeadlessShell shell;
    if (!shell.Open()) {
        std::fprintf(stderr, "grafivo-cli render: cannot open the main dialog\n");
        return 1;
    }
    const CCliScratchFolder scratch(shell.SettingsFolder());
    CMainDialog& dlg = shell.Dialog();
    ProcessPendingMessages();

    if (!opt.document.empty()) {
        SetCliStage("loading " + opt.document);
        if (!LoadDocumentForTool("render", dlg, opt.document))
            return 1;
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
        return 1;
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

    PictureFormat format = PICTURE_PNG;
    if (!PictureFormatOfPath(opt.output, &format))
        format = PICTURE_PNG;
    if (format != PICTURE_PNG && opt.scale != 1)
        return Usage("--scale is for PNG pictures; SVG and PDF are vectors");
    if (int64_t(std::max(opt.width, opt.height)) * opt.scale > 16384)
        return Usage("--size times --scale gives more than 16384 pixels a side");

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
        return 1;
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
        return 1;
    }
    SetCliStage("writing " + opt.output);
    CCliOutputFile file(opt.output);
    return WriteOutput(file, !file.TempPath().empty() && picture.Save(file.TempPath()));
}
