// Compiles arbitrary bytes as a script and runs whatever compiles: from the
// start and every section, under a statement budget enforced through the
// statement hook and RequestStop, so that endless loops end. Each input runs
// three times, from the infix words and from the postfix form interpreted and
// as machine code, and all runs must leave the same error codes and the same
// variables, bit for bit (every NaN counting as one value).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/ScriptBuiltins.h"
#include "script/ScriptDisassembler.h"
#include "script/ScriptMachine.h"

namespace {

constexpr int STATEMENT_BUDGET = 20000;

// A host with the three shapes of host function: evaluated arguments, no
// argument, and a raw argument the host evaluates itself (once: evaluating
// it twice per level, as a derivative does, is exponential in the nesting).
// Fail and Clash set an error in the middle of a statement, which must
// leave the same values in every form.
class CFuzzHost : public CScriptMachine {
public:
    double X = 0.5, Y = 0, T = 1;
    int Statements = 0;

    double Pair(double a, double b) { return a * b - a; }
    double Nothing() { return 3; }
    double Fail(double v)
    {
        if (v > 2)
            SetErrorCode(77);
        return v;
    }
    double Clash(double a, double b)
    {
        if (a > b)
            SetErrorCode(66);
        return a - b;
    }
    double Once(int& position) { return EvaluateExpression(position, T_CLOSE) + 1; }
    double Deref(double slot)
    {
        // References arrive as slot numbers; anything else is refused.
        double* cell = slot >= 0 && slot < 256 ? SlotCell(static_cast<int>(slot)) : nullptr;
        return cell ? *cell : 0.0;
    }
};

void Budget(CScriptMachine& machine, void* context)
{
    auto* host = static_cast<CFuzzHost*>(context);
    host->Statements += 64;
    if (host->Statements > STATEMENT_BUDGET)
        machine.RequestStop();
}

struct Outcome {
    std::vector<int> Errors;
    std::vector<uint64_t> Bits;
    bool Compiled = false;
    int Offset = 0;
};

void Record(const CFuzzHost& m, Outcome& out)
{
    out.Errors.push_back(m.ErrorCode());
    for (int i = 0; i < m.NameCount(); ++i) {
        // Which of two NaN operands an operation passes on depends on the
        // compiler's operand order; the language only says NaN.
        const double v = *m.SlotCell(m.NameAt(i).Slot);
        uint64_t bits = 0x7FF8000000000000ull;
        if (!std::isnan(v))
            std::memcpy(&bits, &v, sizeof bits);
        out.Bits.push_back(bits);
    }
}

enum class Form { Infix, Postfix, Native };

Outcome Exercise(const std::string& text, Form form)
{
    Outcome out;
    GlobalTable globals;
    CFuzzHost m;
    m.SetPostfixEnabled(form != Form::Infix);
    m.SetNativeEnabled(form == Form::Native);
    m.SetGlobalTable(&globals);
    m.RegisterFunction("Pair", 2, FN_HOST, &m, &CFuzzHost::Pair);
    m.RegisterFunction("Nothing", 0, FN_HOST, &m, &CFuzzHost::Nothing);
    m.RegisterFunction("Fail", 1, FN_HOST, &m, &CFuzzHost::Fail);
    m.RegisterFunction("Clash", 2, FN_HOST, &m, &CFuzzHost::Clash);
    m.RegisterFunction("Once", 1, FN_HOST_RAW, &m, &CFuzzHost::Once);
    m.RegisterFunction("Deref", 1, FN_HOST, &m, &CFuzzHost::Deref);
    m.BindVariable("x", &m.X);
    m.BindVariable("y", &m.Y);
    m.BindVariable("t", &m.T);
    m.SetStatementHook(&Budget, &m, 64);
    SeedScriptRandom(1);

    out.Offset = m.Compile(text.c_str());
    if (m.ErrorCode() != ERR_NONE) {
        // The position lies inside the text given.
        if (out.Offset < 0 || static_cast<size_t>(out.Offset) > text.size())
            __builtin_trap();
        Record(m, out);
        return out;
    }
    out.Compiled = true;
    if (!m.HasCode())
        return out;
    (void)DisassembleCode(m.CodeWords(), m.CodeLength());
    m.IsAssigned("y");
    m.IsUsed("x");
    m.Run();
    Record(m, out);
    for (int i = 0; i < m.SectionCount(); ++i) {
        const SectionEntry& section = m.SectionAt(i);
        const std::string name(section.Name, section.Length);
        m.RunSection(name.c_str());
        Record(m, out);
        m.Run(m.SectionStart(name.c_str()));
        Record(m, out);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome plain = Exercise(text, Form::Infix);
    for (Form form : {Form::Postfix, Form::Native}) {
        const Outcome fast = Exercise(text, form);
        if (fast.Compiled != plain.Compiled || fast.Offset != plain.Offset || fast.Errors != plain.Errors ||
            fast.Bits != plain.Bits)
            __builtin_trap();
    }
    return 0;
}
