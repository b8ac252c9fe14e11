// main() of every GUI test: the platform starts headless unless a platform
// is named, and the settings store lives in a temporary folder that is
// removed at the end, so no test touches the user's settings.
#include "platform/Application.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string pattern = (std::filesystem::temp_directory_path() / "grafivo-test-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (!made)
        return 2;
    const std::string folder = made;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    PlatformStart(argc, argv);
    CSettingsStore::SetFolder(folder);

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
