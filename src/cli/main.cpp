// grafivo-cli: Grafivo's tools without a window.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Commands.h"
#include "cli/Timeout.h"

namespace {

bool IsHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }
bool IsVersion(const char* arg) { return std::strcmp(arg, "--version") == 0; }

// The help or the version asked for is on standard output, or the command
// fails: a reader must not take a missing text for success.
int Written()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return EXIT_OK;
    std::fprintf(stderr, "grafivo-cli: standard output: %s\n", std::strerror(errno ? errno : EIO));
    return EXIT_FAILED;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "grafivo-cli: no command given\n");
        PrintProgramUsage(stderr);
        return EXIT_USAGE;
    }
    if (std::strcmp(argv[1], "help") == 0) {
        PrintProgramUsage(stdout);
        return Written();
    }
    const CliCommand* command = nullptr;
    for (const CliCommand& c : Commands)
        if (std::strcmp(argv[1], c.Name) == 0)
            command = &c;
    // Help and version win wherever they stand, before anything else about
    // the command line can be wrong: the command's usage after a command,
    // else the program's.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (IsHelp(argv[i])) {
            if (command != nullptr)
                PrintCommandUsage(*command, stdout);
            else
                PrintProgramUsage(stdout);
            return Written();
        }
        if (IsVersion(argv[i])) {
            PrintVersion(stdout);
            return Written();
        }
    }
    if (command != nullptr) {
        const CliCommand& c = *command;
        const int count = argc - 1;
        char** arguments = argv + 1;
        CliArguments parsed;
        if (const int status = ParseCliArguments(c, count, arguments, parsed))
            return status;
        CCliTimeout timeout(parsed.TimeoutSeconds, c.Name);
        return timeout.Finish(c.Function(parsed));
    }
    if (argv[1][0] == '-')
        std::fprintf(stderr, "grafivo-cli: unknown option %s before the command\n", argv[1]);
    else
        std::fprintf(stderr, "grafivo-cli: unknown command '%s'\n", argv[1]);
    PrintProgramUsage(stderr);
    return EXIT_USAGE;
}
