#pragma once
// An ordered list of pointers. It never owns the items unless a derived list
// says what destroying one means (DestroyItem). Positions are 1-based and
// reached in constant time, so a walk over the list by position costs one
// step per item.

#include <vector>

class CPointerList {
public:
    CPointerList() = default;
    virtual ~CPointerList();
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    int Count() const { return static_cast<int>(items.size()); }

    // Adds item at the end; appending nullptr does nothing.
    void Append(void* item);
    // Takes the first occurrence of item out of the list and returns item;
    // nullptr when the list does not hold it.
    void* Remove(void* item);
    // The item at 1-based position n, or nullptr when n is out of 1..Count().
    void* ItemAt(int n) const;
    // The first item, or nullptr.
    void* First() const { return items.empty() ? nullptr : items.front(); }
    // Empties the list; DestroyItem runs on each item first when destroy.
    void DeleteAll(bool destroy);
    // Room for n items, so that appending them moves nothing.
    void Reserve(int n);
    // Moves every item of other, in order, to the end of this list; other
    // is left empty.
    void TakeAll(CPointerList& other);

protected:
    // What destroying an item means; nothing for plain pointers.
    virtual void DestroyItem(void*) {}

    std::vector<void*> items;
};
