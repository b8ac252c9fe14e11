// The picture commands of the main dialog, headless: "Exporter l'image…",
// "Copier l'image" and "Exporter l'animation…" sent as the menu sends them,
// their files and the clipboard read back and compared with the view.
#include <gif_lib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/testmain/TestAnswers.h"
#include "resources/ResourceIds.h"
#include "ShellFixture.h"

namespace fs = std::filesystem;
using namespace res;

namespace {

const std::string kExamples = GRAFIVO_EXAMPLES_DIR;

// Each test runs the same path: OpenWith loads an example into the fixture's dialog, Command sends
// the menu id with the save dialog's answer already in place, and the result is read back and
// compared.
class ExportTest : public ShellTest {
protected:
    // A document that fails to load is recorded with EXPECT, since the ASSERT macros cannot be
    // used in a function that returns a value. The test then goes on with the dialog as it is.
    CMainDialog& OpenWith(const char* example)
    {
        CMainDialog& d = OpenDialog();
        EXPECT_TRUE(d.LoadDocument(kExamples + "/" + example));
        TestFlush();
        return d;
    }

    // The menu's command through the message queue, with the save dialog
    // answered by path (or cancelled when it is empty).
    void Command(CMainDialog& d, int id, const fs::path& path = {})
    {
        // The answer must be set before the flush, because the posted command runs there and not
        // in PostCommand. It is cleared afterwards so that a later command cannot pick up an old
        // path.
        SetFileDialogAnswerForTests(!path.empty(), path.string());
        d.PostCommand(id);
        TestFlush();
        ClearFileDialogAnswerForTests();
    }

