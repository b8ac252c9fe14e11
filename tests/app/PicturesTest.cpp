// The generated pictures keep the sizes, frames and colours the program
// relies on.
#include <gtest/gtest.h>

#include <string>

#include "resources/Pictures.h"
#include "resources/ResourceIds.h"

namespace {

constexpr std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r | (g << 8) | (b << 16)); }

TEST(Pictures, GreyRampRunsFromWhiteToNearlyBlackInsideABlackFrame)
{
    res::Picture p = res::LoadPicture(res::IDB_GREY_RAMP);
    ASSERT_EQ(p.width, 11);
    ASSERT_EQ(p.height, 36);
    EXPECT_EQ(p.At(5, 1), Rgb(255, 255, 255));
    EXPECT_EQ(p.At(5, 34), Rgb(5, 5, 5));
    EXPECT_EQ(p.At(0, 10), 0u);
    EXPECT_EQ(p.At(5, 35), 0u);
}

TEST(Pictures, SpectrumMiddleRowRunsThroughTheHues)
{
    res::Picture p = res::LoadPicture(res::IDB_SPECTRUM);
    ASSERT_EQ(p.width, 221);
    ASSERT_EQ(p.height, 36);
    const int row = 17;
    // Each channel read as high (H) or low (L) along the row.
    auto shape = [&](int column) {
        std::uint32_t c = p.At(column, row);
        std::string s;
        for (int shift : {0, 8, 16}) {
            unsigned v = c >> shift & 255;
            s += v > 200 ? 'H' : v < 60 ? 'L' : '?';
        }
        return s;
    };
    struct Row {
        int column;
        const char* rgb;
    } rows[] = {
        {1, "HLL"},       {1 + 218 / 6, "HHL"},     {1 + 218 / 3, "LHL"},
        {1 + 109, "LHH"}, {1 + 218 * 2 / 3, "LLH"}, {1 + 218 * 5 / 6, "HLH"},
        {219, "HLL"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(shape(r.column), r.rgb) << "column " << r.column;
    EXPECT_EQ(p.At(0, row), 0u);
    // Pale at the top, dark at the bottom.
    EXPECT_GT(p.At(1, 1) >> 8 & 255, 150u);
    EXPECT_LT(p.At(1, 34) & 255, 120u);
}

TEST(Pictures, ToolbarHoldsTwoImagesOnWhite)
{
    res::Picture p = res::LoadPicture(res::IDB_TOOLBAR);
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 16);
    EXPECT_EQ(p.At(0, 0), res::kToolbarBackground);
    EXPECT_EQ(p.At(6, 8), Rgb(0, 0, 255));        // inside the triangle
    EXPECT_EQ(p.At(16 + 6, 2), Rgb(255, 255, 0)); // top of the question mark
    EXPECT_TRUE(res::LoadPicture(999).pixels.empty());
}

} // namespace
