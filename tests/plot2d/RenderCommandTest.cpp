// grafivo-cli render end to end: the exit statuses, and the pictures read
// back pixel by pixel.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/PixelImage.h"

namespace {

// The definition order matters: Scripts is built from Source, and constants at namespace scope in
// one file are initialised from top to bottom.
const std::string Source = GRAFIVO_TEST_SOURCE_DIR;
const std::string Scripts = Source + "/tests/plot2d/scripts/";

// Runs the program through the shell and gives its exit status, or -1 when the shell could not be
// started or did not exit normally. The arguments are pasted in unquoted, so a space in a path
// would split it in two.
int Render(const std::string& args)
{
    std::string cmd = std::string(GRAFIVO_CLI_PATH) + " render " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Read in binary so that two renders can be compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The curve passes through (c, r) give or take a row.
bool ColourNear(const CPixelImage& img, int c, int r, COLORREF colour)
{
    // The colour must match exactly; only the row has slack, since a computed row such as 64.4 may
    // be rounded either way.
    for (int y = r - 1; y <= r + 1; ++y)
        if (img.GetPixel(c, y) == colour)
            return true;
    return false;
}

class RenderCommandTest : public ::testing::Test {
protected:
    std::string out;
    void SetUp() override
    {
        // The process id and the test's name keep tests that run side by side from writing to the
        // same picture.
        out = (std::filesystem::temp_directory_path() /
               ("grafivo-render-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                  .string();
    }
    // Removing a file that was never made is no error, which the failing renders rely on. Files
    // named with a further suffix are left to the test that makes them.
    void TearDown() override { std::filesystem::remove(out); }
};

TEST_F(RenderCommandTest, SineAtTheHandheldSize)
{
    ASSERT_EQ(Render(out + " --script " + Scripts + "sine.gfs"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    EXPECT_EQ(img.Width(), 240);
    EXPECT_EQ(img.Height(), 161);
    // sin(pi/2) = 1 at column (pi/2 + 5) * 24, row (5 - 1) * 16.1.
    EXPECT_TRUE(ColourNear(img, 158, 64, RGB(255, 0, 0)));
    // At x = 0 the sine crosses near row 80, so row 20 of column 120 shows the axis without the
    // curve.
    EXPECT_EQ(img.GetPixel(120, 20), RGB(128, 128, 240)) << "the y axis";
}

TEST_F(RenderCommandTest, SizeBoundsAndSecondCurveColour)
{
    std::string args = out + " --script " + Scripts + "sine.gfs --script " + Scripts +
                       "family.gfs --size 300x200 --bounds 0,10,-2,2 --step 2,0.5";
    ASSERT_EQ(Render(args), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    EXPECT_EQ(img.Width(), 300);
    EXPECT_EQ(img.Height(), 200);
    // The second curve (m = 1 without the family box) is green: y = sin(x)
    // as well, drawn over the red one: sin(pi/2) at column pi/2 * 30, row
    // (2 - 1) * 50.
    EXPECT_TRUE(ColourNear(img, 47, 50, RGB(0, 255, 0)));
}

TEST_F(RenderCommandTest, FamilyFades)
{
    // The square size gives 24 pixels per unit both ways, which puts the crest at row (5 - 1) * 24
    // = 96. The expected red is 255 * 0.6 = 153.
    ASSERT_EQ(Render(out + " --script " + Scripts + "family.gfs --family 0,1,0.5 --size 240x240"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    // m = 1 at x = pi/2 (column 158, row 96) is drawn with the colour faded
    // by 1 - 0.8 * 0.5.
    EXPECT_TRUE(ColourNear(img, 158, 96, RGB(153, 0, 0)));
}

TEST_F(RenderCommandTest, EscapeTimeFractal)
{
    // These bounds and this size give 40 pixels per unit on both axes, so (-0.2, 0) falls on
    // column 2 * 40 = 80, row 1.2 * 40 = 48, and (0.7, 1.1) on column 116, row 4.
    ASSERT_EQ(Render(out + " --script " + Scripts + "escape-time.gfs --bounds -2.2,0.8,-1.2,1.2 --size 120x96"), 0);
    CPixelImage img;
    ASSERT_TRUE(img.Load(out));
    // (-0.2, 0) lies inside the set, (0.7, 1.1) far outside.
    EXPECT_EQ(img.GetPixel(80, 48), RGB(0, 0, 0));
    EXPECT_NE(img.GetPixel(116, 4), RGB(0, 0, 0));
    EXPECT_NE(img.GetPixel(116, 4), RGB(255, 255, 255));
}

TEST_F(RenderCommandTest, ExitStatuses)
{
    struct {
        const char* name;
        std::string args;
        // The table expects 64 where the command line itself is wrong, and 1 where it is well
        // formed but a file cannot be read or written.
        int status;
    } cases[] = {
        {"no output", "", 64},
        {"unknown option", out + " --colour red", 64},
        {"bad size", out + " --size 0x10", 64},
        {"bounds short of a number", out + " --bounds 1,2,3", 64},
        {"bounds not numbers", out + " --bounds a,b,c,d", 64},
        {"range short of a number", out + " --range 0,6", 64},
        {"missing script", out + " --script /nonexistent/grafivo.gfs", 1},
        {"unwritable output", "/nonexistent/dir/out.png --script " + Scripts + "sine.gfs", 1},
        {"scale zero", out + " --scale 0", 64},
        {"scale not whole", out + " --scale 1.5", 64},
        {"scale without a number", out + " --scale", 64},
        {"scale beyond the largest side", out + " --scale 8 --size 4000x100", 64},
        {"scale of a vector file", out + ".svg --scale 2", 64},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
    for (auto& c : cases)
        EXPECT_EQ(Render(c.args), c.status) << c.name;
}

TEST_F(RenderCommandTest, ScaleThreeIsTheSamePictureFinerAndAntialiased)
{
    const std::string args = " --script " + Scripts + "sine.gfs";
    ASSERT_EQ(Render(out + args), 0);
    CPixelImage small;
    ASSERT_TRUE(small.Load(out));
    ASSERT_EQ(Render(out + args + " --scale 3"), 0);
    // Kept now because the last render overwrites the same file.
    const std::string first = Bytes(out);
    CPixelImage large;
    ASSERT_TRUE(large.Load(out));
    EXPECT_EQ(large.Width(), 720);
    EXPECT_EQ(large.Height(), 483);
    // The same places: the y axis and the crest of the sine.
    EXPECT_EQ(large.GetPixel(361, 60), RGB(128, 128, 240)) << "the y axis, three times as wide";
    bool crest = false;
    // Column 476 is x = 476 / 72 - 5 = 1.61, where the sine is still 0.999, so the curve's centre
    // lies near row 193. One pure red pixel in the range is enough.
    for (int y = 186; y <= 200; ++y)
        crest = crest || large.GetPixel(476, y) == RGB(255, 0, 0);
    EXPECT_TRUE(crest);
    // Edges blended between the curve and the background, which the
    // handheld's pixels never have.
    auto blends = [](const CPixelImage& img) {
        // Counts pixels of full red with equal, partial green and blue, such as (255, 128, 128).
        // The axis colour has red 128 and is not counted.
        int n = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const COLORREF p = img.GetPixel(x, y);
                n += GetRed(p) == 255 && GetGreen(p) > 0 && GetGreen(p) < 255 && GetGreen(p) == GetBlue(p);
            }
        return n;
    };
    EXPECT_EQ(blends(small), 0);
    EXPECT_GT(blends(large), 200);
    ASSERT_EQ(Render(out + args + " --scale 3"), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(Bytes(out) == first) << "two renders of one input differ";
}

TEST_F(RenderCommandTest, SvgAndPdfByTheExtension)
{
    // The capitals in .PDF check that the extension is matched regardless of case.
    const std::string svg = out + ".svg", pdf = out + ".PDF";
    ASSERT_EQ(Render(svg + " --script " + Scripts + "sine.gfs"), 0);
    ASSERT_EQ(Render(pdf + " --script " + Scripts + "sine.gfs"), 0);
    const std::string svgText = Bytes(svg), pdfBytes = Bytes(pdf);
    // Both are removed before the checks, as TearDown removes only the plain output path.
    std::filesystem::remove(svg);
    std::filesystem::remove(pdf);
    // With a start position of 0, rfind can match only at the very beginning, so this tests the
    // prefix.
    EXPECT_EQ(svgText.rfind("<?xml", 0), 0u);
    EXPECT_NE(svgText.find("viewBox=\"0 0 240 161\""), std::string::npos);
    EXPECT_NE(svgText.find("stroke=\"#ff0000\""), std::string::npos) << "the red curve";
    EXPECT_NE(svgText.find("<path"), std::string::npos);
    EXPECT_NE(svgText.find("</svg>"), std::string::npos);
    EXPECT_EQ(pdfBytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdfBytes.find("%%EOF"), std::string::npos);
    // Any other name is a PNG, as it always was.
    ASSERT_EQ(Render(out + ".picture --script " + Scripts + "sine.gfs"), 0);
    CPixelImage img;
    EXPECT_TRUE(img.Load(out + ".picture"));
    std::filesystem::remove(out + ".picture");
}

} // namespace
