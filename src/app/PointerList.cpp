#include "app/PointerList.h"

CPointerList::~CPointerList() { DeleteAll(false); }

CPointerList::Node* CPointerList::MakeNode(void* item) const
{
    Node* n = new Node;
    n->Item = item;
    return n;
}

void CPointerList::Append(void* item)
{
    if (!item)
        return;
    Node* n = MakeNode(item);
    if (tail)
        tail->Next = n;
    else
        head = n;
    tail = n;
    ++count;
    lastAppended = cursor = n;
}

void* CPointerList::Remove(void* item)
{
    Node* prev = nullptr;
    for (Node* n = head; n; prev = n, n = n->Next) {
        if (n->Item != item)
            continue;
        if (prev)
            prev->Next = n->Next;
        else
            head = n->Next;
        if (tail == n)
            tail = prev;
        if (lastAppended == n)
            lastAppended = nullptr;
        if (cursor == n)
            cursor = nullptr;
        delete n;
        --count;
        return item;
    }
    return nullptr;
}

void* CPointerList::ItemAt(int n)
{
    if (n <= 0 || n > count)
        return nullptr;
    Node* node = head;
    for (int i = 1; i < n && node; ++i)
        node = node->Next;
    cursor = node;
    return node ? node->Item : nullptr;
}

void* CPointerList::First()
{
    cursor = head;
    return head ? head->Item : nullptr;
}

void CPointerList::DeleteAll(bool destroy)
{
    Node* n = head;
    head = tail = lastAppended = cursor = nullptr;
    count = 0;
    while (n) {
        Node* next = n->Next;
        if (destroy)
            DestroyItem(n->Item);
        delete n;
        n = next;
    }
}
