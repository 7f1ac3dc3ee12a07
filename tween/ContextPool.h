// ContextPool<C>: the package's first-in-first-out pool of one context class. Contexts live in
// slabs that are never freed, so a handle to a recycled context stays safe to test; a context
// is idle exactly when it is not valid, so a take-back tells a duplicate in O(1).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace LumoTween {

template <class C>
class ContextPool {
public:
    static ContextPool& Shared() {
        static ContextPool pool;
        return pool;
    }

    // The context idle longest, or a new one; valid and reset.
    C* Get() {
        C* c = count_ > 0 ? PopFront() : NewContext();
        c->OnGet();
        return c;
    }

    // False for none or for a context that is already idle.
    bool Set(C* c) {
        if (!c || !c->valid()) return false;
        c->OnSet();
        PushBack(c);
        return true;
    }

    int count() const { return int(count_); }  // idle contexts

private:
    static constexpr size_t kSlab = 256;

    C* NewContext() {
        if (slabs_.empty() || used_ == kSlab) {
            slabs_.push_back(std::make_unique<C[]>(kSlab));
            used_ = 0;
        }
        return &slabs_.back()[used_++];
    }
    void PushBack(C* c) {
        if (count_ == ring_.size()) {
            std::vector<C*> bigger(ring_.empty() ? 64 : ring_.size() * 2);
            for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
            ring_ = std::move(bigger);
            head_ = 0;
        }
        ring_[(head_ + count_) % ring_.size()] = c;
        ++count_;
    }
    C* PopFront() {
        C* c = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return c;
    }

    std::vector<std::unique_ptr<C[]>> slabs_;
    size_t used_ = 0;
    std::vector<C*> ring_;
    size_t head_ = 0, count_ = 0;
};

}  // namespace LumoTween
