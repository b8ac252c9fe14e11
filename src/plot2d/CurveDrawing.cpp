#include "plot2d/CurveDrawing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveFamily.h"
#include "curves/SurfaceSampling.h"
#include "curves/CellWorkers.h"
#include "plot2d/PlotMapping.h"

namespace {

// The engine's colour factor 1/255 as the single-precision constant.
constexpr float ColourUnit = 0.003921569f;

// A parameter step as the loops use it: the absolute value, 0 (or no
// number) meaning that nothing can be sampled.
double LoopStep(double step)
{
    double s = std::fabs(step);
    return std::isfinite(s) ? s : 0.0;
}

// The number of samples a loop from lo to hi by step can store, or 0 when it
// stores none (an inverted or infinite range, a step of 0, no number).
int SampleCapacity(double lo, double hi, double step)
{
    if (!(step > 0.0) || !std::isfinite(lo) || !std::isfinite(hi))
        return 0;
    double n = (hi - lo) / step + 0.5;
    if (!(n >= 0.0))
        return 0;
    if (n >= MaxCurveSamples - 1)
        return MaxCurveSamples;
    return static_cast<int>(n) + 1;
}

// The storage of the last curve sampled, kept for the next one: a paint
// samples every curve again, and a curve of many parameter steps would
// otherwise take fresh pages (and fault them in) on every paint. Storage
// of more than KeptSamplesLimit points is given back after its curve.
struct KeptSamples {
    std::unique_ptr<CurvePoint[]> points;
    int capacity = 0;
    bool inUse = false;
};
constexpr int KeptSamplesLimit = 1 << 18;
thread_local KeptSamples keptSamples;

// An output of the evaluation just run, read on its own. The script has
// just stored its outputs one by one; a load of two neighbours at once
// (which the compiler makes of three adjacent reads) cannot take them from
// those stores and waits until they are written, a stall per sample.
inline double Output(double& v) { return std::atomic_ref<double>(v).load(std::memory_order_relaxed); }

// Room for the samples of one curve. A curve sampled while another one is
// (from a script of the first, say) gets storage of its own.
class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer()
    {
        if (kept_ == nullptr)
            return;
        kept_->inUse = false;
        if (kept_->capacity > KeptSamplesLimit) {
            kept_->points.reset();
            kept_->capacity = 0;
        }
    }

    // Room for n samples; none when n is not positive or memory runs out.
    void Reserve(int n)
    {
        if (n <= 0 || points_ != nullptr)
            return;
        KeptSamples& kept = keptSamples;
        if (!kept.inUse) {
            if (kept.capacity < n) {
                kept.points.reset();
                kept.capacity = 0;
                kept.points.reset(new (std::nothrow) CurvePoint[n]);
                if (!kept.points)
                    return;
                kept.capacity = n;
            }
            kept.inUse = true;
            kept_ = &kept;
            points_ = kept.points.get();
        } else {
            own_.reset(new (std::nothrow) CurvePoint[n]);
            if (!own_)
                return;
            points_ = own_.get();
        }
        next_ = points_;
        end_ = points_ + n;
    }

    bool Full() const { return next_ == end_; }
    int Count() const { return static_cast<int>(next_ - points_); }
    const CurvePoint* Points() const { return points_; }
    void Store(double x, double y, double z)
    {
        CurvePoint& p = *next_++;
        p.x = static_cast<float>(x);
        p.y = static_cast<float>(y);
        p.z = -static_cast<float>(z);
        p.nx = p.ny = p.nz = 0.0f;
    }

private:
    CurvePoint* points_ = nullptr;
    CurvePoint* next_ = nullptr;
    CurvePoint* end_ = nullptr;
    KeptSamples* kept_ = nullptr;
    std::unique_ptr<CurvePoint[]> own_;
};

// Loop over a parameter (t or @) from the curve's TRange; polar kinds turn
// r and @ into x and y after each run.
void SampleParameter(CCurve& curve, double& parameter, bool polar, SampleBuffer& buf)
{
    double step = LoopStep(curve.TRange.Step);
    double hi = curve.TRange.Max;
    parameter = curve.TRange.Min;
    while (parameter <= hi && !AbortDrawing && !buf.Full()) {
        curve.EvaluatePoint();
        if (polar) {
            curve.x = curve.r * std::cos(curve.angle);
            curve.y = curve.r * std::sin(curve.angle);
        }
        buf.Store(Output(curve.x), Output(curve.y), Output(curve.z));
        parameter = parameter + step;
    }
}

