/*
 * Sorts the program's arguments into a CommandLine and answers those that need no window.
 * ParseCommandLine only records what it finds and prints nothing; AnswerCommandLine later turns
 * the recorded action into output and an exit status. UnopenedDocumentsText stands apart and
 * builds the message about surplus documents.
 */
#include "app/CommandLine.h"

#include "platform/Application.h"
#include "resources/Version.h"

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // Argument 0 is the program name. A null entry becomes an empty string, because building a
    // std::string from null is undefined.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    CommandLine line = ParseCommandLine(arguments);
    if (argc > 0 && argv[0] && argv[0][0] != '\0')
        line.ProgramName = argv[0];
    return line;
}

// The first deciding argument wins, since help, version and a mistake return at once: "-h" before
// an unknown option gives help, while the unknown option first gives the mistake.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // The size test takes in "-" and the empty argument, both kept as documents, and also
        // guards the read of a[0].
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            line.Documents.push_back(a); // "-" among them
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "-h" || a == "--help") {
            line.Action = COMMAND_LINE_HELP;
            return line;
        } else if (a == "--version") {
            line.Action = COMMAND_LINE_VERSION;
            return line;
        } else if (const int values = PlatformOptionValueCount(a); values >= 0) {
            // The last value sits at i + values, which must be a valid index: with 3 arguments, an
            // option at i = 2 that takes 1 value gives 3 >= 3, a mistake.
            if (i + values >= arguments.size()) {
                line.Action = COMMAND_LINE_MISTAKE;
                line.Mistake = "option '" + a + "' needs a value";
                return line;
            }
            // Starts at 0 to copy the option itself before its values. A value is taken as it
            // stands, even when it begins with a dash.
            for (int k = 0; k <= values; ++k)
                line.PlatformOptions.push_back(arguments[i + k]);
            // Skips the values only; the loop's own ++i steps past the option. With i = 1 and one
            // value, i becomes 2 here and 3 on the next round.
            i += values;
        } else {
            line.Action = COMMAND_LINE_MISTAKE;
            line.Mistake = "unknown option '" + a + "'";
            return line;
        }
    }
    return line;
}

std::string UsageText()
{
    // The usage status is inserted from kExitUsage, so the text follows the constant that
    // AnswerCommandLine returns.
    return "usage: grafivo [options] [DOCUMENT.crb | -]\n"
           "\n"
           "Opens the Grafivo graphing calculator on a document, or on one empty curve\n"
           "named \"1\" when none is named.\n"
           "\n"
           "arguments:\n"
           "  DOCUMENT.crb    the Grafivo document to open. Grafivo opens one document at\n"
           "                  a time: when several are named, the first opens and a\n"
           "                  message names those that were not opened.\n"
           "  -               reads the document from standard input. It opens unnamed\n"
           "                  and unsaved, so \"Enregistrer\" (Ctrl+S) asks for a name.\n"
           "  --              ends the options: every argument after it is a document,\n"
           "                  even one that starts with a dash.\n"
           "\n"
           "options:\n"
           "  -h, --help      prints this help and exits.\n"
           "  --version       prints the version and exits.\n"
           "  -platform NAME, -style NAME, -reverse, -session NAME, -display DISPLAY, ...\n"
           "                  the Qt toolkit's own options, handed to it as they stand\n"
           "                  (-platform offscreen runs without a display).\n"
           "\n"
           "exit status:\n"
           "  0   the window was closed, or the help or the version was printed.\n"
           "  1   the help or the version could not be written, or there is no display.\n"
           "  " +
           std::to_string(kExitUsage) +
           "  the command line is wrong: the reason and this usage go to standard\n"
           "      error, and no window opens.\n"
           "\n"
           "A document that cannot be opened is named in a message box with the reason,\n"
           "and the window opens without any curve. See grafivo(1) and grafivo-cli(1).\n";
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    switch (line.Action) {
    case COMMAND_LINE_RUN:
        return -1;
    case COMMAND_LINE_HELP:
        std::fputs(UsageText().c_str(), out);
        // Output may sit in the stream's buffer, so a failed write can first show at the flush; it
        // then gives status 1.
        return std::fflush(out) == 0 ? 0 : 1;
    case COMMAND_LINE_VERSION:
        std::fprintf(out, "grafivo %s\n", kGrafivoVersion);
        return std::fflush(out) == 0 ? 0 : 1;
    case COMMAND_LINE_MISTAKE:
        std::fprintf(err, "grafivo: %s\n", line.Mistake.c_str());
        std::fputs(UsageText().c_str(), err);
        std::fflush(err);
        return kExitUsage;
    }
    // Reached only when Action holds none of the listed values.
    return kExitUsage;
}

std::u16string UnopenedDocumentsText(const std::vector<std::u16string>& fileNames)
{
    // Named one by one up to four; beyond that, three and a count, so that
    // a whole folder's worth still fits a message box.
    constexpr std::size_t kNamed = 4;
    const auto Quoted = [](const std::u16string& name) { return u"\u00AB\u00A0" + name + u"\u00A0\u00BB"; };
    std::u16string text = u"Grafivo n'ouvre qu'un document à la fois\u00A0: ";
    const std::size_t n = fileNames.size();
    // Four names are all listed, while five give three names and a count of 2. The count is thus
    // at least 2, and the plural "autres documents" is right whenever it appears.
    const std::size_t named = n <= kNamed ? n : kNamed - 1;
    for (std::size_t i = 0; i < named; ++i) {
        // " et " goes before the very last name only: three names are joined by ", " and then " et
        // ". With five, i + 1 stops at 3, so commas join the names and " et " comes with the
        // count.
        if (i > 0)
            text += i + 1 == n ? u" et " : u", ";
        text += Quoted(fileNames[i]);
    }
    if (named < n) {
        // Decimal digits are ASCII, so widening char by char gives valid UTF-16.
        std::string more = std::to_string(n - named);
        text += u" et " + std::u16string(more.begin(), more.end()) + u" autres documents";
    }
    text += n == 1 ? u" n'a pas été ouvert." : u" n'ont pas été ouverts.";
    text += n == 1 ? u"\nOuvrez-le avec «\u00A0Ouvrir\u00A0»." : u"\nOuvrez-les un par un avec «\u00A0Ouvrir\u00A0».";
    return text;
}
