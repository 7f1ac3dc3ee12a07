// CallbackList<void(A...)>: the callbacks of one event of a pooled object, called in the order
// added. A call runs the entries present when it starts: entries added meanwhile wait for the
// next call, and a Clear meanwhile ends it (the entry that is running stays alive until the
// outermost call returns) unless the call is an InvokeAll. Entries are nodes that never move; cleared nodes are kept for reuse,
// so a list that is filled and cleared again and again allocates nothing.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/Callback.h"

namespace Engine {

template <class Sig>
class CallbackList;

template <class... A>
class CallbackList<void(A...)> {
public:
    using Item = Callback<void(A...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() {
        Free(head_);
        Free(retired_);
        Free(free_);
    }

    // None leaves the list as it is.
    void Add(Item cb) {
        if (!cb) return;
        Node* n = free_;
        if (n) free_ = n->next;
        else n = new Node();
        n->cb = std::move(cb);
        n->next = nullptr;
        (tail_ ? tail_->next : head_) = n;
        tail_ = n;
    }

    bool Empty() const { return head_ == nullptr; }

    // An exception from an entry ends the call and reaches the caller.
    void Invoke(A... a) {
        Node* last = tail_;
        if (!last) return;
        const uint32_t epoch = epoch_;
        Calling calling(*this);
        for (Node* n = head_;; n = n->next) {
            n->cb(a...);
            if (epoch != epoch_ || n == last) return;
        }
    }

    // Like Invoke, but a Clear meanwhile does not end the call: every entry present when it
    // started runs (the cleared ones are kept alive until the outermost call returns).
    void InvokeAll(A... a) {
        Node* last = tail_;
        if (!last) return;
        Calling calling(*this);
        for (Node* n = head_;; n = n->next) {
            n->cb(a...);
            if (n == last) return;
        }
    }

    void Clear() {
        if (!head_) return;
        ++epoch_;
        Node* chain = std::exchange(head_, nullptr);
        Node* end = std::exchange(tail_, nullptr);
        end->next = retired_;
        retired_ = chain;
        if (depth_ == 0) Recycle();
    }

private:
    struct Node {
        Item cb;
        Node* next = nullptr;
    };

    struct Calling {
        explicit Calling(CallbackList& l) : list(l) { ++list.depth_; }
        ~Calling() {
            if (--list.depth_ == 0) list.Recycle();
        }
        CallbackList& list;
    };

    // Destroys the callables of cleared entries and keeps their nodes.
    void Recycle() {
        while (Node* n = retired_) {
            retired_ = n->next;
            n->cb.Reset();  // may run a destructor that uses this list again
            n->next = free_;
            free_ = n;
        }
    }

    static void Free(Node* n) {
        while (n) delete std::exchange(n, n->next);
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* retired_ = nullptr;  // cleared during a call, released when the outermost call ends
    Node* free_ = nullptr;
    uint32_t epoch_ = 0;  // advanced by every Clear
    int depth_ = 0;       // calls under way
};

}  // namespace Engine
