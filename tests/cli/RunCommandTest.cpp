// grafivo-cli run: output lines and exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Status holds the shell's exit status, or -1 when the pipe could not be opened or the shell did
// not exit normally. No row of the table expects -1, so a failed launch cannot pass for a result.
struct Result {
    std::string Output;
    int Status;
};

// Runs the tool with the script text on standard input (FILE "-") unless
// the arguments name a file themselves.
Result RunTool(const std::string& arguments, const std::string& input)
{
    // One file per test: ctest runs the tests of this file side by side.
    const std::string inputPath = ::testing::TempDir() + "grafivo_cli_input_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gfs";
    {
        // The inner block closes the stream, and so flushes it, before the shell opens the same
        // file for reading. Without it the tool could see an empty or partial script. Binary mode
        // keeps line breaks as the test wrote them.
        std::ofstream file(inputPath, std::ios::binary);
        file << input;
    }
    // Globbing off: "[body]" must reach the tool as it stands, whatever
    // one-letter files the working folder holds.
    const std::string command =
        "set -f; " + std::string(GRAFIVO_CLI_PATH) + " " + arguments + " < " + inputPath + " 2>/dev/null";
    Result r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    char buffer[4096];
    size_t n;
    // The pipe is read until fread gives 0, before pclose. Closing it earlier could end the tool
    // with a broken pipe and change the status under test.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.Output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself, so the code must be taken out with
    // WEXITSTATUS, and that only after WIFEXITED.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The curve's built-in variables at their start values; every run prints
// them, and the table below leaves out those a case does not change.
const char* const DefaultBuiltins[] = {
    "@ = 1",       "Fractal = 1", "m = 1", "PI = 3.1415927410125732", "r = 1", "t = 1", "u = 0", "v = 0", "x = 0",
    "XYStep = 10", "y = 0",       "z = 0",
};

// Compares whole lines, so a built-in the script changed stays: "x = 3" is kept while "x = 0" is
// dropped. A default line missing from the output would go unnoticed here; the unfiltered
// comparison in PrintsTheBuiltinVariablesOfACurve covers that.
std::string WithoutDefaultBuiltins(const std::string& output)
{
    std::string kept;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // end moves past the line break, so line includes it. A last line without a break runs to
        // the end of the output and is kept, because the defaults are compared with "\n" added.
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        bool isDefault = false;
        for (const char* d : DefaultBuiltins)
            isDefault = isDefault || line == std::string(d) + "\n";
        if (!isDefault)
            kept += line;
        start = end;
    }
    return kept;
}

// Output is the text left after the default built-ins are taken out. In the table, Status is 0 for
// a run without error, 2 for a script error, 64 for refused arguments and 1 for a script file that
// does not exist.
struct Case {
    const char* Arguments;
    const char* Script;
    const char* Output;
    int Status;
};

