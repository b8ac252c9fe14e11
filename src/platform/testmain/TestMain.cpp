// main() of every GUI test: the platform starts headless unless a platform
// is named, the settings store and the state folder live in a temporary
// folder that is removed at the end, so no test touches the user's files,
// and message boxes are answered without waiting for anyone.
#include "platform/Application.h"
#include "platform/SettingsStore.h"
#include "platform/testmain/TestAnswers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int g_presetAnswer = 0;
MessageBoxRecord g_lastBox;

int AnswerForTests(const MessageBoxRequest& request)
{
    g_lastBox.Text = request.Text;
    g_lastBox.Caption = request.Caption;
    g_lastBox.Kind = request.Kind;
    g_lastBox.Labels = request.Labels;
    ++g_lastBox.Count;
    switch (request.Kind) {
    case MESSAGE_OK:
        return ANSWER_OK;
    case MESSAGE_YES_NO:
        return g_presetAnswer == ANSWER_YES ? ANSWER_YES : ANSWER_NO;
    case MESSAGE_YES_NO_CANCEL:
        return g_presetAnswer == ANSWER_YES || g_presetAnswer == ANSWER_NO ? g_presetAnswer : ANSWER_CANCEL;
    }
    return ANSWER_CANCEL;
}

} // namespace

void SetMessageBoxAnswerForTests(int answer) { g_presetAnswer = answer; }

const MessageBoxRecord& LastMessageBoxForTests() { return g_lastBox; }

void InstallTestMessageBoxAnswers() { SetMessageBoxHandler(AnswerForTests); }

[[gnu::weak]] const char* TestPlatformForTests() { return nullptr; }

int main(int argc, char** argv)
{
    if (const char* platform = TestPlatformForTests())
        setenv("QT_QPA_PLATFORM", platform, 1);
    else if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string pattern = (std::filesystem::temp_directory_path() / "grafivo-test-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (!made)
        return 2;
    const std::string folder = made;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    PlatformStart(argc, argv);
    CSettingsStore::SetFolder(folder);
    InstallTestMessageBoxAnswers();

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
