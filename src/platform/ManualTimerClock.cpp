/*
 * Runs window timers on a simulated clock. The constructor installs a source through which the
 * platform starts and stops timers in timers_; Advance moves now_ from one due time to the next
 * and delivers the ticks.
 */
#include "platform/ManualTimerClock.h"

#include "platform/Application.h"
#include "platform/PlatformInternal.h"

class ManualTimerSource : public platform::TimerSource {
public:
    explicit ManualTimerSource(CManualTimerClock& clock) : clock_(clock) {}
    int Start(unsigned intervalMs) override { return clock_.Start(intervalMs); }
    void Stop(int handle) override { clock_.Stop(handle); }
    // Cut to 32 bits, so it wraps after about 49.7 days of simulated time.
    uint32_t NowMs() const override { return static_cast<uint32_t>(clock_.Now()); }

private:
    CManualTimerClock& clock_;
};

CManualTimerClock::CManualTimerClock() : source_(std::make_unique<ManualTimerSource>(*this))
{
    platform::SetTimerSource(source_.get());
}

// Runs before source_ is destroyed, so the platform lets go of it first.
CManualTimerClock::~CManualTimerClock() { platform::SetTimerSource(nullptr); }

int CManualTimerClock::Start(uint32_t intervalMs)
{
    if (nextHandle_ == 0) // all negative handles used: none left
        return 0;
    // Handles run -1, -2, -3 and are not reused after Stop; 0 means failure.
    const int handle = nextHandle_--;
    const uint32_t interval = intervalMs ? intervalMs : 1; // a timer that never moves on would tick forever
    timers_[handle] = Timer{now_ + interval, interval};
    return handle;
}

void CManualTimerClock::Stop(int handle) { timers_.erase(handle); }

void CManualTimerClock::Advance(uint32_t milliseconds)
{
    const uint64_t end = now_ + milliseconds;
    for (;;) {
        // The earliest due timer; handles count down, so the one started
        // first has the greatest handle and wins a tie.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due ||
                                          (it->second.due == next->second.due && it->first > next->first)))
                next = it;
        if (next == timers_.end())
            break;
        const int handle = next->first;
        now_ = next->second.due;
        // Moved on before delivery, because the tick's handler may stop this timer and erase the
        // entry. With a 200 ms interval, Advance(600) from 0 ticks at 200, 400 and 600.
        next->second.due += next->second.interval;
        platform::DeliverTimerTick(handle);
        ProcessPendingMessages();
    }
    now_ = end;
    ProcessPendingMessages();
}
