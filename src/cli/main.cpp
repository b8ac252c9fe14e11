// grafivo-cli: Grafivo's tools without a window.
#include <cstdio>
#include <cstring>

#include "cli/Commands.h"
#include "cli/Timeout.h"

namespace {

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage:\n");
    for (const CliCommand& c : Commands)
        std::fprintf(out, "  grafivo-cli %s\n", c.Usage);
    std::fprintf(out,
                 "every command: --timeout SECONDS stops the whole command when it runs longer (default %g, 0: "
                 "never), writes nothing and exits %d\n",
                 DEFAULT_TIMEOUT_SECONDS, EXIT_TIMEOUT);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return EXIT_USAGE;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const CliCommand& c : Commands)
        if (std::strcmp(argv[1], c.Name) == 0) {
            int count = argc - 1;
            double seconds = DEFAULT_TIMEOUT_SECONDS;
            if (!TakeTimeoutOption(count, argv + 1, seconds))
                return EXIT_USAGE;
            CCliTimeout timeout(seconds, c.Name);
            return timeout.Finish(c.Function(count, argv + 1));
        }
    std::fprintf(stderr, "grafivo-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return EXIT_USAGE;
}
