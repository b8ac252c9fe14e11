/*
 * Turns a finished grid of surface samples, stored row by row, into draw calls on a 3D sink:
 * filled quads first, then one polyline along each row and each column. Quad corners keep the
 * sample's own z, while line vertices are built here with z negated and, when lit, a normal taken
 * from neighbouring samples. Both passes test AbortDrawing, so a stopped drawing leaves a partial
 * mesh.
 */
#include "curves/SurfaceSampling.h"

#include "curves/CurveHost.h"

#include <cstddef>
#include <vector>

namespace {

// The two ends of the difference at index i of n points: forward, except at
// the last point, which looks back from the previous one. Either way the
// difference keeps the grid's orientation, so the edge lines shade like the
// rest of the surface instead of showing their back.
void DifferenceEnds(int i, int n, int& from, int& to)
{
    if (i + 1 < n) {
        from = i;
        to = i + 1;
    } else {
        // With n = 3, index 2 gives the ends 1 and 2, the same pair as index 1. With n = 1 both
        // ends are 0, so the difference and the normal built from it are zero.
        from = i > 0 ? i - 1 : i;
        to = i;
    }
}

// Borrows the samples: the array must outlive the view and hold rows × columns entries, as At
// checks no bounds.
class CGridView {
public:
    CGridView(const SurfaceSample* grid, int columns, int rows) : grid_(grid), columns_(columns), rows_(rows) {}

    const SurfaceSample& At(int row, int column) const
    {
        return grid_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
    }

    // The engine vertex of a grid point; with lighting its normal is e × f
    // (not normalised, z negated for the engine), e running to the next row
    // and f to the next column.
    CurvePoint Vertex(int row, int column, bool lighting) const
    {
        const SurfaceSample& s = At(row, column);
        CurvePoint cp = kCurvePointNoNormal;
        cp.x = static_cast<float>(s.x);
        cp.y = static_cast<float>(s.y);
        cp.z = static_cast<float>(-s.z);
        if (!lighting)
            return cp;
        int r0, r1, c0, c1;
        DifferenceEnds(row, rows_, r0, r1);
        DifferenceEnds(column, columns_, c0, c1);
        const SurfaceSample& a = At(r0, column);
        const SurfaceSample& b = At(r1, column);
        const SurfaceSample& c = At(row, c0);
        const SurfaceSample& d = At(row, c1);
        double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
        double fx = d.x - c.x, fy = d.y - c.y, fz = d.z - c.z;
        // For a flat grid with e = (1, 0, 0) and f = (0, 1, 0) this gives (0, 0, -1): the
        // differences use the sample's z, so the normal is mirrored like the position.
        cp.nx = static_cast<float>(ey * fz - ez * fy);
        cp.ny = static_cast<float>(ez * fx - ex * fz);
        cp.nz = static_cast<float>(-(ex * fy - ey * fx));
        return cp;
    }

private:
    const SurfaceSample* grid_;
    int columns_;
    int rows_;
};

// One material serves a whole line; the factor scales its colour but leaves alpha alone.
void SetWireMaterial(ICurve3DSink& sink, const SurfaceSample& last, float factor)
{
    sink.SetMaterialColor(static_cast<float>(last.red * factor), static_cast<float>(last.green * factor),
                          static_cast<float>(last.blue * factor), static_cast<float>(last.alpha));
    sink.SetMaterialPower(SurfaceWirePower);
    sink.SetLightSpecular(0, SurfaceWireSpecular, SurfaceWireSpecular, SurfaceWireSpecular, 1.0f);
}

} // namespace

int SurfaceAxisPoints(double count)
{
    // Written as a negation so that NaN gives 0 too. 0.9 gives 0 and 7.8 gives 7; the upper limit
    // is tested before the cast, so infinity never reaches it.
    if (!(count >= 1.0))
        return 0;
    if (count >= static_cast<double>(SurfaceMaxPointsPerAxis))
        return SurfaceMaxPointsPerAxis;
    return static_cast<int>(count);
}

void DrawSurfaceMesh(ICurve3DSink& sink, const SurfaceSample* grid, int columns, int rows,
                     const SurfaceMeshStyle& style)
{
    if (grid == nullptr || columns <= 0 || rows <= 0)
        return;
    CGridView g(grid, columns, rows);

    sink.SetDepthTest(true, true);
    sink.EnableBlending(true);
    sink.SetFillMode(style.fill);
    float wireFactor = 1.0f;

    if (style.fill) {
        sink.SetMaterialPower(SurfaceFacePower);
        sink.SetLightSpecular(0, 1.0f, 1.0f, 1.0f, 1.0f);
        // Cells lie between points: 4 × 3 points give 3 × 2 quads, and a single row or column
        // gives none.
        for (int i = 0; i + 1 < rows && !AbortDrawing; ++i) {
            for (int j = 0; j + 1 < columns && !AbortDrawing; ++j) {
                const SurfaceSample& s = g.At(i, j);
                sink.SetMaterialColor(static_cast<float>(s.red), static_cast<float>(s.green),
                                      static_cast<float>(s.blue), static_cast<float>(s.alpha));
                // The corners run round the cell's edge; exchanging the last two would make the
                // quad cross itself.
                const SurfaceSample* c[4] = {&g.At(i, j), &g.At(i, j + 1), &g.At(i + 1, j + 1), &g.At(i + 1, j)};
                double corners[4][3];
                for (int k = 0; k < 4; ++k) {
                    corners[k][0] = c[k]->x;
                    corners[k][1] = c[k]->y;
                    corners[k][2] = c[k]->z;
                }
                sink.SubmitQuad3D(corners, style.lighting);
            }
        }
        // Only lines drawn over a fill lose blending and get the scaled colour; a bare wire frame
        // keeps blending and factor 1.
        if (style.wire) {
            sink.EnableBlending(false);
            wireFactor = SurfaceWireOverFillFactor;
        }
    }
    if (!style.wire)
        return;

    std::vector<CurvePoint> points;
    // Sized for the longer direction, so the one buffer serves both passes without growing.
    points.reserve(static_cast<size_t>(columns > rows ? columns : rows));
    for (int i = 0; i < rows && !AbortDrawing; ++i) {
        points.clear();
        // No stop test in here: a line once begun is submitted whole.
        for (int j = 0; j < columns; ++j)
            points.push_back(g.Vertex(i, j, style.lighting));
        SetWireMaterial(sink, g.At(i, columns - 1), wireFactor);
        sink.SubmitPolyline3D(points.data(), columns);
    }
    for (int j = 0; j < columns && !AbortDrawing; ++j) {
        points.clear();
        for (int i = 0; i < rows; ++i)
            points.push_back(g.Vertex(i, j, style.lighting));
        SetWireMaterial(sink, g.At(rows - 1, j), wireFactor);
        sink.SubmitPolyline3D(points.data(), rows);
    }
}
