#pragma once
// The selection zooms made so far, newest first. A tap in selection mode
// steps back through them.
#include <cstddef>
#include <memory>

// Field order as the records were always laid out.
struct BoundsRect {
    double XMin = 0.0, YMin = 0.0, XMax = 0.0, YMax = 0.0;
};

class ZoomHistory {
public:
    ZoomHistory() = default;
    ZoomHistory(const ZoomHistory&) = delete;
    ZoomHistory& operator=(const ZoomHistory&) = delete;
    ~ZoomHistory();

    void InsertHead(const BoundsRect& r);
    // Removes the newest record; nothing when empty.
    void RemoveHead();
    // The newest record, or none.
    const BoundsRect* Head() const;
    std::size_t Count() const { return count_; }
    void Clear();

private:
    struct Node {
        BoundsRect rect;
        std::unique_ptr<Node> next;
    };
    std::unique_ptr<Node> head_;
    std::size_t count_ = 0;
};
