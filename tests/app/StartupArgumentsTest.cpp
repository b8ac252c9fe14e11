// The program's start from its command line, headless: the arguments are
// read as main reads them, what needs no window is answered, and otherwise
// the main dialog opens the way the program opens it (with its recovery
// copy) on the documents named, with standard input from a pipe. Every
// message box shown on the way is kept.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GrapherDocument.h"
#include "app/RecoveryStore.h"
#include "curves/Curve.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"

namespace fs = std::filesystem;

namespace {

// Argument lists are parsed into a CommandLine, a dialog is opened from it through OpenWith, and
// the curves, title, path, message boxes and recovery copy are compared with what a row expects.
// The fixture redirects the state folder and the message boxes before a test body runs, so
// recovery files land in the test's folder and boxes are answered without a user. Standard input
// is a pipe filled and closed for writing beforehand. LeaveCopy plants a recovery file, which must
// be there before OpenWith, since the offer to restore it comes while the dialog opens.
std::string U8(const std::u16string& s) { return WideToUtf8(s); }

// A document of one curve per script, each named after its position's letter.
Bytes DocumentOf(std::initializer_list<const char*> scripts)
{
    GrapherDocument doc;
    char name = 'a';
    for (const char* s : scripts) {
        GrapherCurveRecord rec;
        rec.Source = s;
        // The post-increment gives the first script the name "a", the second "b", and so on, so
        // two scripts make curves "a" and "b".
        rec.Name = std::string(1, name++);
        doc.Curves.push_back(rec);
    }
    return SerializeGrapherDocument(doc);
}

// What a stream given as standard input holds, read from a pipe.
int PipeHolding(const Bytes& bytes)
{
    int p[2];
    if (pipe(p) != 0)
        return -1;
    // Nobody reads the pipe yet, so the bytes have to fit in its buffer, or this write would
    // block. A short write counts as a failure and gives -1, like a pipe that could not be made.
    if (!bytes.empty() && write(p[1], bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return -1;
    // With the write end closed, a reader meets the end of the stream after the last byte instead
    // of waiting for more. The caller owns the read end that is returned and closes it.
    close(p[1]);
    return p[0];
}

std::string ReadAll(std::FILE* f)
{
    // The stream has just been written and stands at its end. Going back to the start also makes
    // the switch from writing to reading that a stdio update stream requires.
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

class StartupTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the same variable.
        oldState = old ? old : "";
        // Has to come before a dialog is opened, so that the recovery store works below the test's
        // folder, where StateFolder() points, and not in the user's own state.
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        boxes.clear();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(U8(r.Text));
            // A box that can only be acknowledged gets OK whatever the test chose; any other kind
            // gets the current value of answer, read at the moment the box is shown.
            return r.Kind == MESSAGE_OK ? int(ANSWER_OK) : answer;
        });
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        // The handler set in SetUp captures this, so it has to be replaced before the fixture
        // object is gone.
        InstallTestMessageBoxAnswers();
        setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    }

    // The dialog as the program makes it once the command line was taken.
    CMainDialog& OpenWith(const CommandLine& line, int inputFd)
    {
        app = std::make_unique<CGrapherApp>();
        // The order follows the program's start: the application holds the command line and the
        // input descriptor before the dialog is built on it, and knows its main window before that
        // window is created.
        app->TakeCommandLine(line, inputFd);
        dialog = std::make_unique<CMainDialog>(*app);
        dialog->SplashMinimumMs = 0;
        dialog->Interactive = true;
        app->SetMainWindow(dialog.get());
        // An ASSERT cannot stand here, because it returns without a value and this function
        // returns a reference.
        EXPECT_TRUE(dialog->CreateTopLevel(nullptr));
        // Callers look at the boxes, curves and title as soon as this returns, so the flush
        // belongs here and not in each test.
        TestFlush();
        return *dialog;
    }

    std::vector<std::string> Scripts() const
    {
        std::vector<std::string> s;
        // Curves are numbered from 1, so the loop includes Count() itself; with two curves it
        // reads positions 1 and 2.
        for (int i = 1; i <= app->curves.Count(); ++i)
            s.push_back(U8(app->curves.CurveAt(i)->Source));
        return s;
    }

    fs::path StateFolder() const { return folder / "state" / "Grafivo"; }

    std::vector<std::string> boxes;
    // Cancel unless a test changes it, so a question nobody expected is declined. It is used for
    // boxes that are not plain OK boxes.
    int answer = ANSWER_CANCEL;
    std::string oldState;
};

