// RunList<T, Rec>: the entries that a per-frame pass walks, in the order added; each entry is
// an item and a dense record of what the pass reads. Removing an entry is O(1): it becomes a
// tombstone (item none, record reset) that the list takes out, keeping the order, once no
// walk is under way. The list tells an item where it moved through the function given at
// construction, so items can keep their own index.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

struct NoRecord {};

template <class T, class Rec = NoRecord>
class RunList {
public:
    using Moved = void (*)(T* item, std::size_t index);

    explicit RunList(Moved moved) : moved_(moved) {}
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;

    // ---- entries
    std::size_t size() const { return items_.size(); }
    std::size_t liveCount() const { return items_.size() - dead_; }
    T* item(std::size_t i) const { return items_[i]; }  // none: a tombstone
    Rec& record(std::size_t i) { return recs_[i]; }
    Rec* records() { return recs_.data(); }

    // The new entry's index. Outside a walk, a list with more tombstones than entries is
    // compacted first, so adds and removes never grow it without bound.
    std::size_t Add(T* item, const Rec& rec = Rec()) {
        if (walking_ == 0 && dead_ > items_.size() - dead_) Compact();
        items_.push_back(item);
        recs_.push_back(rec);
        return items_.size() - 1;
    }

    void Remove(std::size_t i) {
        if (!items_[i]) return;
        items_[i] = nullptr;
        recs_[i] = Rec();
        ++dead_;
        if (walking_ == 0) TrimTail();
    }

    // ---- walks
    // While a Walk lives, indices stay put; the last one to end compacts the list.
    class Walk {
    public:
        explicit Walk(RunList& l) : list_(l) { ++list_.walking_; }
        ~Walk() {
            if (--list_.walking_ == 0) list_.Compact();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        RunList& list_;
    };

private:
    void TrimTail() {
        while (!items_.empty() && !items_.back()) {
            items_.pop_back();
            recs_.pop_back();
            --dead_;
        }
    }

    void Compact() {
        if (dead_ == 0) return;
        std::size_t j = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            if (i != j) {
                items_[j] = items_[i];
                recs_[j] = recs_[i];
                moved_(items_[j], j);
            }
            ++j;
        }
        items_.resize(j);
        recs_.resize(j);
        dead_ = 0;
    }

    std::vector<T*> items_;
    std::vector<Rec> recs_;
    std::size_t dead_ = 0;
    int walking_ = 0;
    Moved moved_;
};

}  // namespace Engine
