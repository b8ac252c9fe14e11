// The program's command line read into what it asks for, the sentence about
// the documents it did not open, and documents read from a stream.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/CommandLine.h"
#include "app/GrapherDocument.h"
#include "platform/PlatformTypes.h"

namespace {

using Words = std::vector<std::string>;

std::string U8(const std::u16string& s) { return WideToUtf8(s); }

// Each row is one argument list without the program name, passed to the ParseCommandLine overload
// that takes a list. The first deciding argument wins: "--help" before "--bogus" gives help, while
// "-x" before "--help" gives a mistake about "-x".
TEST(ProgramCommandLineTest, ArgumentsAreReadIntoDocumentsToolkitOptionsAndAnswers)
{
    struct Row {
        Words args;
        CommandLineAction action;
        Words documents, platform;
        // The reason is compared with this text as a whole, so rewording a message in the parser
        // means changing its row here too.
        const char* mistake; // part of the reason, for COMMAND_LINE_MISTAKE
    };
    const Row rows[] = {
        {{}, COMMAND_LINE_RUN, {}, {}, ""},
        {{"a.crb"}, COMMAND_LINE_RUN, {"a.crb"}, {}, ""},
        {{"a.crb", "b.crb"}, COMMAND_LINE_RUN, {"a.crb", "b.crb"}, {}, ""},
        {{"-"}, COMMAND_LINE_RUN, {"-"}, {}, ""},
        {{"--help"}, COMMAND_LINE_HELP, {}, {}, ""},
        {{"-h"}, COMMAND_LINE_HELP, {}, {}, ""},
        {{"a.crb", "--help", "--bogus"}, COMMAND_LINE_HELP, {}, {}, ""},
        {{"--version"}, COMMAND_LINE_VERSION, {}, {}, ""},
        {{"a.crb", "--version"}, COMMAND_LINE_VERSION, {}, {}, ""},
        {{"--bogus"}, COMMAND_LINE_MISTAKE, {}, {}, "unknown option '--bogus'"},
        {{"-x", "--help"}, COMMAND_LINE_MISTAKE, {}, {}, "unknown option '-x'"},
        {{"-help"}, COMMAND_LINE_MISTAKE, {}, {}, "unknown option '-help'"},
        // The toolkit's options, with their values, in one or two dashes
        // and joined by "=", are kept apart from the documents.
        {{"-platform", "offscreen", "a.crb"}, COMMAND_LINE_RUN, {"a.crb"}, {"-platform", "offscreen"}, ""},
        {{"a.crb", "--platform", "xcb"}, COMMAND_LINE_RUN, {"a.crb"}, {"--platform", "xcb"}, ""},
        {{"-style=Fusion", "-reverse", "-"}, COMMAND_LINE_RUN, {"-"}, {"-style=Fusion", "-reverse"}, ""},
        {{"-style", "Fusion", "-session", "s1"}, COMMAND_LINE_RUN, {}, {"-style", "Fusion", "-session", "s1"}, ""},
        // A toolkit option's value is taken as it stands, even "--help".
        {{"-qwindowtitle", "--help"}, COMMAND_LINE_RUN, {}, {"-qwindowtitle", "--help"}, ""},
        {{"-platform"}, COMMAND_LINE_MISTAKE, {}, {}, "option '-platform' needs a value"},
        {{"-platformx", "offscreen"}, COMMAND_LINE_MISTAKE, {}, {}, "unknown option '-platformx'"},
        {{"-reverse=1"}, COMMAND_LINE_MISTAKE, {}, {}, "unknown option '-reverse=1'"},
        // "--" ends the options; "-" stays standard input after it.
        {{"--", "-odd.crb", "--help", "-"}, COMMAND_LINE_RUN, {"-odd.crb", "--help", "-"}, {}, ""},
        {{"a.crb", "--", "--"}, COMMAND_LINE_RUN, {"a.crb", "--"}, {}, ""},
        {{""}, COMMAND_LINE_RUN, {""}, {}, ""},
    };
    for (const Row& row : rows) {
        std::string shown;
        // The brackets make an empty argument visible in a failure message: a row holding one
        // empty string shows "[] ", and a row without arguments shows nothing.
        for (const std::string& a : row.args)
            shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(row.args);
        EXPECT_EQ(line.Action, row.action);
        // The two lists are compared only when the program is to run. A row such as "a.crb
        // --version" therefore leaves its lists empty without claiming that the parser found no
        // document.
        if (row.action == COMMAND_LINE_RUN) {
            EXPECT_EQ(line.Documents, row.documents);
            EXPECT_EQ(line.PlatformOptions, row.platform);
        }
        if (row.action == COMMAND_LINE_MISTAKE)
            EXPECT_EQ(line.Mistake, row.mistake);
        else
            EXPECT_EQ(line.Mistake, "");
    }
}

TEST(ProgramCommandLineTest, TheProgramNameComesFromTheFirstArgument)
{
    const char* argv[] = {"/opt/bin/grafivo", "-platform", "offscreen", "a.crb", nullptr};
    // The count of 4 leaves out the closing null pointer, as main's argc does. The program name is
    // split off, so it must not turn up among the documents.
    const CommandLine line = ParseCommandLine(4, argv);
    EXPECT_EQ(line.ProgramName, "/opt/bin/grafivo");
    EXPECT_EQ(line.Documents, Words{"a.crb"});
    EXPECT_EQ(line.PlatformOptions, (Words{"-platform", "offscreen"}));
    // With a count of zero there is no first argument to take the name from, and argv + 4 points
    // at the null entry. The name then falls back to "grafivo".
    EXPECT_EQ(ParseCommandLine(0, argv + 4).ProgramName, "grafivo");
}

TEST(ProgramCommandLineTest, TheUsageNamesEveryOptionWhatTheDashMeansAndTheExitStatuses)
{
    const std::string usage = UsageText();
    // The spaces around the short needles matter. A bare "-" would be found inside "--help" and a
    // bare "0" inside any number, whereas "  -  " and "  0  " match only an entry standing in its
    // own column.
    for (const char* needle : {"usage: grafivo", "--help", "-h,", "--version", "DOCUMENT.crb", "  -  ",
                               "standard input", "  --  ", "-platform", "exit status", "  0  ", "  1  ", "  64  "})
        EXPECT_NE(usage.find(needle), std::string::npos) << needle;
}

TEST(ProgramCommandLineTest, TheDocumentsNotOpenedAreNamedUpToFour)
{
    // Up to four names are all written out, the last joined by "et". From five on, three are
    // written and the rest counted: b, c, d, e, f give three names and "2 autres documents". The
    // verb and the advice also change between one document and several.
    struct Row {
        std::vector<std::u16string> names;
        const char* text;
    };
    const Row rows[] = {
        {{u"b.crb"},
         "Grafivo n'ouvre qu'un document à la fois\u00A0: «\u00A0b.crb\u00A0» n'a pas été ouvert.\n"
         "Ouvrez-le avec «\u00A0Ouvrir\u00A0»."},
        {{u"b.crb", u"entrée standard"},
         "Grafivo n'ouvre qu'un document à la fois\u00A0: «\u00A0b.crb\u00A0» et «\u00A0entrée standard\u00A0» "
         "n'ont pas été ouverts.\nOuvrez-les un par un avec «\u00A0Ouvrir\u00A0»."},
        {{u"b", u"c", u"d", u"e"},
         "Grafivo n'ouvre qu'un document à la fois\u00A0: «\u00A0b\u00A0», «\u00A0c\u00A0», «\u00A0d\u00A0» et "
         "«\u00A0e\u00A0» n'ont pas été ouverts.\nOuvrez-les un par un avec «\u00A0Ouvrir\u00A0»."},
        {{u"b", u"c", u"d", u"e", u"f"},
         "Grafivo n'ouvre qu'un document à la fois\u00A0: «\u00A0b\u00A0», «\u00A0c\u00A0», «\u00A0d\u00A0» et 2 "
         "autres documents n'ont pas été ouverts.\nOuvrez-les un par un avec «\u00A0Ouvrir\u00A0»."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(U8(UnopenedDocumentsText(row.names)), row.text);
}

// --- documents from a stream -------------------------------------------------------

TEST(ProgramCommandLineTest, AStreamIsReadToItsEndAndLeftOpen)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const std::string sent = "CRB and whatever follows";
    // The 24 bytes are written before anyone reads, which works because they fit in the pipe's
    // buffer. Closing the write end afterwards is what gives the reader an end of stream; left
    // open, the read would wait for more.
    ASSERT_EQ(write(p[1], sent.data(), sent.size()), ssize_t(sent.size()));
    close(p[1]);
    // The old content shows that the read replaces the vector rather than appending to it: 1, 2, 3
    // must be gone afterwards.
    std::vector<unsigned char> bytes = {1, 2, 3};
    EXPECT_EQ(ReadGrapherDocumentStream(p[0], bytes), DOC_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), sent);
    EXPECT_NE(fcntl(p[0], F_GETFD), -1) << "the descriptor is the caller's to close";
    close(p[0]);
}

TEST(ProgramCommandLineTest, ATerminalOrAClosedStreamIsRefusedWithoutWaiting)
{
    std::vector<unsigned char> bytes = {7};
    EXPECT_EQ(ReadGrapherDocumentStream(-1, bytes), DOC_ERR_READ);
    // A pseudo-terminal stands for a user's terminal. O_NOCTTY keeps it from becoming the
    // controlling terminal of the test process, and grantpt and unlockpt have to succeed before
    // the other end can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no terminal to be had";
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Nobody types into this terminal, so a reader that tried to read before checking the
    // descriptor would hang here instead of failing.
    EXPECT_EQ(ReadGrapherDocumentStream(terminal, bytes), DOC_ERR_NOT_A_FILE);
    EXPECT_EQ(bytes, std::vector<unsigned char>{7}) << "nothing is delivered on a failure";
    close(terminal);
    close(master);
}

TEST(ProgramCommandLineTest, AStreamLargerThanAnyDocumentIsRefused)
{
    // Once the read end is closed, the writer's next write would raise SIGPIPE and end the whole
    // test program. With the signal ignored, write returns -1 and the writer's loop stops.
    std::signal(SIGPIPE, SIG_IGN);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // A writer that would go on without end, as /dev/zero does.
    std::thread writer([fd = p[1]] {
        std::vector<char> block(1 << 16, 0);
        while (write(fd, block.data(), block.size()) > 0) {}
        close(fd);
    });
    std::vector<unsigned char> bytes;
    EXPECT_EQ(ReadGrapherDocumentStream(p[0], bytes), DOC_ERR_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    // The read end must be closed before the join. The writer may be blocked on a full pipe, and
    // only the closing makes its write fail so that the thread can end.
    close(p[0]);
    writer.join();
}

} // namespace
