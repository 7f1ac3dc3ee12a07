// Ref<T>: a generation-checked handle to an engine object. It reads as none as
// soon as the object is destroyed, and never dangles.
//
// T may be incomplete where a Ref<T> is declared (a class holding a handle to itself).
// Equality and hashing are by identity (slot + generation): two handles to the same
// object stay equal after it is destroyed. Test liveness with bool / Get().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {  // a destroyed object gives none
        if (obj != nullptr && !obj->destroyed()) {
            index_ = obj->slotIndex();
            generation_ = obj->slotGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : index_(other.slotIndex()), generation_(other.slotGeneration()) {}

    // The object, or null once it is destroyed.
    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs an engine object type");
        return generation_ == 0 ? nullptr : static_cast<T*>(ResolveObject(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The object as U when it is alive and is a U; otherwise none.
    template <class U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    void Reset() { index_ = 0; generation_ = 0; }

    uint32_t slotIndex() const { return index_; }
    uint32_t slotGeneration() const { return generation_; }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return index_ == other.slotIndex() && generation_ == other.slotGeneration();
    }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0: none
};

}  // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
    size_t operator()(const Engine::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>()((uint64_t(r.slotGeneration()) << 32) | r.slotIndex());
    }
};
