#pragma once
// A main dialog made the way the program makes it, headless, with its own
// empty settings folder and a splash time of zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GrapherApp.h"
#include "app/MainDialog.h"
#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"
#include "platform/PlatformTesting.h"
#include "platform/SettingsStore.h"

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        folder = std::filesystem::temp_directory_path() /
                 ("grafivo-shell-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CSettingsStore::SetFolder(folder.string());
    }

    void TearDown() override
    {
        CloseDialog();
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Opens the main dialog, with the document named on the command line
    // when one is given; settings written before this call are read.
    CMainDialog& OpenDialog(const std::string& startupDocument = {})
    {
        app = std::make_unique<CGrapherApp>();
        app->startupDocument = startupDocument;
        dialog = std::make_unique<CMainDialog>(*app);
        dialog->SplashMinimumMs = 0;
        app->SetMainWindow(dialog.get());
        EXPECT_TRUE(dialog->CreateTopLevel(nullptr));
        TestFlush();
        return *dialog;
    }

    // Destroys the dialog, which writes the Bounds to the settings store.
    void CloseDialog()
    {
        if (app)
            app->SetMainWindow(nullptr);
        dialog.reset();
        TestFlush();
    }

    // Paints the 2D view into a picture of its size and the 3D view into its
    // own frame, as the window would, then comes back to the 2D view.
    static void PaintBothViews(CMainDialog& d)
    {
        {
            const Rect rc = d.view2D.GetClientRect();
            CPixelImage picture(std::max(1, rc.Width()), std::max(1, rc.Height()));
            CDeviceContext dc(picture);
            d.view2D.OnEraseBackground(dc);
            d.view2D.OnPaint(dc);
        }
        d.OnView3D();
        {
            CDeviceContext dc(d.view3D);
            d.view3D.OnPaint(dc);
        }
        d.OnView2D();
        TestFlush();
    }

    std::string Setting(const char* section, const char* key)
    {
        return WideToUtf8(CSettingsStore::ReadText(section, key, "<none>"));
    }

    std::filesystem::path folder;
    std::unique_ptr<CGrapherApp> app;
    std::unique_ptr<CMainDialog> dialog;
};
