// The 2D view's paint of whole documents, as the main dialog does it, each
// as <workload>/grafivo and <workload>/limit:
//   paint_fractal_240x320: a Mandelbrot pixel field (Fractal = 1, 64
//     iterations) over the handheld's screen, its cells on the worker
//     threads, and as grafivo_one_thread on the calling thread only; the
//     limit is plain C++ computing the same cells, colours included, into
//     an array.
//   paint_fractal_3840x2160: the same field on a 3840 x 2160 view, on the
//     workers and on the calling thread only.
//   paint_welcome_<W>x<H>: examples/welcome.crb on a W x H view, from the
//     handheld's 240 x 161 to 3840 x 2160, the same bounds at every size;
//     the limit draws the polylines the paint draws (recorded once from the
//     curves) straight with the platform's painter over a cleared picture.
//   paint_curves_<N>: a document of N curves y = 2 sin(x + a) + b, each
//     with its own a and b, on the handheld's 240 x 161 view; the limit as
//     above.
//   Both paint and limit begin with a clear of the whole picture by the
//     same calls, which <workload>/shared times alone so that the table can
//     leave it out of both sides.
//   paint_welcome_1920x1080_scale3: the same document on a 640 x 360 view
//     drawn at display scale 3, so through the scale transform, antialiased,
//     into 1920 x 1080 device pixels (beside the row above: scale 1).
//   frame_surface_1920x1080 and frame_surface_1920x1080_scale3: the 3D
//     view's paint of examples/surface.crb (render, present, no readout) on
//     a 1920 x 1080 view at scale 1 and on a 640 x 360 view at scale 3,
//     both 1920 x 1080 device pixels with the same field of view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/HeadlessShell.h"
#include "curves/Curve.h"
#include "platform/DeviceContext.h"
#include "platform/Picture.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"
#include "platform/Window.h"
#include "platform/PlatformTesting.h"
#include "curves/CellWorkers.h"
#include "plot2d/CurveDrawing.h"

