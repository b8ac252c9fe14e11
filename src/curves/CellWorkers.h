#pragma once
// A small pool of worker threads for drawing loops that split their cells.
// The threads are made on first use and live until the program ends; idle,
// they sleep on a condition variable. The workers never draw and never call
// the host: they compute into buffers that the user-interface thread reads.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CCellWorkers {
public:
    // At most this many workers, whatever the machine has.
    static constexpr int MaxWorkers = 8;

    // The process's pool: one worker per core, up to MaxWorkers; none on a
    // machine of one core.
    static CCellWorkers& Shared();

    explicit CCellWorkers(int count);
    ~CCellWorkers();
    CCellWorkers(const CCellWorkers&) = delete;
    CCellWorkers& operator=(const CCellWorkers&) = delete;

    int Count() const { return static_cast<int>(Threads.size()); }

    // Runs job(0) .. job(n - 1) on n workers (n at most Count()) and returns
    // at once; Wait() returns when every one has returned. One job at a time.
    void Start(std::function<void(int)> job, int n);
    void Wait();

private:
    void Work(int index);

    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Done;
    std::function<void(int)> Job;
    unsigned Generation = 0;
    int Active = 0;  // workers taking part in the current job
    int Running = 0; // of those, the ones not finished yet
    bool Stopping = false;
};