    // Every pixel of the picture is the window's own pixel of the view.
    static void ExpectShows(const CPixelImage& picture, const CWindow& view)
    {
        // The sizes are asserted first so that the pixel loops stay inside both pictures. A failed
        // ASSERT leaves this helper but not the calling test, which carries on with its next line.
        const Rect rc = view.GetClientRect();
        ASSERT_EQ(picture.Width(), rc.Width());
        ASSERT_EQ(picture.Height(), rc.Height());
        // Differences are counted and reported once, so a wrong picture gives one failure with a
        // number instead of one message for every pixel.
        int differing = 0;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                differing += picture.GetPixel(x, y) != view.GetImagePixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    // Counts the distinct colours, stopping at 16. The cap keeps the linear search short for each
    // pixel, and the callers only ask whether there are more than one or two.
    static int Colours(const CPixelImage& picture)
    {
        std::vector<COLORREF> seen;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (std::find(seen.begin(), seen.end(), picture.GetPixel(x, y)) == seen.end() && seen.size() < 16)
                    seen.push_back(picture.GetPixel(x, y));
        return static_cast<int>(seen.size());
    }
};

TEST_F(ExportTest, PictureCommandsStandInTheToolsMenu)
{
    CMainDialog& d = OpenDialog();
    ASSERT_NE(d.barMenu, nullptr);
    CMenu* tools = d.barMenu->GetPopup(1);
    ASSERT_NE(tools, nullptr);
    const int n = tools->GetItemCount();
    // The checks below index back from the end, down to n - 4, so a shorter menu has to stop the
    // test here.
    ASSERT_GE(n, 4);
    EXPECT_TRUE(tools->IsSeparator(n - 4));
    EXPECT_EQ(tools->GetItemId(n - 3), ID_EXPORT_IMAGE);
    EXPECT_EQ(tools->GetItemId(n - 2), ID_COPY_IMAGE);
    EXPECT_EQ(tools->GetItemId(n - 1), ID_EXPORT_ANIMATION);
    EXPECT_EQ(WideToUtf8(d.barMenu->GetItemText(ID_EXPORT_IMAGE)), "Exporter l'image…");
    EXPECT_EQ(WideToUtf8(d.barMenu->GetItemText(ID_COPY_IMAGE)), "Copier l'image");
    EXPECT_EQ(WideToUtf8(d.barMenu->GetItemText(ID_EXPORT_ANIMATION)), "Exporter l'animation…");
}

TEST_F(ExportTest, ExportImageWritesTheShownTwoDView)
{
    CMainDialog& d = OpenWith("animation.crb");
    const fs::path out = folder / "view.png";
    Command(d, ID_EXPORT_IMAGE, out);
    // The options are read after Command has cleared its answer. The proposed name is the
    // document's with the picture's extension: animation.crb gives animation.png.
    EXPECT_EQ(LastFileDialogOptions().DefaultExtension, "png");
    EXPECT_EQ(LastFileDialogOptions().InitialName, "animation.png");
    CPixelImage written;
    ASSERT_TRUE(written.Load(out.string()));
    ExpectShows(written, d.view2D);
    // A blank file would still match a blank view in ExpectShows, so at least three colours are
    // asked for as well.
    EXPECT_GT(Colours(written), 2); // background, grid and axes, the curve
}

// SVG and PDF by the name's extension: the 2D view's curve as a vector path.
TEST_F(ExportTest, ExportImageWritesSvgAndPdfByTheExtension)
{
    CMainDialog& d = OpenWith("animation.crb");
    // The capital letters in view.SVG check that the extension is matched without regard to case.
    const fs::path svg = folder / "view.SVG", pdf = folder / "view.pdf";
    Command(d, ID_EXPORT_IMAGE, svg);
    Command(d, ID_EXPORT_IMAGE, pdf);
    std::ifstream svgIn(svg, std::ios::binary), pdfIn(pdf, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is taken, and binary
    // mode keeps its bytes unchanged.
    const std::string svgText((std::istreambuf_iterator<char>(svgIn)), {});
    const std::string pdfText((std::istreambuf_iterator<char>(pdfIn)), {});
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_NE(svgText.find("<path"), std::string::npos);
    EXPECT_NE(svgText.find("</svg>"), std::string::npos);
    // With start position 0, rfind can match only at the very beginning, so this tests a prefix
    // and does not search the whole file.
    EXPECT_EQ(pdfText.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdfText.find("%%EOF"), std::string::npos);
}

// The 3D picture has no frame-rate readout, so two exports agree.
TEST_F(ExportTest, ExportImageOfTheThreeDViewIsTheSameTwice)
{
    CMainDialog& d = OpenWith("spin.crb");
    d.OnView3D();
    TestFlush();
    Command(d, ID_EXPORT_IMAGE, folder / "a.png");
    Command(d, ID_EXPORT_IMAGE, folder / "b.png");
    CPixelImage a, b;
    ASSERT_TRUE(a.Load((folder / "a.png").string()));
    ASSERT_TRUE(b.Load((folder / "b.png").string()));
    const Rect rc = d.view3D.GetClientRect();
    ASSERT_EQ(a.Width(), rc.Width());
    ASSERT_EQ(a.Height(), rc.Height());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
    // Two blank pictures would agree too. More than one colour shows that something was drawn.
    EXPECT_GT(Colours(a), 1);
}

TEST_F(ExportTest, ExportImageCancelledOrRefusedWritesNothing)
{
    CMainDialog& d = OpenWith("animation.crb");
    // The message boxes are counted from this value. Cancelling adds none, while the refused
    // extension and the folder that does not exist add one each, which gives boxes + 2 at the end.
    const int boxes = LastMessageBoxForTests().Count;
    Command(d, ID_EXPORT_IMAGE); // cancelled
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes);
    const fs::path wrong = folder / "view.bmp";
    Command(d, ID_EXPORT_IMAGE, wrong);
    EXPECT_FALSE(fs::exists(wrong));
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes + 1);
    const fs::path unwritable = folder / "no-such-folder" / "view.png";
    Command(d, ID_EXPORT_IMAGE, unwritable);
    EXPECT_FALSE(fs::exists(unwritable));
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes + 2);
    EXPECT_NE(WideToUtf8(LastMessageBoxForTests().Text).find("view.png"), std::string::npos);
}

