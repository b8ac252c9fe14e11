// Grafivo: the command line is read before anything of the platform starts,
// so that --help, --version and a mistake are answered without a display;
// then the one application object runs the main dialog until it closes.
#include <cstdio>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GrapherApp.h"

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.Action != COMMAND_LINE_RUN)
        return AnswerCommandLine(line, stdout, stderr);
    CGrapherApp app;
    app.TakeCommandLine(line, STDIN_FILENO);
    return app.Run(line.ProgramName, line.PlatformOptions);
}
