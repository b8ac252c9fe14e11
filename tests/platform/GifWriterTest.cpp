// CGifWriter: the frames read back with the library's reader, colours
// kept exactly up to 256 and reduced beyond, tables shared when they agree.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GifWriter.h"

namespace fs = std::filesystem;

namespace {

fs::path TempGif()
{
    return fs::path(::testing::TempDir()) /
           (std::string("grafivo_gif_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif");
}

struct Read {
    std::vector<std::vector<uint32_t>> Frames; // 0x00BBGGRR, as written
    std::vector<bool> LocalTable;
    std::vector<int> Delays;
};

bool ReadBack(const fs::path& path, Read* out)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
    if (gif == nullptr)
        return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        out->LocalTable.push_back(image.ImageDesc.ColorMap != nullptr);
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        out->Delays.push_back(control.DelayTime);
        std::vector<uint32_t> pixels;
        for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
            const GifColorType& c = map->Colors[image.RasterBits[p]];
            pixels.push_back(c.Red | (c.Green << 8) | (static_cast<uint32_t>(c.Blue) << 16));
        }
        out->Frames.push_back(pixels);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

TEST(GifWriter, FewColoursAreKeptExactlyAndTablesSharedWhenTheyAgree)
{
    const int w = 7, h = 5;
    std::vector<uint32_t> a(w * h, 0x00FFFFFF), b(w * h, 0x00FFFFFF), c(w * h, 0x00FFFFFF);
    a[3] = 0x000000FF;
    a[10] = 0x0000FF00;
    b[20] = 0x0000FF00; // the same colours as a, elsewhere and in another order
    b[21] = 0x000000FF;
    c[0] = 0x00123456; // a colour a has not
    const fs::path path = TempGif();
    CGifWriter gif;
    ASSERT_TRUE(gif.Open(path.string(), w, h, 7));
    ASSERT_TRUE(gif.AddFrame(a.data()));
    ASSERT_TRUE(gif.AddFrame(b.data()));
    ASSERT_TRUE(gif.AddFrame(c.data()));
    ASSERT_TRUE(gif.Close());
    Read r;
    ASSERT_TRUE(ReadBack(path, &r));
    ASSERT_EQ(r.Frames.size(), 3u);
    EXPECT_EQ(r.Frames[0], a);
    EXPECT_EQ(r.Frames[1], b);
    EXPECT_EQ(r.Frames[2], c);
    EXPECT_EQ(r.LocalTable, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(r.Delays, (std::vector<int>{7, 7, 7}));
}

// A frame of 4096 colours comes back with at most 256, each pixel near its
// own.
TEST(GifWriter, ManyColoursAreReducedToTheNearest)
{
    const int w = 64, h = 64;
    std::vector<uint32_t> frame(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[y * w + x] = static_cast<uint32_t>(x * 4) | (static_cast<uint32_t>(y * 4) << 8) | (128u << 16);
    const fs::path path = TempGif();
    CGifWriter gif;
    ASSERT_TRUE(gif.Open(path.string(), w, h, 4));
    ASSERT_TRUE(gif.AddFrame(frame.data()));
    ASSERT_TRUE(gif.Close());
    Read r;
    ASSERT_TRUE(ReadBack(path, &r));
    ASSERT_EQ(r.Frames.size(), 1u);
    int worst = 0;
    for (std::size_t i = 0; i < frame.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((frame[i] >> shift) & 0xFF) -
                                             static_cast<int>((r.Frames[0][i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 40); // far below what a swapped channel or a wrong index would give
}

TEST(GifWriter, RefusesWhatCannotBeWritten)
{
    CGifWriter gif;
    EXPECT_FALSE(gif.Open((TempGif() / "no-folder.gif").string(), 4, 4, 5)); // a file under a file
    EXPECT_FALSE(gif.Open(TempGif().string(), 0, 4, 5));
    EXPECT_FALSE(gif.Open(TempGif().string(), 4, 4, 0));
    EXPECT_FALSE(gif.AddFrame(static_cast<const uint32_t*>(nullptr)));
    CGifWriter empty;
    ASSERT_TRUE(empty.Open(TempGif().string(), 4, 4, 5));
    EXPECT_FALSE(empty.Close()); // no frame: no animation
}

} // namespace