// Curve points map through the curve's own copies of the Bounds and scales.
CPlotMapping CurveMapping(const CCurve& curve)
{
    const CurveBoundsCopy& b = curve.CurveBounds;
    return CPlotMapping::WithScales(b.XMin, b.XMax, b.YMin, b.YMax, curve.ScaleX, curve.ScaleY);
}

FractalThreading g_fractalThreading{CCellWorkers::MaxWorkers, FractalParallelPixels};
long long g_lastWorkerCells = 0;

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The cells of a fractal computed ahead on worker threads, for a sweep whose
// every cell has the size of the first one. Each worker runs its own copy of
// the curve over whole columns, in column order, into a window of columns
// the drawing thread has not used yet; the drawing thread takes a cell from
// here only where its own sweep stands on the same x and y, bit for bit, so
// a cell of another size (which moves the sweep) or an error (which leaves
// the cell's outputs to the cell before) puts it back on its own machine.
// A failing cell is therefore always run again on the drawing thread, which
// keeps the first one in the one-thread order as the curve's BodyError.
class CFractalAhead {
public:
    enum : std::uint8_t { CELL_USED, CELL_OWN };
    struct Cell {
        CurveColour Colour;
        std::uint8_t State;
    };

    CFractalAhead(const CCurve& curve, const CPlotMapping& map, double f, double dx, double dy, int maxColumns,
                  int maxRows, int workers)
        : Step(f)
    {
        const CurveBoundsCopy& b = curve.CurveBounds;
        for (double x = b.XMin; x <= b.XMax && static_cast<int>(Xs.size()) < maxColumns; x = x + f * dx)
            Xs.push_back(x);
        for (double y = b.YMin; y <= b.YMax && static_cast<int>(Ys.size()) < maxRows; y = y + f * dy)
            Ys.push_back(y);
        Columns = static_cast<int>(Xs.size());
        Rows = static_cast<int>(Ys.size());
        for (double y : Ys)
            RowPixels.push_back(map.CurveRow(y));
        Copies.Take(curve, std::min(workers, Columns), &StopWhenCancelled, this);
        // Room for the workers to run well ahead, so that they seldom wait
        // for the drawing thread and it seldom has to wake them.
        Window = std::clamp(Columns, 1, WindowColumns);
        Cells.resize(static_cast<std::size_t>(Window) * Rows);
        Ready = std::make_unique<std::atomic<int>[]>(Window);
        for (int i = 0; i < Window; ++i)
            Ready[i].store(-1, std::memory_order_relaxed);
    }

    // The copies go back for the next drawing once the workers have stopped.
    ~CFractalAhead() { Stop(); }

    bool Usable() const { return !Copies.empty() && Rows > 0 && Columns > 0; }

    void Start()
    {
        CCellWorkers::Shared().Start([this](int i) { Work(i); }, static_cast<int>(Copies.size()));
        Started = true;
    }

    // Stops the workers and waits until they have: the copies are then the
    // drawing thread's again.
    void Stop()
    {
        Cancel();
        if (Started)
            CCellWorkers::Shared().Wait();
        Started = false;
    }

    void Cancel()
    {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Cancelled.store(true, std::memory_order_relaxed);
        }
        RoomMade.notify_all();
    }

    bool Cancelled_() const { return Cancelled.load(std::memory_order_relaxed); }

    // The sweep has reached column c at x: the columns before it are used.
    // A sweep off the columns computed ahead (a cell of another size moved
    // it) stays off them: the workers stop.
    void ColumnReached(int c, double x)
    {
        if (c >= Columns || !SameBits(x, Xs[c])) {
            Cancel();
            return;
        }
        bool wake;
        {
            std::lock_guard<std::mutex> hold(Lock);
            Consumed = c;
            wake = WaitingForRoom > 0 && c - WokenAt >= WakeColumns;
            if (wake)
                WokenAt = c;
        }
        if (wake)
            RoomMade.notify_all();
    }

    // The cell at (column, row) when it was computed ahead for exactly this
    // x and y; nullptr otherwise. Waits for its column while it is being
    // computed, calling the curve's statement hook in between so that a key
    // press still stops the drawing (nullptr then too).
    const Cell* Find(CCurve& curve, int column, int row, double x, double y)
    {
        if (column >= Columns || row >= Rows || !SameBits(x, Xs[column]) || !SameBits(y, Ys[row]) || Cancelled_())
            return nullptr;
        if (!WaitForColumn(curve, column))
            return nullptr;
        const Cell* cell = &Cells[static_cast<std::size_t>(column % Window) * Rows + row];
        return cell->State == CELL_USED ? cell : nullptr;
    }

    // The cells of column c computed ahead for this x, once they are all
    // there (waiting as Find does); nullptr when there are none.
    const Cell* ColumnCells(CCurve& curve, int column, double x)
    {
        if (column >= Columns || !SameBits(x, Xs[column]) || Cancelled_() || !WaitForColumn(curve, column))
            return nullptr;
        return &Cells[static_cast<std::size_t>(column % Window) * Rows];
    }
    int RowCount() const { return Rows; }
    double RowY(int row) const { return Ys[row]; }
    int RowPixel(int row) const { return RowPixels[row]; }

    static constexpr int WindowColumns = 256;
    // Workers waiting for room are woken once this many columns are free.
    static constexpr int WakeColumns = 8;

    double Step; // the cell size of every cell computed ahead
    std::atomic<long long> WorkerCells{0};

