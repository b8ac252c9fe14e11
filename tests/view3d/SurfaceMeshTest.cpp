/*
 * Hands small sample grids straight to DrawSurfaceMesh, with no script or curve involved, and
 * inspects what reaches a recording sink: quads for the cells, polylines for the rows and columns,
 * and the colour and blending calls around them. Except for one flat plane the grids are saddles,
 * laid out row by row with x along a row. The sink keeps calls in order, so a test can check
 * sequence as well as counts. The abort flag is a global shared with the drawing code, so the test
 * that raises it lowers it again. A final table checks how a computed count becomes a number of
 * points on an axis.
 */
#include "curves/SurfaceSampling.h"

#include "curves/CurveHost.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// z = x*y over -5..5 on an n × n grid, in one colour.
std::vector<SurfaceSample> SaddleGrid(int n)
{
    std::vector<SurfaceSample> g;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Sample (i, j) lands at index i * n + j. For n = 3 both coordinates take -5, 0 and 5.
            // n must be at least 2, because n = 1 divides 0 by 0 and gives NaN.
            double x = -5.0 + 10.0 * j / (n - 1), y = -5.0 + 10.0 * i / (n - 1);
            g.push_back({x, y, x * y, 1.0, 0.5, 0.25, 1.0});
        }
    return g;
}

// Expected output for an 11 × 11 grid: 10 × 10 cells make 100 quads, and 11 rows plus 11 columns
// make 22 lines. The style flags are listed as fill, wire, lighting.
struct MeshCase {
    const char* name;
    SurfaceMeshStyle style;
    int quads;
    int polylines;
};

class SurfaceMeshCounts : public ::testing::TestWithParam<MeshCase> {};

TEST_P(SurfaceMeshCounts, QuadsAndLines)
{
    const MeshCase& c = GetParam();
    auto grid = SaddleGrid(11);
    CRecordingSink sink;
    DrawSurfaceMesh(sink, grid.data(), 11, 11, c.style);
    EXPECT_EQ(static_cast<int>(sink.quads.size()), c.quads);
    EXPECT_EQ(static_cast<int>(sink.polylines.size()), c.polylines);
    // One length serves for rows and columns because the grid is square.
    for (const auto& p : sink.polylines)
        EXPECT_EQ(p.points.size(), 11u);
    for (const auto& q : sink.quads)
        EXPECT_EQ(q.withNormal, c.style.lighting);
}

INSTANTIATE_TEST_SUITE_P(Styles, SurfaceMeshCounts,
                         ::testing::Values(MeshCase{"wire", {false, true, false}, 0, 22},
                                           MeshCase{"fill", {true, false, false}, 100, 0},
                                           MeshCase{"fill_and_wire", {true, true, false}, 100, 22},
                                           MeshCase{"lit_fill", {true, false, true}, 100, 0},
                                           MeshCase{"neither", {false, false, false}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceMesh, QuadCornersGoAroundTheCell)
{
    // Three samples per axis lie 5 apart, so the first cell spans -5 to 0 both ways. Its corners
    // must follow the perimeter; taken in grid order, the outline would cross itself.
    auto grid = SaddleGrid(3);
    CRecordingSink sink;
    DrawSurfaceMesh(sink, grid.data(), 3, 3, {true, false, false});
    ASSERT_EQ(sink.quads.size(), 4u);
    const auto& q = sink.quads[0];
    // (0,0), (0,1), (1,1), (1,0) of the grid.
    EXPECT_EQ(q.corners[0][0], -5.0);
    EXPECT_EQ(q.corners[0][1], -5.0);
    EXPECT_EQ(q.corners[1][0], 0.0);
    EXPECT_EQ(q.corners[1][1], -5.0);
    EXPECT_EQ(q.corners[2][0], 0.0);
    EXPECT_EQ(q.corners[2][1], 0.0);
    EXPECT_EQ(q.corners[3][0], -5.0);
    EXPECT_EQ(q.corners[3][1], 0.0);
    // Quads carry z as sampled, here -5 · -5 = 25, while polyline points carry it negated.
    EXPECT_EQ(q.corners[0][2], 25.0);
}

TEST(SurfaceMesh, WireOverFillIsDarkerAndUnblended)
{
    auto grid = SaddleGrid(4);
    CRecordingSink sink;
    DrawSurfaceMesh(sink, grid.data(), 4, 4, {true, true, false});
    ASSERT_EQ(sink.polylines.size(), 8u);
    // Over a fill the line colour is scaled by 0.6: red 1.0 gives 0.6 and green 0.5 gives 0.3.
    // Alpha stays at 1.
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.r, 0.6f);
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.g, 0.3f);
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.a, 1.0f);
    EXPECT_EQ(sink.polylines[0].power, SurfaceWirePower);
    EXPECT_FLOAT_EQ(sink.quads[0].colour.r, 1.0f);
    // Blending goes off between the last quad and the first line.
    int lastQuad = -1, firstLine = -1, blendOff = -1;
    // lastQuad and blendOff end on their latest occurrence, firstLine stays on its earliest. A
    // missing "blend off" leaves -1, which fails the first comparison below.
    for (int i = 0; i < static_cast<int>(sink.calls.size()); ++i) {
        if (sink.calls[i] == "quad")
            lastQuad = i;
        if (sink.calls[i] == "polyline" && firstLine < 0)
            firstLine = i;
        if (sink.calls[i] == "blend off")
            blendOff = i;
    }
    EXPECT_GT(blendOff, lastQuad);
    EXPECT_LT(blendOff, firstLine);
}

