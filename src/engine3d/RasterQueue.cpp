#include "engine3d/RasterQueue.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace stage {

CRasterPool::CRasterPool(unsigned threads)
{
    const unsigned extra = threads > 1 ? threads - 1 : 0;
    // A system that refuses more threads leaves the pool with those it got;
    // with none the caller draws alone.
    try {
        workers_.reserve(extra);
        for (unsigned i = 0; i < extra; ++i)
            workers_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
}

CRasterPool::~CRasterPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void CRasterPool::TakeTasks(const std::function<void(unsigned)>* task, unsigned count)
{
    for (;;) {
        const unsigned i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count)
            return;
        (*task)(i);
        // The release orders this task's pixel writes before the caller's
        // acquiring read of zero.
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void CRasterPool::WorkerLoop()
{
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* task;
        unsigned count;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            task = task_;
            count = count_;
            ++inside_;
        }
        // A worker that wakes late finds every task taken and leaves at once;
        // the next job waits for it to leave before it replaces this one.
        TakeTasks(task, count);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--inside_ == 0)
                done_.notify_all();
        }
    }
}

void CRasterPool::Run(unsigned count, const std::function<void(unsigned)>& task)
{
    if (count == 0)
        return;
    if (workers_.empty() || count == 1) {
        for (unsigned i = 0; i < count; ++i)
            task(i);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return inside_ == 0; });
        task_ = &task;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        remaining_.store(count, std::memory_order_relaxed);
        ++generation_;
    }
    // No more helpers than there are tasks besides the caller's first.
    const size_t helpers = std::min(workers_.size(), static_cast<size_t>(count - 1));
    for (size_t i = 0; i < helpers; ++i)
        wake_.notify_one();
    TakeTasks(&task, count);
    // Only the tasks are waited for, not the workers that did not get one:
    // on a busy machine some may not even have woken yet.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
}

bool CRasterQueue::UseState(const RasterState& s)
{
    // Consecutive draw calls almost always share their state.
    if (states_.empty() || !(states_.back() == s)) {
        try {
            states_.push_back(s);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    state_ = static_cast<uint32_t>(states_.size() - 1);
    return true;
}

CRasterQueue::Command* CRasterQueue::NewCommand(Kind kind, uint32_t state, int yMin, int yMax)
{
    // Filled where it stays: a command built aside and copied in would be
    // read back in wide pieces right after its fields were written.
    try {
        return &commands_.emplace_back(kind, state, yMin, yMax);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CRasterQueue::AddTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    Command* cmd = NewCommand(kTriangle, state_, std::min({a.sy, b.sy, c.sy}), std::max({a.sy, b.sy, c.sy}));
    if (cmd == nullptr)
        return false;
    cmd->v[0] = a;
    cmd->v[1] = b;
    cmd->v[2] = c;
    return true;
}

bool CRasterQueue::AddLine(const RasterVertex& a, const RasterVertex& b)
{
    // A wide line's side lines reach rows above and below its ends.
    const int width = states_.empty() ? 1 : states_[state_].lineWidth;
    const int above = (width - 1) / 2, below = width - 1 - above;
    Command* cmd = NewCommand(kLine, state_, std::max(std::min(a.sy, b.sy) - above, 0),
                              std::min(std::max(a.sy, b.sy) + below, static_cast<int>(INT16_MAX)));
    if (cmd == nullptr)
        return false;
    cmd->v[0] = a;
    cmd->v[1] = b;
    return true;
}

bool CRasterQueue::AddClear(uint16_t* colour, uint16_t colourValue, uint16_t* depth, uint16_t depthValue, int width,
                            int x0, int y0, int x1, int y1)
{
    try {
        clears_.push_back(ClearRect{colour, depth, colourValue, depthValue, width, x0, x1});
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (NewCommand(kClear, static_cast<uint32_t>(clears_.size() - 1), y0, y1) != nullptr)
        return true;
    clears_.pop_back();
    return false;
}

void CRasterQueue::DrawClear(const ClearRect& c, int y0, int y1) const
{
    if (y0 > y1)
        return;
    if (c.colour != nullptr)
        FillRect(c.colour, c.width, c.x0, y0, c.x1, y1, c.colourValue);
    if (c.depth != nullptr)
        FillRect(c.depth, c.width, c.x0, y0, c.x1, y1, c.depthValue);
}

void CRasterQueue::Draw(const Command& c, int y0, int y1) const
{
    switch (c.kind()) {
    case kTriangle:
        TriangleRows(states_[c.state()], c.v[0], c.v[1], c.v[2], y0, y1);
        break;
    case kLine:
        WideLineRows(states_[c.state()], c.v[0], c.v[1], y0, y1);
        break;
    case kClear:
        DrawClear(clears_[c.state()], std::max<int>(y0, c.yMin), std::min<int>(y1, c.yMax));
        break;
    }
}

void CRasterQueue::Execute(CRasterPool& pool, int height)
{
    if (commands_.empty() || height <= 0)
        return;
    // Several bands per thread, so that a thread whose bands hold little of
    // the picture takes more of them; at least 8 rows, so that a primitive
    // seldom spans many bands and its setup is seldom repeated.
    const unsigned threads = pool.Threads();
    const int rows = std::clamp(height / static_cast<int>(4 * threads), 8, 64);
    const int bandCount = (height + rows - 1) / rows;
    bool sorted = true;
    try {
        if (bands_.size() < static_cast<size_t>(bandCount))
            bands_.resize(static_cast<size_t>(bandCount));
        for (int b = 0; b < bandCount; ++b)
            bands_[static_cast<size_t>(b)].clear();
        for (size_t i = 0; i < commands_.size(); ++i) {
            const Command& c = commands_[i];
            const int first = std::max<int>(c.yMin, 0) / rows, last = std::min<int>(c.yMax, height - 1) / rows;
            for (int b = first; b <= last; ++b)
                bands_[static_cast<size_t>(b)].push_back(static_cast<uint32_t>(i));
        }
    } catch (const std::bad_alloc&) {
        sorted = false;
    }
    if (sorted) {
        // One pointer of captures: the task needs no allocation.
        struct Job {
            const CRasterQueue* queue;
            int rows, height;
        } job{this, rows, height};
        const Job* j = &job;
        pool.Run(static_cast<unsigned>(bandCount), [j](unsigned b) {
            const int y0 = static_cast<int>(b) * j->rows;
            const int y1 = std::min(y0 + j->rows - 1, j->height - 1);
            for (const uint32_t index : j->queue->bands_[b])
                j->queue->Draw(j->queue->commands_[index], y0, y1);
        });
    } else {
        // Without room to sort them, everything in order on this thread.
        for (const Command& c : commands_)
            Draw(c, 0, height - 1);
    }
    commands_.clear();
    states_.clear();
    clears_.clear();
}

} // namespace stage
