// grafivo-cli info DOC.crb: loads the document as "Ouvrir" does and prints
// what the program then holds, as one JSON object.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"
#include "app/MainDialog.h"
#include "curves/Curve.h"

namespace {

constexpr int EXIT_BAD_DOCUMENT = 1;

// JSON has no NaN or infinities: they are written as null.
std::string Number(double v)
{
    if (!std::isfinite(v))
        return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Appends text as a JSON string to out: a script can be tens of
// megabytes, so it is written straight into the output, never copied first.
void AppendQuoted(std::string& out, const std::u16string& text)
{
    out += '"';
    for (char16_t c : text) {
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            } else if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else {
                // Document texts are 8-bit, so this is never a surrogate half.
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
    }
    out += '"';
}

std::string Triple(double a, double b, double c) { return "[" + Number(a) + ", " + Number(b) + ", " + Number(c) + "]"; }

std::string Range(const CurveRange& r) { return Triple(r.Max, r.Min, r.Step); }

} // namespace

int InfoCommand(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: grafivo-cli info DOC.crb\n");
        return EXIT_USAGE;
    }
    const char* path = argv[1];
    // The version is the file's own; the rest is read from the dialog. The
    // file's curves are let go before the dialog reads it again.
    std::int32_t version = 0;
    SetCliStage(std::string("reading ") + path);
    {
        GrapherDocument doc;
        const DocumentResult read = ReadGrapherDocument(path, doc);
        if (!read.Ok()) {
            std::fprintf(stderr, "grafivo-cli info: %s: %s\n", path, GrapherDocumentErrorText(read).c_str());
            return EXIT_BAD_DOCUMENT;
        }
        version = doc.Version;
    }
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    CHeadlessShell shell;
    if (!shell.Open()) {
        std::fprintf(stderr, "grafivo-cli info: cannot start the program without a display\n");
        return EXIT_BAD_DOCUMENT;
    }
    const CCliScratchFolder scratch(shell.SettingsFolder());
    CMainDialog& d = shell.Dialog();
    SetCliStage(std::string("loading ") + path);
    if (!LoadDocumentForTool("info", d, path))
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_BAD_DOCUMENT;

    if (CliTimedOut())
        return EXIT_TIMEOUT; // the scripts of a curve were cut short
    SetCliStage("writing the description");
    std::string out = "{\n  \"version\": " + std::to_string(version) + ",\n  \"curves\": [";
    CCurveList& curves = shell.App().curves;
    for (int i = 1; i <= curves.Count(); ++i) {
        const CCurve* c = curves.CurveAt(i);
        out += i == 1 ? "\n" : ",\n";
        out += "    {\"name\": ";
        AppendQuoted(out, c->Name);
        out += ", \"colour\": " + std::to_string(c->BaseColour) + ", \"script\": ";
        AppendQuoted(out, c->Source);
        out += ", \"t\": " + Range(c->TRange) + ", \"u\": " + Range(c->URange) + ", \"v\": " + Range(c->VRange) + "}";
    }
    out += curves.Count() > 0 ? "\n  ],\n" : "],\n";
    out += "  \"bounds\": {\"XMin\": " + Number(d.XMin.Value) + ", \"XMax\": " + Number(d.XMax.Value) +
           ", \"XPas\": " + Number(d.XPas.Value) + ", \"YMin\": " + Number(d.YMin.Value) +
           ", \"YMax\": " + Number(d.YMax.Value) + ", \"YPas\": " + Number(d.YPas.Value) +
           ", \"MMin\": " + Number(d.MMin.Value) + ", \"MMax\": " + Number(d.MMax.Value) +
           ", \"MPas\": " + Number(d.MPas.Value) + "},\n";
    const Plot3DViewValues& v = d.view3D.View();
    out += "  \"family\": " + std::string(d.familyBox.GetCheck() ? "1" : "0") + ",\n";
    out += "  \"view\": " + std::string(d.Show3D ? "\"3d\"" : "\"2d\"") + ",\n";
    out += "  \"grid\": " + std::string(d.ShowGrid ? "true" : "false") + ",\n";
    out += "  \"axes\": " + std::string(d.ShowAxes ? "true" : "false") + ",\n";
    out += "  \"rotation\": " + Triple(v.rotZ, v.rotY, v.rotX) + ",\n";
    out += "  \"offset\": " + Triple(v.offsetX, v.offsetY, v.offsetZ) + "\n}\n";
    // Written whole or not at all as far as the time limit goes.
    if (!CliBeginCommit())
        return EXIT_TIMEOUT;
    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    CliEndCommit();
    return written ? 0 : EXIT_BAD_DOCUMENT;
}
