/*
 * Hands one job at a time to a fixed set of threads: Start publishes it under Lock with a new
 * Generation, the workers run it unlocked, and the last one to finish lets Wait return.
 */
#include "curves/CellWorkers.h"

#include <algorithm>
#include <system_error>

CCellWorkers& CCellWorkers::Shared()
{
    static CCellWorkers pool([] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        // hardware_concurrency returns 0 when the count is unknown, which also gives no workers.
        return cores <= 1 ? 0 : std::min(cores, MaxWorkers);
    }());
    return pool;
}

CCellWorkers::CCellWorkers(int count)
{
    // A thread the system refuses leaves the pool smaller.
    try {
        for (int i = 0; i < count; ++i)
            Threads.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error&) {}
}

CCellWorkers::~CCellWorkers()
{
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Wake.notify_all();
    for (std::thread& t : Threads)
        t.join();
}

void CCellWorkers::Start(std::function<void(int)> job, int n)
{
    {
        std::unique_lock<std::mutex> hold(Lock);
        Done.wait(hold, [this] { return Running == 0; });
        Job = std::move(job);
        // With 4 threads, n = 6 runs only job(0) to job(3); with no threads nothing runs and Wait
        // returns at once.
        Active = std::clamp(n, 0, Count());
        Running = Active;
        ++Generation;
    }
    Wake.notify_all();
}

void CCellWorkers::Wait()
{
    std::unique_lock<std::mutex> hold(Lock);
    Done.wait(hold, [this] { return Running == 0; });
    Job = nullptr;
}

void CCellWorkers::Work(int index)
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        Wake.wait(hold, [&] { return Stopping || Generation != seen; });
        if (Stopping)
            return;
        seen = Generation;
        if (index >= Active)
            continue;
        // The reference holds without the lock: Job is replaced or cleared only when Running is 0,
        // and this worker is still counted.
        std::function<void(int)>& job = Job;
        hold.unlock();
        job(index);
        hold.lock();
        if (--Running == 0)
            Done.notify_all();
    }
}
