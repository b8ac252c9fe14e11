#pragma once
// An ordered, singly linked list of pointers. It owns its nodes, never the
// items; a derived list decides what a node is by overriding MakeNode.

class CPointerList {
public:
    struct Node {
        Node* Next = nullptr;
        void* Item = nullptr;
        virtual ~Node() = default;
    };

    CPointerList() = default;
    virtual ~CPointerList();
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    int Count() const { return count; }

    // A new node at the end; appending nullptr does nothing.
    void Append(void* item);
    // Unlinks the first node holding item and returns item; nullptr when the
    // list does not hold it.
    void* Remove(void* item);
    // The item at 1-based position n, or nullptr when n is out of 1..Count().
    void* ItemAt(int n);
    // The first item, or nullptr.
    void* First();
    // Deletes every node; DestroyItem runs on each item first when destroy.
    void DeleteAll(bool destroy);

protected:
    virtual Node* MakeNode(void* item) const;
    // What destroying an item means; nothing for plain pointers.
    virtual void DestroyItem(void*) {}

    Node* tail = nullptr;
    Node* head = nullptr;
    Node* lastAppended = nullptr;
    Node* cursor = nullptr;
    int count = 0;
};
