#pragma once
// The program's command line: the documents it names and the toolkit's own
// options, and what needs no window at all (--help, --version, a mistake),
// which is answered before the platform starts, so that it works without a
// display.
//
//   grafivo [options] [DOCUMENT.crb | -] [more documents...]
//
// Options may stand anywhere before "--"; every argument after "--" is a
// document, even one that starts with a dash.

#include <cstdio>
#include <string>
#include <vector>

enum CommandLineAction {
    COMMAND_LINE_RUN,     // open the window
    COMMAND_LINE_HELP,    // print the usage on standard output
    COMMAND_LINE_VERSION, // print "grafivo 1.001"
    COMMAND_LINE_MISTAKE, // say what is wrong and print the usage on standard error
};

// The exit status of a command line that cannot be followed.
inline constexpr int kExitUsage = 64;

// The document argument that stands for standard input.
inline constexpr const char* kStandardInputArgument = "-";

struct CommandLine {
    CommandLineAction Action = COMMAND_LINE_RUN;
    std::string ProgramName = "grafivo";      // as the program was called
    std::vector<std::string> Documents;       // in order; "-" is standard input
    std::vector<std::string> PlatformOptions; // the toolkit's, each value after its option
    std::string Mistake;                      // for COMMAND_LINE_MISTAKE: what is wrong
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
CommandLine ParseCommandLine(const std::vector<std::string>& arguments); // without the program name

// The usage: options, arguments, what "-" means and the exit statuses.
std::string UsageText();

// Prints what the action asks for (the usage or the version on out; the
// mistake and the usage on err) and returns the exit status. Not for
// COMMAND_LINE_RUN, which returns -1 and prints nothing.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

// The French sentence that says the documents named after the first were
// not opened (file names, at most a few of them by name).
std::u16string UnopenedDocumentsText(const std::vector<std::u16string>& fileNames);

// What the messages call standard input in place of a file name.
inline constexpr const char16_t* kStandardInputName = u"entrée standard";
