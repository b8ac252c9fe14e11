// A clock for window timers that moves only when its owner tells it to:
// while one exists, every timer started (SetTimer) ticks on this clock
// instead of the wall clock, so its owner says "600 ms pass" and sees
// exactly the ticks that fall in them, however loaded the machine is. Tests
// time their timers with it, and the animation export runs the scripts'
// timers on it, so that the same document gives the same frames. Timers
// started before it keep the wall clock. One at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class ManualTimerSource;

class CManualTimerClock {
public:
    CManualTimerClock();
    ~CManualTimerClock(); // timers still on this clock stop ticking
    CManualTimerClock(const CManualTimerClock&) = delete;
    CManualTimerClock& operator=(const CManualTimerClock&) = delete;

    // Moves the clock on by milliseconds. Each tick due on the way is
    // delivered in time order (timers due together in the order they were
    // started), and the messages it posts (paints, commands) are handled
    // before the next tick, as a message loop would.
    void Advance(uint32_t milliseconds);
    // Milliseconds since the clock was made.
    uint64_t Now() const { return now_; }
    // Timers running on this clock.
    int Running() const { return static_cast<int>(timers_.size()); }

private:
    struct Timer {
        uint64_t due;
        uint32_t interval;
    };
    friend class ManualTimerSource;
    int Start(uint32_t intervalMs);
    void Stop(int handle);

    uint64_t now_ = 0;
    int nextHandle_ = -1;
    std::map<int, Timer> timers_; // by handle
    std::unique_ptr<ManualTimerSource> source_;
};
