// grafivo-cli's command line as a user meets it: help and version on every
// command, "-" for standard input and output giving the same bytes as the
// files, and every exit status with the message that goes with it. The
// tool runs as a process with its standard streams on pipes (or on a
// terminal where a row asks for one).
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GrapherDocument.h"
#include "cli/Commands.h"

namespace fs = std::filesystem;

namespace {

// Command lines are run against the real executable and judged by exit status, standard error and
// the bytes produced. The table's rows go through Expand, which puts in real paths, then Words,
// which splits them, then RunTool, which starts the process and collects an Outcome. When a row
// expects the same bytes as another command line, that twin is run as well and both results are
// compared. The fixture's folder holds the scripts and documents the rows name and is the tool's
// working folder; the output files in it are removed before each row. The last test checks the
// help texts against the Commands table.
const std::string kExamples = GRAFIVO_EXAMPLES_DIR;

// What one run left behind. Status stays -1 until the process has been collected, so a run that
// could not be set up never looks like a success.
struct Outcome {
    std::string Out, Err;
    int Status = -1;
};

// Splits a command line at spaces; no argument of the table holds one.
std::vector<std::string> Words(const std::string& line)
{
    // Splitting happens after the $ names have been replaced, so the paths of the test and example
    // folders may not contain a space either.
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        // A run of several spaces ends a word just once, so no empty arguments arise, and an empty
        // line gives no arguments at all, which is how the table runs the bare program.
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Where standard output goes.
enum class Into { Pipe, Terminal, FullDisk };

// Runs grafivo-cli in folder with input on its standard input; standard
// output goes to a pipe, a terminal or a device that is always full.
Outcome RunTool(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& input,
                Into into = Into::Pipe)
{
    const bool terminal = into == Into::Terminal;
    int in[2], out[2], err[2];
    int master = -1, slave = -1;
    if (::pipe(in) != 0 || ::pipe(err) != 0)
        return {};
    if (into == Into::FullDisk) {
        // The full device gives nothing to read back, so the reading side is a stream that ends at
        // once and the loop below treats it like any other output.
        out[0] = ::open("/dev/null", O_RDONLY); // read at once to its end
        out[1] = ::open("/dev/full", O_WRONLY);
    } else if (terminal) {
        // The child gets the slave side, which it sees as a terminal, and what it prints is read
        // from the master side.
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return {};
        out[0] = master;
        out[1] = slave;
    } else if (::pipe(out) != 0) {
        return {};
    }
    std::vector<char*> argv;
    std::string program = GRAFIVO_CLI_PATH;
    argv.push_back(program.data());
    // execv wants pointers to writable characters, so the arguments are copied. The copies and
    // program must outlive the call, and the list is finished before the fork so that the child
    // has little left to do.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child has its streams on 0, 1 and 2 by now. Without closing the originals it would
        // hold the write end of its own standard input and never see that input end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        // Relative names, such as the file "-h" or a file wrongly named "-", are then taken in the
        // test's folder. A failure leaves through _exit with 127, so the copied test process runs
        // no exit handlers and flushes no inherited buffers.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // The parent has closed its copies of the child's ends, without which the reads below would
    // not end. SIGPIPE is ignored after the fork, because an ignored signal stays ignored across
    // exec and would change how the tool itself behaves.
    Outcome o;
    std::size_t written = 0;
    int toChild = in[1];
    // With nothing to send, the pipe is closed right away and the tool meets the end of its input
    // on the first read.
    if (input.empty()) {
        ::close(toChild);
        toChild = -1;
    }
    bool outOpen = true, errOpen = true;
    // Both outputs are read as they arrive. Reading one to its end first could leave the child
    // blocked on the other once that pipe is full.
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
        // The third entry counts only while there is input left to send. Sixty seconds without any
        // event, or an error of poll, ends the loop.
        if (::poll(fds, toChild >= 0 ? 3 : 2, 60000) <= 0)
            break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // A hang-up has to be read as well, since bytes may still be waiting behind it. A
            // stream that has already ended is passed over.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || !(i == 0 ? outOpen : errOpen))
                continue;
            // Bytes are added to the stream they came from. Zero means the end, and so does an
            // error, except an interrupted call, which is tried again on the next round.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? o.Out : o.Err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                (i == 0 ? outOpen : errOpen) = false; // a terminal ends with EIO
        }
        if (toChild >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A write may take just part of the input, so written remembers where to go on. If the
            // tool has exited without reading it all, the ignored SIGPIPE turns this into an error
            // return instead of ending the tests.
            const ssize_t n = ::write(toChild, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // Closing is what tells the tool that its input is complete. A failed write closes
            // too, as there is no one left to read the rest.
            if (n < 0 || written == input.size()) {
                ::close(toChild);
                toChild = -1;
            }
        }
        if (terminal && !errOpen && outOpen) {
            // The child may be gone with the terminal left open here.
            int raw = 0;
            // Asks without waiting, so a tool that is still running goes back to being read.
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                o.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                break;
            }
        }
    }
    if (toChild >= 0)
        ::close(toChild);
    ::close(out[0]);
    ::close(err[0]);
    // A process can be collected once, so the blocking wait is for the runs where the loop has not
    // stored a status yet.
    if (o.Status < 0) {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        // A process ended by a signal has no exit status and is reported as -1, which matches no
        // row.
        o.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return o;
}

std::string ReadWhole(const fs::path& p)
{
    // A file that does not exist reads as empty, so a missing output shows up as a difference in
    // the comparison and not as an exception.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be read by the tool right after.
void WriteWhole(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The file a command line writes: its word that starts with marker.
std::string OutputFile(const std::string& arguments, const std::string& marker)
{
    // Works on a line before or after expansion, as long as the marker is in the same form: "$OUT"
    // for a row, the full path of the twin file for a twin. The first match wins, and without one
    // the result is empty.
    for (const std::string& w : Words(arguments))
        if (w.rfind(marker, 0) == 0)
            return w;
    return "";
}

// One run of the tool and what must come of it. The texts may hold the $ names in any field that
// is compared or passed on; they are replaced when the row is run.
struct Row {
    const char* Arguments; // $EX: the examples, $DIR: the fixtures; $OUT.ext: the output file
    const char* Input;     // the fixture or example whose bytes are on standard input ("": none)
    int Status;
    // Standard output (or the $OUT file): nullptr unchecked, "" empty,
    // "^text" starts with text, "=ARGUMENTS" the same bytes as what that
    // other command line writes to $TWIN.ext or, without one, to standard
    // output; anything else exactly.
    const char* Out;
    // A row states just the telling part, so it does not break when the usage text that follows
    // changes. The empty text is stricter: nothing at all may be printed.
    const char* Err; // a part of standard error; "" none at all
    Into Stdout = Into::Pipe;
};

// To read a row, take "render $EX/welcome.crb - --format svg": it must exit 0, stay silent on
// standard error, and print what the twin writes to $TWIN.svg. Rows that fail with an $OUT file
// often leave the output unchecked, because the missing file is checked for every failing row.
// Fields count from 0: the document has 4 curves, so curves.1 is the second and curves.4 the first
// that does not exist.
const Row kRows[] = {
    // Help and version, of the program and of every command, wherever they stand.
    {"--help", "", 0, "^usage: grafivo-cli COMMAND", ""},
    {"-h", "", 0, "^usage: grafivo-cli COMMAND", ""},
    {"--version", "", 0, "grafivo-cli 1.001\n", ""},
    {"", "", 64, "", "usage: grafivo-cli COMMAND"},
    {"frobnicate", "", 64, "", "grafivo-cli: unknown command 'frobnicate'"},
    {"--frobnicate run", "", 64, "", "unknown option --frobnicate"},
    {"--frobnicate --help", "", 0, "^usage: grafivo-cli COMMAND", ""},
    {"frobnicate --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"run --help", "", 0, "^usage: grafivo-cli run FILE|- [OPTION]...\n", ""},
    {"run -h", "", 0, "^usage: grafivo-cli run ", ""},
    {"run --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"run a.gfs b.gfs --bogus --scale -h", "", 0, "^usage: grafivo-cli run ", ""},
    {"info --help", "", 0, "^usage: grafivo-cli info DOC.crb|- [OPTION]...\n", ""},
    {"info -h", "", 0, "^usage: grafivo-cli info ", ""},
    {"info --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"info --field --bogus --help", "", 0, "^usage: grafivo-cli info ", ""},
    {"convert --help", "", 0, "^usage: grafivo-cli convert IN.crb|- OUT.crb|-\n", ""},
    {"convert -h", "", 0, "^usage: grafivo-cli convert ", ""},
    {"convert --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"convert x.crb --timeout never -h", "", 0, "^usage: grafivo-cli convert ", ""},
    {"render --help", "", 0, "^usage: grafivo-cli render [DOC.crb|-] OUT.png|OUT.svg|OUT.pdf|- [OPTION]...\n", ""},
    {"render -h", "", 0, "^usage: grafivo-cli render ", ""},
    {"render --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"render --size 0x0 --view 4d --help", "", 0, "^usage: grafivo-cli render ", ""},
    {"animate --help", "", 0, "^usage: grafivo-cli animate DOC.crb|- OUT.gif|- [OPTION]...\n", ""},
    {"animate -h", "", 0, "^usage: grafivo-cli animate ", ""},
    {"animate --version", "", 0, "grafivo-cli 1.001\n", ""},
    {"animate a b c d -h", "", 0, "^usage: grafivo-cli animate ", ""},
    // After "--" every argument is a file: here one named "-h".
    {"run -- -h", "", 0, "^error: 0 Pas d'erreur.\nkind: 0x1\n", ""},

    // "-" in: the same as the file.
    {"run -", "$DIR/line.gfs", 0, "=run $DIR/line.gfs", ""},
    {"info -", "$EX/welcome.crb", 0, "=info $EX/welcome.crb", ""},
    {"info - --field curves.1.script", "$EX/welcome.crb", 0, "=info $EX/welcome.crb --field=curves.1.script", ""},
    {"convert - $OUT.crb", "$EX/welcome.crb", 0, "=convert $EX/welcome.crb $TWIN.crb", ""},
    {"render - $OUT.png", "$EX/welcome.crb", 0, "=render $EX/welcome.crb $TWIN.png", ""},
    {"render $OUT.png --script -", "$DIR/line.gfs", 0, "=render $TWIN.png --script $DIR/line.gfs", ""},
    {"animate - $OUT.gif --frames 2", "$EX/spin.crb", 0, "=animate $EX/spin.crb $TWIN.gif --frames 2", ""},
    // "-" out: the same bytes as the file, and no file named "-".
    {"convert $EX/welcome.crb -", "", 0, "=convert $EX/welcome.crb $TWIN.crb", ""},
    {"convert - -", "$EX/welcome.crb", 0, "=convert $EX/welcome.crb $TWIN.crb", ""},
    {"render $EX/welcome.crb -", "", 0, "=render $EX/welcome.crb $TWIN.png", ""},
    {"render $EX/welcome.crb - --size=120x90 --scale 2", "", 0,
     "=render $EX/welcome.crb $TWIN.png --size 120x90 --scale 2", ""},
    {"render $EX/welcome.crb - --format svg", "", 0, "=render $EX/welcome.crb $TWIN.svg", ""},
    {"render $EX/welcome.crb $OUT.pdf", "", 0, "^%PDF-", ""},
    {"render $EX/welcome.crb - --format pdf", "", 0, "^%PDF-", ""},
    {"render - - --format svg", "$EX/welcome.crb", 0, "=render $EX/welcome.crb $TWIN.svg", ""},
    {"animate $EX/spin.crb - --frames 3", "", 0, "=animate $EX/spin.crb $TWIN.gif --frames 3", ""},
    // Binary output is not written to a terminal; text is.
    {"render $EX/welcome.crb -", "", 1, "", "standard output: is a terminal, a PNG picture is not written",
     Into::Terminal},
    {"convert $EX/welcome.crb -", "", 1, "", "standard output: is a terminal, a document is not written",
     Into::Terminal},
    {"animate $EX/spin.crb - --frames 1", "", 1, "", "is a terminal, a GIF animation is not written", Into::Terminal},
    {"render $EX/welcome.crb - --format svg", "", 0, "^<?xml", "", Into::Terminal},
    // Output that cannot be written is a failure, even of the help.
    {"--help", "", 1, "", "grafivo-cli: standard output: No space left on device\n", Into::FullDisk},
    {"render --version", "", 1, "", "grafivo-cli: standard output: No space left on device\n", Into::FullDisk},
    {"info $EX/welcome.crb", "", 1, "", "grafivo-cli info: standard output: No space left on device\n", Into::FullDisk},
    {"run -", "$DIR/line.gfs", 1, "", "grafivo-cli run: standard output: No space left on device\n", Into::FullDisk},
    {"render $EX/welcome.crb -", "", 1, "", "render: standard output: cannot write it: No space left on device\n",
     Into::FullDisk},
    {"convert $EX/welcome.crb -", "", 1, "", "convert: standard output: No space left on device\n", Into::FullDisk},
    {"animate $EX/spin.crb - --frames 1", "", 1, "", "animate: standard output: cannot write it: No space left",
     Into::FullDisk},

    // info's one field, by the JSON's keys.
    {"info $EX/welcome.crb --field format", "", 0, "1\n", ""},
    {"info $EX/welcome.crb --field version", "", 0, "7\n", ""},
    {"info $EX/welcome.crb --field curves", "", 0, "4\n", ""},
    {"info $EX/welcome.crb --field curves.0.name", "", 0, "Sinus\n", ""},
    {"info $EX/welcome.crb --field curves.0.t", "", 0, "3\n", ""},
    {"info $EX/welcome.crb --field curves.0.t.0", "", 0, "10\n", ""},
    {"info $EX/welcome.crb --field bounds.XMin", "", 0, "-6\n", ""},
    {"info $EX/welcome.crb --field view", "", 0, "2d\n", ""},
    {"info $EX/welcome.crb --field grid", "", 0, "true\n", ""},
    {"info $EX/welcome.crb --field rotation.2", "", 0, "0\n", ""},
    {"info $EX/welcome.crb --field offset", "", 0, "3\n", ""},
    {"info $EX/welcome.crb --field bounds", "", 0, "XMin\nXMax\nXPas\nYMin\nYMax\nYPas\nMMin\nMMax\nMPas\n", ""},
    {"info $DIR/quoted.crb --field curves.0.script", "", 0, "a \"b\"\tc\n", ""},
    {"info $DIR/quoted.crb --field curves.0.name", "", 0, "\n", ""},

    // 1: the command failed, naming the file and the reason.
    {"info $DIR/missing.crb", "", 1, "", "grafivo-cli info: $DIR/missing.crb: no such file or folder\n"},
    {"info -", "$DIR/line.gfs", 1, "", "grafivo-cli info: standard input: not a Grafivo document"},
    {"render - $OUT.png", "$DIR/line.gfs", 1, "", "grafivo-cli render: standard input: not a Grafivo document"},
    {"animate - -", "$DIR/line.gfs", 1, "", "grafivo-cli animate: standard input: not a Grafivo document"},
    {"convert - -", "$DIR/line.gfs", 1, "", "grafivo-cli convert: standard input: not a Grafivo document"},
    {"convert - $DIR/none/x.crb", "$EX/welcome.crb", 1, "", "convert: $DIR/none/x.crb: no such file or folder"},
    {"run $DIR/missing.gfs", "", 1, "", "grafivo-cli run: $DIR/missing.gfs: No such file or directory\n"},
    {"render $OUT.png --script $DIR/missing.gfs", "", 1, "", "render: $DIR/missing.gfs: cannot read it: No such file"},
    {"render $EX/welcome.crb $DIR/none/out.png", "", 1, "", "render: $DIR/none/out.png: cannot write it: No such file"},
    {"animate $EX/spin.crb $DIR/none/out.gif --frames 1", "", 1, "", "animate: $DIR/none/out.gif: cannot write it: "},
    {"info $EX/welcome.crb --field curves.4", "", 1, "", "grafivo-cli info: $EX/welcome.crb has no field 'curves.4'\n"},
    {"info - --field bounds.xmin", "$EX/welcome.crb", 1, "", "info: standard input has no field 'bounds.xmin'\n"},

    // 2: a script error, and nothing written.
    {"run -", "$DIR/broken.gfs", 2, "^error: 6 Expression attendue\nposition: 7\n", ""},
    {"run - --section [Init]", "$DIR/line.gfs", 2, "^error: 4 Section inexistante.\n", ""},
    {"render $OUT.png --script -", "$DIR/broken.gfs", 2, nullptr,
     "grafivo-cli render: standard input: curve 1: line 1, column 8: Expression attendue\n"},
    {"render $OUT.png --script $DIR/line.gfs --script $DIR/broken.gfs", "", 2, nullptr,
     "render: $DIR/broken.gfs: curve 2: line 1, column 8: Expression attendue\n"},
    // A document's own curves are drawn as the window draws them: one that
    // does not compile, or whose [Init] fails, not at all, and that is no error.
    {"render $DIR/broken.crb -", "", 0, "=render $DIR/good.crb $TWIN.png", ""},
    {"animate - $OUT.gif --frames 2", "$DIR/broken.crb", 0, "^GIF89a", ""},

    // 3: the time limit, and nothing written, not even to standard output.
    {"run - --timeout 0.2", "$DIR/endless.gfs", 3, "",
     "grafivo-cli run: stopped by --timeout 0.2 s while running standard input: the command did not finish and "
     "standard output was not written\n"},
    {"render - --script $DIR/endless.gfs --timeout 0.2", "", 3, "",
     "stopped by --timeout 0.2 s while compiling the scripts: the command did not finish and standard output was not "
     "written\n"},
    {"render $OUT.png --script - --timeout=0.2", "$DIR/endless.gfs", 3, nullptr, "render: stopped by --timeout 0.2 s"},

    // 64: a command line that cannot be understood, with the command's usage.
    {"run", "", 64, "", "grafivo-cli run: needs FILE|-\nusage: grafivo-cli run "},
    {"run - extra", "", 64, "", "grafivo-cli run: too many files: extra\nusage: grafivo-cli run "},
    {"run - --bogus", "", 64, "", "grafivo-cli run: unknown option --bogus\nusage: grafivo-cli run "},
    {"run - --help=yes", "", 64, "", "run: --help takes no value\n"},
    {"run - --set", "", 64, "", "run: --set needs NAME=VALUE\nusage: "},
    {"run - --set zz=1", "$DIR/line.gfs", 64, "", "run: the script has no variable zz\n"},
    {"run - --timeout soon", "", 64, "", "run: --timeout wants a number of seconds from 0 up, not 'soon'\n"},
    {"info", "", 64, "", "grafivo-cli info: needs DOC.crb|-\nusage: grafivo-cli info "},
    {"info a.crb --field", "", 64, "", "info: --field needs NAME\nusage: grafivo-cli info "},
    {"convert a.crb", "", 64, "", "grafivo-cli convert: needs IN.crb|- OUT.crb|-\nusage: grafivo-cli convert "},
    {"render", "", 64, "", "grafivo-cli render: needs [DOC.crb|-] OUT.png"},
    {"render a.crb b.png c.png", "", 64, "", "render: too many files: c.png\nusage: grafivo-cli render "},
    {"render - $OUT.png --script -", "$EX/welcome.crb", 64, nullptr, "render: only one input can be standard input"},
    {"render $OUT.png --script - --script -", "$DIR/line.gfs", 64, nullptr, "render: only one input can be"},
    {"render $OUT.png --format gif", "", 64, nullptr, "render: --format needs png, svg or pdf\nusage: "},
    {"render $OUT.svg --scale 2", "", 64, nullptr, "render: --scale is for PNG pictures"},
    {"animate $EX/spin.crb", "", 64, "", "animate: needs DOC.crb|- OUT.gif|-\nusage: grafivo-cli animate "},
    {"animate $EX/spin.crb $OUT.gif --fps 0", "", 64, nullptr, "animate: --fps needs a whole number from 1 to 100"},
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name, so tests of this fixture running at the same time do
        // not remove each other's files.
        folder_ =
            fs::path(::testing::TempDir()) /
            ("grafivo_command_line_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left before the fixtures are written.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        WriteWhole(folder_ / "line.gfs", "y = 2*x + 1;\n");
        // A script whose name looks like an option. The row "run -- -h" finds it by its relative
        // name because the tool runs in this folder.
        WriteWhole(folder_ / "-h", "y = 1;\n");
        WriteWhole(folder_ / "broken.gfs", "x = 1 +\n 2;");
        // The loop in [Init] never ends, so the time limit is the only thing that stops a run of
        // this script.
        WriteWhole(folder_ / "endless.gfs", "[Init]{ while(1){} }\n[body]{ y = x; }\n");
        GrapherDocument broken;
        GrapherCurveRecord good, deep, wrong;
        good.Name = "good";
        good.Source = "y = x;";
        deep.Name = "deep";
        // An [Init] that runs itself compiles but fails when it is executed. Together with the
        // next curve, which does not compile, it covers both ways a curve of a document can end up
        // not drawn.
        deep.Source = "[Init]{ exec [Init]; } y = 1;";
        wrong.Name = "wrong";
        wrong.Source = "y = x +;";
        broken.Curves = {good, deep, wrong};
        // A fatal failure in SetUp keeps the test body from running, so rows are not judged
        // against fixtures that were never written.
        ASSERT_TRUE(WriteGrapherDocument((folder_ / "broken.crb").c_str(), broken).Ok());
        // The same without the curves that draw nothing; the colours stay.
        GrapherDocument alone = broken;
        // Cut down from the copy, so everything but the list of curves is equal in the two
        // documents and their pictures can be compared byte for byte.
        alone.Curves = {good};
        ASSERT_TRUE(WriteGrapherDocument((folder_ / "good.crb").c_str(), alone).Ok());
        GrapherDocument quoted;
        GrapherCurveRecord q;
        q.Name = "";
        // Quotes and a tab would be escaped inside JSON. The row that asks for this one field
        // expects them as they are, followed by a newline, and for the empty name just the
        // newline.
        q.Source = "a \"b\"\tc";
        quoted.Curves = {q};
        ASSERT_TRUE(WriteGrapherDocument((folder_ / "quoted.crb").c_str(), quoted).Ok());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Expand(const std::string& text) const
    {
        // $OUT and $TWIN stand for paths without an extension, so "$OUT.png" becomes the file
        // out.png in the test's folder. Text without any of the names comes back unchanged, so
        // expanding a line twice does no harm.
        return Replace(Replace(Replace(Replace(text, "$EX", kExamples), "$DIR", folder_.string()), "$OUT",
                               (folder_ / "out").string()),
                       "$TWIN", (folder_ / "twin").string());
    }
    // What a command line wrote: its $OUT (or $TWIN) file, else standard output.
    std::string Result(const std::string& arguments, const char* marker, const Outcome& o) const
    {
        // For "render - $OUT.png" this reads out.png; for "render $EX/welcome.crb -" no word
        // starts with the marker, and what was printed is the result.
        const std::string file = OutputFile(arguments, marker);
        return file.empty() ? o.Out : ReadWhole(Expand(file));
    }

    fs::path folder_;
};

TEST_F(CommandLine, EveryRowGivesItsStatusOutputAndMessage)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string("grafivo-cli ") + row.Arguments + (*row.Input ? std::string(" < ") + row.Input : ""));
        fs::remove(folder_ / "out.png");
        // A file from an earlier row would otherwise count as written by this one, and fail the
        // check that a failing command leaves nothing.
        for (const char* ext : {".crb", ".png", ".svg", ".pdf", ".gif"}) {
            fs::remove(folder_ / (std::string("out") + ext));
            fs::remove(folder_ / (std::string("twin") + ext));
        }
        // Fixtures and examples are read here and sent through the pipe, so the tool sees the
        // bytes but never the name, which is why its messages say "standard input".
        const std::string input = *row.Input ? ReadWhole(Expand(row.Input)) : std::string();
        const Outcome o = RunTool(folder_, Words(Expand(row.Arguments)), input, row.Stdout);
        EXPECT_EQ(o.Status, row.Status) << o.Err;
        const std::string err = Expand(row.Err);
        // An empty text would be found in any output, so expecting silence needs its own
        // comparison.
        if (err.empty()) {
            EXPECT_EQ(o.Err, "");
        } else {
            EXPECT_NE(o.Err.find(err), std::string::npos) << o.Err;
        }
        // Asked of all refused command lines, even where the row names just the first part of the
        // message.
        if (row.Status == 64) {
            EXPECT_NE(o.Err.find("usage: grafivo-cli"), std::string::npos) << o.Err;
        }
        // A failure or a stop is one line (a script error: one per curve).
        if (row.Status == 1 || row.Status == 3) {
            // Counts newlines, so the message has to end with one and may not be followed by the
            // usage. Script errors, status 2, are left out because several curves may each report
            // one.
            EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << "one line: " << o.Err;
        }
        if (row.Status != 0) {
            // A row without $OUT gives an empty path here, which does not exist, so the check then
            // holds by itself.
            EXPECT_FALSE(fs::exists(Expand(OutputFile(row.Arguments, "$OUT")))) << "nothing written";
        }
        // A dash has to mean a standard stream; taken as a name, it would have created this file
        // in the tool's working folder.
        EXPECT_FALSE(fs::exists(folder_ / "-"));

        const std::string result = Result(row.Arguments, "$OUT", o);
        if (row.Out == nullptr)
            continue;
        const std::string expected = Expand(row.Out);
        // The twin is run fresh with no input and its output on a pipe, whatever the row itself
        // used, so it serves as the plain form of the same command.
        if (expected.rfind("=", 0) == 0) {
            const std::string twin = expected.substr(1);
            const Outcome t = RunTool(folder_, Words(twin), "");
            // A twin that fails has no bytes worth comparing, so the test stops here and shows
            // what the twin complained about.
            ASSERT_EQ(t.Status, 0) << twin << ": " << t.Err;
            // The twin's line is already expanded, so its output file is looked for by the full
            // path and not by "$TWIN".
            const std::string twinResult = Result(twin, (folder_ / "twin").c_str(), t);
            // Two empty results would be equal, so the comparison below proves something only when
            // the twin produced bytes.
            EXPECT_GT(twinResult.size(), 0u);
            // Compared as a plain condition, so a mismatch reports the two sizes instead of
            // printing whole pictures or documents.
            EXPECT_TRUE(result == twinResult)
                << "differs from " << twin << ": " << result.size() << " and " << twinResult.size() << " bytes";
        } else if (expected.rfind("^", 0) == 0) {
            // The caret is not part of the text: "^%PDF-" has 6 characters, and the first 5 of the
            // result are compared with "%PDF-". A shorter result is taken whole and simply
            // differs.
            EXPECT_EQ(result.substr(0, expected.size() - 1), expected.substr(1));
        } else {
            EXPECT_EQ(result, expected);
        }
    }
}

// Every command's usage lists each of its options and the common ones,
// and the exit statuses.
TEST_F(CommandLine, EachUsageListsItsOptionsAndTheExitStatuses)
{
    for (const CliCommand& c : Commands) {
        SCOPED_TRACE(c.Name);
        const Outcome o = RunTool(folder_, {c.Name, "--help"}, "");
        ASSERT_EQ(o.Status, 0);
        // The two spaces before and the one after tie the match to an entry of the list, so a
        // longer option that merely begins with the same letters does not count. The common
        // options below are looked for anywhere in the text.
        for (const CliOption& option : c.Options)
            EXPECT_NE(o.Out.find(std::string("  ") + option.Name + " "), std::string::npos) << option.Name;
        for (const CliOption& option : CommonOptions)
            EXPECT_NE(o.Out.find(option.Name), std::string::npos) << option.Name;
        EXPECT_NE(o.Out.find("0 success, 1 failed, 2 a script error, 3 time limit, 64 usage"), std::string::npos);
    }
    // The general help is held against the same table, so a command added there and left out of
    // the help fails here.
    const Outcome program = RunTool(folder_, {"--help"}, "");
    for (const CliCommand& c : Commands)
        EXPECT_NE(program.Out.find(std::string("  ") + c.Name + " "), std::string::npos) << c.Name;
}

} // namespace
