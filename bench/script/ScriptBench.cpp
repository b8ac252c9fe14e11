// The script machine's workloads, each as <workload>/grafivo, /peer
// (muparser on the same work) and /limit (plain C++), the names the bench
// table merges:
//   eval_sin, eval_poly, eval_escape: one run of a "[body]" section per
//     point, in the loop a curve samples with: x = x0 + i * dx over
//     kPoints points, then again (for eval_escape the point of the plane
//     moves the same way, cx = cx0 + i * dx, and never escapes). Every
//     role computes the same points in the same loop. eval_*/reference
//     runs the infix code words directly, the evaluation the faster form
//     must match to the bit.
//   The peer is muparser's Eval() per point with every variable bound, its
//     bytecode made before the timing. Its documentation names two fast
//     modes, that one and bulk mode; eval_sin/peer_bulk and
//     eval_poly/peer_bulk time bulk mode (Eval(results, n) over an array of
//     the same x values, held to one thread as a curve's sampling runs, per
//     point a bulk call's time over its points), which on one thread is the
//     slower of the two. eval_escape is a loop whose exit depends on each
//     point, which bulk mode cannot express: the peer evaluates its body
//     once per iteration until it gives 0.
//   compile_57 ... compile_2048: compiling a script of about that many
//     code words (57, 128, 256, 512, 1024, 2048; the "words" counter gives
//     the exact count), so that the table can check that the time per word
//     does not grow with the script; the peer sets the same statements as
//     one muparser expression list and evaluates it once, which is when
//     muparser parses.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "script/ScriptMachine.h"

#if GRAFIVO_HAVE_OPENMP
#include <omp.h>
#endif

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
constexpr int kEscape = 2;

// The sampling loop: kPoints points from x0 by dx, then from x0 again.
constexpr int kPoints = 1024;
constexpr double kX0 = -2.0, kDx = 4.0 / kPoints;
// The escape loop's points: from (-0.1, 0.1) toward (-0.05, 0.1), inside
// the main cardioid, so that all 64 iterations run for every point.
constexpr double kCx0 = -0.1, kCxStep = 0.05 / kPoints, kCy = 0.1;

inline double SampleX(int w, int i) { return w == kEscape ? kCx0 + i * kCxStep : kX0 + i * kDx; }

struct Host {
    double x = 0, y = 0, zr = 0, zi = 0, n = 0, t = 0, cx = kCx0, cy = kCy;
    // Sets the variable the workload samples over to point i.
    void Sample(int w, int i)
    {
        if (w == kEscape)
            cx = SampleX(w, i);
        else
            x = SampleX(w, i);
    }
};

// The next point of the sampling loop.
inline int NextPoint(int i) { return i + 1 == kPoints ? 0 : i + 1; }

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
    for (int i = 0; i < kPoints; ++i) { // warm-up: one pass of the points
        h.Sample(w, i);
        m.Run(start);
    }
    int i = 0;
    for (auto _ : state) {
        h.Sample(w, i);
        m.Run(start);
        benchmark::DoNotOptimize(h.y);
        i = NextPoint(i);
    }
    if (w == kEscape && h.n != 64)
        state.SkipWithError("the escape loop did not run 64 times");
}

void DefineAll(mu::Parser& p, Host& h)
{
    p.DefineVar("x", &h.x);
    p.DefineVar("y", &h.y);
    p.DefineVar("zr", &h.zr);
    p.DefineVar("zi", &h.zi);
    p.DefineVar("n", &h.n);
    p.DefineVar("t", &h.t);
    p.DefineVar("cx", &h.cx);
    p.DefineVar("cy", &h.cy);
}

// muparser's Eval() per point, with every variable bound.
void Muparser(benchmark::State& state, int w)
{
    state.SetLabel("muparser Eval");
    Host h;
    mu::Parser p;
    DefineAll(p, h);
    p.SetExpr(Workloads[w].Muparser);
    p.Eval(); // parses, outside the timing
    int i = 0;
    if (w != kEscape) {
        for (int k = 0; k < kPoints; ++k) {
            h.Sample(w, k);
            h.y = p.Eval();
        }
        for (auto _ : state) {
            h.Sample(w, i);
            h.y = p.Eval();
            benchmark::DoNotOptimize(h.y);
            i = NextPoint(i);
        }
        return;
    }
    for (auto _ : state) {
        h.Sample(w, i);
        h.zr = h.zi = h.n = 0;
        double more = 1;
        while (more != 0)
            more = p.Eval();
        benchmark::DoNotOptimize(more);
        i = NextPoint(i);
    }
    if (h.n != 64) {
        std::fprintf(stderr, "muparser escape loop ran %g times\n", h.n);
        state.SkipWithError("the escape loop did not run 64 times");
    }
}

// muparser's bulk mode: x bound to the array of all the points, one call
// evaluating them all. Each benchmark iteration stands for one point: a
// bulk call is made every kPoints iterations.
void MuparserBulk(benchmark::State& state, int w)
{
    state.SetLabel("muparser bulk");
#if GRAFIVO_HAVE_OPENMP
    // Bulk mode spreads over OpenMP threads; one thread is what a curve's
    // sampling gets.
    omp_set_num_threads(1);
#endif
    std::vector<double> xs(kPoints), ys(kPoints);
    for (int i = 0; i < kPoints; ++i)
        xs[static_cast<size_t>(i)] = SampleX(w, i);
    mu::Parser p;
    p.DefineVar("x", xs.data());
    p.SetExpr(Workloads[w].Muparser);
    p.Eval(ys.data(), kPoints); // parses, outside the timing
    int i = 0;
    for (auto _ : state) {
        if (i == 0)
            p.Eval(ys.data(), kPoints);
        benchmark::DoNotOptimize(ys.data());
        i = NextPoint(i);
    }
    const double x = xs[kPoints / 3];
    const double expected = w == 0 ? 2 * std::sin(x) + 1 : x * x * x - 2 * x + 1;
    if (ys[kPoints / 3] != expected)
        state.SkipWithError("muparser's bulk result differs from plain C++");
}

void Native(benchmark::State& state, int w)
{
    Host h;
    int i = 0;
    for (auto _ : state) {
        h.Sample(w, i);
        benchmark::DoNotOptimize(h.x);
        benchmark::DoNotOptimize(h.cx);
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
        benchmark::DoNotOptimize(h.y);
        benchmark::DoNotOptimize(h.n);
        i = NextPoint(i);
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
        if (w != kEscape)
            benchmark::RegisterBenchmark((name + "/peer_bulk").c_str(), MuparserBulk, w);
        benchmark::RegisterBenchmark((name + "/limit").c_str(), Native, w);
    }
    for (int words : {57, 128, 256, 512, 1024, 2048}) {
        const std::string name = "compile_" + std::to_string(words);
        benchmark::RegisterBenchmark((name + "/grafivo").c_str(), Compile, words);
        benchmark::RegisterBenchmark((name + "/peer").c_str(), MuparserParse, words);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
