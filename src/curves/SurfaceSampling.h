#pragma once
// Surfaces in the 3D view: a curve is run once per point of a rectangular
// grid of parameter values, and the grid goes to the engine as filled quads,
// as wire lines along both grid directions, or both.
//
// Everything here reaches the engine only through ICurve3DSink, so a surface
// can be sampled and counted in a test with a recording sink.
#include "curves/Curve3DSink.h"

class CCurve;

// One grid point: position in the curve's coordinates and its colour, 0 to 1.
struct SurfaceSample {
    double x, y, z;
    double red, green, blue, alpha;
};
static_assert(sizeof(SurfaceSample) == 56, "SurfaceSample is seven doubles");

// A script chooses its grid through XYStep, Fractal and its ranges, so a grid
// axis is capped: past this many points the axis is sampled with exactly this
// many, evenly over the same span. 512 × 512 samples are 14.7 MB, which
// bounds both the allocation and the body runs of one drawing.
inline constexpr int SurfaceMaxPointsPerAxis = 512;

// How a mesh is shown; a curve's Fill3DFlag, WireFrameFlag and LightingFlag.
struct SurfaceMeshStyle {
    bool fill = false;
    bool wire = true;
    bool lighting = false;
};

// Material constants of filled faces and wire lines.
inline constexpr float SurfaceFacePower = 128.0f;
inline constexpr float SurfaceWirePower = 30.0f;
inline constexpr float SurfaceWireSpecular = 0.6f;
// Factor on the wire colour when the surface is filled as well.
inline constexpr float SurfaceWireOverFillFactor = 0.6f;
// Factor on a lit curve's colour.
inline constexpr float SurfaceLightingFactor = 0.8f;

// Emits a grid of rows × columns samples (row by row): one quad per cell when
// filled, one polyline per row and per column when wired. Stops at once when
// AbortDrawing is set.
void DrawSurfaceMesh(ICurve3DSink& sink, const SurfaceSample* grid, int columns, int rows,
                     const SurfaceMeshStyle& style);
// The same with the curve's own flags.
void DrawSurfaceMesh(CCurve& curve, ICurve3DSink& sink, const SurfaceSample* grid, int columns, int rows);

// Number of points along one grid axis for count = |span| / step + 1.5 as
// the samplers form it: 0 when it is not a number or below 1 (nothing is
// drawn), at most SurfaceMaxPointsPerAxis.
int SurfaceAxisPoints(double count);

// The samplers build one grid for the curve's kind and draw it. They read
// the curve's copies of the Bounds (CurveBounds), which DrawCurve3D fills.
void SampleSurfaceXY(CCurve& curve, ICurve3DSink& sink);
void SamplePolarSurface(CCurve& curve, ICurve3DSink& sink);
void SampleUVSurface(CCurve& curve, ICurve3DSink& sink);

// Draws a surface or fractal curve into the 3D engine: Bounds from the host,
// lighting, the family over m, the sampler for its kind, then "[End]".
void DrawCurve3D(CCurve& curve, ICurve3DSink& sink);
