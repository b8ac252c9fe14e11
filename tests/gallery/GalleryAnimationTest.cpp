// The animated gallery documents really move once the run button is
// pressed: timer ticks run their "[Timer]" sections and the view they open
// in is drawn again, differently. The ticks come from a clock the test
// moves, so a slow machine sees the same ticks as a fast one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GrapherApp.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"
#include "platform/ManualTimerClock.h"
#include "platform/PlatformTesting.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

struct AnimatedDocument {
    const char* file;
    bool in3D;
};

const AnimatedDocument AnimatedDocuments[] = {
    {"animation.crb", false}, // [Timer] moves a phase the body reads
    {"spin.crb", true},       // [Timer] turns the 3D view with Rotate
};

class GalleryAnimationTest : public ::testing::TestWithParam<AnimatedDocument> {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        folder_ = fs::temp_directory_path() /
                  ("grafivo-gallery-anim-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(folder_);
        CSettingsStore::SetFolder(folder_.string());
        app_ = std::make_unique<CGrapherApp>();
        dialog_ = std::make_unique<CMainDialog>(*app_);
        dialog_->SplashMinimumMs = 0;
        app_->SetMainWindow(dialog_.get());
        ASSERT_TRUE(dialog_->CreateTopLevel(nullptr));
        TestFlush();
    }
    void TearDown() override
    {
        if (app_)
            app_->SetMainWindow(nullptr);
        dialog_.reset();
        TestFlush();
        app_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // What the shown view holds now: the 3D view's frame (without the
    // readout, which changes by itself) or the 2D view's picture.
    std::vector<uint32_t> Picture(bool in3D)
    {
        TestFlush();
        if (in3D) {
            const CPlot3DWnd& v = dialog_->view3D;
            const uint16_t* frame = v.FrameBuffer();
            if (frame == nullptr)
                return {};
            return std::vector<uint32_t>(frame, frame + v.BufferWidth() * v.BufferHeight());
        }
        Rect rc = dialog_->view2D.GetClientRect();
        std::vector<uint32_t> pixels(static_cast<std::size_t>(rc.Width()) * rc.Height());
        if (pixels.empty() || !dialog_->view2D.CopyImage(pixels.data(), rc.Width(), rc.Height()))
            return {};
        return pixels;
    }

    fs::path folder_;
    CManualTimerClock clock_;
    std::unique_ptr<CGrapherApp> app_;
    std::unique_ptr<CMainDialog> dialog_;
};

TEST_P(GalleryAnimationTest, MovesOnceTheScriptsRun)
{
    const AnimatedDocument& doc = GetParam();
    CMainDialog& d = *dialog_;
    ASSERT_TRUE(d.LoadDocument((fs::path(GRAFIVO_EXAMPLES_DIR) / doc.file).string())) << doc.file;
    ASSERT_EQ(d.Show3D, doc.in3D) << "the document opens in its own view";

    // Without the run button nothing moves.
    std::vector<uint32_t> before = Picture(doc.in3D);
    ASSERT_FALSE(before.empty());
    clock_.Advance(200);
    EXPECT_EQ(Picture(doc.in3D), before) << "moved before the scripts were started";

    ASSERT_TRUE(d.menuBar.Trigger(res::ID_RUN));
    TestFlush();
    EXPECT_TRUE(d.ScriptsRunning);
    EXPECT_TRUE(d.HasTimer(1)) << "[Init] asked for a timer";
    clock_.Advance(400);
    std::vector<uint32_t> after = Picture(doc.in3D);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before) << "the ticks did not change the picture";

    // The button again stops it.
    ASSERT_TRUE(d.menuBar.Trigger(res::ID_RUN));
    TestFlush();
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryAnimationTest, ::testing::ValuesIn(AnimatedDocuments),
                         [](const ::testing::TestParamInfo<AnimatedDocument>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
