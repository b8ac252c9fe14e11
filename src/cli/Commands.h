#pragma once
// The command line of grafivo-cli as one table: every command with its
// operands and options. The usage texts are made from it, the parser
// accepts what it lists and nothing else, and a test holds the manual page
// and the bash completion to it.
//
// A command receives its parsed arguments and returns the process exit
// status.

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// Exit statuses, the same for every command.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;       // a file could not be read or written, a document is damaged
constexpr int EXIT_SCRIPT_ERROR = 2; // a script does not compile or a section it runs fails
// 3, EXIT_TIMEOUT, is in cli/Timeout.h.
constexpr int EXIT_USAGE = 64; // a command line that cannot be understood

struct CliOption {
    const char* Name;  // "--size"
    const char* Value; // what it takes, "WxH"; nullptr when it takes nothing
    const char* Help;  // one line
};

struct CliCommand;

// One option as given, with its value ("" for one that takes none).
struct CliOptionValue {
    const CliOption* Option;
    std::string Value;
    bool Is(const char* name) const;
};

struct CliArguments {
    const CliCommand* Command = nullptr;
    std::vector<std::string> Operands;   // in order
    std::vector<CliOptionValue> Options; // the command's own, in order
    double TimeoutSeconds = 0.0;         // --timeout, the last one given
};

struct CliCommand {
    const char* Name;
    int (*Function)(const CliArguments& arguments);
    const char* Operands; // after the name: "[DOC.crb|-] OUT.png|OUT.svg|OUT.pdf|-"
    int MinOperands, MaxOperands;
    const char* Summary; // what it does, one line
    std::span<const CliOption> Options;
};

int RunCommand(const CliArguments& arguments);
int InfoCommand(const CliArguments& arguments);
int ConvertCommand(const CliArguments& arguments);
int RenderCommand(const CliArguments& arguments);
int AnimateCommand(const CliArguments& arguments);

// The options every command takes, handled before the command runs.
inline constexpr CliOption CommonOptions[] = {
    {"--timeout", "SECONDS", "stop the command after that long (default 30, 0: never): nothing written, exit 3"},
    {"--help", nullptr, "print the usage on standard output and exit 0"},
    {"-h", nullptr, "the same as --help"},
    {"--version", nullptr, "print the version and exit 0"},
};

inline constexpr CliOption RunCommandOptions[] = {
    {"--section", "[NAME]", "run that section instead of evaluating a point; repeated: in order"},
    {"--set", "NAME=VALUE", "set a variable of the script after [Init]; repeated"},
    {"--scale", "S", "pixels per unit for dx and Integral (default 0)"},
};

inline constexpr CliOption InfoCommandOptions[] = {
    {"--field", "NAME", "print one value as text: format, bounds.XMin, curves (a count), curves.0.name..."},
};

// The view options render and animate share.
inline constexpr CliOption SizeOption = {"--size", "WxH", "the view's size, each side 1 to 8192 (default 240x161)"};
inline constexpr CliOption ViewOption = {"--view", "2d|3d", "draw that view (default: the document's)"};

inline constexpr CliOption RenderCommandOptions[] = {
    {"--script", "FILE|-", "a script to draw as a curve of its own; repeated"},
    SizeOption,
    {"--scale", "S", "PNG pixels per logical pixel, 1 to 8 (default 1)"},
    {"--format", "png|svg|pdf", "the kind of picture (default: by OUT's extension, PNG for - or any other)"},
    {"--bounds", "XMIN,XMAX,YMIN,YMAX", "type the Bounds fields"},
    {"--step", "XPAS,YPAS", "type the grid steps"},
    {"--family", "MMIN,MMAX,MPAS", "check the family box and type the range of m"},
    {"--range", "MIN,MAX,STEP", "type the parameter range (t or @) of every curve a script adds"},
    ViewOption,
    {"--rotate", "RZ,RY,RX", "the 3D view's angles, in degrees"},
    {"--offset", "X,Y,Z", "the 3D view's offsets and distance"},
};

inline constexpr CliOption AnimateCommandOptions[] = {
    {"--frames", "N", "the number of frames, 1 to 10000 (default 40)"},
    {"--fps", "F", "frames per second, 1 to 100 (default 20)"},
    SizeOption,
    ViewOption,
};

inline constexpr CliCommand Commands[] = {
    {"run", RunCommand, "FILE|-", 1, 1, "compile and run a script as a curve; print its error, kind and variables",
     RunCommandOptions},
    {"info", InfoCommand, "DOC.crb|-", 1, 1, "print what a document holds, as JSON, or one value of it",
     InfoCommandOptions},
    {"convert", ConvertCommand, "IN.crb|- OUT.crb|-", 2, 2, "rewrite a document of any version as version 7", {}},
    {"render", RenderCommand, "[DOC.crb|-] OUT.png|OUT.svg|OUT.pdf|-", 1, 2,
     "draw a document and scripts as a PNG, SVG or PDF picture", RenderCommandOptions},
    {"animate", AnimateCommand, "DOC.crb|- OUT.gif|-", 2, 2, "record a document's animation as a GIF",
     AnimateCommandOptions},
};

// "grafivo-cli 1.001".
void PrintVersion(std::FILE* out);
// The program's usage: every command, the common options, "-", the exit
// statuses.
void PrintProgramUsage(std::FILE* out);
// One command's usage: its operands, its options, the common ones, "-",
// the exit statuses.
void PrintCommandUsage(const CliCommand& command, std::FILE* out);

// Splits the arguments after the command's name into operands and options
// the command takes. "--name=value" and "--name value" both give a value;
// "--" ends the options; "-" is an operand. Returns EXIT_OK, or
// EXIT_USAGE after CommandUsageError.
int ParseCliArguments(const CliCommand& command, int argc, char** argv, CliArguments& out);

// A command line the command cannot understand: the reason, then the
// command's usage, on standard error; returns EXIT_USAGE.
int CommandUsageError(const CliCommand& command, const std::string& why);
int CommandUsageError(const CliArguments& arguments, const std::string& why);
