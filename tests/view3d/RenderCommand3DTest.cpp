// grafivo-cli render --view 3d end to end: the options, and the pictures
// read back pixel by pixel.
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const std::string Scripts = std::string(GRAFIVO_TEST_SOURCE_DIR) + "/tests/view3d/scripts/";

int Render(const std::string& args)
{
    std::string cmd = std::string(GRAFIVO_CLI_PATH) + " render " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The axes' colour (0.5, 0.5, 0.94) after 5-6-5 packing, as the display
// shows it.
bool IsAxisColour(COLORREF c)
{
    return std::abs(GetRed(c) - 123) <= 4 && std::abs(GetGreen(c) - 125) <= 4 && std::abs(GetBlue(c) - 239) <= 4;
}

// Column of the vertical axis line on row y, or -1.
int AxisColumn(const CPixelImage& img, int y)
{
    for (int x = 0; x < img.Width(); ++x)
        if (IsAxisColour(img.GetPixel(x, y)))
            return x;
    return -1;
}

class RenderCommand3D : public ::testing::Test {
protected:
    std::string out;
    void SetUp() override
    {
        out = (std::filesystem::temp_directory_path() /
               ("grafivo-render3d-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                  .string();
    }
    void TearDown() override { std::filesystem::remove(out); }
};

TEST_F(RenderCommand3D, TopViewAtTheHandheldSize)
{
    // No rotation: the world is seen from above, the y axis runs down the
    // middle column.
    ASSERT_EQ(Render(out + " --view 3d"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    EXPECT_EQ(img.Width(), 240);
    EXPECT_EQ(img.Height(), 161);
    int c = AxisColumn(img, 140);
    EXPECT_GE(c, 118);
    EXPECT_LE(c, 121);
}

TEST_F(RenderCommand3D, SurfaceInTheFirstCurveColour)
{
    ASSERT_EQ(Render(out + " --view 3d --rotate 30,0,-60 --offset 0,0,85 --script " + Scripts + "saddle.gfs"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    int red = 0;
    for (int y = 20; y < 161; ++y)
        for (int x = 0; x < 240; ++x) {
            COLORREF p = img.GetPixel(x, y);
            red += GetRed(p) > 200 && GetGreen(p) < 60 && GetBlue(p) < 60;
        }
    EXPECT_GT(red, 300);
}

TEST_F(RenderCommand3D, OffsetMovesTheWorld)
{
    // Two units right at distance 35: 120 / (35·tan 5°·240/161) ≈ 26.3
    // pixels per unit.
    ASSERT_EQ(Render(out + " --view 3d --offset 2,0,35"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    int c = AxisColumn(img, 140);
    EXPECT_NEAR(c, 120 + 2 * 26.3, 3);
}

TEST_F(RenderCommand3D, RotationTurnsTheWorld)
{
    // A quarter turn about z lays the y axis along the rows.
    ASSERT_EQ(Render(out + " --view 3d --rotate 90,0,0 --size 200x200"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    EXPECT_EQ(img.Width(), 200);
    int axisOnRow = 0;
    for (int x = 0; x < 200; ++x)
        axisOnRow += IsAxisColour(img.GetPixel(x, 100)) || IsAxisColour(img.GetPixel(x, 99));
    EXPECT_GT(axisOnRow, 150);
}

TEST_F(RenderCommand3D, FilledSurfaceCoversTheMiddle)
{
    ASSERT_EQ(Render(out + " --view 3d --script " + Scripts + "plane.gfs"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    COLORREF mid = img.GetPixel(60, 100);
    EXPECT_GT(GetRed(mid), 200);
    EXPECT_LT(GetBlue(mid), 60);
}

TEST_F(RenderCommand3D, BadOptionsAreUsageErrors)
{
    const char* cases[] = {"--view 4d", "--view", "--rotate 1,2", "--rotate a,b,c", "--offset 1,2,3,4", "--offset"};
    for (const char* c : cases)
        EXPECT_EQ(Render(out + " " + c), 64) << c;
}

TEST_F(RenderCommand3D, SameInputSameBytes)
{
    // Large enough that a frame takes milliseconds: a timed readout would
    // differ from run to run and show in the top-left corner.
    const std::string args =
        " --view 3d --size 800x600 --rotate 30,0,-60 --offset 0,0,85 --script " + Scripts + "saddle.gfs";
    const std::string again = out + ".again.png";
    ASSERT_EQ(Render(out + args), 0);
    ASSERT_EQ(Render(again + args), 0);
    const std::string first = Bytes(out), second = Bytes(again);
    std::filesystem::remove(again);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two renders of one input differ";

    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    int dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF p = img.GetPixel(x, y);
            dark += GetRed(p) < 110 && GetGreen(p) < 110 && GetBlue(p) < 110;
        }
    EXPECT_EQ(dark, 0) << "no readout text over the frame";
}

TEST_F(RenderCommand3D, TheFrameIsRenderedAtTheScaleAndGoesIntoVectorFilesAsAnImage)
{
    const std::string args = " --view 3d --rotate 30,0,-60 --offset 0,0,85 --script " + Scripts + "saddle.gfs";
    ASSERT_EQ(Render(out + args), 0);
    CPixelImage small;
    ASSERT_TRUE(small.Load(out));
    ASSERT_EQ(Render(out + args + " --scale 2"), 0);
    CPixelImage large;
    ASSERT_TRUE(large.Load(out));
    ASSERT_EQ(large.Width(), 2 * small.Width());
    ASSERT_EQ(large.Height(), 2 * small.Height());
    // The same field of view: the surface's red lines span the same part
    // of both pictures.
    auto redBox = [](const CPixelImage& img) {
        Rect box{img.Width(), img.Height(), 0, 0};
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const COLORREF p = img.GetPixel(x, y);
                if (GetRed(p) > 200 && GetGreen(p) < 80 && GetBlue(p) < 80)
                    box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                               std::max(box.bottom, y + 1)};
            }
        return box;
    };
    const Rect a = redBox(small), b = redBox(large);
    ASSERT_GT(a.Width(), 50);
    EXPECT_NEAR(b.left, 2 * a.left, 3);
    EXPECT_NEAR(b.top, 2 * a.top, 3);
    EXPECT_NEAR(b.right, 2 * a.right, 3);
    EXPECT_NEAR(b.bottom, 2 * a.bottom, 3);

    const std::string svg = out + ".svg";
    ASSERT_EQ(Render(svg + args), 0);
    const std::string text = Bytes(svg);
    std::filesystem::remove(svg);
    EXPECT_NE(text.find("<image"), std::string::npos);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
}

TEST_F(RenderCommand3D, SurfaceUndefinedOnHalfThePlaneLeavesThatHalfEmpty)
{
    // Seen from above, x < 0 is the left half. sqrt is undefined there: no
    // quad of the surface may reach it, nor fan into the corner.
    ASSERT_EQ(Render(out + " --view 3d --script " + Scripts + "sqrt.gfs"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    int left = 0, right = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            COLORREF p = img.GetPixel(x, y);
            const bool red = GetRed(p) > 160 && GetGreen(p) < 90 && GetBlue(p) < 90;
            (x < img.Width() / 2 - 3 ? left : right) += red;
        }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 300) << "the x >= 0 half is drawn";
}

} // namespace
