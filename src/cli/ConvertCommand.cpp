// grafivo-cli convert IN.crb OUT.crb: loads IN as "Ouvrir" does and saves it
// as "Enregistrer" does, so any version comes out as a version-7 document.
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "app/GrapherDocument.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"
#include "app/MainDialog.h"

namespace {

constexpr int EXIT_FILE_ERROR = 1;

} // namespace

int ConvertCommand(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: grafivo-cli convert IN.crb OUT.crb\n");
        return EXIT_USAGE;
    }
    const char* in = argv[1];
    const char* out = argv[2];
    SetCliOutput(out);
    CHeadlessShell shell;
    if (!shell.Open()) {
        std::fprintf(stderr, "grafivo-cli convert: cannot start the program without a display\n");
        return EXIT_FILE_ERROR;
    }
    const CCliScratchFolder scratch(shell.SettingsFolder());
    CMainDialog& d = shell.Dialog();
    SetCliStage(std::string("loading ") + in);
    if (!LoadDocumentForTool("convert", d, in))
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_FILE_ERROR;
    // The bytes "Enregistrer" would write, saved here so that a failure can
    // say why.
    if (CliTimedOut())
        return EXIT_TIMEOUT; // the scripts of a curve were cut short: not the document asked for
    SetCliStage(std::string("saving ") + out);
    GrapherDocument doc;
    d.BuildDocument(doc);
    // The save replaces the file only once it is complete; once begun in
    // time it is let finish.
    if (!CliBeginCommit())
        return EXIT_TIMEOUT;
    const DocumentResult written = WriteGrapherDocument(out, doc);
    CliEndCommit();
    if (!written.Ok()) {
        std::fprintf(stderr, "grafivo-cli convert: %s: %s\n", out, GrapherDocumentErrorText(written).c_str());
        return EXIT_FILE_ERROR;
    }
    return 0;
}
