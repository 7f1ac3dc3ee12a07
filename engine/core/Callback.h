// Callback<R(A...)>: an owning, move-only callable. Callables of up to InlineSize bytes (a
// lambda capturing a few pointers or numbers) live inside the object and allocate nothing;
// larger ones live in one heap block. An empty callback (none) is false and must not be called.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    static constexpr std::size_t InlineSize = 32;

    Callback() = default;
    Callback(std::nullptr_t) {}

    // A callable that tests false (a null function pointer, an empty delegate) gives none.
    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, Callback> && std::is_invocable_r_v<R, D&, A...>)
    Callback(F&& f) {
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(f)) return;
        }
        if constexpr (Fits<D>) {
            new (buf_) D(std::forward<F>(f));
            ops_ = &InlineOps<D>;
        } else {
            *reinterpret_cast<D**>(buf_) = new D(std::forward<F>(f));
            ops_ = &HeapOps<D>;
        }
    }

    Callback(Callback&& o) noexcept : ops_(o.ops_) {
        if (ops_) ops_->move(o.buf_, buf_);
        o.ops_ = nullptr;
    }
    Callback& operator=(Callback&& o) noexcept {
        if (this != &o) {
            Reset();
            ops_ = o.ops_;
            if (ops_) ops_->move(o.buf_, buf_);
            o.ops_ = nullptr;
        }
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    R operator()(A... a) const { return ops_->call(const_cast<unsigned char*>(buf_), static_cast<A&&>(a)...); }
    explicit operator bool() const { return ops_ != nullptr; }

    void Reset() {
        if (ops_) ops_->destroy(buf_);
        ops_ = nullptr;
    }

private:
    struct Ops {
        R (*call)(void*, A&&...);
        void (*move)(void* from, void* to) noexcept;
        void (*destroy)(void*) noexcept;
    };

    template <class D>
    static constexpr bool Fits = sizeof(D) <= InlineSize && alignof(D) <= alignof(std::max_align_t) &&
                                 std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static constexpr Ops InlineOps = {
        [](void* p, A&&... a) -> R { return (*static_cast<D*>(p))(static_cast<A&&>(a)...); },
        [](void* from, void* to) noexcept {
            new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* p) noexcept { static_cast<D*>(p)->~D(); },
    };

    template <class D>
    static constexpr Ops HeapOps = {
        [](void* p, A&&... a) -> R { return (**static_cast<D**>(p))(static_cast<A&&>(a)...); },
        [](void* from, void* to) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
        [](void* p) noexcept { delete *static_cast<D**>(p); },
    };

    alignas(std::max_align_t) unsigned char buf_[InlineSize];
    const Ops* ops_ = nullptr;
};

}  // namespace Engine
