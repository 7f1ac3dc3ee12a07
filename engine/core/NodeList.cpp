#include "engine/core/NodeList.h"

#include <algorithm>

namespace Engine {

int NodeList::IndexOf(const Node* node) const {
    Node* const* b = items_.data() + head_;
    for (size_t lo = 0, hi = size(); lo < hi; ++lo) {
        if (b[lo] == node) return int(lo);
        if (b[--hi] == node) return int(hi);
    }
    return -1;
}

void NodeList::PushBack(Node* node) {
    // Full storage with room enough in front: the room is used before the storage grows.
    if (items_.size() == items_.capacity() && head_ > 0 && head_ >= size() / 2) Rebase(0);
    items_.push_back(node);
}

void NodeList::Erase(size_t index) {
    const size_t n = size();
    Node** b = run();
    if (index < n - 1 - index) {
        std::copy_backward(b, b + index, b + index + 1);
        ++head_;
    } else {
        std::copy(b + index + 1, b + n, b + index);
        items_.pop_back();
    }
    TrimRoom();
}

void NodeList::Move(size_t from, size_t to) {
    if (from == to) return;
    const size_t n = size();
    Node** b = run();
    Node* node = b[from];
    // Either the nodes between from and to shift by one, or the nodes outside them do: the
    // node leaves through one end and comes back through the other. The fewer shifts win.
    if (from < to) {
        if (to - from <= from + (n - 1 - to)) {
            std::copy(b + from + 1, b + to + 1, b + from);
        } else {
            std::copy_backward(b, b + from, b + from + 1);
            ++head_;
            PushBack(nullptr);
            b = run();
            std::copy_backward(b + to, b + n - 1, b + n);
        }
    } else {
        if (from - to <= to + (n - 1 - from)) {
            std::copy_backward(b + to, b + from, b + from + 1);
        } else {
            if (head_ == 0) Rebase((n + 1) / 2);  // room for the next n/2 moves through the front
            b = run();
            std::copy(b + from + 1, b + n, b + from);
            items_.pop_back();
            --head_;
            b = run();
            std::copy(b + 1, b + to + 1, b);
        }
    }
    b[to] = node;
    TrimRoom();
}

void NodeList::Clear() {
    items_.clear();
    head_ = 0;
}

void NodeList::TrimRoom() {
    if (head_ > size()) Rebase(0);
}

void NodeList::Rebase(size_t head) {
    const size_t n = size();
    if (head < head_) {
        std::copy(items_.begin() + ptrdiff_t(head_), items_.end(), items_.begin() + ptrdiff_t(head));
        items_.resize(head + n);
    } else if (head > head_) {
        items_.resize(head + n);
        std::copy_backward(items_.begin() + ptrdiff_t(head_), items_.begin() + ptrdiff_t(head_ + n), items_.end());
    }
    head_ = head;
}

}  // namespace Engine