private:
    bool WaitForColumn(CCurve& curve, int column)
    {
        const int slot = column % Window;
        // A column is usually a few microseconds away: sleeping for it would
        // cost more than it saves, so look again for a short while first.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (Ready[slot].load(std::memory_order_acquire) != column)
            if (std::chrono::steady_clock::now() > spinUntil)
                break;
        if (Ready[slot].load(std::memory_order_acquire) == column)
            return true;
        std::unique_lock<std::mutex> hold(Lock);
        while (Ready[slot].load(std::memory_order_acquire) != column) {
            // A worker may still wait for the room this sweep has made.
            if (WaitingForRoom > 0)
                RoomMade.notify_all();
            ColumnDone.wait_for(hold, std::chrono::milliseconds(2));
            hold.unlock();
            curve.CallStatementHook();
            hold.lock();
            if (AbortDrawing)
                return false;
        }
        return true;
    }

    static void StopWhenCancelled(CScriptMachine& machine, void* context)
    {
        if (static_cast<CFractalAhead*>(context)->Cancelled_())
            machine.RequestStop();
    }

    void Work(int index)
    {
        CCurve& copy = Copies[static_cast<std::size_t>(index)];
        long long done = 0;
        for (;;) {
            const int column = Next.fetch_add(1, std::memory_order_relaxed);
            if (column >= Columns)
                break;
            {
                std::unique_lock<std::mutex> hold(Lock);
                ++WaitingForRoom;
                RoomMade.wait(hold, [&] { return Cancelled_() || column < Consumed + Window; });
                --WaitingForRoom;
            }
            if (Cancelled_())
                break;
            Cell* cells = &Cells[static_cast<std::size_t>(column % Window) * Rows];
            copy.x = Xs[column];
            for (int row = 0; row < Rows; ++row) {
                copy.y = Ys[row];
                const int error = copy.EvaluatePoint();
                const double f = copy.fractal;
                const bool sameSize = Step == 1.0 ? !(f > 1.0) : f == Step;
                cells[row].Colour = copy.DrawColour;
                cells[row].State = error == ERR_NONE && sameSize ? CELL_USED : CELL_OWN;
                // The body writes neither x nor y, but a copy is checked as
                // cheaply as it is trusted.
                if (!SameBits(copy.x, Xs[column]))
                    cells[row].State = CELL_OWN, copy.x = Xs[column];
            }
            if (Cancelled_())
                break;
            done += Rows;
            {
                std::lock_guard<std::mutex> hold(Lock);
                Ready[column % Window].store(column, std::memory_order_release);
            }
            ColumnDone.notify_one();
        }
        WorkerCells.fetch_add(done, std::memory_order_relaxed);
    }

    std::vector<double> Xs, Ys;
    std::vector<int> RowPixels; // the pixel row of each y
    int Columns = 0, Rows = 0, Window = 0;
    CCellCopies Copies;
    std::vector<Cell> Cells;
    std::unique_ptr<std::atomic<int>[]> Ready; // per window slot: the column it holds
    std::atomic<int> Next{0};
    std::atomic<bool> Cancelled{false};
    std::mutex Lock;
    std::condition_variable RoomMade, ColumnDone;
    int Consumed = 0; // under Lock, as the two below
    int WaitingForRoom = 0;
    int WokenAt = 0;
    bool Started = false;
};

