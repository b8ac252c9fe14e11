// Compiles arbitrary bytes as a script and runs whatever compiles: from the
// start and every section, under a statement budget enforced through the
// statement hook and RequestStop, so that endless loops end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScriptDisassembler.h"
#include "ScriptMachine.h"

namespace {

constexpr int STATEMENT_BUDGET = 20000;

// A host with the three shapes of host function: evaluated arguments, no
// argument, and a raw argument the host evaluates itself (once: evaluating
// it twice per level, as a derivative does, is exponential in the nesting).
class CFuzzHost : public CScriptMachine {
public:
    double X = 0.5, Y = 0, T = 1;
    int Statements = 0;

    double Pair(double a, double b) { return a * b - a; }
    double Nothing() { return 3; }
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GlobalTable globals;
    CFuzzHost m;
    m.SetGlobalTable(&globals);
    m.RegisterFunction("Pair", 2, FN_HOST, &m, &CFuzzHost::Pair);
    m.RegisterFunction("Nothing", 0, FN_HOST, &m, &CFuzzHost::Nothing);
    m.RegisterFunction("Once", 1, FN_HOST_RAW, &m, &CFuzzHost::Once);
    m.RegisterFunction("Deref", 1, FN_HOST, &m, &CFuzzHost::Deref);
    m.BindVariable("x", &m.X);
    m.BindVariable("y", &m.Y);
    m.BindVariable("t", &m.T);
    m.SetStatementHook(&Budget, &m, 64);

    const int offset = m.Compile(text.c_str());
    if (m.ErrorCode() != ERR_NONE) {
        // The position lies inside the text given.
        if (offset < 0 || static_cast<size_t>(offset) > text.size())
            __builtin_trap();
        return 0;
    }
    if (!m.HasCode())
        return 0;
    (void)DisassembleCode(m.CodeWords(), m.CodeLength());
    m.IsAssigned("y");
    m.IsUsed("x");
    m.Run();
    for (int i = 0; i < m.SectionCount(); ++i) {
        const SectionEntry& s = m.SectionAt(i);
        const std::string name(s.Name, s.Length);
        m.RunSection(name.c_str());
        m.Run(m.SectionStart(name.c_str()));
    }
    return 0;
}
