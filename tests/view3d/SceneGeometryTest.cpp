#include "view3d/SceneGeometry.h"

#include "engine3d/PixelFormat.h"
#include "engine3d/Scene3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A 64 × 64 view of the world 35 units away, as the 3D view sets it up.
class SceneGeometry : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    void SetUp() override
    {
        ConfigureViewScene(scene);
        ASSERT_TRUE(scene.Context().SetRenderTarget(pixels.data(), kSize, kSize));
        scene.Context().SetViewport(0, 0, kSize, kSize);
        scene.SetPerspective(0.17453294f, 1.0f, 0.1f, 2000.0f);
        scene.SetClearColor(ColorF{1, 1, 1, 1});
        scene.ClearFrame(true, true);
        scene.TranslateWorld(0, 0, 35);
        sink.SetMaterialColor(1.0f, 0.0f, 0.0f, 1.0f);
        // Configuration leaves lighting on; unlit pixels are the material's.
        sink.SetLightingEnabled(false);
    }
    // The middle of the view lies between rows and columns 31 and 32.
    bool RedNearCentre(int x) const { return At(x, kSize / 2 - 1) == red || At(x, kSize / 2) == red; }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y * kSize + x)]; }
    int CountColour(uint16_t colour) const
    {
        int n = 0;
        for (uint16_t p : pixels)
            n += p == colour;
        return n;
    }

    std::vector<uint16_t> pixels = std::vector<uint16_t>(kSize * kSize);
    CScene3D scene;
    CSceneGeometry sink{&scene};
    const uint16_t red = px::Pack565(255, 0, 0);
};

TEST_F(SceneGeometry, SegmentAcrossTheMiddleRow)
{
    const double a[3] = {-2, 0, 0}, b[3] = {2, 0, 0};
    sink.SubmitSegment3D(a, b);
    EXPECT_GT(CountColour(red), 20);
    EXPECT_TRUE(RedNearCentre(kSize / 2));
    EXPECT_NE(At(kSize / 2, 4), red);
}

