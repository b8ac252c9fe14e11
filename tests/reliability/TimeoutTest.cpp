// grafivo-cli under --timeout: a run or a drawing that never ends is stopped
// by the clock, the program exits 3 with one line and writes no picture; work
// that ends keeps its own status; a bad value is a usage error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int Status = -1;
    std::string Err;
    std::string Out;
    long Ms = 0; // wall-clock time of the whole process
};

std::string ReadWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A version-1 document of count empty curves: 8 bytes a curve, and nothing
// in it runs a statement, so loading it reaches no safe point.
std::string EmptyCurves(int count)
{
    std::string b = "CRB";
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(1);
    put(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        put(0);
        put(0xFF);
    }
    return b;
}

class TimeoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("grafivo-timeout-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string Write(const char* name, const std::string& text)
    {
        const fs::path p = folder / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Runs grafivo-cli with its temporary folders under scratch, so that
    // anything it leaves behind shows.
    Outcome Cli(const std::string& args)
    {
        const fs::path scratch = folder / "scratch";
        fs::create_directories(scratch);
        const std::string err = (folder / "stderr.txt").string();
        const std::string out = (folder / "stdout.txt").string();
        const std::string command =
            "TMPDIR=" + scratch.string() + " " + std::string(GRAFIVO_CLI) + " " + args + " >" + out + " 2>" + err;
        Outcome o;
        const auto start = std::chrono::steady_clock::now();
        const int raw = std::system(command.c_str());
        o.Ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        o.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.Err = ReadWhole(err);
        o.Out = ReadWhole(out);
        return o;
    }
    // Names in the folder of the outputs other than those given.
    std::string Leftovers(std::initializer_list<std::string> expected)
    {
        std::string names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n == "scratch" || n == "stderr.txt" || n == "stdout.txt" ||
                std::find(expected.begin(), expected.end(), n) != expected.end())
                continue;
            names += n + " ";
        }
        for (const auto& e : fs::directory_iterator(folder / "scratch"))
            names += "scratch/" + e.path().filename().string() + " ";
        return names;
    }
    fs::path folder;
};

TEST_F(TimeoutTest, EndlessWorkIsStoppedWithStatusThreeAndOneLine)
{
    const std::string endlessInit = Write("init.gfs", "[Init]{ while(1){} }\n[body]{ y=x; }\n");
    const std::string endlessBody = Write("body.gfs", "[body]{ y=x; while(1){} }\n");
    const std::string picture = (folder / "out.png").string();
    struct Row {
        const char* what;
        std::string args;
    } rows[] = {
        {"run of an endless [Init]", "run " + endlessInit + " --timeout 0.3"},
        {"run of an endless [body]", "run " + endlessBody + " --timeout=0.3"},
        {"2D drawing of an endless [body]", "render " + picture + " --script " + endlessBody + " --timeout 0.3"},
        {"3D drawing of an endless [body]",
         "render " + picture + " --view 3d --script " + endlessBody + " --timeout 0.3"},
        {"load of an endless [Init]", "render " + picture + " --timeout 0.3 --script " + endlessInit},
    };
    for (const Row& row : rows) {
        const Outcome out = Cli(row.args);
        EXPECT_EQ(out.Status, 3) << row.what;
        EXPECT_NE(out.Err.find("--timeout"), std::string::npos) << row.what << ": " << out.Err;
        EXPECT_EQ(out.Err.back(), '\n') << row.what;
        EXPECT_EQ(out.Err.find('\n'), out.Err.size() - 1) << row.what << ": one line, got " << out.Err;
        EXPECT_FALSE(fs::exists(picture)) << row.what;
    }
}

TEST_F(TimeoutTest, WorkThatEndsKeepsItsStatus)
{
    const std::string script = Write("ok.gfs", "y=x*x;\n");
    const std::string picture = (folder / "ok.png").string();
    EXPECT_EQ(Cli("run " + script + " --timeout 5").Status, 0);
    EXPECT_EQ(Cli("render " + picture + " --script " + script + " --timeout 0").Status, 0);
    EXPECT_TRUE(fs::exists(picture));
}

TEST_F(TimeoutTest, ABadValueIsAUsageError)
{
    const std::string script = Write("ok.gfs", "y=x;\n");
    for (const char* value : {"-1", "abc", "1e999", "nan", "", "2s"}) {
        const Outcome out = Cli("run " + script + " --timeout '" + value + "'");
        EXPECT_EQ(out.Status, 64) << value;
    }
    EXPECT_EQ(Cli("run " + script + " --timeout").Status, 64);
}