// A fractal pixel field: the script is run once per cell and says in Fractal
// how many pixels the cell covers. Cells below one pixel (and values that are
// no number) advance by one pixel, so the sweep always moves forward; the
// column and row counts are held to the rectangle's size plus a margin for
// rounding, whatever the script does to x and y.
//
// A body that carries nothing from one cell to the next has its cells
// computed ahead on the worker threads (CFractalAhead); this loop still
// walks every cell in order and draws it, on this thread, so the picture is
// the same. Where it runs a cell itself after cells taken from the workers,
// it first runs the cell before again, so that its machine stands where one
// thread would have left it.
int SampleFractal(CCurve& curve, const CurveRect& rect, IPlotCanvas& canvas, double dx)
{
    const CurveBoundsCopy& b = curve.CurveBounds;
    int width = rect.Right - rect.Left;
    int height = rect.Bottom - rect.Top;
    double dy = (b.YMax - b.YMin) / height;
    g_lastWorkerCells = 0;
    if (dx == 0.0 || dy == 0.0 || !std::isfinite(dx) || !std::isfinite(dy))
        return 0;
    const CPlotMapping map = CurveMapping(curve);
    const int maxColumns = std::max(width, 0) + 2;
    const int maxRows = std::max(height, 0) + 2;
    const int workers = std::min(g_fractalThreading.MaxWorkers, CCellWorkers::Shared().Count());
    bool shareCells = workers > 0 && static_cast<long long>(std::max(width, 0)) * std::max(height, 0) >=
                                         g_fractalThreading.MinimumPixels;
    std::unique_ptr<CFractalAhead> ahead;
    // The last cell taken from the workers, not run here: its x and y.
    bool ownStateBehind = false;
    double behindX = 0.0, behindY = 0.0;
    auto catchUp = [&] {
        if (!ownStateBehind)
            return;
        const double x = curve.x, y = curve.y;
        curve.x = behindX;
        curve.y = behindY;
        curve.EvaluatePoint();
        curve.x = x;
        curve.y = y;
        ownStateBehind = false;
    };

    int cells = 0;
    double f = 1.0;
    int column = 0;
    // The pixel column of the last one-pixel cell, and the x it was taken
    // from: the cells of a column share their x unless the script moves it.
    // Equal values, 0 and -0 among them, map to the same column; NaN equals
    // nothing and is mapped each time.
    double pixelX = NAN;
    int pixelColumn = 0;
    for (curve.x = b.XMin; curve.x <= b.XMax && !AbortDrawing && column < maxColumns; ++column) {
        const CFractalAhead::Cell* columnCells = nullptr;
        if (ahead) {
            ahead->ColumnReached(column, curve.x);
            if (ahead->Step == 1.0)
                columnCells = ahead->ColumnCells(curve, column, curve.x);
        }
        int row = 0;
        for (curve.y = b.YMin; curve.y <= b.YMax && !AbortDrawing && row < maxRows; ++row) {
            // One-pixel cells computed ahead, a run of them at once: each
            // moves the sweep to the next y computed ahead, so only the
            // first needs checking.
            if (columnCells != nullptr && row < ahead->RowCount() && SameBits(curve.y, ahead->RowY(row)) &&
                columnCells[row].State == CFractalAhead::CELL_USED) {
                const double x = curve.x;
                if (!(x == pixelX)) {
                    pixelX = x;
                    pixelColumn = map.CurveColumn(x);
                }
                const int rows = ahead->RowCount();
                int r = row;
                do {
                    canvas.SetPixel(pixelColumn, ahead->RowPixel(r), columnCells[r].Colour);
                    ++r;
                } while (r < rows && !AbortDrawing && columnCells[r].State == CFractalAhead::CELL_USED);
                cells += r - row;
                ownStateBehind = true;
                behindX = x;
                behindY = ahead->RowY(r - 1);
                f = 1.0;
                curve.y = behindY + f * dy;
                row = r - 1;
                continue;
            }
            const CFractalAhead::Cell* cell = ahead ? ahead->Find(curve, column, row, curve.x, curve.y) : nullptr;
            CurveColour colour;
            if (cell != nullptr) {
                f = ahead->Step;
                colour = cell->Colour;
                ownStateBehind = true;
                behindX = curve.x;
                behindY = curve.y;
            } else {
                if (AbortDrawing)
                    break;
                catchUp();
                curve.EvaluatePoint();
                f = curve.fractal;
                colour = curve.DrawColour;
            }
            ++cells;
            double x = curve.x, y = curve.y;
            if (!(f > 1.0)) {
                if (!(x == pixelX)) {
                    pixelX = x;
                    pixelColumn = map.CurveColumn(x);
                }
                canvas.SetPixel(pixelColumn, map.CurveRow(y), colour);
                f = 1.0;
            } else if (f < 3.0) {
                for (int i = 0; i < f && !AbortDrawing; ++i)
                    for (int j = 0; j < f && !AbortDrawing; ++j)
                        canvas.SetPixel(map.CurveColumn(x + i * dx), map.CurveRow(y + j * dy), colour);
            } else {
                // The far corner is f pixels beyond the cell's own, rounded
                // as one sum.
                canvas.FillSolidRect(map.CurveColumn(x), map.CurveRow(y), map.CurveCellRight(x, f),
                                     map.CurveCellBottom(y, f), colour);
            }
            curve.y = curve.y + f * dy;
            // The size of the first cell is the size the workers assume.
            if (shareCells) {
                shareCells = false;
                if (curve.CellsAreIndependent()) {
                    // Without the memory for the cells ahead, the sweep
                    // goes on as it is, on this thread.
                    try {
                        ahead = std::make_unique<CFractalAhead>(curve, map, f, dx, dy, maxColumns, maxRows, workers);
                        if (ahead->Usable())
                            ahead->Start();
                        else
                            ahead.reset();
                    } catch (const std::exception&) {
                        ahead.reset();
                    }
                }
            }
        }
        curve.x = curve.x + f * dx;
    }
    if (ahead) {
        ahead->Stop();
        g_lastWorkerCells = ahead->WorkerCells.load();
    }
    // The machine ends as one thread would have left it, after the last cell.
    if (!AbortDrawing)
        catchUp();
    return cells;
}