TEST_F(SceneGeometry, QuadFillsItsSquare)
{
    const double c[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    sink.SubmitQuad3D(c, false);
    const int filled = CountColour(red);
    // The 2 × 2 square seen from 35 units with a 10° field covers about
    // (2 / (2·35·tan 5°))² of the 64 × 64 view.
    EXPECT_GT(filled, 300);
    EXPECT_LT(filled, 600);
    EXPECT_TRUE(RedNearCentre(kSize / 2));
    EXPECT_NE(At(2, 2), red);
}

TEST_F(SceneGeometry, LongPolylinesAreDrawnWhole)
{
    // More points than one draw call takes: the far end must still be
    // reached, not cut at the 16-bit count.
    const int n = 70000;
    std::vector<CurvePoint> points(static_cast<size_t>(n), kCurvePointNoNormal);
    for (int i = 0; i < n; ++i)
        points[static_cast<size_t>(i)].x = -2.0f + 4.0f * static_cast<float>(i) / (n - 1);
    sink.SubmitPolyline3D(points.data(), n);
    int leftmost = kSize, rightmost = -1;
    for (int x = 0; x < kSize; ++x)
        if (RedNearCentre(x)) {
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    EXPECT_LT(leftmost, kSize / 2 - 8);
    EXPECT_GT(rightmost, kSize / 2 + 8);
}

TEST_F(SceneGeometry, CallerPointsKeepTheirNormals)
{
    sink.SetLightingEnabled(true);
    std::vector<CurvePoint> points = {{-1, 0, 0, 0, 0, 5}, {1, 0, 0, 0, 0, 5}};
    sink.SubmitPolyline3D(points.data(), 2);
    EXPECT_EQ(points[0].nz, 5.0f);
    EXPECT_EQ(points[1].nz, 5.0f);
}

TEST_F(SceneGeometry, ZIsNegatedOnTheWay)
{
    // Curve z = +30 is 30 units nearer the eye (engine z 35 - 30): a segment
    // 0.4 long there spans about 29 pixels; 65 units away it would span 2.
    const double a[3] = {-0.2, 0, 30}, b[3] = {0.2, 0, 30};
    sink.SubmitSegment3D(a, b);
    EXPECT_GT(CountColour(red), 20);
}

// Polylines of fewer than two points, or of no points at all, draw nothing;
// a sink without a scene draws nothing and leaves the points it is given
// as they were.
TEST_F(SceneGeometry, DegenerateCallsDrawNothing)
{
    CurvePoint p[2] = {{-1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}};
    sink.SubmitPolyline3D(p, 1);
    sink.SubmitPolyline3D(p, 0);
    sink.SubmitPolyline3D(p, -5);
    sink.SubmitPolyline3D(nullptr, 2);
    EXPECT_EQ(CountColour(px::Pack565(255, 255, 255)), kSize * kSize);

    CSceneGeometry none(nullptr);
    const double a[3] = {-1, 0, 0}, b[3] = {1, 0, 0};
    const double c[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    none.SetMaterialColor(0, 0, 1, 1);
    none.SetLightingEnabled(true);
    none.SubmitSegment3D(a, b);
    none.SubmitPolyline3D(p, 2);
    none.SubmitQuad3D(c, true);
    EXPECT_EQ(CountColour(px::Pack565(255, 255, 255)), kSize * kSize);
    EXPECT_EQ(p[0].x, -1.0f);
    EXPECT_EQ(p[1].nz, 1.0f);

    // The same two points do draw through the scene's sink.
    sink.SubmitPolyline3D(p, 2);
    EXPECT_TRUE(RedNearCentre(kSize / 2));
}

// A point with a NaN or infinite coordinate has no place on the screen: the
// segment, quad or polyline piece it belongs to draws nothing at all
// (rather than a line or fan into a corner of the view).
TEST_F(SceneGeometry, UnplaceablePointsDrawNothing)
{
    const double inf = INFINITY, nan = NAN, huge = 1e300; // the last is no float
    const struct {
        const char* name;
        double bad[3];
    } cases[] = {{"NaN x", {nan, 0, 0}},       {"NaN y", {0, nan, 0}},      {"NaN z", {0, 0, nan}},
                 {"infinite z", {0, 0, -inf}}, {"infinite x", {inf, 0, 0}}, {"beyond a float", {0, huge, 0}}};
    const uint16_t white = px::Pack565(255, 255, 255);
    for (const auto& c : cases) {
        const double good[3] = {1, 1, 0};
        sink.SubmitSegment3D(good, c.bad);
        sink.SubmitSegment3D(c.bad, good);
        for (int corner = 0; corner < 4; ++corner) {
            double q[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
            for (int i = 0; i < 3; ++i)
                q[corner][i] = c.bad[i];
            sink.SubmitQuad3D(q, true);
            sink.SubmitQuad3D(q, false);
        }
        const CurvePoint bad = {
            static_cast<float>(c.bad[0]), static_cast<float>(c.bad[1]), -static_cast<float>(c.bad[2]), 0, 0, 0};
        CurvePoint line[3] = {bad, {1, 1, 0, 0, 0, 0}, bad};
        sink.SubmitPolyline3D(line, 3);
        EXPECT_EQ(CountColour(white), kSize * kSize) << c.name;
    }
}

TEST_F(SceneGeometry, PolylineBreaksAtAnUnplaceablePoint)
{
    // About 10.5 pixels per unit: x = ±1.5 lie 16 columns either side of the
    // middle, which the gap from -1 to 1 leaves clear.
    CurvePoint p[5] = {
        {-2, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0}, {NAN, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}};
    sink.SubmitPolyline3D(p, 5);
    EXPECT_TRUE(RedNearCentre(kSize / 2 - 16));
    EXPECT_TRUE(RedNearCentre(kSize / 2 + 16));
    for (int x = kSize / 2 - 4; x <= kSize / 2 + 4; ++x)
        EXPECT_FALSE(RedNearCentre(x)) << "column " << x;
    // Nothing at all away from the middle rows.
    int off = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            off += std::abs(y - kSize / 2) > 3 && At(x, y) != px::Pack565(255, 255, 255);
    EXPECT_EQ(off, 0);
}

} // namespace
