#pragma once
// The frame-rate readout of the 3D view: the average over the last 50 timed
// frames. A frame measured as 0 ms (the tick is coarser than the frame)
// leaves its slot empty, and empty slots are not counted.
#include <cstdint>

class CFrameRate {
public:
    static constexpr int kSlots = 50;

    // Records the time of one frame in the next slot, overwriting the oldest.
    void Record(int32_t milliseconds);
    // Frames per second, rounded; 0 when nothing has been timed.
    unsigned long Fps() const;
    // "FPS: %ld" into text; false (and an empty text) when Fps() is 0.
    bool Format(char* text, int size) const;

    int FrameIndex() const { return frameIndex_; }
    int32_t SlotTime(int slot) const { return slot >= 0 && slot < kSlots ? frameTimes_[slot] : 0; }

private:
    int frameIndex_ = 0;
    int32_t frameTimes_[kSlots] = {};
};
