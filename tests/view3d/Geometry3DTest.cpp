/*
 * Checks how scene corners become vertices: BuildQuadVertices reorders four corners into a strip,
 * negates z and gives all four the same normal, and BuildSegmentVertices negates z for two end
 * points. The inputs are small integers, so exact comparison of floats is sound.
 */
#include "view3d/SceneGeometry.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct QuadCase {
    const char* name;
    // Corners run around the outline, while the strip takes them as 0, 1, 3, 2.
    double corners[4][3];
    bool withNormal;
    std::array<std::array<float, 3>, 4> vertices; // in strip order
    // Not of unit length. The expected values equal the cross product of the diagonals after z is
    // negated: for "tilted", (1, 1, -2) × (-1, 1, 1) = (3, 1, 2).
    std::array<float, 3> normal;
};

class QuadVertices : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadVertices, StripOrderNegatedZAndNormal)
{
    const QuadCase& c = GetParam();
    CurvePoint v[4];
    BuildQuadVertices(c.corners, c.withNormal, v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, c.vertices[i][0]) << "vertex " << i;
        EXPECT_EQ(v[i].y, c.vertices[i][1]) << "vertex " << i;
        // A corner with z = 0 may come out as -0.0, which compares equal to 0.
        EXPECT_EQ(v[i].z, c.vertices[i][2]) << "vertex " << i;
        // One flat normal is shared by the whole quad; without a normal the three components must
        // be zero.
        EXPECT_EQ(v[i].nx, c.normal[0]) << "vertex " << i;
        EXPECT_EQ(v[i].ny, c.normal[1]) << "vertex " << i;
        EXPECT_EQ(v[i].nz, c.normal[2]) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuadVertices,
                         ::testing::Values(QuadCase{"unit_square",
                                                    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                                    true,
                                                    {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
                                                    {0, 0, 2}},
                                           QuadCase{"tilted",
                                                    {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 0}},
                                                    true,
                                                    {{{0, 0, 0}, {1, 0, -1}, {0, 1, 0}, {1, 1, -2}}},
                                                    {3, 1, 2}},
                                           QuadCase{"without_normal",
                                                    {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 0}},
                                                    false,
                                                    {{{0, 0, 0}, {1, 0, -1}, {0, 1, 0}, {1, 1, -2}}},
                                                    {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentVertices, ZIsNegated)
{
    // Six different values, so a swapped end or coordinate would show.
    const double p1[3] = {1, 2, 3};
    const double p2[3] = {4, 5, 6};
    SegmentVertex v[2];
    BuildSegmentVertices(p1, p2, v);
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[0].z, -3.0f);
    EXPECT_EQ(v[1].x, 4.0f);
    EXPECT_EQ(v[1].y, 5.0f);
    EXPECT_EQ(v[1].z, -6.0f);
}

} // namespace
