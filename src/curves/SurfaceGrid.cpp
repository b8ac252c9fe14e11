#include "curves/SurfaceGrid.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "curves/CellWorkers.h"
#include "curves/CurveHost.h"

namespace {

SurfaceThreading g_surfaceThreading = SurfaceThreadingDefault;
long long g_lastWorkerPoints = 0;

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The input values of one axis, made by the same additions the one-thread
// loop makes, and the value that loop leaves after its last step.
struct AxisValues {
    std::vector<double> Values;
    double After = 0.0;
};

AxisValues Accumulate(double start, double step, int count)
{
    AxisValues a;
    a.Values.reserve(static_cast<std::size_t>(count));
    double v = start;
    for (int i = 0; i < count; ++i) {
        a.Values.push_back(v);
        v += step;
    }
    a.After = v;
    return a;
}

// Rows from .. to - 1 of the grid on the calling thread, in order, going on
// from the inputs where the rows before left them: the one-thread loop.
void SampleRows(CCurve& curve, const SurfaceGridWalk& w, SurfaceSample* grid, int from, int to)
{
    for (int i = from; i < to && !AbortDrawing; ++i) {
        curve.*w.Columns.Input = w.Columns.Start;
        SurfaceSample* row = grid + static_cast<std::size_t>(i) * static_cast<std::size_t>(w.Columns.Points);
        for (int j = 0; j < w.Columns.Points && !AbortDrawing; ++j) {
            curve.EvaluatePoint();
            w.Store(row[j], curve);
            curve.*w.Columns.Input += w.Columns.Step;
        }
        curve.*w.Rows.Input += w.Rows.Step;
    }
}

// The rows of a grid from firstRow on, computed on the worker threads, each
// worker with its own copy of the curve, taking the next row not taken yet.
// A body that carries nothing from one point to the next gives every point
// there the sample one thread gives it. Unless a run fails: its outputs that it
// did not reach keep the values of the point before on that copy, which
// need not be the point before in one thread's order; such a grid is
// sampled again on the calling thread.
class CSurfaceRows {
public:
    CSurfaceRows(const CCurve& curve, const SurfaceGridWalk& walk, SurfaceSample* grid, int firstRow, int workers)
        : Walk(walk),
          Grid(grid),
          FirstRow(firstRow),
          NextRow(firstRow),
          RowValues(Accumulate(walk.Rows.Start, walk.Rows.Step, walk.Rows.Points)),
          ColumnValues(Accumulate(walk.Columns.Start, walk.Columns.Step, walk.Columns.Points))
    {
        Copies.Take(curve, std::min(workers, walk.Rows.Points - firstRow), &StopWhenCancelled, this);
    }

    // The copies go back for the next grid once the workers have stopped.
    ~CSurfaceRows() { Stop(); }

    bool Usable() const { return !Copies.empty(); }

    void Start()
    {
        CCellWorkers::Shared().Start([this](int i) { Work(i); }, static_cast<int>(Copies.size()));
        Started = true;
    }

    // Waits until every row is done (or one cannot be used), calling the
    // curve's statement hook in between so that a key press still stops the
    // drawing, then stops the workers. False when the drawing was stopped.
    bool WaitForRows(CCurve& curve)
    {
        std::unique_lock<std::mutex> hold(Lock);
        while (RowsDone < Walk.Rows.Points - FirstRow && !Unusable) {
            RowDone.wait_for(hold, std::chrono::milliseconds(2));
            hold.unlock();
            curve.CallStatementHook();
            hold.lock();
            if (AbortDrawing)
                break;
        }
        hold.unlock();
        Stop();
        return !AbortDrawing;
    }

    // A run failed, or a copy found an input moved by its body: the samples
    // are not those of one thread.
    bool RowsUnusable() const { return Unusable; }

    double RowValue(int i) const { return RowValues.Values[static_cast<std::size_t>(i)]; }
    double ColumnValue(int j) const { return ColumnValues.Values[static_cast<std::size_t>(j)]; }
    double RowAfter() const { return RowValues.After; }
    double ColumnAfter() const { return ColumnValues.After; }

private:
    void Stop()
    {
        Cancelled.store(true, std::memory_order_relaxed);
        if (Started)
            CCellWorkers::Shared().Wait();
        Started = false;
    }

    static void StopWhenCancelled(CScriptMachine& machine, void* context)
    {
        if (static_cast<CSurfaceRows*>(context)->Cancelled.load(std::memory_order_relaxed))
            machine.RequestStop();
    }

