// A comparable handler: one operation on one object, two words, no allocation.
// Two delegates are equal when they call the same operation on the same object, which is
// what removing a handler from an event list matches on.
#pragma once

#include <type_traits>

namespace Engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;

    // ---- binding ----
    // A free function or static member: Delegate<void()>::Bind<&Tick>().
    template <auto F>
    static Delegate Bind() {
        static_assert(std::is_invocable_r_v<R, decltype(F), A...>, "function does not match the signature");
        return Delegate(nullptr, [](void*, A... a) -> R { return F(static_cast<A&&>(a)...); });
    }

    // A member function on an object: Delegate<void()>::Bind<&Foo::Tick>(foo).
    template <auto M, class C>
    static Delegate Bind(C* obj) {
        static_assert(std::is_invocable_r_v<R, decltype(M), C*, A...>, "member does not match the signature");
        return Delegate(const_cast<std::remove_const_t<C>*>(obj), [](void* o, A... a) -> R {
            return (static_cast<C*>(o)->*M)(static_cast<A&&>(a)...);
        });
    }

    // ---- use ----
    R operator()(A... a) const { return stub_(obj_, static_cast<A&&>(a)...); }
    explicit operator bool() const { return stub_ != nullptr; }
    void* Target() const { return obj_; }

    bool operator==(const Delegate&) const = default;

private:
    using Stub = R (*)(void*, A...);
    Delegate(void* obj, Stub stub) : obj_(obj), stub_(stub) {}

    void* obj_ = nullptr;
    Stub stub_ = nullptr;
};

}  // namespace Engine
