// grafivo-cli under --timeout: a run or a drawing that never ends is stopped
// by the clock, the program exits 3 with one line and writes no picture; work
// that ends keeps its own status; a bad value is a usage error.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int Status = -1;
    std::string Err;
};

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
    Outcome Cli(const std::string& args)
    {
        const std::string err = (folder / "stderr.txt").string();
        const std::string command = std::string(GRAFIVO_CLI) + " " + args + " >/dev/null 2>" + err;
        Outcome out;
        const int raw = std::system(command.c_str());
        out.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(err);
        out.Err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out;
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

} // namespace
