// grafivo-cli run: output lines and exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    std::string Output;
    int Status;
};

// Runs the tool with the script text on standard input (FILE "-") unless
// the arguments name a file themselves.
Result RunTool(const std::string& arguments, const std::string& input)
{
    const std::string inputPath = ::testing::TempDir() + "grafivo_cli_input.gfs";
    {
        std::ofstream file(inputPath, std::ios::binary);
        file << input;
    }
    const std::string command = std::string(GRAFIVO_CLI_PATH) + " " + arguments + " < " + inputPath + " 2>/dev/null";
    Result r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.Output.append(buffer, n);
    const int status = pclose(pipe);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Case {
    const char* Arguments;
    const char* Script;
    const char* Output;
    int Status;
};

const Case Cases[] = {
    {"run -", "y = 2*x + 1; x = 0.1;", "error: 0 Pas d'erreur.\nx = 0.10000000000000001\ny = 1\n", 0},
    {"run -", "", "error: 0 Pas d'erreur.\n", 0},
    {"run - --set x=3", "y = 2*x + 1;", "error: 0 Pas d'erreur.\nx = 3\ny = 7\n", 0},
    {"run - --section [B] --section [A]", "[A]{ a = b + 1; }\n[B]{ b = 10; }",
     "error: 0 Pas d'erreur.\na = 11\nb = 10\n", 0},
    {"run - --section [A]", "n = 1; [A]{ a = 2; }", "error: 0 Pas d'erreur.\na = 2\nn = 0\n", 0},
    {"run -", "x = 1 +\n 2;", "error: 6 Expression attendue\nposition: 7\nx = 0\n", 1},
    {"run -", "[A]{ exec [A]; }", "error: 42 Imbrication trop profonde.\n", 2},
    {"run - --section [Init]", "x = 1;", "error: 4 Section inexistante.\nx = 0\n", 2},
    {"run - --section [A] --section [Init] --section [B]", "[A]{ a = 1; }\n[B]{ b = 1; }",
     "error: 4 Section inexistante.\na = 1\nb = 0\n", 2},
    {"run - --set zz=1", "x = 1;", "", 64},
    {"run - --set x", "x = 1;", "", 64},
    {"run - --section Init", "x = 1;", "", 64},
    {"run", "", "", 64},
    {"run - extra", "", "", 64},
    {"run --frobnicate -", "", "", 64},
    {"frobnicate", "", "", 64},
    {"", "", "", 64},
    {"run /nonexistent/script.gfs", "", "", 64},
};

TEST(RunCommand, PrintsTheLastErrorAndEveryVariable)
{
    for (const Case& c : Cases) {
        const Result r = RunTool(c.Arguments, c.Script);
        EXPECT_EQ(r.Status, c.Status) << c.Arguments << " | " << c.Script;
        EXPECT_EQ(r.Output, c.Output) << c.Arguments << " | " << c.Script;
    }
}

TEST(RunCommand, RunsTheExampleScripts)
{
    const std::string root = std::getenv("GRAFIVO_SOURCE_DIR") ? std::getenv("GRAFIVO_SOURCE_DIR") : ".";
    const Result escape =
        RunTool("run " + root + "/examples/escape.gfs --section [Init] --section [body] --set cx=0.5 --set cy=0.5", "");
    EXPECT_EQ(escape.Status, 0);
    EXPECT_NE(escape.Output.find("escaped = 1\n"), std::string::npos) << escape.Output;
    const Result sections = RunTool("run " + root + "/examples/sections.gfs", "");
    EXPECT_EQ(sections.Status, 0);
    EXPECT_NE(sections.Output.find("power = 4\nsurprise = 7\n"), std::string::npos) << sections.Output;
}

} // namespace