    void Work(int index)
    {
        CCurve& copy = Copies[static_cast<std::size_t>(index)];
        const int columns = Walk.Columns.Points;
        for (;;) {
            const int i = NextRow.fetch_add(1, std::memory_order_relaxed);
            if (i >= Walk.Rows.Points || Cancelled.load(std::memory_order_relaxed))
                return;
            const double rowValue = RowValue(i);
            SurfaceSample* row = Grid + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
            bool usable = true;
            for (int j = 0; j < columns; ++j) {
                const double columnValue = ColumnValue(j);
                copy.*Walk.Rows.Input = rowValue;
                copy.*Walk.Columns.Input = columnValue;
                const int error = copy.EvaluatePoint();
                if (Cancelled.load(std::memory_order_relaxed))
                    return;
                Walk.Store(row[j], copy);
                // The body writes neither input, but a copy is checked as
                // cheaply as it is trusted.
                usable = usable && error == ERR_NONE && SameBits(copy.*Walk.Rows.Input, rowValue) &&
                         SameBits(copy.*Walk.Columns.Input, columnValue);
            }
            bool last;
            {
                std::lock_guard<std::mutex> hold(Lock);
                ++RowsDone;
                Unusable = Unusable || !usable;
                last = RowsDone == Walk.Rows.Points - FirstRow;
            }
            if (!usable)
                Cancelled.store(true, std::memory_order_relaxed);
            // The drawing thread wants the grid whole (or given up): waking
            // it for every row would only cost it a switch per row.
            if (last || !usable)
                RowDone.notify_one();
        }
    }

    const SurfaceGridWalk& Walk;
    SurfaceSample* Grid;
    int FirstRow;
    std::atomic<int> NextRow;
    AxisValues RowValues, ColumnValues;
    CCellCopies Copies;
    std::atomic<bool> Cancelled{false};
    std::mutex Lock;
    std::condition_variable RowDone;
    int RowsDone = 0; // under Lock, as Unusable
    bool Unusable = false;
    bool Started = false;
};

// Rows firstRow .. of the grid from the workers, then the last point run
// again on the curve itself, so that the curve ends as one thread leaves
// it: a body that carries nothing from one point to the next leaves after a
// point what that point alone puts there. False when the rows cannot be had
// from the workers: the curve then stands where the rows before firstRow
// left it. True after a stop as well (AbortDrawing is set; the grid is not
// drawn).
bool SampleOnWorkers(CCurve& curve, const SurfaceGridWalk& w, SurfaceSample* grid, int firstRow, int workers)
{
    std::unique_ptr<CSurfaceRows> rows;
    try {
        rows = std::make_unique<CSurfaceRows>(curve, w, grid, firstRow, workers);
    } catch (const std::exception&) {
        return false;
    }
    if (!rows->Usable())
        return false;
    rows->Start();
    if (!rows->WaitForRows(curve))
        return true;
    if (rows->RowsUnusable())
        return false;
    curve.*w.Rows.Input = rows->RowValue(w.Rows.Points - 1);
    curve.*w.Columns.Input = rows->ColumnValue(w.Columns.Points - 1);
    curve.EvaluatePoint();
    curve.*w.Rows.Input = rows->RowAfter();
    curve.*w.Columns.Input = rows->ColumnAfter();
    g_lastWorkerPoints = static_cast<long long>(w.Rows.Points - firstRow) * w.Columns.Points;
    return true;
}

} // namespace

void SampleSurfaceGrid(CCurve& curve, const SurfaceGridWalk& walk, SurfaceSample* grid)
{
    g_lastWorkerPoints = 0;
    if (walk.Rows.Points <= 0 || walk.Columns.Points <= 0)
        return;
    curve.*walk.Rows.Input = walk.Rows.Start;
    const int workers = std::min(g_surfaceThreading.MaxWorkers, CCellWorkers::Shared().Count());
    int row = 0;
    if (workers > 0 && walk.Rows.Points > 2) {
        const double* outputs[4];
        std::size_t n = 0;
        for (double CCurve::*o : walk.Outputs)
            if (o != nullptr)
                outputs[n++] = &(curve.*o);
        if (curve.CellsAreIndependent(std::span<const double* const>(outputs, n))) {
            // The first row on this thread tells what the others would
            // cost: the workers take them only when that pays (see
            // SurfaceThreading).
            const auto start = std::chrono::steady_clock::now();
            SampleRows(curve, walk, grid, 0, 1);
            const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            row = 1;
            const double restPoints = static_cast<double>(walk.Rows.Points - 1) * walk.Columns.Points;
            const SurfaceThreading& t = g_surfaceThreading;
            if (!AbortDrawing &&
                took.count() * (walk.Rows.Points - 1) >= t.MinimumNanoseconds + t.NanosecondsPerPoint * restPoints &&
                SampleOnWorkers(curve, walk, grid, row, workers))
                return;
        }
    }
    SampleRows(curve, walk, grid, row, walk.Rows.Points);
}

SurfaceThreading SetSurfaceThreading(SurfaceThreading threading)
{
    const SurfaceThreading was = g_surfaceThreading;
    g_surfaceThreading = threading;
    return was;
}

long long LastSurfaceWorkerPoints() { return g_lastWorkerPoints; }
