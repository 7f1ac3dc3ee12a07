// A lock-free list of handlers: an immutable array of copyable elements published by
// compare-and-swap. Adding copies the array with the element appended; removing copies it
// without the last match. A walk reads the array once and visits the elements in the order
// they were added, so elements added or removed during a walk take effect from the next one.
// A replaced array is freed, destroying its copies, only once no add, remove or walk that may
// still read it is under way, on any thread; walking allocates nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <class T>
class HandlerList {
    // Arrays are built by copying while other threads may read the old one: a copy that threw
    // would leave a half-built array behind.
    static_assert(std::is_nothrow_copy_constructible_v<T> && std::is_nothrow_destructible_v<T>,
                  "elements must copy and destroy without throwing");

public:
    using Handler = T;

    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList() { Clear(); }

    // ---- add / remove (lock-free)
    void Add(const T& h) {
        Guard guard(*this);
        Array* old = head_.load();
        for (;;) {
            const std::size_t n = old ? old->count : 0;
            Array* next = Array::Make(n + 1);
            for (std::size_t i = 0; i < n; ++i) next->Append(old->items[i]);
            next->Append(h);
            if (head_.compare_exchange_weak(old, next)) {
                Retire(old);
                return;
            }
            Array::Free(next);
        }
    }

    // Removes the last element for which match(element) holds; none: the list stays as it is.
    template <class Match>
    void RemoveLastIf(Match match) {
        Guard guard(*this);
        Array* old = head_.load();
        for (;;) {
            const std::size_t n = old ? old->count : 0;
            std::size_t at = n;
            for (std::size_t i = n; i-- > 0;) {
                if (match(std::as_const(old->items[i]))) {
                    at = i;
                    break;
                }
            }
            if (at == n) return;
            Array* next = n == 1 ? nullptr : Array::Make(n - 1);
            for (std::size_t i = 0; i < n; ++i) {
                if (i != at) next->Append(old->items[i]);
            }
            if (head_.compare_exchange_weak(old, next)) {
                Retire(old);
                return;
            }
            if (next) Array::Free(next);
        }
    }

    // Removes the last occurrence of h.
    void Remove(const T& h) {
        RemoveLastIf([&h](const T& e) { return e == h; });
    }

    // ---- walks
    // A handler that throws ends the walk; the exception reaches the caller.
    template <class F>
    void ForEach(F&& f) {
        Guard guard(*this);
        Array* list = head_.load();
        if (!list) return;
        for (std::size_t i = 0; i < list->count; ++i) f(std::as_const(list->items[i]));
    }

    // Calls every element with the arguments.
    template <class... Args>
    void Invoke(Args&&... a) {
        ForEach([&](const T& h) { h(a...); });
    }

    // Unlinks every element, then walks them: each one present now is visited once, and what
    // is added during the walk stays in the list for later.
    template <class F>
    void Drain(F&& f) {
        Guard guard(*this);
        Array* list = head_.exchange(nullptr);
        if (!list) return;
        Retire(list);  // another thread may still read it; our guard keeps it until the walk ends
        for (std::size_t i = 0; i < list->count; ++i) f(std::as_const(list->items[i]));
    }

    bool Empty() const { return head_.load() == nullptr; }
    std::size_t Count() const {
        Guard guard(const_cast<HandlerList&>(*this));
        Array* list = head_.load();
        return list ? list->count : 0;
    }

    // Drops every element (tests reset global events with it).
    void Clear() {
        Guard guard(*this);
        Retire(head_.exchange(nullptr));
    }

private:
    struct Array {
        Array* nextRetired = nullptr;
        std::size_t count = 0;  // elements constructed so far
        // The elements follow the header in the same block.
        T* items;

        static Array* Make(std::size_t capacity) {
            static_assert(sizeof(Array) % alignof(T) == 0 && alignof(T) <= alignof(std::max_align_t));
            void* block = ::operator new(sizeof(Array) + capacity * sizeof(T));
            Array* a = new (block) Array();
            a->items = reinterpret_cast<T*>(a + 1);
            return a;
        }
        void Append(const T& e) {
            new (&items[count]) T(e);
            ++count;
        }
        static void Free(Array* a) {
            for (std::size_t i = 0; i < a->count; ++i) a->items[i].~T();
            a->~Array();
            ::operator delete(a);
        }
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
        for (;;) {
            Array* a = retired_.exchange(nullptr);
            if (!a) return;
            if (active_.load() == 0) {
                // The chain is ours alone now; an element's destructor may use the list again.
                while (a) {
                    Array* next = a->nextRetired;
                    Array::Free(a);
                    a = next;
                }
                return;
            }
            // Another operation began meanwhile and may have read one of them: keep them for
            // the guard that ends last. If that guard ended before they were back, it found
            // none of them, so take them again.
            Array* last = a;
            while (last->nextRetired) last = last->nextRetired;
            Push(a, last);
            if (active_.load() != 0) return;
        }
    }

    std::atomic<Array*> head_{nullptr};
    std::atomic<Array*> retired_{nullptr};
    std::atomic<int> active_{0};  // operations holding a guard
};

}  // namespace Engine
