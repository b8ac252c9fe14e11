// The display settings read at start: "Display"/"Smooth" is on unless it
// plainly says off.
#include <gtest/gtest.h>

#include "app/GrapherApp.h"
#include "platform/SettingsStore.h"

namespace {

TEST(DisplaySettings, SmoothIsOnUnlessItSaysOff)
{
    const struct {
        const char* text;
        bool smooth;
    } cases[] = {
        {"", true},     {"1", true},    {"on", true},   {"yes", true},    {"2", true},    {"0", false},
        {" 0 ", false}, {"off", false}, {"OFF", false}, {"false", false}, {"non", false}, {"No", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CSettingsStore::WriteText("Display", "Smooth", c.text));
        EXPECT_EQ(CGrapherApp::SmoothFromSettings(), c.smooth) << "\"" << c.text << "\"";
    }
}

} // namespace
