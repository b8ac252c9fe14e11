#pragma once
// Running a surface's body once per point of its grid, row by row, on the
// calling thread or, when the body carries nothing from one point to the
// next, on the worker threads (curves/CellWorkers.h) with a copy of the
// curve each. Either way every point gets the sample one thread would give
// it and the curve is left as one thread leaves it, its body's error
// included; the caller then emits the grid on its own thread, so the
// geometry is the same too.
#include <array>

#include "curves/CellWorkers.h"
#include "curves/Curve.h"
#include "curves/SurfaceSampling.h"

// One axis of a grid: the curve's input variable it moves, from Start by
// Step, over Points points.
struct SurfaceGridAxis {
    double CCurve::*Input;
    double Start, Step;
    int Points;
};

// How one grid is walked: rows over one input, columns over another, the
// column input back at its start for every row, as
//   row = start; for each row { column = start; for each column
//   { run the body; store; column += step; } row += step; }
struct SurfaceGridWalk {
    SurfaceGridAxis Rows, Columns;
    // The sample of a point from the curve as its run left it.
    void (*Store)(SurfaceSample& sample, const CCurve& curve);
    // The built-in variables Store reads that the body may write (z, and x
    // and y or r and @ by kind): a body that writes them on every path when
    // at all may still go to the workers. Unused entries are null.
    std::array<double CCurve::*, 4> Outputs{};
};

// Runs the walk over grid (rows × columns samples, row by row). Stops when
// AbortDrawing is set; the grid is then incomplete.
void SampleSurfaceGrid(CCurve& curve, const SurfaceGridWalk& walk, SurfaceSample* grid);

// How surface grids share their points with the worker threads: at most
// MaxWorkers of the pool's workers (0: everything on the calling thread).
// The first row, sampled on the calling thread, tells what the other rows
// would cost on one thread; they go to the workers when that is at least
// MinimumNanoseconds (starting the workers) plus NanosecondsPerPoint for
// each of their points (the drawing thread reading samples another core
// wrote). Returns the setting it replaces; tests and measurements change
// it, the default uses the pool.
struct SurfaceThreading {
    int MaxWorkers;
    double MinimumNanoseconds;
    double NanosecondsPerPoint;
};
inline constexpr SurfaceThreading SurfaceThreadingDefault{CCellWorkers::MaxWorkers, 2e5, 15.0};
SurfaceThreading SetSurfaceThreading(SurfaceThreading threading);
// Points of the last grid sampled whose samples came from the workers.
long long LastSurfaceWorkerPoints();
