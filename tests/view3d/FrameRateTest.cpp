/*
 * Feeds frame times in milliseconds to CFrameRate and checks the rounded rate, its text, and the
 * ring of fifty slots behind them. The parameterised cases go through Record, Fps and Format; a
 * separate test looks at the slots themselves.
 */
#include "view3d/FrameRate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FrameRateCase {
    const char* name;
    std::vector<int32_t> frames;
    // 0 stands for no rate at all, and then Format must return false.
    unsigned long fps;
    const char* text;
};

class FrameRateReadout : public ::testing::TestWithParam<FrameRateCase> {};

TEST_P(FrameRateReadout, AveragesTheTimedFrames)
{
    const FrameRateCase& c = GetParam();
    CFrameRate rate;
    for (int32_t ms : c.frames)
        rate.Record(ms);
    EXPECT_EQ(rate.Fps(), c.fps);
    // Left uninitialised, so Format has to write a terminated empty string even when it returns
    // false; the comparison below reads it either way.
    char text[32];
    EXPECT_EQ(rate.Format(text, sizeof text), c.fps != 0);
    EXPECT_STREQ(text, c.text);
}

std::vector<int32_t> Repeat(int32_t ms, int n) { return std::vector<int32_t>(n, ms); }

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Zero entries add neither time nor a frame: {40, 0, 0} is one frame in 40 ms, so 25. In the
// window case the fifty 20 ms frames push out all the slow ones, giving 50 frames in 1000 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRateReadout,
    ::testing::Values(FrameRateCase{"fifty_frames_of_100ms", Repeat(100, 50), 10, "FPS: 10"},
                      FrameRateCase{"one_frame_of_40ms", {40}, 25, "FPS: 25"},
                      FrameRateCase{"nothing_timed", {}, 0, ""},
                      FrameRateCase{"zero_ms_slot_not_counted", {40, 0, 0}, 25, "FPS: 25"},
                      FrameRateCase{"only_zero_ms", Repeat(0, 5), 0, ""},
                      // 3 frames in 70 ms: 42.857 rounds to 43.
                      FrameRateCase{"rounds_to_nearest", {20, 20, 30}, 43, "FPS: 43"},
                      // The 51st frame overwrites the first: 49 × 100 ms and one 10 ms.
                      FrameRateCase{"oldest_slot_replaced", Concat(Repeat(100, 50), {10}), 10, "FPS: 10"},
                      FrameRateCase{"window_of_fifty", Concat(Repeat(1000, 50), Repeat(20, 50)), 50, "FPS: 50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRateSlots, IndexWrapsAfterFifty)
{
    CFrameRate rate;
    // Slot i receives i + 1, so each slot's value tells which call wrote it.
    for (int i = 0; i < 50; ++i)
        rate.Record(i + 1);
    EXPECT_EQ(rate.FrameIndex(), 0);
    rate.Record(7);
    EXPECT_EQ(rate.FrameIndex(), 1);
    // The 51st time replaces the 1 in slot 0 and leaves the last slot alone.
    EXPECT_EQ(rate.SlotTime(0), 7);
    EXPECT_EQ(rate.SlotTime(49), 50);
}

} // namespace
