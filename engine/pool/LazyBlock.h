// LazyBlock<T>: state that most pooled objects never use, kept out of line behind one pointer.
// The block is made on first use and given back by Release, cleared, to a free list of the
// process, so objects that fill and release it again and again allocate nothing once warm.
// Blocks on the free list live as long as the process, so a reference into a block released
// while it was in use (a callback list being walked) still points at a live block.
// Main thread only. T has Clear(), which empties it for its next user.
#pragma once

#include <utility>

namespace Engine {

template <class T>
class LazyBlock {
public:
    LazyBlock() = default;
    LazyBlock(const LazyBlock&) = delete;
    LazyBlock& operator=(const LazyBlock&) = delete;
    ~LazyBlock() { delete block_; }

    T* get() const { return block_ ? &block_->value : nullptr; }  // none before first use
    T& Use() {
        if (!block_) block_ = Take();
        return block_->value;
    }

    // The block leaves the object before it is cleared: what its clearing runs (destructors
    // of callables) and uses the object again gets a block of its own.
    void Release() {
        Block* b = std::exchange(block_, nullptr);
        if (!b) return;
        b->value.Clear();
        b->next = spare();
        spare() = b;
    }

private:
    struct Block {
        T value;
        Block* next = nullptr;
    };

    static Block*& spare() {
        static Block* head = nullptr;
        return head;
    }
    static Block* Take() {
        Block* b = spare();
        if (!b) return new Block();
        spare() = b->next;
        b->next = nullptr;
        return b;
    }

    Block* block_ = nullptr;
};

}  // namespace Engine