TEST_F(StartupTest, EachCommandLineStartsTheProgramAsItSays)
{
    const Bytes docA = DocumentOf({"y=x;", "y=-x;"});
    const Bytes docB = DocumentOf({"y=2;"});
    const Bytes piped = DocumentOf({"y=x*x;"});
    WriteFileBytes(folder / "a.crb", docA);
    WriteFileBytes(folder / "b.crb", docB);
    WriteFileBytes(folder / "-odd.crb", docB);
    const std::string a = (folder / "a.crb").string(), b = (folder / "b.crb").string();
    const std::string missing = (folder / "missing.crb").string();
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'};
    const std::string usage = "usage: grafivo";

    // One start of the program. Rows with an exit status of 0 or more end after their printed text
    // is checked, so their window fields are left empty.
    struct Row {
        const char* what;
        std::vector<std::string> args;
        Bytes input;          // standard input
        int exit;             // -1: the window opens
        std::string out, err; // part of what is printed; "" when nothing is
        std::vector<std::string> scripts;
        std::string path; // the document's path once up
        std::string title;
        bool unsaved;
        std::vector<std::vector<std::string>> boxes; // parts of each box, in order
    };
    // Two files trace like this: AnswerCommandLine gives -1, a.crb opens with its two curves, and
    // one box must contain both listed parts, the name b.crb and the reason. Scripts of {""} mean
    // one curve with an empty source, while {} means no curve at all, which is how a failed
    // opening differs from a start without arguments.
    const std::vector<Row> rows = {
        {"no arguments: one empty curve", {}, {}, -1, "", "", {""}, "", "Grafivo", false, {}},
        {"a file", {a}, {}, -1, "", "", {"y=x;", "y=-x;"}, a, "Grafivo : a.crb", false, {}},
        {"two files: the first opens, the other is named",
         {a, b},
         {},
         -1,
         "",
         "",
         {"y=x;", "y=-x;"},
         a,
         "Grafivo : a.crb",
         false,
         {{"«\u00A0b.crb\u00A0» n'a pas été ouvert", "un document à la fois"}}},
        {"a missing file: the reason, and no curve",
         {missing},
         {},
         -1,
         "",
         "",
         {},
         "",
         "Grafivo",
         false,
         {{"Impossible d'ouvrir «\u00A0missing.crb\u00A0».", "n'existe pas"}}},
        {"a missing file first: its reason, then the one not opened",
         {missing, b},
         {},
         -1,
         "",
         "",
         {},
         "",
         "Grafivo",
         false,
         {{"«\u00A0missing.crb\u00A0»"}, {"«\u00A0b.crb\u00A0» n'a pas été ouvert"}}},
        {"- with a document: unnamed and unsaved", {"-"}, piped, -1, "", "", {"y=x*x;"}, "", "Grafivo *", true, {}},
        {"- with garbage: the reason, and no curve",
         {"-"},
         garbage,
         -1,
         "",
         "",
         {},
         "",
         "Grafivo",
         false,
         {{"Impossible d'ouvrir «\u00A0entrée standard\u00A0».", "n'est pas un document Grafivo"}}},
        {"- with nothing", {"-"}, {}, -1, "", "", {}, "", "Grafivo", false, {{"«\u00A0entrée standard\u00A0»"}}},
        {"- second: standard input is not read",
         {a, "-"},
         piped,
         -1,
         "",
         "",
         {"y=x;", "y=-x;"},
         a,
         "Grafivo : a.crb",
         false,
         {{"«\u00A0entrée standard\u00A0» n'a pas été ouvert"}}},
        {"the toolkit's options go to the toolkit",
         {"-platform", "offscreen", "-style=Fusion", a},
         {},
         -1,
         "",
         "",
         {"y=x;", "y=-x;"},
         a,
         "Grafivo : a.crb",
         false,
         {}},
        {"after --, a dash starts a file name",
         {"--", (folder / "-odd.crb").string()},
         {},
         -1,
         "",
         "",
         {"y=2;"},
         (folder / "-odd.crb").string(),
         "Grafivo : -odd.crb",
         false,
         {}},
        {"--help", {"--help"}, {}, 0, usage, "", {}, "", "", false, {}},
        {"-h after a file", {a, "-h"}, {}, 0, usage, "", {}, "", "", false, {}},
        {"--version", {"--version"}, {}, 0, "grafivo 1.001\n", "", {}, "", "", false, {}},
        {"an unknown option",
         {"--bogus", a},
         {},
         64,
         "",
         "grafivo: unknown option '--bogus'\n" + usage,
         {},
         "",
         "",
         false,
         {}},
        {"a toolkit option without its value",
         {a, "-platform"},
         {},
         64,
         "",
         "grafivo: option '-platform' needs a value\n" + usage,
         {},
         "",
         "",
         false,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.clear();
        const CommandLine line = ParseCommandLine(row.args);
        // Two separate streams, so that text sent to the wrong one is noticed: help belongs on the
        // first, complaints on the second.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(AnswerCommandLine(line, out, err), row.exit);
        const std::string said = ReadAll(out), complained = ReadAll(err);
        std::fclose(out);
        std::fclose(err);
        // Three strengths of check. An empty expectation allows no output; one ending in a newline
        // with exit 0, as for the version, must match in full; any other must only be the
        // beginning, so the help can grow after "usage: grafivo".
        if (row.out.empty())
            EXPECT_EQ(said, "");
        else if (row.exit == 0 && row.out.back() == '\n')
            EXPECT_EQ(said, row.out);
        else
            EXPECT_EQ(said.rfind(row.out, 0), 0u) << said;
        // Complaints are compared by their beginning. For --bogus that covers the whole first line
        // and the start of the usage on the second.
        if (row.err.empty())
            EXPECT_EQ(complained, "");
        else
            EXPECT_EQ(complained.rfind(row.err, 0), 0u) << complained;
        // Such a command line was answered without a window, so no dialog is opened for it.
        if (row.exit >= 0)
            continue;

        const int input = PipeHolding(row.input);
        ASSERT_GE(input, 0);
        CMainDialog& d = OpenWith(line, input);
        EXPECT_EQ(Scripts(), row.scripts);
        EXPECT_EQ(d.DocumentPath, row.path);
        EXPECT_EQ(U8(d.GetWindowText()), row.title);
        EXPECT_EQ(d.DocumentChanged(), row.unsaved);
        // Unsaved work is copied for recovery at once; nothing else is.
        EXPECT_EQ(d.Recovery()->HasCopy(), row.unsaved);
        // Fatal on a mismatch, because the loop below uses the same index for the boxes shown and
        // the boxes expected.
        ASSERT_EQ(boxes.size(), row.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (const std::string& part : row.boxes[i])
                EXPECT_NE(boxes[i].find(part), std::string::npos) << "box " << i << ": " << boxes[i];
        // Standard input is read only when it is the document opened.
        char left = 0;
        // The read after this tells whether the pipe was consumed. For {"-"} it was read to its
        // end and gives 0; for {a, "-"} the document's first byte is still there and gives 1. An
        // empty pipe gives 0 either way.
        const bool opened = !row.args.empty() && line.Documents.size() > 0 && line.Documents[0] == "-";
        EXPECT_EQ(read(input, &left, 1), opened || row.input.empty() ? 0 : 1);
        close(input);
        // Each row opens its own application and dialog, so the present one is closed before the
        // next replaces it.
        CloseDialog();
    }
}

TEST_F(StartupTest, ADocumentFromStandardInputIsSavedUnderTheNameTheUserGives)
{
    const int input = PipeHolding(DocumentOf({"y=x*x;"}));
    CMainDialog& d = OpenWith(ParseCommandLine({"-"}), input);
    // The document was already taken from the pipe while the dialog opened, so saving below does
    // not depend on this descriptor.
    close(input);
    // Given without an extension on purpose of the check below: the file written, the path kept
    // and the title all carry the added ".crb".
    const std::string chosen = (folder / "kept").string();
    SetFileDialogAnswerForTests(true, chosen);
    // The document has no path yet, so a save in place has to ask for a name and gets the answer
    // set just above.
    d.SaveInPlace(); // Ctrl+S
    ClearFileDialogAnswerForTests();
    EXPECT_EQ(d.DocumentPath, chosen + ".crb");
    EXPECT_FALSE(d.DocumentChanged());
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : kept.crb");
    EXPECT_FALSE(d.Recovery()->HasCopy());
    GrapherDocument saved;
    // Read back from disk, so the test covers the bytes written and not just the dialog's own
    // state.
    ASSERT_EQ(ReadGrapherDocument((chosen + ".crb").c_str(), saved), DOC_OK);
    ASSERT_EQ(saved.Curves.size(), 1u);
    EXPECT_EQ(saved.Curves[0].Source, "y=x*x;");
}

// A copy a killed session left, as it left it: its lock is held by nobody.
void LeaveCopy(const fs::path& stateFolder, const std::string& documentPath, const Bytes& document)
{
    fs::create_directories(stateFolder);
    // The path's length in bytes comes first, then a newline, the path, and directly after it the
    // document. For an empty path, a document never saved, the head is "GRAFIVO-RECOVERY 1 0" and
    // its newline.
    const std::string head = "GRAFIVO-RECOVERY 1 " + std::to_string(documentPath.size()) + "\n" + documentPath;
    Bytes all(head.begin(), head.end());
    all.insert(all.end(), document.begin(), document.end());
    WriteFileBytes(stateFolder / "session-left01.recovery", all);
    WriteFileBytes(stateFolder / "session-left01.lock", {});
}

TEST_F(StartupTest, TheCopyAKilledSessionLeftIsStillOfferedWhateverTheCommandLine)
{
    WriteFileBytes(folder / "a.crb", DocumentOf({"y=x;"}));
    const std::string a = (folder / "a.crb").string();
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::size_t boxesBefore; // boxes shown before the offer
    };
    const Row rows[] = {
        {"a file", {a}, 0},
        {"two files", {a, a}, 1},
        {"a missing file", {(folder / "none.crb").string()}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the previous round left, so the copy planted next is the only one that can
        // be offered.
        fs::remove_all(StateFolder());
        LeaveCopy(StateFolder(), "", DocumentOf({"y=7;"}));
        boxes.clear();
        answer = ANSWER_YES; // "Restaurer"
        const int input = PipeHolding({});
        CMainDialog& d = OpenWith(ParseCommandLine(row.args), input);
        close(input);
        // The count fixes the order too: with two files, the box about the one not opened comes
        // first and the offer is the second and last.
        ASSERT_EQ(boxes.size(), row.boxesBefore + 1);
        EXPECT_NE(boxes.back().find("Les restaurer ?"), std::string::npos) << boxes.back();
        EXPECT_EQ(Scripts(), std::vector<std::string>{"y=7;"});
        // Restored work is in no file of the user's, so it counts as unsaved even though a
        // document was named on the command line.
        EXPECT_TRUE(d.DocumentChanged());
        EXPECT_FALSE(fs::exists(StateFolder() / "session-left01.recovery"));
        CloseDialog();
    }
}

TEST_F(StartupTest, RestoringACopyOverADocumentFromStandardInputAsksToSaveItFirst)
{
    struct Row {
        const char* what;
        int saveAnswer; // to the save question
        std::vector<std::string> scripts;
        // Whether the planted copy is still on disk afterwards: it stays when the restoring is
        // called off and goes once it is restored.
        bool copyLeft;
    };
    const Row rows[] = {
        {"Annuler: the piped document stays, the copy waits for the next start", ANSWER_CANCEL, {"y=x*x;"}, true},
        {"Ne pas enregistrer: the copy is restored", ANSWER_NO, {"y=7;"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(StateFolder());
        LeaveCopy(StateFolder(), "", DocumentOf({"y=7;"}));
        boxes.clear();
        // "Restaurer", then the answer to the save question.
        std::vector<int> answers = {ANSWER_YES, row.saveAnswer};
        // Replaces the fixture's handler, which can give just one answer to questions. The lambda
        // is mutable because it takes answers off its own copy of the list, one per box; a box
        // beyond the second would get Cancel and then fail the count below.
        SetMessageBoxHandler([this, answers](const MessageBoxRequest& r) mutable {
            boxes.push_back(U8(r.Text));
            const int a = answers.empty() ? ANSWER_CANCEL : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return a;
        });
        const int input = PipeHolding(DocumentOf({"y=x*x;"}));
        CMainDialog& d = OpenWith(ParseCommandLine({"-"}), input);
        close(input);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].find("Les restaurer ?"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("Enregistrer les modifications"), std::string::npos) << boxes[1];
        EXPECT_EQ(Scripts(), row.scripts);
        // True for both rows, for different reasons: the piped document was never saved, and
        // neither was the restored copy.
        EXPECT_TRUE(d.DocumentChanged());
        EXPECT_EQ(fs::exists(StateFolder() / "session-left01.recovery"), row.copyLeft);
        CloseDialog();
    }
}

} // namespace
