// grafivo-cli: Grafivo's tools without a window.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage:\n");
    for (const CliCommand& c : Commands)
        std::fprintf(out, "  grafivo-cli %s\n", c.Usage);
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
        if (std::strcmp(argv[1], c.Name) == 0)
            return c.Function(argc - 1, argv + 1);
    std::fprintf(stderr, "grafivo-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return EXIT_USAGE;
}
