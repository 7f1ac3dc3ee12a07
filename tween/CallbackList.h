// CallbackList: a context's multicast callback. Adding appends, there is no removal, and an
// invocation runs the entries present when it began, even when a callback clears the list
// (its context recycled) or adds to it. The entries live in one shared block that a walk keeps
// alive; a change made during a walk writes a new block, so the walk allocates nothing and an
// unshared list is cleared and refilled in place.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace LumoTween {

template <class... A>
class CallbackList {
public:
    using Callback = std::function<void(A...)>;

    void Add(Callback f) {
        if (!f) return;
        if (!items_) items_ = std::make_shared<std::vector<Callback>>();
        else if (items_.use_count() > 1) items_ = std::make_shared<std::vector<Callback>>(*items_);
        items_->push_back(std::move(f));
    }

    void Clear() {
        if (!items_) return;
        if (items_.use_count() > 1) items_.reset();
        else items_->clear();
    }

    bool Empty() const { return !items_ || items_->empty(); }

    // Every entry runs; the first exception is stored in error (when it holds none yet) and
    // the later entries still run.
    void Invoke(std::exception_ptr& error, A... a) {
        if (Empty()) return;
        std::shared_ptr<std::vector<Callback>> walk = items_;
        for (const Callback& f : *walk) {
            try {
                f(a...);
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
    }

private:
    std::shared_ptr<std::vector<Callback>> items_;
};

inline void Raise(const std::exception_ptr& error) {
    if (error) std::rethrow_exception(error);
}

}  // namespace LumoTween
