/*
 * Keeps untyped pointers in a vector, in the order they were added. Null is refused on entry, so a
 * null result from Remove or ItemAt can only mean that nothing was found.
 */
#include "app/PointerList.h"

#include <algorithm>

// Destroys no item: a derived DestroyItem is out of reach by now, so an owning list must call
// DeleteAll(true) in its own destructor.
CPointerList::~CPointerList() { DeleteAll(false); }

void CPointerList::Append(void* item)
{
    if (item)
        items.push_back(item);
}

void* CPointerList::Remove(void* item)
{
    const auto at = std::find(items.begin(), items.end(), item);
    if (item == nullptr || at == items.end())
        return nullptr;
    items.erase(at);
    return item;
}

void* CPointerList::ItemAt(int n) const
{
    if (n <= 0 || n > Count())
        return nullptr;
    return items[static_cast<std::size_t>(n - 1)];
}

void CPointerList::DeleteAll(bool destroy)
{
    // Taken out first: an item's destruction never sees a half-emptied list.
    std::vector<void*> taken;
    taken.swap(items);
    if (destroy)
        for (void* item : taken)
            DestroyItem(item);
}

void CPointerList::Reserve(int n)
{
    if (n > 0)
        items.reserve(static_cast<std::size_t>(n));
}

void CPointerList::TakeAll(CPointerList& other)
{
    // Without this test the list would append itself to itself and then be cleared.
    if (&other == this)
        return;
    if (items.empty())
        items.swap(other.items);
    else
        items.insert(items.end(), other.items.begin(), other.items.end());
    other.items.clear();
}
