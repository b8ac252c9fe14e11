#pragma once
// The reference frame of every 3D picture: grid lines in the plane z = 0
// over the Bounds rectangle, the three axes through the origin and the
// letters X, Y, Z, -X, -Y, -Z at their ends, all as plain segments. Line
// positions follow the 2D grid rule, so both views show the same grid.
#include "curves/Curve3DSink.h"

// The 3D view's cached Bounds; the steps are already |step| with 0 as 1.0.
struct Grid3DBounds {
    double xMin = -5.0, xMax = 5.0, xPas = 1.0;
    double yMin = -5.0, yMax = 5.0, yPas = 1.0;
};

struct Grid3DColour {
    float r, g, b, a;
};
inline constexpr Grid3DColour Grid3DMajorColour = {0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr Grid3DColour Grid3DMinorColour = {0.94f, 0.94f, 0.94f, 1.0f};
inline constexpr Grid3DColour Grid3DAxesColour = {0.5f, 0.5f, 0.94f, 1.0f};

// Number of segments of the axes and their letters.
inline constexpr int Grid3DAxisSegments = 22;

// Switches blending off and the depth test on (test and write) for the rest
// of the frame, then draws the grid (when showGrid and the spans allow it)
// and the axes (when showAxes).
void DrawGridAndAxes3D(ICurve3DSink& sink, const Grid3DBounds& bounds, bool showGrid, bool showAxes);
