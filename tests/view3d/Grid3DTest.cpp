/*
 * Draws the 3D grid and axes into a recording sink and checks the segments it collected, with
 * their colours and order. The two flags of DrawGridAndAxes3D choose the grid and the axes
 * separately, so most tests look at one of them alone. Grid segments are counted by direction and
 * colour, while axis segments are compared by their place in the sequence.
 */
#include "view3d/Grid3D.h"

#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exact comparison works because the recorded colour should be the very constant the drawing code
// passed on.
bool SameColour(const RecordedColour& c, const Grid3DColour& g)
{
    return c.r == g.r && c.g == g.g && c.b == g.b && c.a == g.a;
}

// Segments of constant x running along y in the plane z = 0: vertical grid
// lines (the y axis is at x = 0 and is told apart by its colour).
struct GridCounts {
    // The major counts are included in the line counts, not added to them.
    int xLines = 0, yLines = 0, xMajor = 0, yMajor = 0;
};

GridCounts CountGridLines(const CRecordingSink& sink)
{
    GridCounts c;
    for (const auto& s : sink.segments) {
        // Axis segments are told apart by colour alone and must be skipped, or they would be
        // counted as grid lines.
        if (SameColour(s.colour, Grid3DAxesColour))
            continue;
        bool major = SameColour(s.colour, Grid3DMajorColour);
        // Equal x at both ends means a line running along y; anything else is taken as a line of
        // constant y.
        if (s.p1[0] == s.p2[0]) {
            ++c.xLines;
            // The bool adds 1 for a major line and 0 for a minor one.
            c.xMajor += major;
        } else {
            ++c.yLines;
            c.yMajor += major;
        }
    }
    return c;
}

struct GridCase {
    const char* name;
    // In the order x minimum, x maximum, x step, then the same three for y.
    Grid3DBounds bounds;
    int xLines, xMajor, yLines, yMajor;
};

class Grid3DLines : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid3DLines, CountsAndColours)
{
    const GridCase& c = GetParam();
    CRecordingSink sink;
    DrawGridAndAxes3D(sink, c.bounds, true, false);
    GridCounts n = CountGridLines(sink);
    EXPECT_EQ(n.xLines, c.xLines);
    EXPECT_EQ(n.xMajor, c.xMajor);
    EXPECT_EQ(n.yLines, c.yLines);
    EXPECT_EQ(n.yMajor, c.yMajor);
    for (const auto& s : sink.segments) {
        EXPECT_EQ(s.p1[2], 0.0);
        EXPECT_EQ(s.p2[2], 0.0);
        // The grid leaves out the line at 0 in each direction, where the axis itself runs.
        EXPECT_FALSE(s.p1[0] == 0.0 && s.p2[0] == 0.0) << "a grid line on the y axis";
        EXPECT_FALSE(s.p1[1] == 0.0 && s.p2[1] == 0.0) << "a grid line on the x axis";
    }
}

// The upper bound gets no line. In "halves", x has 10 positions from -2 to 2.5, less the one at 0,
// so 9, with -2, -1, 1 and 2 major. On y there are 16 positions less one, so 15, with 2, 4 and 6
// major.
INSTANTIATE_TEST_SUITE_P(Cases, Grid3DLines,
                         ::testing::Values(
                             // -5 .. 4 without 0 on both axes, all on whole steps.
                             GridCase{"defaults", {-5, 5, 1, -5, 5, 1}, 9, 9, 9, 9},
                             // x every 0.5 (d = 2): -2 .. 2.5 without 0, whole numbers major;
                             // y every 0.5 (d = 4): -1 .. 6.5 without 0, multiples of 2 major.
                             GridCase{"halves", {-2, 3, 1, -1, 7, 2}, 9, 4, 15, 3},
                             // A flat span has no grid at all.
                             GridCase{"flat x", {2, 2, 1, -5, 5, 1}, 0, 0, 0, 0},
                             GridCase{"inverted", {5, -5, 1, -5, 5, 1}, 0, 0, 0, 0},
                             GridCase{"nan", {NAN, 5, 1, -5, 5, 1}, 0, 0, 0, 0}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so "flat x" becomes "flat_x".
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (ch == ' ')
                                     ch = '_';
                             return s;
                         });

