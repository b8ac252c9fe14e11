/*
 * Keeps the one host pointer and abort flag, and supplies the default clock.
 */
#include "curves/CurveHost.h"

#include <chrono>

namespace {
// Not owned: replacing it deletes nothing.
ICurveHost* g_host = nullptr;
}

bool AbortDrawing = false;

ICurveHost* CurveHost() { return g_host; }

void SetCurveHost(ICurveHost* host) { g_host = host; }

uint32_t SteadyClockMs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Unsigned differences stay right across the wrap: 5 - 4294967290 gives 11.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

uint32_t ICurveHost::TimerClockMs() const { return SteadyClockMs(); }
