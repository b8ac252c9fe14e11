// The command line of grafivo-cli: usage texts made from the table of
// Commands.h, and the one parser every command's arguments go through.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "cli/Commands.h"
#include "cli/Timeout.h"
#include "resources/Version.h"

namespace {

// Column, counted from 0, where the help texts start.
constexpr int kHelpColumn = 32;

void PrintOptions(std::span<const CliOption> options, std::FILE* out)
{
    for (const CliOption& o : options) {
        if (std::strcmp(o.Name, "-h") == 0)
            continue; // shown with --help
        std::string left = std::strcmp(o.Name, "--help") == 0 ? "-h, --help" : o.Name;
        if (o.Value != nullptr)
            left += std::string(" ") + o.Value;
        // The 2 is the indent printed below. "--size WxH" has 10 characters, so it gets 20 spaces
        // and its help starts at column 32. A left part of 30 characters or more still gets one
        // space.
        const int pad = std::max(1, kHelpColumn - 2 - static_cast<int>(left.size()));
        std::fprintf(out, "  %s%*s%s\n", left.c_str(), pad, "", o.Help);
    }
}

void PrintConventions(std::FILE* out)
{
    std::fprintf(out,
                 "\nA file named - is standard input (at most one per command) or standard output,\n"
                 "written whole at the end. Binary output is not written to a terminal.\n"
                 "\nExit status: %d success, %d failed, %d a script error, %d time limit, %d usage error.\n",
                 EXIT_OK, EXIT_FAILED, EXIT_SCRIPT_ERROR, EXIT_TIMEOUT, EXIT_USAGE);
}

// Names match in full, so "--time" does not find "--timeout". The pointer returned leads into the
// table itself, which must outlive any CliOptionValue that keeps it.
const CliOption* FindOption(std::span<const CliOption> options, std::string_view name)
{
    for (const CliOption& o : options)
        if (name == o.Name)
            return &o;
    return nullptr;
}

} // namespace

bool CliOptionValue::Is(const char* name) const { return std::strcmp(Option->Name, name) == 0; }

void PrintVersion(std::FILE* out) { std::fprintf(out, "grafivo-cli %s\n", kGrafivoVersion); }

void PrintProgramUsage(std::FILE* out)
{
    std::fprintf(out, "usage: grafivo-cli COMMAND [OPTION]... OPERAND...\n"
                      "       grafivo-cli --help | --version\n\nGrafivo's tools without a window.\n\ncommands:\n");
    for (const CliCommand& c : Commands)
        std::fprintf(out, "  %-8s %s\n           %s\n", c.Name, c.Operands, c.Summary);
    std::fprintf(out, "\nevery command takes:\n");
    PrintOptions(CommonOptions, out);
    std::fprintf(out, "\n'grafivo-cli COMMAND --help' lists the options of a command.\n");
    PrintConventions(out);
}

void PrintCommandUsage(const CliCommand& command, std::FILE* out)
{
    // A command with an empty table, such as convert, shows neither "[OPTION]..." nor an options
    // section, but the common options are still listed for it.
    std::fprintf(out, "usage: grafivo-cli %s %s%s\n%s\n", command.Name, command.Operands,
                 command.Options.empty() ? "" : " [OPTION]...", command.Summary);
    if (!command.Options.empty()) {
        std::fprintf(out, "\noptions:\n");
        PrintOptions(command.Options, out);
    }
    std::fprintf(out, "\nevery command takes:\n");
    PrintOptions(CommonOptions, out);
    PrintConventions(out);
}

int CommandUsageError(const CliCommand& command, const std::string& why)
{
    std::fprintf(stderr, "grafivo-cli %s: %s\n", command.Name, why.c_str());
    PrintCommandUsage(command, stderr);
    return EXIT_USAGE;
}

// Needs arguments that went through ParseCliArguments: Command is null until then.
int CommandUsageError(const CliArguments& arguments, const std::string& why)
{
    return CommandUsageError(*arguments.Command, why);
}

// Starts after argv[0] and lets options and operands mix in any order. "--size 640x480 - a.png"
// gives one option and the operands "-" and "a.png". The first error ends the parse, leaving out
// partly filled. out keeps a pointer to command, which must outlive it.
int ParseCliArguments(const CliCommand& command, int argc, char** argv, CliArguments& out)
{
    // Clears what an earlier parse left, since operands and options are appended.
    out = CliArguments();
    out.Command = &command;
    out.TimeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The empty test must come before arg[0]; an empty argument counts as an operand. After
        // "--" everything does, even a second "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            out.Operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only names with two dashes are split, at the first "=": "--set=a=1" gives the name
        // "--set" and the value "a=1". Without a split, equal is npos and name is the whole
        // argument.
        const std::size_t equal = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equal);
        const CliOption* option = FindOption(command.Options, name);
        // The command's own table is searched first, so an entry there would hide a common option
        // of the same name.
        const bool common = option == nullptr && (option = FindOption(CommonOptions, name)) != nullptr;
        if (option == nullptr)
            return CommandUsageError(command, "unknown option " + std::string(name));
        std::string value;
        if (option->Value == nullptr) {
            if (equal != std::string_view::npos)
                return CommandUsageError(command, std::string(name) + " takes no value");
        } else if (equal != std::string_view::npos) {
            value = arg.substr(equal + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--offset -1,0,2" works
            // although the value starts with a dash.
            value = argv[++i];
        } else {
            return CommandUsageError(command, std::string(name) + " needs " + option->Value);
        }
        if (!common) {
            // Repeats are kept in the order given; how they combine is left to the command.
            out.Options.push_back({option, value});
        } else if (std::strcmp(option->Name, "--timeout") == 0) {
            // Each --timeout overwrites the one before, so the last one counts, but a malformed
            // earlier one still fails the parse.
            if (!ParseTimeoutSeconds(value.c_str(), out.TimeoutSeconds))
                return CommandUsageError(command, "--timeout wants a number of seconds from 0 up, not '" + value + "'");
        }
        // --help and --version were answered before the parse.
    }
    if (static_cast<int>(out.Operands.size()) < command.MinOperands)
        return CommandUsageError(command, std::string("needs ") + command.Operands);
    // The operand at index MaxOperands is the first one too many: convert takes 2, so "a b c"
    // names "c".
    if (static_cast<int>(out.Operands.size()) > command.MaxOperands)
        return CommandUsageError(command, "too many files: " + out.Operands[command.MaxOperands]);
    return EXIT_OK;
}