TEST(Grid3DAxes, TwentyTwoSegmentsWithTheLettersAtTheEnds)
{
    CRecordingSink sink;
    DrawGridAndAxes3D(sink, {-5, 5, 1, -5, 5, 1}, false, true);
    // Stops the test on a wrong count, since the fixed indexes below would otherwise read past the
    // end.
    ASSERT_EQ(sink.segments.size(), static_cast<size_t>(Grid3DAxisSegments));
    for (const auto& s : sink.segments)
        EXPECT_TRUE(SameColour(s.colour, Grid3DAxesColour));
    // z axis from -5 to 5, the Z between 5.2 and 5.4.
    EXPECT_EQ(sink.segments[0].p1[2], -5.0);
    EXPECT_EQ(sink.segments[0].p2[2], 5.0);
    // 0.4f widened to double is not exactly 0.4, so a decimal literal needs a tolerance; the last
    // check repeats the same widening and can be exact.
    EXPECT_NEAR(sink.segments[1].p1[2], 5.4, 1e-6);
    EXPECT_NEAR(sink.segments[3].p1[2], 5.2, 1e-6);
    // The offsets are single-precision constants added in double precision.
    EXPECT_EQ(sink.segments[1].p1[2], 5.0 + static_cast<double>(0.4f));
}

TEST(Grid3DAxes, EverySegmentInOrder)
{
    // Distinct bounds so that each end shows which bound it comes from:
    // M = max(XMax, YMax) = 7, m = min(XMin, YMin) = -2.
    const double xMin = -2, xMax = 3, yMin = -1, yMax = 7, M = 7, m = -2;
    // Widens the single-precision offset before it is added, so the sums match bit for bit.
    auto f = [](float v) { return static_cast<double>(v); };
    // Index 0 is the z axis, 8 the y axis and 16 the x axis. Each is followed by the strokes of
    // its letter at the positive end and then by those at the negative end, which include a short
    // dash as a minus sign.
    const std::array<double, 6> table[Grid3DAxisSegments] = {
        {0, 0, m, 0, 0, M},
        {f(-0.08f), 0, M + f(0.4f), f(0.08f), 0, M + f(0.4f)},
        {f(0.08f), 0, M + f(0.4f), f(-0.08f), 0, M + f(0.2f)},
        {f(-0.08f), 0, M + f(0.2f), f(0.08f), 0, M + f(0.2f)},
        {f(0.09f), 0, m - f(0.4f), f(-0.07f), 0, m - f(0.4f)},
        {f(-0.07f), 0, m - f(0.4f), f(0.09f), 0, m - f(0.2f)},
        {f(0.09f), 0, m - f(0.2f), f(-0.07f), 0, m - f(0.2f)},
        {f(-0.2f), 0, m - f(0.3f), f(-0.1f), 0, m - f(0.3f)},
        {0, yMin, 0, 0, yMax, 0},
        {f(-0.05f), yMax + f(0.4f), 0, 0, yMax + f(0.25f), 0},
        {f(0.05f), yMax + f(0.4f), 0, 0, yMax + f(0.25f), 0},
        {0, yMax + f(0.25f), 0, 0, yMax + f(0.2f), 0},
        {f(-0.04f), yMin - f(0.2f), 0, f(0.01f), yMin - f(0.35f), 0},
        {f(0.06f), yMin - f(0.2f), 0, f(0.01f), yMin - f(0.35f), 0},
        {f(0.01f), yMin - f(0.35f), 0, f(0.01f), yMin - f(0.4f), 0},
        {f(-0.14f), yMin - f(0.35f), 0, f(-0.04f), yMin - f(0.35f), 0},
        {xMin, 0, 0, xMax, 0, 0},
        {xMax + f(0.2f), f(0.1f), 0, xMax + f(0.3f), f(-0.1f), 0},
        {xMax + f(0.3f), f(0.1f), 0, xMax + f(0.2f), f(-0.1f), 0},
        {xMin - f(0.2f), f(0.1f), 0, xMin - f(0.3f), f(-0.1f), 0},
        {xMin - f(0.3f), f(0.1f), 0, xMin - f(0.2f), f(-0.1f), 0},
        {xMin - f(0.5f), 0, 0, xMin - f(0.4f), 0, 0},
    };
    CRecordingSink sink;
    DrawGridAndAxes3D(sink, {xMin, xMax, 1, yMin, yMax, 2}, false, true);
    ASSERT_EQ(sink.segments.size(), static_cast<size_t>(Grid3DAxisSegments));
    for (int i = 0; i < Grid3DAxisSegments; ++i) {
        const auto& s = sink.segments[static_cast<size_t>(i)];
        const std::array<double, 6> got = {s.p1[0], s.p1[1], s.p1[2], s.p2[0], s.p2[1], s.p2[2]};
        // The message counts segments from 1, while the table and the sink count from 0.
        EXPECT_EQ(got, table[i]) << "segment " << i + 1;
    }
}