TEST(SurfaceMesh, WireAloneKeepsItsColourAndBlending)
{
    auto grid = SaddleGrid(4);
    CRecordingSink sink;
    DrawSurfaceMesh(sink, grid.data(), 4, 4, {false, true, false});
    EXPECT_EQ(sink.Count("blend off"), 0);
    EXPECT_EQ(sink.Count("blend on"), 1);
    EXPECT_EQ(sink.Count("outline"), 1);
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.r, 1.0f);
    EXPECT_FLOAT_EQ(sink.specular, SurfaceWireSpecular);
}

TEST(SurfaceMesh, LineColourIsTheLastSampleOfTheLine)
{
    auto grid = SaddleGrid(3);
    grid[2].red = 0.125;          // last sample of row 0
    grid[2 * 3 + 1].green = 0.75; // last sample of column 1
    CRecordingSink sink;
    DrawSurfaceMesh(sink, grid.data(), 3, 3, {false, true, false});
    ASSERT_EQ(sink.polylines.size(), 6u);
    EXPECT_FLOAT_EQ(sink.polylines[0].colour.r, 0.125f);
    EXPECT_FLOAT_EQ(sink.polylines[4].colour.g, 0.75f);
}

TEST(SurfaceMesh, WireNormalsOnlyWithLighting)
{
    auto grid = SaddleGrid(5);
    CRecordingSink unlit, lit;
    DrawSurfaceMesh(unlit, grid.data(), 5, 5, {false, true, false});
    DrawSurfaceMesh(lit, grid.data(), 5, 5, {false, true, true});
    for (const auto& p : unlit.polylines)
        for (const auto& v : p.points)
            EXPECT_TRUE(v.nx == 0 && v.ny == 0 && v.nz == 0);
    // A squared length above zero shows that a normal is present; it says nothing of its direction
    // or length.
    for (const auto& p : lit.polylines)
        for (const auto& v : p.points)
            EXPECT_GT(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 0.0f);
    // Positions carry z negated.
    EXPECT_EQ(lit.polylines[0].points[0].z, -25.0f);
}

TEST(SurfaceMesh, FlatSurfaceNormalsAllFaceTheSameWayEdgesIncluded)
{
    // The plane z = 0 with x along the columns and y along the rows: e × f
    // is (0, 0, -dx·dy), z negated gives +dx·dy on every point.
    std::vector<SurfaceSample> g;
    // Neighbours are 1 apart, so dx·dy is exactly 1 and the comparisons below need no tolerance.
    // Points in the last row and column lack a next neighbour but must still get the same normal.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            g.push_back({double(j), double(i), 0.0, 1, 1, 1, 1});
    CRecordingSink sink;
    DrawSurfaceMesh(sink, g.data(), 4, 4, {false, true, true});
    ASSERT_EQ(sink.polylines.size(), 8u);
    for (size_t l = 0; l < sink.polylines.size(); ++l)
        for (size_t k = 0; k < sink.polylines[l].points.size(); ++k) {
            const CurvePoint& v = sink.polylines[l].points[k];
            EXPECT_EQ(v.nx, 0.0f) << "line " << l << " point " << k;
            EXPECT_EQ(v.ny, 0.0f) << "line " << l << " point " << k;
            EXPECT_EQ(v.nz, 1.0f) << "line " << l << " point " << k;
        }
}

TEST(SurfaceMesh, DegenerateGridsDrawNothingHarmful)
{
    auto grid = SaddleGrid(3);
    CRecordingSink sink;
    // A single sample has no cell, so no quad can come of it. The calls below try an axis of zero
    // length and a null grid with otherwise valid sizes.
    DrawSurfaceMesh(sink, grid.data(), 1, 1, {true, true, true});
    EXPECT_TRUE(sink.quads.empty());
    DrawSurfaceMesh(sink, grid.data(), 0, 3, {true, true, true});
    DrawSurfaceMesh(sink, nullptr, 3, 3, {true, true, true});
    EXPECT_TRUE(sink.quads.empty());
}

TEST(SurfaceMesh, AbortStopsAtOnce)
{
    auto grid = SaddleGrid(11);
    CRecordingSink sink;
    AbortDrawing = true;
    DrawSurfaceMesh(sink, grid.data(), 11, 11, {true, true, false});
    // Lowered before the expectations, since a flag left up would stop the drawings of later tests
    // in the same process.
    AbortDrawing = false;
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_TRUE(sink.polylines.empty());
}

struct AxisCase {
    double count;
    int points;
};

TEST(SurfaceAxisPoints, CountsAreTruncatedAndCapped)
{
    // The fraction is dropped, not rounded, and negative or NaN counts become 0. Infinity and
    // 1e300 do not fit an int, so they have to be capped before conversion. The 512 row also
    // requires the cap to be no lower than 512.
    const AxisCase cases[] = {
        {11.5, 11},
        {2.5, 2},
        {1.5, 1},
        {0.99, 0},
        {-8.5, 0},
        {NAN, 0},
        {INFINITY, SurfaceMaxPointsPerAxis},
        {1e300, SurfaceMaxPointsPerAxis},
        {512.0, 512},
        {511.9, 511},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceAxisPoints(c.count), c.points) << "count " << c.count;
}

} // namespace
