// Loading whole documents into the main dialog, as "Ouvrir" does it: the
// file is read and checked, every curve is made and compiled (its "[Init]"
// run), the open document's curves are replaced, the combobox filled and
// the first curve shown in the script field. Each as load_curves_<N>/grafivo
// for a document of N curves, each with a script of its own:
//   load_curves_1000, load_curves_10000: a load costs in proportion to the
//     curves, so the second takes at most 12 times the first (the table
//     checks the ratio).
// Each iteration loads the same file again over the document the previous
// one loaded, so it also pays for removing N curves, as a real load over
// an open document of that size does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/HeadlessShell.h"

namespace {

// A version-7 document of count curves "1", "2", ... each drawing its own
// function.
std::string WriteDocument(int count)
{
    GrapherDocument doc;
    doc.Curves.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        GrapherCurveRecord rec;
        rec.Name = std::to_string(i);
        rec.Source = "[Init]{ a = " + std::to_string(i) + "; }\r\ny = a * sin(x) + x / " + std::to_string(i) + ";";
        rec.Colour = static_cast<std::uint32_t>(i) & 0xFFFFFF;
        doc.Curves.push_back(std::move(rec));
    }
    return WriteBenchDocument(doc, "load-" + std::to_string(count));
}

void LoadCurves(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = WriteDocument(count);
    if (path.empty()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    {
        CHeadlessShell shell;
        if (!shell.Open()) {
            state.SkipWithError("no main dialog");
        } else {
            CMainDialog& dlg = shell.Dialog();
            bool loaded = dlg.LoadDocument(path); // warm: the file in the cache, the dialog laid out
            for (auto _ : state)
                loaded = dlg.LoadDocument(path) && loaded;
            // A load that failed or dropped curves would be fast for nothing.
            if (!loaded || shell.App().curves.Count() != count)
                state.SkipWithError("the document did not load whole");
            state.counters["curves"] = count;
        }
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(LoadCurves)->Arg(1000)->Name("load_curves_1000/grafivo")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCurves)->Arg(10000)->Name("load_curves_10000/grafivo")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
