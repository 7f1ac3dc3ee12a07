// An event's handler list: an immutable array published by compare-and-swap.
// Adding copies the array with the handler appended; removing copies it without the last
// occurrence. A dispatch reads the array once and calls every handler in subscription order,
// so handlers added or removed during a dispatch take effect from the next one.
// A replaced array is freed only once no add, remove or dispatch that may still read it is
// under way, on any thread; dispatching allocates nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "core/Delegate.h"

namespace Corvane {

template <class... A>
class HandlerList {
public:
    using Handler = Delegate<void(A...)>;

    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList() { Clear(); }

    // ---- add / remove (lock-free) ----
    void Add(Handler h) {
        Guard guard(*this);
        Array* old = head_.load();
        for (;;) {
            std::size_t n = old ? old->count : 0;
            Array* next = Array::Make(n + 1);
            for (std::size_t i = 0; i < n; ++i) next->items[i] = old->items[i];
            next->items[n] = h;
            if (head_.compare_exchange_weak(old, next)) {
                Retire(old);
                return;
            }
            Array::Free(next);
        }
    }

    // Removes the last occurrence; a handler that is not in the list leaves it unchanged.
    void Remove(Handler h) {
        Guard guard(*this);
        Array* old = head_.load();
        for (;;) {
            std::size_t n = old ? old->count : 0;
            std::size_t at = n;
            for (std::size_t i = n; i-- > 0;) {
                if (old->items[i] == h) { at = i; break; }
            }
            if (at == n) return;
            Array* next = n == 1 ? nullptr : Array::Make(n - 1);
            for (std::size_t i = 0, j = 0; i < n; ++i) {
                if (i != at) next->items[j++] = old->items[i];
            }
            if (head_.compare_exchange_weak(old, next)) {
                Retire(old);
                return;
            }
            Array::Free(next);
        }
    }

    // ---- dispatch ----
    // A handler that throws ends the dispatch; the exception reaches the caller.
    void Invoke(A... a) {
        Guard guard(*this);
        Array* list = head_.load();
        if (!list) return;
        for (std::size_t i = 0; i < list->count; ++i) list->items[i](a...);
    }

    bool Empty() const { return head_.load() == nullptr; }
    std::size_t Count() const {
        Guard guard(const_cast<HandlerList&>(*this));
        Array* list = head_.load();
        return list ? list->count : 0;
    }

    // Drops every handler (tests reset global events with it).
    void Clear() {
        Guard guard(*this);
        Retire(head_.exchange(nullptr));
    }

private:
    struct Array {
        Array* nextRetired = nullptr;
        std::size_t count = 0;
        // The handlers follow the header in the same block.
        Handler* items;

        static Array* Make(std::size_t n) {
            static_assert(std::is_trivially_copyable_v<Handler> && std::is_trivially_destructible_v<Handler>);
            static_assert(sizeof(Array) % alignof(Handler) == 0);
            void* block = ::operator new(sizeof(Array) + n * sizeof(Handler));
            Array* a = new (block) Array();
            a->count = n;
            a->items = reinterpret_cast<Handler*>(a + 1);
            for (std::size_t i = 0; i < n; ++i) new (&a->items[i]) Handler();
            return a;
        }
        static void Free(Array* a) { ::operator delete(a); }
    };

    // Every operation that reads an array holds a guard. Arrays are retired only after they
    // were unlinked, so when the last guard is gone no one can still read a retired array.
    struct Guard {
        explicit Guard(HandlerList& l) : list(l) { list.active_.fetch_add(1); }
        ~Guard() {
            if (list.active_.fetch_sub(1) == 1) list.FreeRetired();
        }
        HandlerList& list;
    };

    void Retire(Array* a) {
        if (a) Push(a, a);
    }

    // Pushes the chain first..last onto the retired stack.
    void Push(Array* first, Array* last) {
        Array* top = retired_.load();
        do {
            last->nextRetired = top;
        } while (!retired_.compare_exchange_weak(top, first));
    }

    void FreeRetired() {
        Array* a = retired_.exchange(nullptr);
        if (!a) return;
        if (active_.load() != 0) {
            // Another operation began meanwhile and may have read one of them: keep them for
            // the guard that ends last.
            Array* last = a;
            while (last->nextRetired) last = last->nextRetired;
            Push(a, last);
            return;
        }
        while (a) {
            Array* next = a->nextRetired;
            Array::Free(a);
            a = next;
        }
    }

    std::atomic<Array*> head_{nullptr};
    std::atomic<Array*> retired_{nullptr};
    std::atomic<int> active_{0};  // operations holding a guard
};

}  // namespace Corvane
