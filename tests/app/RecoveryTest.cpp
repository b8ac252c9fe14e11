// Crash recovery: a session with unsaved work is killed with SIGKILL; the
// next start finds its recovery copy in the state folder and offers it.
// XDG_STATE_HOME points at the test's own folder, never the user's.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include "app/GrapherDocument.h"
#include "app/RecoveryStore.h"
#include "curves/Curve.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"
#include "resources/ResourceIds.h"

// Leaves recovery copies behind by killing a child session, then starts the dialog in this process
// and checks what it offers, restores, deletes or keeps. The fixture points XDG_STATE_HOME into
// the test's folder before anything starts, and the child inherits that through environ, so both
// processes use one state folder. Questions are answered by a preset answer, which has to be set
// before the step that asks. Tests judge the outcome by the .recovery files on disk and by the
// running count of message boxes.
extern char** environ;

namespace fs = std::filesystem;
using namespace res;

namespace {

std::string U8(const std::u16string& s) { return WideToUtf8(s); }

class RecoveryTest : public ShellTest {
protected:
    void SetUp() override
    {
        // folder is inherited from ShellTest, so the base set-up runs before a path is built from
        // it.
        ShellTest::SetUp();
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied because the setenv below may invalidate the pointer getenv returned.
        oldState = old ? old : "";
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    }
    void TearDown() override
    {
        SetMessageBoxAnswerForTests(0);
        ShellTest::TearDown();
        // Restored last, so that whatever the base class still closes works on the test's state
        // folder.
        setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    }

    fs::path StateFolder() const { return folder / "state" / "Grafivo"; }

    // The dialog as the program makes it for a user: with its recovery copy.
    CMainDialog& OpenDialog()
    {
        app = std::make_unique<CGrapherApp>();
        dialog = std::make_unique<CMainDialog>(*app);
        dialog->SplashMinimumMs = 0;
        // Has to be set before the window is created: a left copy is offered before this method
        // returns.
        dialog->Interactive = true;
        app->SetMainWindow(dialog.get());
        EXPECT_TRUE(dialog->CreateTopLevel(nullptr));
        TestFlush();
        return *dialog;
    }
    std::string oldState;

    std::vector<fs::path> Copies() const
    {
        std::vector<fs::path> found;
        // With an error code, a state folder that does not exist yet gives an empty list instead
        // of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(StateFolder(), ec))
            if (e.path().extension() == ".recovery")
                found.push_back(e.path());
        return found;
    }

