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
    if (IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
        PrintProgramUsage(stdout);
        return Written();
    }
    if (IsVersion(argv[1])) {
        PrintVersion(stdout);
        return Written();
    }
    for (const CliCommand& c : Commands) {
        if (std::strcmp(argv[1], c.Name) != 0)
            continue;
        const int count = argc - 1;
        char** arguments = argv + 1;
        // Help and version win wherever they stand, before anything else
        // about the command line can be wrong.
        for (int i = 1; i < count && std::strcmp(arguments[i], "--") != 0; ++i) {
            if (IsHelp(arguments[i])) {
                PrintCommandUsage(c, stdout);
                return Written();
            }
            if (IsVersion(arguments[i])) {
                PrintVersion(stdout);
                return Written();
            }
        }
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
