// One run of a "[body]" section, as a curve does per plotted point, for
// three workloads: with the script machine (from its postfix form, and
// straight from the infix code words), with muparser as the peer evaluator,
// and as plain C++ as the limit. After the usual benchmark output a table
// gives ns per run side by side and the ratios.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptMachine.h"

namespace {

struct Workload {
    const char* Name;
    const char* Script;    // the "[body]" section for the script machine
    const char* Muparser;  // one evaluation; the loop workload repeats it while it gives nonzero
};

const Workload Workloads[] = {
    {"sine", "[body]{ y = 2*sin(x)+1; }", "2*sin(x)+1"},
    {"cubic", "[body]{ y = x*x*x - 2*x + 1; }", "x*x*x - 2*x + 1"},
    {"escape64",
     "[body]{ zr = 0; zi = 0; n = 0;"
     " while (n < 64 & zr*zr + zi*zi <= 4) { t = zr*zr - zi*zi + cx; zi = 2*zr*zi + cy; zr = t; n++; } }",
     "t = zr*zr - zi*zi + cx, zi = 2*zr*zi + cy, zr = t, n = n + 1, n < 64 && zr*zr + zi*zi <= 4"},
};

// A point of the plane that does not escape: all 64 iterations run.
constexpr double CX = -0.1;
constexpr double CY = 0.1;

struct Host {
    double x = 0.25, y = 0, zr = 0, zi = 0, n = 0, t = 0, cx = CX, cy = CY;
};

void BindAll(CScriptMachine& m, Host& h)
{
    m.BindVariable("x", &h.x);
    m.BindVariable("y", &h.y);
    m.BindVariable("zr", &h.zr);
    m.BindVariable("zi", &h.zi);
    m.BindVariable("n", &h.n);
    m.BindVariable("t", &h.t);
    m.BindVariable("cx", &h.cx);
    m.BindVariable("cy", &h.cy);
}

void Script(benchmark::State& state, int w, bool postfix)
{
    CScriptMachine m;
    m.SetPostfixEnabled(postfix);
    Host h;
    BindAll(m, h);
    if (m.Compile(Workloads[w].Script) != 0 || m.ErrorCode() != ERR_NONE) {
        state.SkipWithError("compile failed");
        return;
    }
    const int start = m.SectionStart("[body]");
    for (auto _ : state) {
        m.Run(start);
        h.x += 1e-6;
        benchmark::DoNotOptimize(h.y);
    }
    if (w == 2 && h.n != 64)
        state.SkipWithError("the escape loop did not run 64 times");
}

void Muparser(benchmark::State& state, int w)
{
    Host h;
    mu::Parser p;
    p.DefineVar("x", &h.x);
    p.DefineVar("y", &h.y);
    p.DefineVar("zr", &h.zr);
    p.DefineVar("zi", &h.zi);
    p.DefineVar("n", &h.n);
    p.DefineVar("t", &h.t);
    p.DefineVar("cx", &h.cx);
    p.DefineVar("cy", &h.cy);
    p.SetExpr(Workloads[w].Muparser);
    p.Eval(); // parse once, outside the timing
    if (w < 2) {
        for (auto _ : state) {
            h.y = p.Eval();
            h.x += 1e-6;
            benchmark::DoNotOptimize(h.y);
        }
    } else {
        for (auto _ : state) {
            h.zr = h.zi = h.n = 0;
            double more = 1;
            while (more != 0)
                more = p.Eval();
            benchmark::DoNotOptimize(more);
        }
        if (h.n != 64) {
            std::fprintf(stderr, "muparser escape loop ran %g times\n", h.n);
            state.SkipWithError("the escape loop did not run 64 times");
        }
    }
}

void Native(benchmark::State& state, int w)
{
    Host h;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.x);
        switch (w) {
        case 0:
            h.y = 2 * std::sin(h.x) + 1;
            break;
        case 1:
            h.y = h.x * h.x * h.x - 2 * h.x + 1;
            break;
        default:
            h.zr = h.zi = h.n = 0;
            while (h.n < 64 && h.zr * h.zr + h.zi * h.zi <= 4) {
                h.t = h.zr * h.zr - h.zi * h.zi + h.cx;
                h.zi = 2 * h.zr * h.zi + h.cy;
                h.zr = h.t;
                h.n++;
            }
            break;
        }
        h.x += 1e-6;
        benchmark::DoNotOptimize(h.y);
        benchmark::DoNotOptimize(h.n);
    }
}

// Keeps ns per iteration by benchmark name while printing as usual; with
// --benchmark_repetitions the median stands for the name.
class CTableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                Ns[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !Medians.count(r.run_name.function_name))
                Ns[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate)
                Medians.insert(r.run_name.function_name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> Medians;
};

} // namespace

int main(int argc, char** argv)
{
    for (int w = 0; w < 3; ++w) {
        const std::string name = Workloads[w].Name;
        benchmark::RegisterBenchmark(("script/" + name).c_str(), Script, w, true);
        benchmark::RegisterBenchmark(("infix/" + name).c_str(), Script, w, false);
        benchmark::RegisterBenchmark(("muparser/" + name).c_str(), Muparser, w);
        benchmark::RegisterBenchmark(("native/" + name).c_str(), Native, w);
    }
    benchmark::Initialize(&argc, argv);
    CTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-10s %10s %10s %12s %10s %16s %11s\n", "workload", "script ns", "infix ns", "muparser ns",
                "C++ ns", "script/muparser", "script/C++");
    for (const Workload& w : Workloads) {
        const std::string name = w.Name;
        const double s = reporter.Ns["script/" + name];
        const double infix = reporter.Ns["infix/" + name];
        const double mp = reporter.Ns["muparser/" + name];
        const double c = reporter.Ns["native/" + name];
        std::printf("%-10s %10.1f %10.1f %12.1f %10.1f %16.2f %11.2f\n", w.Name, s, infix, mp, c,
                    mp > 0 ? s / mp : 0.0, c > 0 ? s / c : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