    // Runs a session that edits the document and kills it with SIGKILL once
    // its recovery copy is written.
    void RunAndKillASession(const std::string& document, const char* script)
    {
        const std::string settings = (folder / "child-settings").string();
        fs::create_directories(settings);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = GRAFIVO_RECOVERY_CHILD;
        // posix_spawn takes non-const argument strings, so these are writable copies that outlive
        // the call.
        std::string doc = document, text = script;
        char* args[] = {program.data(), const_cast<char*>(settings.c_str()), doc.data(), text.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, read returns 0 as soon as the child ends early,
        // instead of the loop waiting out its 60 seconds.
        close(out[1]);

        std::string said;
        pollfd p{out[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (said.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            // The 200 ms limit lets the loop look at its deadline again while the child is silent.
            if (poll(&p, 1, 200) > 0) {
                char buffer[64];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                // Pieces are collected because a pipe may deliver "ready" and its line break in
                // separate reads.
                said.append(buffer, static_cast<std::size_t>(n));
            }
        }
        // Sent even if the child has already ended: until waitpid collects it, its pid cannot pass
        // to another process.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(out[0]);
        ASSERT_NE(said.find("ready\n"), std::string::npos) << "the session never wrote its copy";
        // A child that gave up by itself exits with a code from 2 to 5 and fails here, so the copy
        // is known to come from a killed session.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
};

TEST_F(RecoveryTest, AKilledSessionsUnsavedWorkIsOfferedAtTheNextStart)
{
    // Each row is one answer to the offer: restored says whether the work comes back, copyKept
    // whether the file stays for a later start. Answer 0 stands for Escape.
    struct Row {
        const char* what;
        int answer;
        bool restored, copyKept;
    };
    const Row rows[] = {
        {"Restaurer", ANSWER_YES, true, false},
        {"Supprimer", ANSWER_NO, false, false},
        {"Plus tard (Escape)", 0, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the previous round left, since the "later" row keeps its copy and the count
        // below must be exactly one.
        fs::remove_all(StateFolder());
        const std::string doc = (folder / "doc.crb").string();
        WriteFileBytes(doc, kExample201);
        RunAndKillASession(doc, "y=x*x*x;");
        ASSERT_EQ(Copies().size(), 1u) << "the killed session's copy is left";

        // The count runs on across rows and tests, so only its increase is compared.
        const int asked = LastMessageBoxForTests().Count;
        SetMessageBoxAnswerForTests(row.answer);
        CMainDialog& d = OpenDialog();
        // Reset at once, so that this row's answer is not given to a later question.
        SetMessageBoxAnswerForTests(0);
        ASSERT_EQ(LastMessageBoxForTests().Count, asked + 1) << "the copy is offered";
        EXPECT_EQ(LastMessageBoxForTests().Kind, MESSAGE_YES_NO_CANCEL);
        EXPECT_NE(U8(LastMessageBoxForTests().Text).find("«\u00A0doc.crb\u00A0»"), std::string::npos);

        if (row.restored) {
            ASSERT_EQ(app->curves.Count(), 1);
            EXPECT_EQ(U8(app->CurrentCurve->Source), "y=x*x*x;");
            // The restored work keeps the path of its original file, which is why SaveInPlace
            // below writes to doc.crb.
            EXPECT_EQ(d.DocumentPath, doc);
            EXPECT_TRUE(d.DocumentChanged());
            EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
            // The work now lives in this session's own copy, and saving it
            // ends the recovery.
            ASSERT_EQ(Copies().size(), 1u);
            EXPECT_EQ(Copies()[0].string(), d.Recovery()->CopyPath());
            d.SaveInPlace();
            EXPECT_TRUE(Copies().empty());
            GrapherDocument saved;
            ASSERT_EQ(ReadGrapherDocument(doc.c_str(), saved), DOC_OK);
            EXPECT_EQ(saved.Curves[0].Source, "y=x*x*x;");
        } else {
            // Without a restore the session starts on an empty script; doc.crb is not opened in
            // its place.
            EXPECT_EQ(U8(app->CurrentCurve->Source), "");
            EXPECT_FALSE(d.DocumentChanged());
            EXPECT_EQ(Copies().size(), row.copyKept ? 1u : 0u);
        }
        CloseDialog();
        if (row.copyKept) {
            // Kept for later: the next start offers it again.
            const int before = LastMessageBoxForTests().Count;
            // The preset answer is still 0 here, so the copy is put off once more.
            OpenDialog();
            EXPECT_EQ(LastMessageBoxForTests().Count, before + 1);
            CloseDialog();
        }
    }
}

TEST_F(RecoveryTest, ARunningSessionsCopyIsNotOfferedAndGoesWhenItSaves)
{
    CMainDialog& first = OpenDialog();
    first.scriptField.SetWindowText(u"y=1;");
    // Writes the copy directly, with no need to run the event loop until it is due.
    first.KeepRecoveryCopy();
    ASSERT_TRUE(first.Recovery()->HasCopy());

    // A second store in the same folder stands for a second start.
    CRecoveryStore other(first.Recovery()->Folder());
    EXPECT_TRUE(other.FindLeftCopies().empty()) << "its session still runs";

    const std::string path = (folder / "saved.crb").string();
    ASSERT_TRUE(first.SaveDocument(path));
    EXPECT_FALSE(first.Recovery()->HasCopy());
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryTest, TheCopyFollowsTheChangesWithinASecond)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=2*x;");
    // Half a second more than the second within which the copy has to follow an edit.
    TestRunFor(1500);
    ASSERT_EQ(Copies().size(), 1u);
    std::vector<unsigned char> bytes = ReadFileBytes(Copies()[0]);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("y=2*x;"), std::string::npos);

    d.scriptField.SetWindowText(u"y=3*x;");
    TestRunFor(1500);
    bytes = ReadFileBytes(Copies()[0]);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("y=3*x;"), std::string::npos);

    // "Nouveau" without saving throws the changes away: nothing to recover.
    SetMessageBoxAnswerForTests(ANSWER_NO);
    // Answers No to the question about saving the unsaved script.
    d.OnCommand(ID_NEW, 0);
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryTest, TheToolsThatUseTheDialogWithoutAUserNeitherOfferNorKeepCopies)
{
    RunAndKillASession("", "y=4;");
    ASSERT_EQ(Copies().size(), 1u);
    const int asked = LastMessageBoxForTests().Count;
    // Named with its class because the fixture's own OpenDialog hides it and would turn on the
    // offer and the copies.
    CMainDialog& d = ShellTest::OpenDialog(); // as the command-line tools make it
    EXPECT_EQ(LastMessageBoxForTests().Count, asked) << "no question without a user";
    d.scriptField.SetWindowText(u"y=5;");
    TestRunFor(1300);
    // Without a user there is no store at all, so code that calls Recovery() has to allow for
    // null.
    EXPECT_EQ(d.Recovery(), nullptr);
    EXPECT_EQ(Copies().size(), 1u) << "only the killed session's copy";
}

TEST_F(RecoveryTest, TheStateFolderFollowsXdgStateHome)
{
    EXPECT_EQ(RecoveryFolder(), (folder / "state" / "Grafivo").string());
    // A relative path is ignored, and the folder falls back to .local/state under HOME. TearDown
    // puts the variable back.
    setenv("XDG_STATE_HOME", "relative/not/allowed", 1);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        EXPECT_EQ(RecoveryFolder(), std::string(home) + "/.local/state/Grafivo");
}

} // namespace
