// Every document of examples/ as a user meets it: it loads, each of its
// curves compiles, Grafivo saves it back unchanged, and grafivo-cli render
// draws something in the view the document opens in. "Something" means
// that the picture differs from the same document with every script
// emptied, which draws only the background, grid and axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GrapherDocument.h"
#include "curves/Curve.h"
#include "platform/PixelImage.h"

namespace fs = std::filesystem;

namespace {

// The 3D view writes its frame rate in the top rows, and that figure
// changes from one frame to the next; those rows are not compared.
constexpr int ReadoutRows = 14;
// Fewer changed pixels than this is no picture of a curve: a short
// function across the view already changes several hundred.
constexpr int MinCurvePixels = 150;

std::vector<fs::path> GalleryDocuments()
{
    std::vector<fs::path> docs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(GRAFIVO_EXAMPLES_DIR), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".crb")
            docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    return docs;
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = fs::temp_directory_path() / ("grafivo-gallery-" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    int Cli(const std::string& arguments)
    {
        std::string command =
            std::string(GRAFIVO_CLI_PATH) + " " + arguments + " 2>>" + (scratch_ / "stderr.txt").string();
        return std::system(command.c_str());
    }

    fs::path scratch_;
};

TEST_F(GalleryTest, HoldsTheDocumentsOfTheGuides)
{
    // The user guide and the README show these; losing one is a fault.
    for (const char* name : {"welcome", "functions", "family", "rose", "spiral", "mandelbrot", "julia", "surface",
                             "polar-surface", "sphere", "torus", "moebius", "helix", "animation", "shared-global",
                             "calculus", "colour-surface", "parametric", "spin"})
        EXPECT_TRUE(fs::exists(fs::path(GRAFIVO_EXAMPLES_DIR) / (std::string(name) + ".crb"))) << name;
}

TEST_F(GalleryTest, EveryCurveCompiles)
{
    for (const fs::path& path : GalleryDocuments()) {
        GrapherDocument doc;
        ASSERT_EQ(ReadGrapherDocument(path.c_str(), doc), DOC_OK) << path;
        EXPECT_FALSE(doc.Curves.empty()) << path;
        for (const GrapherCurveRecord& record : doc.Curves) {
            CCurve curve;
            EXPECT_EQ(curve.Setup(record.Source.c_str()), -1)
                << path.filename() << " curve " << record.Name << ": error " << curve.ErrorCode();
            EXPECT_TRUE(curve.HasCode()) << path.filename() << " curve " << record.Name;
        }
    }
}

TEST_F(GalleryTest, GrafivoSavesEveryDocumentBackUnchanged)
{
    for (const fs::path& path : GalleryDocuments()) {
        fs::path saved = scratch_ / path.filename();
        ASSERT_EQ(Cli("convert " + path.string() + " " + saved.string()), 0) << path;
        std::vector<unsigned char> original, again;
        ASSERT_EQ(ReadGrapherDocumentBytes(path.c_str(), original), DOC_OK);
        ASSERT_EQ(ReadGrapherDocumentBytes(saved.c_str(), again), DOC_OK) << saved;
        EXPECT_EQ(original, again) << path.filename() << " changes when Grafivo saves it";
    }
}

TEST_F(GalleryTest, EveryDocumentDrawsInItsView)
{
    for (const fs::path& path : GalleryDocuments()) {
        SCOPED_TRACE(path.filename().string());
        GrapherDocument doc;
        ASSERT_EQ(ReadGrapherDocument(path.c_str(), doc), DOC_OK);
        GrapherDocument background = doc;
        for (GrapherCurveRecord& record : background.Curves)
            record.Source.clear();
        fs::path backgroundDoc = scratch_ / ("background-" + path.filename().string());
        ASSERT_EQ(WriteGrapherDocument(backgroundDoc.c_str(), background), DOC_OK);

        fs::path picture = scratch_ / (path.stem().string() + ".png");
        fs::path empty = scratch_ / (path.stem().string() + "-background.png");
        ASSERT_EQ(Cli("render " + path.string() + " " + picture.string()), 0);
        ASSERT_EQ(Cli("render " + backgroundDoc.string() + " " + empty.string()), 0);

        CPixelImage drawn, bare;
        ASSERT_TRUE(drawn.Load(picture.string()));
        ASSERT_TRUE(bare.Load(empty.string()));
        ASSERT_EQ(drawn.Width(), bare.Width());
        ASSERT_EQ(drawn.Height(), bare.Height());
        ASSERT_GT(drawn.Height(), ReadoutRows);
        int changed = 0;
        for (int y = ReadoutRows; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x)
                changed += drawn.GetPixel(x, y) != bare.GetPixel(x, y);
        EXPECT_GE(changed, MinCurvePixels) << "the picture is (nearly) the bare background";
    }
}

} // namespace
