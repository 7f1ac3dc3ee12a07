// UIEvent: the event of a UI control. Adding a listener gives a token; removing takes it.
// A dispatch calls the listeners present when it began, in the order they were added. A
// listener removed during a dispatch is not called by the rest of it, and is kept alive until
// the dispatch ends, so a listener may remove itself; one added during a dispatch is called
// from the next dispatch on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

using ListenerToken = uint64_t;  // 0: none

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(const Args&...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    // An empty listener gives the none token and is not added.
    ListenerToken AddListener(Listener listener) {
        if (!listener) return 0;
        const ListenerToken token = ++lastToken_;
        (dispatching_ > 0 ? added_ : entries_).push_back(Entry{token, std::move(listener), false});
        return token;
    }

    // False for a token that is not (or no longer) listening here.
    bool RemoveListener(ListenerToken token) {
        if (token == 0) return false;
        for (size_t i = 0; i < added_.size(); ++i)
            if (added_[i].token == token) {
                added_.erase(added_.begin() + std::ptrdiff_t(i));
                return true;
            }
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.token != token || e.removed) continue;
            if (dispatching_ > 0) {
                e.removed = true;  // compacted when the dispatch ends
                hasRemoved_ = true;
            } else {
                entries_.erase(entries_.begin() + std::ptrdiff_t(i));
            }
            return true;
        }
        return false;
    }

    void RemoveAllListeners() {
        added_.clear();
        if (dispatching_ == 0) {
            entries_.clear();
            return;
        }
        for (Entry& e : entries_) e.removed = true;
        hasRemoved_ = !entries_.empty();
    }

    size_t listenerCount() const {
        size_t n = added_.size();
        for (const Entry& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }

    // A listener that throws ends the dispatch; the exception reaches the caller.
    void Invoke(const Args&... args) {
        struct Scope {
            UIEvent& e;
            explicit Scope(UIEvent& ev) : e(ev) { ++e.dispatching_; }
            ~Scope() {
                if (--e.dispatching_ == 0) e.Settle();
            }
        } scope(*this);
        const size_t count = entries_.size();  // entries_ does not grow while dispatching
        for (size_t i = 0; i < count; ++i)
            if (!entries_[i].removed) entries_[i].listener(args...);
    }

private:
    struct Entry {
        ListenerToken token;
        Listener listener;
        bool removed;
    };

    void Settle() {
        if (hasRemoved_) {
            std::erase_if(entries_, [](const Entry& e) { return e.removed; });
            hasRemoved_ = false;
        }
        for (Entry& e : added_) entries_.push_back(std::move(e));
        added_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // added during a dispatch
    ListenerToken lastToken_ = 0;
    int dispatching_ = 0;
    bool hasRemoved_ = false;
};

}  // namespace Engine