TEST(Grid3DAxes, AxesSpanTheBoundsEvenAwayFromTheOrigin)
{
    CRecordingSink sink;
    // Neither range contains 0, yet the x axis still lies on y = z = 0 and covers just 1 to 3,
    // without being stretched to the origin.
    DrawGridAndAxes3D(sink, {1, 3, 1, 2, 4, 1}, false, true);
    ASSERT_EQ(sink.segments.size(), static_cast<size_t>(Grid3DAxisSegments));
    const auto& x = sink.segments[16];
    EXPECT_EQ(x.p1, (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(x.p2, (std::array<double, 3>{3, 0, 0}));
    const auto& z = sink.segments[0];
    EXPECT_EQ(z.p1[2], 1.0); // min(XMin, YMin)
    EXPECT_EQ(z.p2[2], 4.0); // max(XMax, YMax)
    const auto& y = sink.segments[8];
    EXPECT_EQ(y.p1, (std::array<double, 3>{0, 2, 0}));
    EXPECT_EQ(y.p2, (std::array<double, 3>{0, 4, 0}));
}

TEST(Grid3DAxes, ZAxisRunsFromTheSmallestToTheLargestBound)
{
    CRecordingSink sink;
    DrawGridAndAxes3D(sink, {-2, 3, 1, -1, 7, 2}, true, true);
    const RecordedSegment* zAxis = nullptr;
    // With the grid drawn as well, fixed indexes no longer apply, so the z axis is found by shape:
    // it alone has x = y = 0 at both ends. The pointer stays valid because nothing more is drawn
    // into the sink.
    for (const auto& s : sink.segments)
        if (s.p1[0] == 0 && s.p1[1] == 0 && s.p2[0] == 0 && s.p2[1] == 0)
            zAxis = &s;
    ASSERT_NE(zAxis, nullptr);
    EXPECT_EQ(zAxis->p1[2], -2.0);
    EXPECT_EQ(zAxis->p2[2], 7.0);
}

// The order matters: these two states must be set before the first segment, so that the lines do
// not inherit blending or depth settings from whatever was drawn earlier.
TEST(Grid3DState, BlendingOffAndDepthOnBeforeAnything)
{
    CRecordingSink sink;
    DrawGridAndAxes3D(sink, {-5, 5, 1, -5, 5, 1}, false, true);
    ASSERT_GE(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0], "blend off");
    EXPECT_EQ(sink.calls[1], "depth test write");
}

} // namespace