TEST_F(ExportTest, CopyImagePutsTheShownViewOnTheClipboard)
{
    CMainDialog& d = OpenWith("animation.crb");
    const int boxes = LastMessageBoxForTests().Count;
    Command(d, ID_COPY_IMAGE);
    CPixelImage copied;
    ASSERT_TRUE(ClipboardImage(copied));
    ExpectShows(copied, d.view2D);
    // A copy that succeeds is silent: no message box is added.
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes);
}

// The defaults also stand for failure: a file that cannot be opened or decoded comes back with 0
// frames, so the caller's frame count check fails.
struct GifRead {
    int Frames = 0, Width = 0, Height = 0;
    std::vector<int> Delays;
    bool FramesDiffer = false;
};

GifRead ReadGif(const fs::path& path)
{
    GifRead r;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
    if (gif == nullptr)
        return r;
    // DGifSlurp decodes the whole file into memory owned by gif. Everything needed is therefore
    // copied into r before DGifCloseFile releases it.
    if (DGifSlurp(gif) == GIF_OK) {
        r.Frames = gif->ImageCount;
        r.Width = gif->SWidth;
        r.Height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            // Zeroed for each frame, so a frame without a graphics control block gives a delay of
            // 0 and not the delay of the frame before.
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            r.Delays.push_back(control.DelayTime);
        }
        // One byte, a palette index, stands for each pixel. The comparison counts on every frame
        // covering the whole logical screen, and it compares indices rather than colours.
        const std::size_t size = static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height);
        for (int i = 1; i < gif->ImageCount && !r.FramesDiffer; ++i)
            r.FramesDiffer =
                std::vector<GifByteType>(gif->SavedImages[i].RasterBits, gif->SavedImages[i].RasterBits + size) !=
                std::vector<GifByteType>(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + size);
    }
    DGifCloseFile(gif, &error);
    return r;
}

// The running animation goes out as 40 frames at 20 a second of the shown
// view, on the simulated clock; the scripts go on as they were.
TEST_F(ExportTest, ExportAnimationWritesFramesAndLeavesTheScriptsAsTheyWere)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "scripts running" : "scripts stopped");
        CMainDialog& d = OpenWith("animation.crb");
        if (running)
            d.OnCommand(ID_RUN, 0);
        const fs::path out = folder / (running ? "running.gif" : "stopped.gif");
        Command(d, ID_EXPORT_ANIMATION, out);
        EXPECT_EQ(LastFileDialogOptions().DefaultExtension, "gif");
        const GifRead gif = ReadGif(out);
        EXPECT_EQ(gif.Frames, 40);
        // GIF delays are in hundredths of a second: 5 is 1/20 s, so 40 frames last 2 seconds.
        EXPECT_EQ(gif.Delays, std::vector<int>(40, 5));
        EXPECT_EQ(gif.Width, d.view2D.GetClientRect().Width());
        EXPECT_EQ(gif.Height, d.view2D.GetClientRect().Height());
        EXPECT_TRUE(gif.FramesDiffer);
        EXPECT_EQ(d.ScriptsRunning, running);
        // Timer 1 belongs to the first curve. It must be there after the export exactly when the
        // scripts were running before it.
        EXPECT_EQ(d.HasTimer(1), running);
        CloseDialog();
    }
}

TEST_F(ExportTest, ExportAnimationCancelledWritesNothing)
{
    CMainDialog& d = OpenWith("animation.crb");
    Command(d, ID_EXPORT_ANIMATION);
    EXPECT_FALSE(d.ScriptsRunning);
    // A cancelled command leaves no path to look for, so the whole test folder is searched for a
    // stray .gif.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".gif") << entry.path();
    const fs::path unwritable = folder / "no-such-folder" / "a.gif";
    const int boxes = LastMessageBoxForTests().Count;
    Command(d, ID_EXPORT_ANIMATION, unwritable);
    EXPECT_FALSE(fs::exists(unwritable));
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes + 1);
}

} // namespace
