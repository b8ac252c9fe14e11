// grafivo-cli run: runs a script as a curve. A fresh curve compiles it
// (running "[Init]"), then it is evaluated once as a drawing evaluates a
// point, or the sections asked for run in order; the tool then reports the
// last error, the curve's kind and every variable of the name table, the
// curve's built-in ones included.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Timeout.h"
#include "script/ScriptMachine.h"
#include "curves/Curve.h"

namespace {

constexpr int EXIT_COMPILE_ERROR = 1;
constexpr int EXIT_RUN_ERROR = 2;

struct Assignment {
    std::string Name;
    double Value;
};

int Usage(const char* problem)
{
    std::fprintf(stderr, "grafivo-cli run: %s\nusage: grafivo-cli %s\n", problem, Commands[0].Usage);
    return EXIT_USAGE;
}

bool ReadAll(std::FILE* file, std::string& text)
{
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return !std::ferror(file);
}

bool ReadScript(const char* path, std::string& text)
{
    if (std::strcmp(path, "-") == 0)
        return ReadAll(stdin, text);
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const bool ok = ReadAll(file, text);
    std::fclose(file);
    return ok;
}

// NAME=VALUE with a decimal value, read as in the C locale.
bool ParseAssignment(const char* text, Assignment& out)
{
    const char* equal = std::strchr(text, '=');
    if (!equal || equal == text || equal[1] == 0)
        return false;
    out.Name.assign(text, equal);
    char* end = nullptr;
    out.Value = std::strtod(equal + 1, &end);
    return *end == 0;
}

void Report(const CCurve& machine, bool compileError)
{
    const int code = machine.ErrorCode();
    const char* message = ScriptErrorMessage(code);
    if (*message)
        std::printf("error: %d %s\n", code, message);
    else
        std::printf("error: %d\n", code);
    if (compileError)
        std::printf("position: %d\n", machine.ErrorOffset());
    std::printf("kind: 0x%x\n", static_cast<unsigned>(machine.Kind));
    for (int i = 0; i < machine.NameCount(); ++i) {
        const NameEntry& e = machine.NameAt(i);
        const double* cell = machine.SlotCell(e.Slot);
        std::printf("%.*s = %.17g\n", static_cast<int>(e.Length), e.Name, cell ? *cell : 0.0);
    }
}

// After Setup: the assignments, the scale, then the runs and the report.
int RunCurve(CCurve& curve, const std::vector<const char*>& sections, const std::vector<Assignment>& assignments,
             double scale)
{
    if (curve.ErrorCode() == ERR_NONE) {
        for (const Assignment& a : assignments) {
            double* cell = curve.VariableCell(a.Name.c_str());
            if (!cell) {
                std::fprintf(stderr, "grafivo-cli run: the script has no variable %s\n", a.Name.c_str());
                return EXIT_USAGE;
            }
            *cell = a.Value;
        }
        curve.ScaleX = scale;
        curve.ScaleY = scale;
        if (sections.empty()) {
            curve.BeginSeries();
            curve.EvaluatePoint();
        } else {
            for (const char* name : sections)
                if (curve.RunSection(name) != ERR_NONE)
                    break;
        }
    }
    // An error left by "[Init]" stops here: nothing more runs.
    Report(curve, false);
    return curve.ErrorCode() == ERR_NONE ? 0 : EXIT_RUN_ERROR;
}

} // namespace

int RunCommand(int argc, char** argv)
{
    // The numbers on the command line and in the output are in the C
    // locale's form, whatever the environment says.
    std::setlocale(LC_NUMERIC, "C");
    const char* path = nullptr;
    std::vector<const char*> sections;
    std::vector<Assignment> assignments;
    double scale = 0.0; // pixels per unit; 0 as for a curve not drawn yet
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--section") == 0) {
            if (++i >= argc)
                return Usage("--section needs a bracketed name");
            if (argv[i][0] != '[')
                return Usage("a section name is written with its brackets, e.g. [Init]");
            sections.push_back(argv[i]);
        } else if (std::strcmp(arg, "--set") == 0) {
            Assignment a;
            if (++i >= argc || !ParseAssignment(argv[i], a))
                return Usage("--set needs NAME=VALUE with a number");
            assignments.push_back(a);
        } else if (std::strcmp(arg, "--scale") == 0) {
            char* end = nullptr;
            if (++i >= argc || (scale = std::strtod(argv[i], &end), end == argv[i] || *end != 0))
                return Usage("--scale needs a number of pixels per unit");
        } else if (arg[0] == '-' && arg[1] != 0) {
            return Usage((std::string("unknown option ") + arg).c_str());
        } else if (path) {
            return Usage("one script file only");
        } else {
            path = arg;
        }
    }
    if (!path)
        return Usage("no script file given");

    std::string text;
    SetCliStage(std::string("reading ") + path);
    if (!ReadScript(path, text)) {
        std::fprintf(stderr, "grafivo-cli run: cannot read %s: %s\n", path, std::strerror(errno));
        return EXIT_USAGE;
    }

    int status = 0;
    {
        // The first curve of the process makes the table of globals.
        CCurve curve;
        SetCliStage(std::string("running ") + path);
        const int setup = curve.Setup(text.c_str());
        if (setup != -1 && !curve.HasCode()) {
            Report(curve, true);
            status = EXIT_COMPILE_ERROR;
        } else {
            status = RunCurve(curve, sections, assignments, scale);
        }
    }
    CCurve::FreeProcessGlobalTable();
    return status;
}