// Loading, laying out and saving take no safe points: the limit stops
// them all the same, the command says what did not finish, and no output
// appears, nor any file of its own, while a file already at the target is
// kept as it was.
TEST_F(TimeoutTest, WorkWithoutSafePointsIsStoppedAndWritesNothing)
{
    const std::string doc = Write("many.crb", EmptyCurves(10000));
    const std::string kept = Write("kept.crb", "old bytes");
    const std::string newDoc = (folder / "new.crb").string();
    const std::string picture = (folder / "new.png").string();
    struct Row {
        const char* what;
        std::string args;
    } rows[] = {
        {"info", "info " + doc + " --timeout 0.001"},
        {"convert to a new file", "convert " + doc + " " + newDoc + " --timeout 0.001"},
        {"convert over a file", "convert " + doc + " " + kept + " --timeout 0.001"},
        {"render", "render " + doc + " " + picture + " --timeout 0.001"},
        {"render in 3D", "render " + doc + " " + picture + " --view 3d --timeout 0.001"},
    };
    for (const Row& row : rows) {
        const Outcome out = Cli(row.args);
        std::printf("| %s | exit %d | %ld ms | %s", row.what, out.Status, out.Ms, out.Err.c_str());
        EXPECT_EQ(out.Status, 3) << row.what;
        EXPECT_NE(out.Err.find("--timeout"), std::string::npos) << row.what << ": " << out.Err;
        EXPECT_NE(out.Err.find("did not finish"), std::string::npos) << row.what << ": " << out.Err;
        EXPECT_EQ(out.Err.find('\n'), out.Err.size() - 1) << row.what << ": one line, got " << out.Err;
        EXPECT_EQ(out.Out, "") << row.what;
        EXPECT_FALSE(fs::exists(newDoc)) << row.what;
        EXPECT_FALSE(fs::exists(picture)) << row.what;
        EXPECT_EQ(ReadWhole(kept), "old bytes") << row.what;
        EXPECT_EQ(Leftovers({"many.crb", "kept.crb"}), "") << row.what;
    }
}

// A command that ends in time writes its output whole, with the mode a new
// file gets, and leaves nothing else behind.
TEST_F(TimeoutTest, WorkThatEndsInTimeWritesItsOutputWhole)
{
    const std::string doc = Write("one.crb", EmptyCurves(3));
    const std::string newDoc = (folder / "new.crb").string();
    const std::string picture = (folder / "new.png").string();
    EXPECT_EQ(Cli("convert " + doc + " " + newDoc + " --timeout 60").Status, 0);
    EXPECT_EQ(Cli("render " + doc + " " + picture + " --timeout 60").Status, 0);
    EXPECT_EQ(ReadWhole(picture).substr(1, 3), "PNG");
    EXPECT_EQ(ReadWhole(newDoc).substr(0, 3), "CRB");
    const Outcome info = Cli("info " + doc + " --timeout 60");
    EXPECT_EQ(info.Status, 0);
    EXPECT_EQ(info.Out.back(), '\n');
    EXPECT_EQ(Leftovers({"one.crb", "new.crb", "new.png"}), "");
    // Not the temporary file's private mode.
    EXPECT_NE(fs::status(picture).permissions() & fs::perms::others_read, fs::perms::none);
}

// Whatever the command is doing when the limit passes, even waiting on a
// reader that never reads its output, it ends with status 3 and one line.
TEST_F(TimeoutTest, ACommandBlockedOnItsOutputEndsToo)
{
    const std::string doc = Write("many.crb", EmptyCurves(10000)); // far more description than a pipe holds
    const fs::path fifo = folder / "never-read";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        ::pause();
        ::_exit(fd < 0);
    }
    const std::string err = (folder / "stderr.txt").string();
    const std::string command =
        std::string(GRAFIVO_CLI) + " info " + doc + " --timeout 0.5 >" + fifo.string() + " 2>" + err;
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    const std::string line = ReadWhole(err);
    std::printf("| info into a pipe never read | %ld ms | %s", ms, line.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 3) << raw;
    EXPECT_NE(line.find("did not finish"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

} // namespace
