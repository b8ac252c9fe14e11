#include "plot2d/ZoomHistory.h"

ZoomHistory::~ZoomHistory() { Clear(); }

void ZoomHistory::InsertHead(const BoundsRect& r)
{
    auto n = std::make_unique<Node>();
    n->rect = r;
    n->next = std::move(head_);
    head_ = std::move(n);
    ++count_;
}

void ZoomHistory::RemoveHead()
{
    if (!head_)
        return;
    head_ = std::move(head_->next);
    --count_;
}

const BoundsRect* ZoomHistory::Head() const { return head_ ? &head_->rect : nullptr; }

void ZoomHistory::Clear()
{
    // Iteratively, so a very long history does not recurse through the
    // nodes' destructors.
    while (head_)
        head_ = std::move(head_->next);
    count_ = 0;
}