void SetOutputColour(CCurve& curve, IPlotCanvas* canvas, ICurve3DSink* sink, CurveColour c)
{
    if (canvas != nullptr) {
        canvas->SelectSolidPen(c);
    } else if (sink != nullptr) {
        sink->SetMaterialColor(CurveRed(c) * ColourUnit, CurveGreen(c) * ColourUnit, CurveBlue(c) * ColourUnit,
                               static_cast<float>(curve.ColourRGBA.Alpha));
    }
}

void DrawWithTargets(CCurve& curve, IPlotCanvas* canvas, ICurve3DSink* sink)
{
    if (canvas == nullptr && (curve.Kind & KIND_FRACTAL)) {
        DrawCurve3D(curve, *sink);
        return;
    }

    ICurveHost* host = CurveHost();
    CurveRect rect;
    if (canvas != nullptr)
        rect = canvas->ClientRect();
    else if (host != nullptr)
        rect = host->ViewClientRect(VIEW_3D);

    CurveBoundsCopy& b = curve.CurveBounds;
    if (host != nullptr) {
        CurveBoundsValues v = host->Bounds();
        b.XMin = v.XMin;
        b.XMax = v.XMax;
        b.XPas = v.XPas == 0.0 ? 1.0 : v.XPas;
        b.YMin = v.YMin;
        b.YMax = v.YMax;
        b.YPas = v.YPas == 0.0 ? 1.0 : v.YPas;
        b.MMin = v.MMin;
        b.MMax = v.MMax;
        b.MPas = v.MPas;
    }
    const CPlotMapping map(b.XMin, b.XMax, b.YMin, b.YMax, rect.Right - rect.Left, rect.Bottom - rect.Top);
    curve.ScaleX = map.sx;
    curve.ScaleY = map.sy;

    DrawFamily(curve, curve.BaseColour, [&](CurveColour c) {
        if (canvas != nullptr)
            canvas->PushPen();
        SetOutputColour(curve, canvas, sink, c);
        SampleCurve(curve, rect, canvas, sink);
        if (canvas != nullptr)
            canvas->PopPen();
    });
}

// The targets live only as long as the drawing: the curve gets its previous
// ones back, so a colour call made later (in "[Init]", say) never reaches a
// context that is gone.
void DrawCurveTo(CCurve& curve, IPlotCanvas* canvas, ICurve3DSink* sink)
{
    // The body's error tells of this drawing alone, even one that runs
    // nothing (a hidden curve, a kind this view does not draw).
    curve.ClearBodyError();
    if (!curve.Visible)
        return;
    ICurveDC* const wasDC = curve.TargetDC;
    const bool wasIn3D = curve.DrawingIn3D;
    ICurve3DSink* const was3D = curve.Target3D;
    curve.TargetDC = canvas;
    curve.DrawingIn3D = canvas == nullptr;
    curve.Target3D = sink;
    DrawWithTargets(curve, canvas, sink);
    curve.TargetDC = wasDC;
    curve.DrawingIn3D = wasIn3D;
    curve.Target3D = was3D;
}

