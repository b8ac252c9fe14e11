#pragma once
// Rasterization on several threads. While a context defers its drawing, the
// rasterizer's work (triangles, lines and clears, already culled, clipped and
// projected) is recorded here in submission order and sorted into bands of
// whole rows. Finish() then draws the bands on a small pool of threads: each
// band belongs to one thread at a time and its primitives run in the order
// they came, so depth tests and blending see the same stored values as on one
// thread and the buffers get the same bytes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine3d/EngineTypes.h"
#include "engine3d/Pipeline.h"

namespace stage {

// A fixed set of threads that run the tasks of one job at a time; the
// calling thread takes tasks too. Idle threads sleep on a condition
// variable.
class CRasterPool {
public:
    // threads: the threads a job runs on, the caller's included (at least 1).
    explicit CRasterPool(unsigned threads);
    ~CRasterPool();
    CRasterPool(const CRasterPool&) = delete;
    CRasterPool& operator=(const CRasterPool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
    // Runs task(0) .. task(count - 1), each once, on any of the threads, and
    // returns when all have returned.
    void Run(unsigned count, const std::function<void(unsigned)>& task);

private:
    void WorkerLoop();
    // Takes and runs tasks of the job until none is left.
    void TakeTasks(const std::function<void(unsigned)>* task, unsigned count);

    std::mutex mutex_;
    std::condition_variable wake_; // a new job, or the pool is stopping
    std::condition_variable done_; // the last task of the job ended, or a worker left it
    // The current job, written under the mutex while no worker is inside
    // the previous one.
    const std::function<void(unsigned)>* task_ = nullptr;
    unsigned count_ = 0;
    uint64_t generation_ = 0;            // one more for every job
    std::atomic<unsigned> next_{0};      // the next task to take
    std::atomic<unsigned> remaining_{0}; // tasks not yet ended
    unsigned inside_ = 0;                // workers that took the job and have not left it
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The recorded work of one deferred stretch of drawing, for one target.
class CRasterQueue {
public:
    // The state of the primitives added after it, until the next. Each of
    // these returns false, queueing nothing, when memory runs out: the
    // caller then finishes what is queued and draws at once.
    bool UseState(const RasterState& s);
    bool AddTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    bool AddLine(const RasterVertex& a, const RasterVertex& b);
    // Rows y0 .. y1, columns x0 .. x1 of the colour and/or depth buffer
    // (null: not cleared) set to the given values.
    bool AddClear(uint16_t* colour, uint16_t colourValue, uint16_t* depth, uint16_t depthValue, int width, int x0,
                  int y0, int x1, int y1);

    bool Empty() const { return commands_.empty(); }
    // Draws everything recorded, on the pool, into a target of `height`
    // rows, then forgets it (keeping its storage for the next stretch).
    void Execute(CRasterPool& pool, int height);

private:
    enum Kind : uint8_t { kTriangle, kLine, kClear };
    // Kept small: the queue is written by one thread and read by others,
    // and its cache lines travel between them.
    struct Command {
        // Made in place with its header whole: fields of a word written one
        // by one would each read the word back.
        Command(Kind k, uint32_t index, int y0, int y1)
            : head(index << 2 | k),
              yMin(static_cast<int16_t>(y0)),
              yMax(static_cast<int16_t>(y1))
        {}
        Kind kind() const { return static_cast<Kind>(head & 3u); }
        uint32_t state() const { return head >> 2; } // index into states_, or into clears_

        uint32_t head;
        int16_t yMin, yMax; // rows the command may touch
        RasterVertex v[3];
    };
    struct ClearRect {
        uint16_t* colour;
        uint16_t* depth;
        uint16_t colourValue, depthValue;
        int width, x0, x1;
    };

    // A new command at the end of the queue, its vertices left to the
    // caller; null when there is no memory for it.
    Command* NewCommand(Kind kind, uint32_t state, int yMin, int yMax);
    // Its pixels in rows y0 .. y1.
    void Draw(const Command& c, int y0, int y1) const;
    void DrawClear(const ClearRect& c, int y0, int y1) const;

    std::vector<RasterState> states_;
    uint32_t state_ = 0; // the one UseState gave
    std::vector<ClearRect> clears_;
    std::vector<Command> commands_;
    std::vector<std::vector<uint32_t>> bands_; // command indices per band
};

} // namespace stage
