// grafivo-cli run: compiles a script in a fresh machine, runs it from its
// start or runs the sections asked for, then reports the last error and
// every variable of the name table.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "ScriptMachine.h"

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

void Report(const CScriptMachine& machine, bool compileError)
{
    const int code = machine.ErrorCode();
    const char* message = ScriptErrorMessage(code);
    if (*message)
        std::printf("error: %d %s\n", code, message);
    else
        std::printf("error: %d\n", code);
    if (compileError)
        std::printf("position: %d\n", machine.ErrorOffset());
    for (int i = 0; i < machine.NameCount(); ++i) {
        const NameEntry& e = machine.NameAt(i);
        const double* cell = machine.SlotCell(e.Slot);
        std::printf("%.*s = %.17g\n", static_cast<int>(e.Length), e.Name, cell ? *cell : 0.0);
    }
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
    if (!ReadScript(path, text)) {
        std::fprintf(stderr, "grafivo-cli run: cannot read %s: %s\n", path, std::strerror(errno));
        return EXIT_USAGE;
    }

    CScriptMachine machine;
    GlobalTable* globals = machine.SetGlobalTable(nullptr);
    machine.Compile(text.c_str());
    if (machine.ErrorCode() != ERR_NONE) {
        Report(machine, true);
        delete globals;
        return EXIT_COMPILE_ERROR;
    }
    for (const Assignment& a : assignments) {
        double* cell = machine.VariableCell(a.Name.c_str());
        if (!cell) {
            std::fprintf(stderr, "grafivo-cli run: the script has no variable %s\n", a.Name.c_str());
            delete globals;
            return EXIT_USAGE;
        }
        *cell = a.Value;
    }
    if (sections.empty()) {
        machine.Run();
    } else {
        for (const char* name : sections)
            if (machine.RunSection(name) != ERR_NONE)
                break;
    }
    Report(machine, false);
    delete globals;
    return machine.ErrorCode() == ERR_NONE ? 0 : EXIT_RUN_ERROR;
}
