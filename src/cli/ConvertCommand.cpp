// grafivo-cli convert IN.crb OUT.crb: loads IN as "Ouvrir" does and saves it
// as "Enregistrer" does, so any version comes out as a version-7 document.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/CliFiles.h"
#include "cli/Commands.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"

int ConvertCommand(const CliArguments& arguments)
{
    const std::string& in = arguments.Operands[0];
    const std::string& out = arguments.Operands[1];
    const std::string inLabel = InputLabel(in);
    const std::string outLabel = OutputLabel(out);
    if (!StandardOutputTakes("convert", out, true, "a document"))
        return EXIT_FAILED;
    SetCliOutput(outLabel);
    const CCliScratchFolder scratch;
    CHeadlessShell shell;
    if (!shell.Open(scratch.Path())) {
        std::fprintf(stderr, "grafivo-cli convert: cannot start the program without a display\n");
        return EXIT_FAILED;
    }
    CMainDialog& d = shell.Dialog();
    SetCliStage("loading " + inLabel);
    const std::string path = DocumentInputPath("convert", in, shell.SettingsFolder());
    if (path.empty() || !LoadDocumentForTool("convert", d, path, inLabel))
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_FAILED;
    if (CliTimedOut())
        return EXIT_TIMEOUT; // the scripts of a curve were cut short: not the document asked for
    SetCliStage("saving " + outLabel);
    // The bytes "Enregistrer" would write, saved here so that a failure can
    // say why.
    GrapherDocument doc;
    d.BuildDocument(doc);
    if (IsStandardStream(out)) {
        const std::vector<unsigned char> bytes = SerializeGrapherDocument(doc);
        if (WriteStandardOutput(std::string(bytes.begin(), bytes.end())))
            return EXIT_OK;
        if (CliTimedOut())
            return EXIT_TIMEOUT;
        std::fprintf(stderr, "grafivo-cli convert: standard output: %s\n", std::strerror(errno));
        return EXIT_FAILED;
    }
    // The save replaces the file only once it is complete; once begun in
    // time it is let finish.
    if (!CliBeginCommit())
        return EXIT_TIMEOUT;
    const DocumentResult written = WriteGrapherDocument(out.c_str(), doc);
    CliEndCommit();
    if (!written.Ok()) {
        std::fprintf(stderr, "grafivo-cli convert: %s: %s\n", out.c_str(), GrapherDocumentErrorText(written).c_str());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}
