// grafivo-cli animate: the GIF read back frame by frame, its timing, the
// simulated clock behind it, and the command lines it refuses.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "app/GrapherDocument.h"

namespace fs = std::filesystem;

namespace {

const std::string kExamples = GRAFIVO_EXAMPLES_DIR;

// One folder per test: ctest runs the tests of this file side by side.
fs::path TestFolder()
{
    fs::path p = fs::path(::testing::TempDir()) /
                 (std::string("grafivo_animate_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

int Tool(const std::string& arguments)
{
    const std::string command = std::string(GRAFIVO_CLI_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A GIF as a viewer sees it: its size, whether it loops forever, and each
// frame's delay and colours (0xRRGGBB per pixel).
struct Animation {
    int Width = 0, Height = 0;
    bool LoopsForever = false;
    std::vector<int> Delays;
    std::vector<std::vector<uint32_t>> Frames;
};

bool ReadGif(const fs::path& path, Animation* out)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
    if (gif == nullptr)
        return false;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return false;
    }
    out->Width = gif->SWidth;
    out->Height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ExtensionBlock* blocks = image.ExtensionBlocks;
        for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b)
            if (blocks[b].Function == APPLICATION_EXT_FUNC_CODE && blocks[b].ByteCount == 11 &&
                std::memcmp(blocks[b].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[b + 1].ByteCount == 3 &&
                blocks[b + 1].Bytes[0] == 1 && blocks[b + 1].Bytes[1] == 0 && blocks[b + 1].Bytes[2] == 0)
                out->LoopsForever = true;
        GraphicsControlBlock control{};
        out->Delays.push_back(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<uint32_t> pixels;
        const int count = image.ImageDesc.Width * image.ImageDesc.Height;
        for (int p = 0; p < count && map != nullptr; ++p) {
            const GifColorType& c = map->Colors[image.RasterBits[p] % map->ColorCount];
            pixels.push_back((static_cast<uint32_t>(c.Red) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Blue);
        }
        out->Frames.push_back(pixels);
    }
    DGifCloseFile(gif, &error);
    return true;
}

// Frame count, delay and size for the options given.
TEST(AnimateCommand, FramesTimingAndSizeFollowTheOptions)
{
    const fs::path folder = TestFolder();
    struct Case {
        const char* document;
        const char* options;
        int frames, delay, width, height;
    } cases[] = {
        {"animation.crb", "", 40, 5, 240, 161},
        {"animation.crb", "--frames 7 --fps 10", 7, 10, 240, 161},
        {"animation.crb", "--frames 3 --fps 3 --size 120x90", 3, 33, 120, 90},
        {"animation.crb", "--frames 2 --fps 100", 2, 1, 240, 161},
        {"spin.crb", "--frames 4 --size 200x150", 4, 5, 200, 150},
        {"animation.crb", "--frames 2 --view 3d --size 100x80", 2, 5, 100, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.options);
        const fs::path out = folder / "out.gif";
        fs::remove(out);
        ASSERT_EQ(Tool("animate " + kExamples + "/" + c.document + " " + out.string() + " " + c.options), 0);
        Animation a;
        ASSERT_TRUE(ReadGif(out, &a));
        EXPECT_EQ(a.Width, c.width);
        EXPECT_EQ(a.Height, c.height);
        EXPECT_TRUE(a.LoopsForever);
        EXPECT_EQ(static_cast<int>(a.Frames.size()), c.frames);
        EXPECT_EQ(a.Delays, std::vector<int>(static_cast<std::size_t>(c.frames), c.delay));
        for (const auto& f : a.Frames)
            EXPECT_EQ(f.size(), static_cast<std::size_t>(c.width * c.height));
    }
}

// The scripts tick on the simulated clock: the picture moves from frame to
// frame, and a frame shows what the time since the start says, whatever
// the frame rate that led there.
TEST(AnimateCommand, FramesShowTheSimulatedTime)
{
    const fs::path folder = TestFolder();
    for (const char* document : {"animation.crb", "spin.crb"}) {
        SCOPED_TRACE(document);
        const std::string in = kExamples + "/" + document;
        const fs::path slow = folder / "slow.gif", fast = folder / "fast.gif";
        ASSERT_EQ(Tool("animate " + in + " " + slow.string() + " --frames 3 --fps 10"), 0); // 0, 100, 200 ms
        ASSERT_EQ(Tool("animate " + in + " " + fast.string() + " --frames 5 --fps 20"), 0); // 0, 50 ... 200 ms
        Animation a, b;
        ASSERT_TRUE(ReadGif(slow, &a));
        ASSERT_TRUE(ReadGif(fast, &b));
        ASSERT_EQ(a.Frames.size(), 3u);
        ASSERT_EQ(b.Frames.size(), 5u);
        EXPECT_NE(b.Frames[0], b.Frames[1]);
        EXPECT_NE(b.Frames[1], b.Frames[2]);
        EXPECT_EQ(a.Frames[0], b.Frames[0]);
        EXPECT_EQ(a.Frames[1], b.Frames[2]);
        EXPECT_EQ(a.Frames[2], b.Frames[4]);
    }
}

TEST(AnimateCommand, TwoRunsWriteTheSameBytes)
{
    const fs::path folder = TestFolder();
    for (const char* document : {"animation.crb", "spin.crb"}) {
        SCOPED_TRACE(document);
        const fs::path a = folder / "a.gif", b = folder / "b.gif";
        const std::string in = kExamples + "/" + document;
        ASSERT_EQ(Tool("animate " + in + " " + a.string() + " --frames 12"), 0);
        ASSERT_EQ(Tool("animate " + in + " " + b.string() + " --frames 12"), 0);
        const std::string bytes = Bytes(a);
        EXPECT_GT(bytes.size(), 100u);
        EXPECT_EQ(bytes, Bytes(b));
    }
}

// A script that reads GetTime sees the simulated clock too: its frames
// repeat byte for byte, and the time it reads moves with the frames.
TEST(AnimateCommand, GetTimeReadsTheSimulatedClock)
{
    const fs::path folder = TestFolder();
    GrapherDocument doc;
    GrapherCurveRecord wave;
    wave.Name = "wave";
    wave.Source = "[Init]{ SetTimer(50); t0 = GetTime(); }\n"
                  "[Timer]{ phase = (GetTime() - t0) / 20; }\n"
                  "[body]{ y = 3 * sin(x - phase); }\n";
    doc.Curves.push_back(wave);
    const fs::path in = folder / "clock.crb";
    ASSERT_TRUE(WriteGrapherDocument(in.string().c_str(), doc).Ok());
    const fs::path a = folder / "a.gif", b = folder / "b.gif";
    ASSERT_EQ(Tool("animate " + in.string() + " " + a.string() + " --frames 8"), 0);
    ASSERT_EQ(Tool("animate " + in.string() + " " + b.string() + " --frames 8"), 0);
    EXPECT_EQ(Bytes(a), Bytes(b));
    Animation gif;
    ASSERT_TRUE(ReadGif(a, &gif));
    ASSERT_EQ(gif.Frames.size(), 8u);
    EXPECT_NE(gif.Frames[1], gif.Frames[2]);
}

// Refused command lines exit 64, a document that cannot be read exits 1,
// and neither leaves a file.
TEST(AnimateCommand, RefusesBadCommandLinesAndWritesNothing)
{
    const fs::path folder = TestFolder();
    const std::string in = kExamples + "/animation.crb";
    const std::string out = (folder / "out.gif").string();
    const fs::path notDocument = folder / "not.crb";
    std::ofstream(notDocument) << "not a document";
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"animate", 64},
        {"animate " + in, 64},
        {"animate " + in + " " + out + " extra", 64},
        {"animate " + in + " " + out + " --frames 0", 64},
        {"animate " + in + " " + out + " --frames", 64},
        {"animate " + in + " " + out + " --frames 2x", 64},
        {"animate " + in + " " + out + " --fps 0", 64},
        {"animate " + in + " " + out + " --fps 101", 64},
        {"animate " + in + " " + out + " --size 0x10", 64},
        {"animate " + in + " " + out + " --size 10", 64},
        {"animate " + in + " " + out + " --view 4d", 64},
        {"animate " + in + " " + out + " --loop", 64},
        {"animate " + (folder / "missing.crb").string() + " " + out, 1},
        {"animate " + notDocument.string() + " " + out, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Tool(c.arguments), c.status);
        EXPECT_FALSE(fs::exists(out));
    }
}

// The time limit stops a long animation between two frames: exit 3, no
// file, and no hidden file of its own left beside the target.
TEST(AnimateCommand, TheTimeLimitStopsALongAnimationAndWritesNothing)
{
    const fs::path folder = TestFolder();
    const fs::path out = folder / "long.gif";
    EXPECT_EQ(Tool("animate " + kExamples + "/spin.crb " + out.string() + " --frames 10000 --timeout 0.3"), 3);
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
