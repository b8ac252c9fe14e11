#pragma once
// Drawing one curve, in the 2D view or in the 3D view. DrawCurve takes the
// Bounds, runs the family over m, and SampleCurve runs the script once per
// sample by the curve's kind: one sample per pixel column for a function,
// one per parameter step for parametric and polar curves, one per cell for a
// fractal pixel field. In 2D the samples become a polyline that lifts the pen
// outside the y range; in 3D they go to the view's sink.
#include "curves/Curve3DSink.h"
#include "curves/CurveHost.h"

class CCurve;

// What the 2D curve drawing needs of a device context. The 2D view adapts the
// platform's device context to it; tests record the calls. SelectSolidPen
// (from ICurveDC) is also what a script's colour call reaches.
class IPlotCanvas : public ICurveDC {
public:
    // Client rectangle of the target (left = top = 0).
    virtual CurveRect ClientRect() const = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line from the current position to (x, y), end point excluded.
    virtual void LineTo(int x, int y) = 0;
    virtual void SetPixel(int x, int y, CurveColour colour) = 0;
    // Right and bottom excluded.
    virtual void FillSolidRect(int left, int top, int right, int bottom, CurveColour colour) = 0;
    // Remember the current pen; PopPen selects it back and drops every pen
    // selected since.
    virtual void PushPen() = 0;
    virtual void PopPen() = 0;
};

// Samples of one SampleCurve call are capped: past this many the curve is
// drawn up to the cap. A parameter step far below its range would otherwise
// ask for an allocation without bound.
inline constexpr int MaxCurveSamples = 1 << 20;

// Draws the curve into a 2D canvas (nothing when it is not visible).
void DrawCurve(CCurve& curve, IPlotCanvas& canvas);
// Draws the curve into the 3D view's sink; fractals go to DrawCurve3D.
void DrawCurve(CCurve& curve, ICurve3DSink& sink);

// The curve's samples for its kind over rect, handed to DrawPolyline2D on
// the canvas, or to the sink when there is no canvas; runs "[Begin]" first
// and "[End]" after, unless an error or AbortDrawing stopped it. Expects the
// curve's Bounds copies and scales set (DrawCurve does that). Returns the
// number of samples taken (cells for a fractal).
int SampleCurve(CCurve& curve, const CurveRect& rect, IPlotCanvas* canvas, ICurve3DSink* sink);

// The polyline of count samples, in the curve's copies of the Bounds. A
// sample outside YMin..YMax is moved to, not drawn to; a sample that is not
// a number has no position, so the next one is moved to as well.
void DrawPolyline2D(CCurve& curve, IPlotCanvas& canvas, const CurvePoint* samples, int count);

// How a fractal shares its cells with the worker threads (curves/CellWorkers.h):
// at most MaxWorkers of the pool's workers (0: everything on the calling
// thread) when the target has at least MinimumPixels pixels. Only bodies
// that carry nothing from one cell to the next (CCurve::CellsAreIndependent)
// are shared; the picture is the same either way. Returns the setting it
// replaces. Tests and measurements change it; the default uses the pool.
struct FractalThreading {
    int MaxWorkers;
    int MinimumPixels;
};
inline constexpr int FractalParallelPixels = 128 * 128;
FractalThreading SetFractalThreading(FractalThreading threading);
// Cells of the last fractal drawing whose results came from the workers.
long long LastFractalWorkerCells();