// The moves and lines of a polyline. When the mapping's numbers map to
// numbers (the usual case) the pixels come from the branch-free form. The
// mapping is a copy of its own, so the canvas calls cannot change it and its
// numbers stay in registers.
template <bool NumbersOnly>
void PolylineSegments(const CPlotMapping map, IPlotCanvas& canvas, const CurvePoint* samples, int count)
{
    const double yMin = map.yMin, yMax = map.yMax;
    bool placed = false; // the current position is a real sample
    for (const CurvePoint* p = samples; p != samples + count; ++p) {
        const double x = p->x;
        const double y = p->y;
        if (std::isnan(x) || std::isnan(y)) {
            placed = false;
            continue;
        }
        int c, r;
        if constexpr (NumbersOnly) {
            c = map.CurveColumnOfNumber(x);
            r = map.CurveRowOfNumber(y);
        } else {
            c = map.CurveColumn(x);
            r = map.CurveRow(y);
        }
        if (placed && yMin <= y && y <= yMax)
            canvas.LineTo(c, r);
        else
            canvas.MoveTo(c, r);
        placed = true;
    }
}

} // namespace

FractalThreading SetFractalThreading(FractalThreading threading)
{
    const FractalThreading was = g_fractalThreading;
    g_fractalThreading = threading;
    return was;
}

long long LastFractalWorkerCells() { return g_lastWorkerCells; }

void DrawCurve(CCurve& curve, IPlotCanvas& canvas) { DrawCurveTo(curve, &canvas, nullptr); }

void DrawCurve(CCurve& curve, ICurve3DSink& sink) { DrawCurveTo(curve, nullptr, &sink); }

int SampleCurve(CCurve& curve, const CurveRect& rect, IPlotCanvas* canvas, ICurve3DSink* sink)
{
    curve.BeginSeries();
    const CurveBoundsCopy& b = curve.CurveBounds;
    const int width = rect.Right - rect.Left;
    const double dx = (b.XMax - b.XMin) / width;
    const int kind = curve.Kind;
    int taken = 0;

    if (kind & KIND_FRACTAL) {
        if (canvas != nullptr)
            taken = SampleFractal(curve, rect, *canvas, dx);
    } else {
        SampleBuffer buf;
        bool sampled = false;
        if ((kind & KIND_Y) && !(kind & KIND_PARAMETRIC)) {
            if (dx != 0.0) {
                sampled = true;
                buf.Reserve(SampleCapacity(b.XMin, b.XMax, std::fabs(dx)));
                curve.x = b.XMin;
                while (curve.x <= b.XMax && !AbortDrawing && !buf.Full()) {
                    curve.EvaluatePoint();
                    buf.Store(Output(curve.x), Output(curve.y), Output(curve.z));
                    curve.x = curve.x + dx;
                }
            }
        } else if (kind & (KIND_Y | KIND_R)) {
            double step = LoopStep(curve.TRange.Step);
            if (step != 0.0) {
                sampled = true;
                buf.Reserve(SampleCapacity(curve.TRange.Min, curve.TRange.Max, step));
                if (kind & KIND_Y)
                    SampleParameter(curve, curve.t, false, buf);
                else if (kind & KIND_PARAMETRIC)
                    SampleParameter(curve, curve.t, true, buf);
                else
                    SampleParameter(curve, curve.angle, true, buf);
            }
        }
        if (sampled) {
            taken = buf.Count();
            if (canvas != nullptr)
                DrawPolyline2D(curve, *canvas, buf.Points(), taken);
            else if (sink != nullptr)
                sink->SubmitPolyline3D(buf.Points(), taken);
        }
    }

    if (curve.ErrorCode() == ERR_NO_SECTION)
        curve.SetErrorCode(ERR_NONE);
    if (curve.ErrorCode() == ERR_NONE && !AbortDrawing)
        curve.RunSection("[End]");
    return taken;
}

void DrawPolyline2D(CCurve& curve, IPlotCanvas& canvas, const CurvePoint* samples, int count)
{
    if (samples == nullptr || count < 2)
        return;
    // Nothing the canvas does reaches the curve: its Bounds and scales are
    // read once.
    const CPlotMapping map = CurveMapping(curve);
    if (map.NumbersMapToNumbers())
        PolylineSegments<true>(map, canvas, samples, count);
    else
        PolylineSegments<false>(map, canvas, samples, count);
}
