// The grafivo program itself, run as a shell runs it, with no display at
// all (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset): what needs no
// window is answered without one, and the toolkit's own options reach the
// toolkit, so that "-platform offscreen" starts the window on a document
// read from standard input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/GrapherDocument.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Finished {
    int status = -1; // the exit status; -1 when killed or not run
    std::string out, err;
};

// The environment without any display, with the settings and state folders
// in folder.
std::vector<std::string> HeadlessEnvironment(const fs::path& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = v.substr(0, v.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name == "XDG_CONFIG_HOME" ||
            name == "XDG_STATE_HOME")
            continue;
        env.push_back(v);
    }
    env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    env.push_back("XDG_STATE_HOME=" + (folder / "state").string());
    return env;
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(testing::TempDir()) / ("grafivo-program-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Starts the program with args, standard input from stdinFile (or
    // /dev/null), its output into files of the folder (or stdoutFile).
    pid_t Start(const std::vector<std::string>& args, const fs::path& stdinFile = "/dev/null", fs::path stdoutFile = {})
    {
        if (stdoutFile.empty())
            stdoutFile = folder / "out";
        std::vector<std::string> words = {GRAFIVO_PROGRAM_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = HeadlessEnvironment(folder);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::string Read(const char* name) const
    {
        std::ifstream f(folder / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    // Waits for the program's end, at most seconds; kills it when it runs longer.
    Finished Wait(pid_t pid, int seconds = 20)
    {
        Finished f;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WIFEXITED(status))
            f.status = WEXITSTATUS(status);
        f.out = Read("out");
        f.err = Read("err");
        return f;
    }

    fs::path folder;
};

TEST_F(ProgramTest, HelpVersionAndMistakesAreAnsweredWithoutADisplay)
{
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* out; // the start of standard output ("" when nothing is printed)
        const char* err; // the start of standard error
    };
    const Row rows[] = {
        {{"--help"}, 0, "usage: grafivo [options]", ""},
        {{"-h"}, 0, "usage: grafivo [options]", ""},
        {{"examples/welcome.crb", "--help"}, 0, "usage: grafivo [options]", ""},
        {{"--version"}, 0, "grafivo 1.001\n", ""},
        {{"--bogus"}, 64, "", "grafivo: unknown option '--bogus'\nusage: grafivo [options]"},
        {{"-platform"}, 64, "", "grafivo: option '-platform' needs a value\nusage: grafivo"},
        {{"examples/welcome.crb"}, 1, "", "grafivo: no display to open the window on"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front());
        const pid_t pid = Start(row.args);
        ASSERT_GT(pid, 0);
        const Finished f = Wait(pid);
        EXPECT_EQ(f.status, row.status) << f.err;
        EXPECT_EQ(f.out.rfind(row.out, 0), 0u) << f.out;
        EXPECT_EQ(f.err.rfind(row.err, 0), 0u) << f.err;
        if (*row.out == '\0') {
            EXPECT_EQ(f.out, "");
        }
        if (*row.err == '\0') {
            EXPECT_EQ(f.err, "");
        }
    }
    // A display named on the command line is the toolkit's to try: no
    // display of ours answers, so the toolkit's own failure is what shows.
    {
        const pid_t named = Start({"-display", ":4711", "examples/welcome.crb"});
        ASSERT_GT(named, 0);
        const Finished f = Wait(named);
        EXPECT_EQ(f.err.find("no display to open the window on"), std::string::npos) << f.err;
        EXPECT_NE(f.status, 0);
    }
    // The exact version line, and nothing after it.
    const pid_t pid = Start({"--version"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid).out, "grafivo 1.001\n");
    // Help that could not be written is no success.
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const pid_t full = Start({option}, "/dev/null", "/dev/full");
        ASSERT_GT(full, 0);
        EXPECT_EQ(Wait(full).status, 1);
    }
}

TEST_F(ProgramTest, APlatformOptionStartsTheWindowOnADocumentFromStandardInput)
{
    GrapherDocument doc;
    GrapherCurveRecord rec;
    rec.Source = "y=sin(x)*3;";
    rec.Name = "piped";
    doc.Curves.push_back(rec);
    const fs::path input = folder / "input.crb";
    ASSERT_EQ(WriteGrapherDocument(input.c_str(), doc), DOC_OK);

    // The document has no file, so the window keeps a recovery copy of it
    // at once: that copy is how the test sees the window up.
    const pid_t pid = Start({"-platform", "offscreen", "-"}, input);
    ASSERT_GT(pid, 0);
    const fs::path state = folder / "state" / "Grafivo";
    fs::path copy;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (copy.empty() && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            FAIL() << "the program ended (status " << status << "): " << Read("err");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(state, ec))
            if (e.path().extension() == ".recovery")
                copy = e.path();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(copy.empty()) << "no window came up: " << Read("err");
    std::ifstream f(copy, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("y=sin(x)*3;"), std::string::npos);
    EXPECT_NE(kept.find("piped"), std::string::npos);
}

} // namespace
