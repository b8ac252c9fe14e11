/*
 * Keeps frame times in a ring, averages the nonzero ones into a rate on request, and formats that
 * rate as text.
 */
#include "view3d/FrameRate.h"

#include <cstdio>

void CFrameRate::Record(int32_t milliseconds)
{
    frameTimes_[frameIndex_] = milliseconds;
    frameIndex_ = (frameIndex_ + 1) % kSlots;
}

unsigned long CFrameRate::Fps() const
{
    long n = 0;
    long long sum = 0;
    for (int32_t t : frameTimes_) {
        if (t != 0) {
            ++n;
            sum += t;
        }
    }
    if (n <= 0 || sum <= 0)
        return 0;
    // Frames of 16 and 17 ms give 2000 / 33 = 60.6; adding 0.5 before the truncating cast makes
    // 61.
    float rate = static_cast<float>(n * 1000) / static_cast<float>(sum);
    double rounded = static_cast<double>(rate) + 0.5;
    return static_cast<unsigned long>(rounded);
}

bool CFrameRate::Format(char* text, int size) const
{
    if (text == nullptr || size <= 0)
        return false;
    text[0] = '\0';
    unsigned long fps = Fps();
    if (fps == 0)
        return false;
    std::snprintf(text, static_cast<size_t>(size), "FPS: %ld", static_cast<long>(fps));
    return true;
}
