#pragma once
// The subcommands of grafivo-cli: one row each, dispatched by main.
// A command receives the arguments after its name (argv[0] is the name) and
// returns the process exit status.

#include <cstdio>
#include <cstring>

// Exit status of a command line that cannot be understood.
constexpr int EXIT_USAGE = 64;

struct CliCommand {
    const char* Name;
    int (*Function)(int argc, char** argv);
    const char* Usage; // one line, after "grafivo-cli "
};

int RunCommand(int argc, char** argv);
int InfoCommand(int argc, char** argv);
int ConvertCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
int AnimateCommand(int argc, char** argv);

inline constexpr CliCommand Commands[] = {
    {"run", RunCommand, "run FILE|- [--section [NAME]]... [--set NAME=VALUE]... [--scale S]"},
    {"info", InfoCommand, "info DOC.crb"},
    {"convert", ConvertCommand, "convert IN.crb OUT.crb"},
    {"render", RenderCommand,
     "render [DOC.crb] OUT.png|OUT.svg|OUT.pdf [--script FILE]... [--size WxH] [--scale S] "
     "[--bounds XMIN,XMAX,YMIN,YMAX] [--step XPAS,YPAS] "
     "[--family MMIN,MMAX,MPAS] [--range MIN,MAX,STEP] [--view 2d|3d] [--rotate RZ,RY,RX] [--offset X,Y,Z]"},
    {"animate", AnimateCommand, "animate DOC.crb OUT.gif [--frames N] [--fps F] [--size WxH] [--view 2d|3d]"},
};

// A command line that command cannot understand: the reason and the
// command's usage line on standard error; returns EXIT_USAGE.
inline int CommandUsageError(const char* command, const char* why)
{
    std::fprintf(stderr, "grafivo-cli %s: %s\n", command, why);
    for (const CliCommand& c : Commands)
        if (std::strcmp(c.Name, command) == 0)
            std::fprintf(stderr, "usage: grafivo-cli %s\n", c.Usage);
    return EXIT_USAGE;
}