// Sections run in the order of the arguments: "[B]" sets b = 10 first, so "[A]" gives a = 11.
// Naming sections leaves out the body, hence n = 0. At scale 24, dx(x^3) at 2 is 12 + (1/48)^2,
// and Integral(1) is 1/24. Two Integral(m) calls in one statement share a running sum: with m = 3
// the first gives 0.125, the second 0.25, together 0.375.
const Case Cases[] = {
    {"run -", "y = 2*x + 1; x = 0.1;", "error: 0 Pas d'erreur.\nkind: 0x5\nx = 0.10000000000000001\ny = 1\n", 0},
    {"run -", "", "error: 0 Pas d'erreur.\nkind: 0x0\n", 0},
    {"run - --set x=3", "y = 2*x + 1;", "error: 0 Pas d'erreur.\nkind: 0x1\nx = 3\ny = 7\n", 0},
    {"run - --section [B] --section [A]", "[A]{ a = b + 1; }\n[B]{ b = 10; }",
     "error: 0 Pas d'erreur.\nkind: 0x0\na = 11\nb = 10\n", 0},
    {"run - --section [A]", "n = 1; [A]{ a = 2; }", "error: 0 Pas d'erreur.\nkind: 0x0\na = 2\nn = 0\n", 0},
    {"run -", "x = 1 +\n 2;", "error: 6 Expression attendue\nposition: 7\nkind: 0x0\n", 2},
    {"run -", "[A]{ exec [A]; }", "error: 42 Imbrication trop profonde.\nkind: 0x0\n", 2},
    {"run - --section [Init]", "x = 1;", "error: 4 Section inexistante.\nkind: 0x0\n", 2},
    {"run - --section [A] --section [Init] --section [B]", "[A]{ a = 1; }\n[B]{ b = 1; }",
     "error: 4 Section inexistante.\nkind: 0x0\na = 1\nb = 0\n", 2},
    // As a curve: the kind, "[Init]", "[body]" and the scale of "dx" and "Integral".
    {"run -", "x = cos(t); y = sin(t);",
     "error: 0 Pas d'erreur.\nkind: 0x15\nx = 0.54030230586813977\ny = 0.8414709848078965\n", 0},
    {"run -", "x = u; y = v; z = u * v;", "error: 0 Pas d'erreur.\nkind: 0x205\n", 0},
    {"run - --section [End]", "[Init]{ y = 5; } [End]{ z = y; }", "error: 0 Pas d'erreur.\nkind: 0x1\ny = 5\nz = 5\n",
     0},
    // Statements after a section's brace belong to that section.
    {"run -", "[Init]{ y = 5; } [body]{ z = 2; } y = 9 + z;", "error: 0 Pas d'erreur.\nkind: 0x1\ny = 11\nz = 2\n", 0},
    {"run -", "y = PI - 3.141592653589793;", "error: 0 Pas d'erreur.\nkind: 0x1\ny = 8.7422780126189537e-08\n", 0},
    {"run - --scale 24", "x = 2; y = dx(x^3);", "error: 0 Pas d'erreur.\nkind: 0x5\nx = 2\ny = 12.000434027777793\n",
     0},
    {"run - --scale 24", "x = 2; y = Integral(1);",
     "error: 0 Pas d'erreur.\nkind: 0x5\nx = 2\ny = 0.041666666666666664\n", 0},
    {"run - --scale 24 --set m=3", "y = Integral(m) + Integral(m);",
     "error: 0 Pas d'erreur.\nkind: 0x9\nm = 3\ny = 0.375\n", 0},
    {"run - --scale x", "y = 1;", "", 64},
    {"run - --scale", "y = 1;", "", 64},
    {"run - --set zz=1", "x = 1;", "", 64},
    {"run - --set x", "x = 1;", "", 64},
    {"run - --section Init", "x = 1;", "", 64},
    {"run", "", "", 64},
    {"run - extra", "", "", 64},
    {"run --frobnicate -", "", "", 64},
    {"frobnicate", "", "", 64},
    {"", "", "", 64},
    {"run /nonexistent/script.gfs", "", "", 1},
};

TEST(RunCommand, PrintsTheLastErrorAndEveryVariable)
{
    for (const Case& c : Cases) {
        const Result r = RunTool(c.Arguments, c.Script);
        EXPECT_EQ(r.Status, c.Status) << c.Arguments << " | " << c.Script;
        EXPECT_EQ(WithoutDefaultBuiltins(r.Output), c.Output) << c.Arguments << " | " << c.Script;
    }
}

// Compares the output unfiltered, so the order of the names counts too: it ignores case, with "PI"
// between "m" and "r" and "XYStep" between "x" and "y".
TEST(RunCommand, PrintsTheBuiltinVariablesOfACurve)
{
    const Result r = RunTool("run -", "y = 1;");
    EXPECT_EQ(r.Output, "error: 0 Pas d'erreur.\nkind: 0x1\n@ = 1\nFractal = 1\nm = 1\nPI = 3.1415927410125732\n"
                        "r = 1\nt = 1\nu = 0\nv = 0\nx = 0\nXYStep = 10\ny = 1\nz = 0\n");
}

TEST(RunCommand, RunsTheExampleScripts)
{
    // Without the environment variable the examples are looked up from the working folder, so the
    // test then depends on where it is started.
    const std::string root = std::getenv("GRAFIVO_SOURCE_DIR") ? std::getenv("GRAFIVO_SOURCE_DIR") : ".";
    const Result escape =
        RunTool("run " + root + "/examples/escape.gfs --section [Init] --section [body] --set cx=0.5 --set cy=0.5", "");
    EXPECT_EQ(escape.Status, 0);
    // The line break in the searched text matters: without it "escaped = 10" would match as well.
    EXPECT_NE(escape.Output.find("escaped = 1\n"), std::string::npos) << escape.Output;
    const Result sections = RunTool("run " + root + "/examples/sections.gfs", "");
    EXPECT_EQ(sections.Status, 0);
    EXPECT_NE(sections.Output.find("power = 4\n"), std::string::npos) << sections.Output;
    EXPECT_NE(sections.Output.find("surprise = 7\n"), std::string::npos) << sections.Output;
}

} // namespace
