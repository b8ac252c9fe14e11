// grafivo-cli run: runs a script as a curve. A fresh curve compiles it
// (running "[Init]"), then it is evaluated once as a drawing evaluates a
// point, or the sections asked for run in order; the tool then reports the
// last error, the curve's kind and every variable of the name table, the
// curve's built-in ones included.
#include <cerrno>
#include <cstdarg>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CliFiles.h"
#include "cli/Commands.h"
#include "cli/Timeout.h"
#include "script/ScriptMachine.h"
#include "curves/Curve.h"

namespace {

struct Assignment {
    std::string Name;
    double Value;
};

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

// printf into a string: the report is written out whole at the end.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof line) {
        out.append(line, static_cast<std::size_t>(n));
        return;
    }
    std::string longer(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    out.append(longer.data(), static_cast<std::size_t>(n));
}

void Report(std::string& out, const CCurve& machine, bool compileError)
{
    const int code = machine.ErrorCode();
    const char* message = ScriptErrorMessage(code);
    if (*message)
        Append(out, "error: %d %s\n", code, message);
    else
        Append(out, "error: %d\n", code);
    if (compileError)
        Append(out, "position: %d\n", machine.ErrorOffset());
    Append(out, "kind: 0x%x\n", static_cast<unsigned>(machine.Kind));
    for (int i = 0; i < machine.NameCount(); ++i) {
        const NameEntry& e = machine.NameAt(i);
        const double* cell = machine.SlotCell(e.Slot);
        Append(out, "%.*s = %.17g\n", static_cast<int>(e.Length), e.Name, cell ? *cell : 0.0);
    }
}

// After Setup: the assignments, the scale, then the runs and the report.
int RunCurve(const CliArguments& arguments, std::string& out, CCurve& curve, const std::vector<const char*>& sections,
             const std::vector<Assignment>& assignments, double scale)
{
    if (curve.ErrorCode() == ERR_NONE) {
        for (const Assignment& a : assignments) {
            double* cell = curve.VariableCell(a.Name.c_str());
            if (!cell)
                return CommandUsageError(arguments, "the script has no variable " + a.Name);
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
    Report(out, curve, false);
    return curve.ErrorCode() == ERR_NONE ? EXIT_OK : EXIT_SCRIPT_ERROR;
}

} // namespace

int RunCommand(const CliArguments& arguments)
{
    // The numbers on the command line and in the output are in the C
    // locale's form, whatever the environment says.
    std::setlocale(LC_NUMERIC, "C");
    const std::string& path = arguments.Operands[0];
    std::vector<const char*> sections;
    std::vector<Assignment> assignments;
    double scale = 0.0; // pixels per unit; 0 as for a curve not drawn yet
    for (const CliOptionValue& o : arguments.Options) {
        const char* value = o.Value.c_str();
        if (o.Is("--section")) {
            if (value[0] != '[')
                return CommandUsageError(arguments, "a section name is written with its brackets, e.g. [Init]");
            sections.push_back(value);
        } else if (o.Is("--set")) {
            Assignment a;
            if (!ParseAssignment(value, a))
                return CommandUsageError(arguments, "--set needs NAME=VALUE with a number");
            assignments.push_back(a);
        } else if (o.Is("--scale")) {
            char* end = nullptr;
            scale = std::strtod(value, &end);
            if (end == value || *end != 0)
                return CommandUsageError(arguments, "--scale needs a number of pixels per unit");
        }
    }

    std::string text;
    SetCliOutput(OutputLabel("-"));
    SetCliStage("reading " + InputLabel(path));
    if (!ReadInput(path, text)) {
        std::fprintf(stderr, "grafivo-cli run: %s: %s\n", InputLabel(path).c_str(), std::strerror(errno));
        return EXIT_FAILED;
    }

    int status = EXIT_OK;
    std::string out;
    {
        // The first curve of the process makes the table of globals.
        CCurve curve;
        SetCliStage("running " + InputLabel(path));
        const int setup = curve.Setup(text.c_str());
        if (setup != -1 && !curve.HasCode()) {
            Report(out, curve, true);
            status = EXIT_SCRIPT_ERROR;
        } else {
            status = RunCurve(arguments, out, curve, sections, assignments, scale);
        }
    }
    CCurve::FreeProcessGlobalTable();
    if (status == EXIT_USAGE || CliTimedOut())
        return status; // the report is not the one asked for
    if (WriteStandardOutput(out))
        return status;
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    std::fprintf(stderr, "grafivo-cli run: standard output: %s\n", std::strerror(errno));
    return EXIT_FAILED;
}
