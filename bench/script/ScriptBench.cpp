// The script machine's workloads, each as <workload>/grafivo, /peer
// (muparser on the same work) and /limit (plain C++), the names the bench
// table merges:
//   eval_sin, eval_poly, eval_escape: one run of a "[body]" section, as a
//     curve does per plotted point; eval_*/reference runs the infix code
//     words directly, the evaluation the faster form must match to the bit.
//   compile_256, compile_2048: compiling a script of about that many code
//     words (the "words" counter gives the exact count); the peer parses the
//     same statements as one muparser expression list.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "script/ScriptMachine.h"

namespace {

struct Workload {
    const char* Name;
    const char* Script;   // the "[body]" section for the script machine
    const char* Muparser; // one evaluation; the loop workload repeats it while it gives nonzero
};

const Workload Workloads[] = {
    {"eval_sin", "[body]{ y = 2*sin(x)+1; }", "2*sin(x)+1"},
    {"eval_poly", "[body]{ y = x*x*x - 2*x + 1; }", "x*x*x - 2*x + 1"},
    {"eval_escape",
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
    state.SetLabel("muparser");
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

} // namespace


namespace {

// A script of statements cycling over a few variables and every kind of
// operand, as long as fits in about Target code words.
std::string CompileScript(int target, int* words)
{
    const char* const Forms[] = {
        "a = x*2.5 + sin(b) - 3",
        "b = (a - c) / (1 + x*x)",
        "c = max(a, b) * 0.5 + cos(x - a)",
        "d = a*a + b*b - 2*a*b + c",
        "e = sqrt(d*d + 1) - (c + 0.25) * x",
    };
    std::string text, best;
    int bestWords = 0;
    for (int i = 0;; ++i) {
        text += Forms[i % 5];
        text += ";\n";
        CScriptMachine m;
        m.Compile(text.c_str());
        if (m.ErrorCode() != ERR_NONE || m.CodeLength() > target)
            break;
        best = text;
        bestWords = m.CodeLength();
    }
    *words = bestWords;
    return best;
}

void Compile(benchmark::State& state, int target)
{
    int words = 0;
    const std::string text = CompileScript(target, &words);
    for (auto _ : state) {
        CScriptMachine m;
        benchmark::DoNotOptimize(m.Compile(text.c_str()));
        if (m.ErrorCode() != ERR_NONE) {
            state.SkipWithError("compile failed");
            break;
        }
    }
    state.counters["words"] = words;
}

// The same statements as one muparser expression list (commas for the
// semicolons). muparser parses on the first evaluation after SetExpr.
void MuparserParse(benchmark::State& state, int target)
{
    state.SetLabel("muparser");
    int words = 0;
    std::string text = CompileScript(target, &words);
    while (!text.empty() && (text.back() == '\n' || text.back() == ';'))
        text.pop_back();
    for (char& c : text)
        if (c == ';')
            c = ',';
    Host h;
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    mu::Parser p;
    p.DefineVar("x", &h.x);
    p.DefineVar("a", &a);
    p.DefineVar("b", &b);
    p.DefineVar("c", &c);
    p.DefineVar("d", &d);
    p.DefineVar("e", &e);
    for (auto _ : state) {
        p.SetExpr(text);
        benchmark::DoNotOptimize(p.Eval());
    }
    state.counters["words"] = words;
}

} // namespace

int main(int argc, char** argv)
{
    for (int w = 0; w < 3; ++w) {
        const std::string name = Workloads[w].Name;
        benchmark::RegisterBenchmark((name + "/grafivo").c_str(), Script, w, true);
        benchmark::RegisterBenchmark((name + "/reference").c_str(), Script, w, false);
        benchmark::RegisterBenchmark((name + "/peer").c_str(), Muparser, w);
        benchmark::RegisterBenchmark((name + "/limit").c_str(), Native, w);
    }
    for (int words : {256, 2048}) {
        const std::string name = "compile_" + std::to_string(words);
        benchmark::RegisterBenchmark((name + "/grafivo").c_str(), Compile, words);
        if (words == 2048)
            benchmark::RegisterBenchmark((name + "/peer").c_str(), MuparserParse, words);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