namespace {

constexpr const char* FractalScript = "[body]{\n"
                                      "  zr = 0; zi = 0; n = 0;\n"
                                      "  while (n < 64 & Modulus(&zr, &zi) < 4) {\n"
                                      "    ComplexSqr(&zr, &zi);\n"
                                      "    zr += x;\n"
                                      "    zi += y;\n"
                                      "    n++;\n"
                                      "  }\n"
                                      "  if (n == 64)\n"
                                      "    SetColor(0, 0, 40);\n"
                                      "  else\n"
                                      "    SetColor(255 * sqrt(n / 64), 80 * n / 64, 160 - 160 * n / 64);\n"
                                      "  fractal = 1;\n"
                                      "}\n";

constexpr double FXMin = -2.6, FXMax = 1.1, FYMin = -1.2, FYMax = 1.2;

void TypeInto(CWindow& field, const std::string& text)
{
    field.SetWindowText(WidenText(text));
    TestFlush();
}


void PaintView(CMainDialog& dlg, CPixelImage& picture)
{
    CDeviceContext dc(picture);
    dlg.view2D.OnEraseBackground(dc);
    dlg.view2D.OnPaint(dc);
}

// The fractal document painted on a width x height view; workers is the
// most worker threads its cells may use (0: the calling thread only).
void PaintFractalOn(benchmark::State& state, int width, int height, int workers)
{
    CHeadlessShell shell;
    if (!shell.Open()) {
        state.SkipWithError("no main dialog");
        return;
    }
    CMainDialog& dlg = shell.Dialog();
    TestFlush();
    TypeInto(dlg.scriptField, FractalScript);
    TypeInto(dlg.XMin, std::to_string(FXMin));
    TypeInto(dlg.XMax, std::to_string(FXMax));
    TypeInto(dlg.YMin, std::to_string(FYMin));
    TypeInto(dlg.YMax, std::to_string(FYMax));
    if (!LayOutForView(dlg, dlg.view2D, width, height)) {
        state.SkipWithError("cannot lay the view out");
        return;
    }
    const FractalThreading was = SetFractalThreading({workers, FractalParallelPixels});
    CPixelImage picture(width, height);
    for (auto _ : state)
        PaintView(dlg, picture);
    SetFractalThreading(was);
    state.counters["worker_cells"] = static_cast<double>(LastFractalWorkerCells());
    // A field that did not run would paint in no time: check a cell inside
    // the set has its colour.
    Rect rc = dlg.view2D.GetClientRect();
    const int column = static_cast<int>((-0.2 - FXMin) / (FXMax - FXMin) * rc.Width());
    const int row = static_cast<int>((FYMax - 0.0) / (FYMax - FYMin) * rc.Height());
    if (picture.GetPixel(column, row) != RGB(0, 0, 40))
        state.SkipWithError("the fractal was not painted");
}

void PaintFractal(benchmark::State& state) { PaintFractalOn(state, 240, 320, CCellWorkers::MaxWorkers); }
void PaintFractalOneThread(benchmark::State& state) { PaintFractalOn(state, 240, 320, 0); }
void PaintFractal4K(benchmark::State& state) { PaintFractalOn(state, 3840, 2160, CCellWorkers::MaxWorkers); }
void PaintFractal4KOneThread(benchmark::State& state) { PaintFractalOn(state, 3840, 2160, 0); }

// The cells SampleFractal visits for Fractal = 1, and the same colours.
void FractalLimit(benchmark::State& state)
{
    const int width = 240, height = 320;
    const double dx = (FXMax - FXMin) / width, dy = (FYMax - FYMin) / height;
    std::vector<uint32_t> cells((width + 2) * (height + 2));
    for (auto _ : state) {
        int column = 0;
        for (double x = FXMin; x <= FXMax && column < width + 2; x += dx, ++column) {
            int row = 0;
            for (double y = FYMin; y <= FYMax && row < height + 2; y += dy, ++row) {
                double zr = 0, zi = 0, n = 0;
                while (n < 64 && zr * zr + zi * zi < 4) {
                    const double t = zr * zr - zi * zi;
                    zi = 2 * zr * zi;
                    zr = t;
                    zr += x;
                    zi += y;
                    n++;
                }
                uint32_t c;
                if (n == 64)
                    c = 40u << 16;
                else
                    c = static_cast<uint32_t>(255 * std::sqrt(n / 64)) | static_cast<uint32_t>(80 * n / 64) << 8 |
                        static_cast<uint32_t>(160 - 160 * n / 64) << 16;
                cells[column * (height + 2) + row] = c;
            }
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
}

// Keeps what a curve draws: pens, moves and lines (pixels and rectangles
// too, should a curve draw them), in order.
class CRecordingCanvas : public IPlotCanvas {
public:
    enum Kind { PEN, MOVE, LINE, PIXEL, RECT };
    struct Op {
        Kind kind;
        int x, y, right, bottom;
        CurveColour colour;
    };
    std::vector<Op> Ops;

    CRecordingCanvas(int width, int height) : width_(width), height_(height) {}
    CurveRect ClientRect() const override { return CurveRect{0, 0, width_, height_}; }
    void MoveTo(int x, int y) override { Ops.push_back({MOVE, x, y, 0, 0, 0}); }
    void LineTo(int x, int y) override { Ops.push_back({LINE, x, y, 0, 0, 0}); }
    void SetPixel(int x, int y, CurveColour c) override { Ops.push_back({PIXEL, x, y, 0, 0, c}); }
    void FillSolidRect(int l, int t, int r, int b, CurveColour c) override { Ops.push_back({RECT, l, t, r, b, c}); }
    void SelectSolidPen(CurveColour c) override
    {
        pen_ = c;
        Ops.push_back({PEN, 0, 0, 0, 0, c});
    }
    void PushPen() override { pens_.push_back(pen_); }
    void PopPen() override
    {
        if (!pens_.empty()) {
            SelectSolidPen(pens_.back());
            pens_.pop_back();
        }
    }

private:
    int width_, height_;
    CurveColour pen_ = 0;
    std::vector<CurveColour> pens_;
};

constexpr const char* WelcomePath = GRAFIVO_SOURCE_DIR "/examples/welcome.crb";

// The document at path open in the shell, its 2D view shown at width x height.
bool OpenDocument(CHeadlessShell& shell, benchmark::State& state, const std::string& path, int width, int height)
{
    if (!shell.Open()) {
        state.SkipWithError("no main dialog");
        return false;
    }
    CMainDialog& dlg = shell.Dialog();
    TestFlush();
    if (path.empty() || !dlg.LoadDocument(path)) {
        state.SkipWithError("cannot load the document");
        return false;
    }
    TestFlush();
    if (dlg.Show3D)
        dlg.OnView2D();
    if (!LayOutForView(dlg, dlg.view2D, width, height)) {
        state.SkipWithError("cannot lay the view out");
        return false;
    }
    return true;
}

// The welcome view at a third of the size, painted through scale 3.
void PaintWelcomeScale3(benchmark::State& state)
{
    CHeadlessShell shell;
    if (!OpenDocument(shell, state, WelcomePath, 640, 360))
        return;
    for (auto _ : state) {
        CPicture picture(PICTURE_PNG, 640, 360, 3);
        CDeviceContext dc(picture);
        shell.Dialog().view2D.OnEraseBackground(dc);
        shell.Dialog().view2D.OnPaint(dc);
    }
}

// The 3D view's own paint at width x height, drawn at display scale s.
void FrameSurface(benchmark::State& state, int width, int height, int scale)
{
    CHeadlessShell shell;
    if (!shell.Open()) {
        state.SkipWithError("no main dialog");
        return;
    }
    CMainDialog& dlg = shell.Dialog();
    TestFlush();
    if (!dlg.LoadDocument(GRAFIVO_SOURCE_DIR "/examples/surface.crb")) {
        state.SkipWithError("cannot load examples/surface.crb");
        return;
    }
    TestFlush();
    PlatformSetScale(scale);
    if (!dlg.Show3D)
        dlg.OnView3D();
    dlg.view3D.SetReadoutShown(false);
    if (!LayOutForView(dlg, dlg.view3D, width, height)) {
        state.SkipWithError("cannot lay the view out");
        PlatformSetScale(1);
        return;
    }
    {
        CDeviceContext dc(dlg.view3D);
        dlg.view3D.OnPaint(dc); // warm: the display opens at the first frame
    }
    if (dlg.view3D.BufferWidth() != 1920 + 2 || dlg.view3D.BufferHeight() != 1080 + 2) {
        state.SkipWithError("the frame is not 1920 x 1080 device pixels");
        PlatformSetScale(1);
        return;
    }
    for (auto _ : state) {
        CDeviceContext dc(dlg.view3D);
        dlg.view3D.OnPaint(dc);
    }
    PlatformSetScale(1);
}

void FrameSurfaceScale1(benchmark::State& state) { FrameSurface(state, 1920, 1080, 1); }
void FrameSurfaceScale3(benchmark::State& state) { FrameSurface(state, 640, 360, 3); }

// One paint row: a document on a view of a size, and the fewest lines its
// curves must draw (fewer would mean it did not load or draw as meant).
struct PaintRow {
    std::string path;
    int width, height;
    int minLines;
};

void PaintDocument(benchmark::State& state, const PaintRow& row)
{
    CHeadlessShell shell;
    if (!OpenDocument(shell, state, row.path, row.width, row.height))
        return;
    CPixelImage picture(row.width, row.height);
    PaintView(shell.Dialog(), picture); // warm: labels rasterized, sample storage taken
    for (auto _ : state)
        PaintView(shell.Dialog(), picture);
}

// The whole picture made white by the calls the paint makes for its
// background (the first row filled, then one row copied down the rest, the
// grid's columns in it), so that the limit pays what the paint pays and
// the shared row times exactly that: the part of either side that the
// other pays alike. whiteRow holds width white pixels.
void ClearPicture(CDeviceContext& dc, int width, int height, const std::vector<COLORREF>& whiteRow)
{
    dc.FillSolidRect(Rect{0, 0, width, 1}, RGB(255, 255, 255));
    dc.FillRows(Rect{0, 1, width, height}, whiteRow.data());
}

void SharedClear(benchmark::State& state, const PaintRow& row)
{
    CPixelImage picture(row.width, row.height);
    const std::vector<COLORREF> white(static_cast<size_t>(row.width), RGB(255, 255, 255));
    for (auto _ : state) {
        CDeviceContext dc(picture);
        ClearPicture(dc, row.width, row.height, white);
    }
}

void PolylineLimit(benchmark::State& state, const PaintRow& row)
{
    CHeadlessShell shell;
    if (!OpenDocument(shell, state, row.path, row.width, row.height))
        return;
    CMainDialog& dlg = shell.Dialog();
    CRecordingCanvas record(row.width, row.height);
    IPlot2DHost* host = dlg.view2D.Host();
    for (int i = 1; i <= host->CurveCount(); ++i)
        if (CCurve* c = host->CurveAt(i))
            DrawCurve(*c, record);
    int lines = 0;
    for (const CRecordingCanvas::Op& op : record.Ops)
        lines += op.kind == CRecordingCanvas::LINE;
    if (lines < row.minLines) {
        state.SkipWithError("the curves drew fewer lines than they should");
        return;
    }
    CPixelImage picture(row.width, row.height);
    const std::vector<COLORREF> white(static_cast<size_t>(row.width), RGB(255, 255, 255));
    auto draw = [&] {
        CDeviceContext dc(picture);
        ClearPicture(dc, row.width, row.height, white);
        for (const CRecordingCanvas::Op& op : record.Ops) {
            switch (op.kind) {
            case CRecordingCanvas::PEN:
                dc.SelectPen(CPen(1, op.colour));
                break;
            case CRecordingCanvas::MOVE:
                dc.MoveTo(op.x, op.y);
                break;
            case CRecordingCanvas::LINE:
                dc.LineTo(op.x, op.y);
                break;
            case CRecordingCanvas::PIXEL:
                dc.SetPixel(op.x, op.y, op.colour);
                break;
            case CRecordingCanvas::RECT:
                dc.FillSolidRect(Rect(op.x, op.y, op.right, op.bottom), op.colour);
                break;
            }
        }
    };
    draw(); // warm, as the paint is
    for (auto _ : state)
        draw();
    state.counters["lines"] = lines;
}

// The handheld's 2D view.
constexpr int HandheldWidth = 240, HandheldHeight = 161;

// A document of count curves y = 2 sin(x + a) + b, a and b spread so that
// no two curves are alike and every curve stays inside the bounds.
GrapherDocument CurvesDocument(int count)
{
    GrapherDocument doc;
    doc.XMin = -6;
    doc.XMax = 6;
    doc.YMin = -5;
    doc.YMax = 5;
    doc.Curves.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        GrapherCurveRecord rec;
        rec.Name = std::to_string(i);
        char init[96];
        std::snprintf(init, sizeof init, "[Init]{ a = %.4f; b = %.2f; }\r\n", std::fmod(i * 0.618, 6.2832),
                      (i % 9 - 4) * 0.5);
        rec.Source = std::string(init) + "y = 2*sin(x + a) + b;";
        rec.Colour = static_cast<std::uint32_t>(i * 0x1F3D5B) & 0xFFFFFF;
        doc.Curves.push_back(std::move(rec));
    }
    return doc;
}

} // namespace

int main(int argc, char** argv)
{
    auto unit = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    unit(benchmark::RegisterBenchmark("paint_fractal_240x320/grafivo", PaintFractal));
    unit(benchmark::RegisterBenchmark("paint_fractal_240x320/grafivo_one_thread", PaintFractalOneThread));
    unit(benchmark::RegisterBenchmark("paint_fractal_240x320/limit", FractalLimit));
    unit(benchmark::RegisterBenchmark("paint_fractal_3840x2160/grafivo", PaintFractal4K));
    unit(benchmark::RegisterBenchmark("paint_fractal_3840x2160/grafivo_one_thread", PaintFractal4KOneThread));

    std::vector<std::pair<std::string, PaintRow>> rows;
    const int sizes[][2] = {{240, 161}, {480, 322}, {960, 644}, {1920, 1080}, {3840, 2160}};
    for (const auto& size : sizes)
        rows.push_back({"paint_welcome_" + std::to_string(size[0]) + "x" + std::to_string(size[1]),
                        PaintRow{WelcomePath, size[0], size[1], 100}});
    std::vector<std::string> written;
    for (int count : {1, 10, 100, 1000}) {
        const std::string path = WriteBenchDocument(CurvesDocument(count), "paint-curves-" + std::to_string(count));
        if (!path.empty())
            written.push_back(path);
        // Each curve crosses the whole view: a line per column but the first.
        rows.push_back({"paint_curves_" + std::to_string(count),
                        PaintRow{path, HandheldWidth, HandheldHeight, count * (HandheldWidth - 1)}});
    }
    for (const auto& [name, row] : rows) {
        unit(benchmark::RegisterBenchmark((name + "/grafivo").c_str(), PaintDocument, row));
        unit(benchmark::RegisterBenchmark((name + "/limit").c_str(), PolylineLimit, row));
        unit(benchmark::RegisterBenchmark((name + "/shared").c_str(), SharedClear, row));
    }

    unit(benchmark::RegisterBenchmark("paint_welcome_1920x1080_scale3/grafivo", PaintWelcomeScale3));
    unit(benchmark::RegisterBenchmark("frame_surface_1920x1080/grafivo", FrameSurfaceScale1));
    unit(benchmark::RegisterBenchmark("frame_surface_1920x1080_scale3/grafivo", FrameSurfaceScale3));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : written)
        std::remove(path.c_str());
    return 0;
}
