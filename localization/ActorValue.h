// ActorValue.h - what a table needs to know about its value type: the zero value that a
// lookup yields when nothing is stored, and the equality that reverse lookups use.
//
// Equality is the type's own: texts by content, numbers by value with NaN equal to NaN,
// colours component by component the same way, engine objects by identity. A stored none
// (an empty text, a missing or destroyed object) matches nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace LumoLocalization {

template <class Value>
struct ActorValue;

namespace detail {
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace detail

template <>
struct ActorValue<std::string> {
    static std::string Zero() { return {}; }
    static bool Equals(const std::string& stored, const std::string& value) {
        return !stored.empty() && stored == value;
    }
};

template <>
struct ActorValue<int32_t> {
    static int32_t Zero() { return 0; }
    static bool Equals(int32_t stored, int32_t value) { return stored == value; }
};

template <>
struct ActorValue<float> {
    static float Zero() { return 0; }
    static bool Equals(float stored, float value) { return detail::SameFloat(stored, value); }
};

template <>
struct ActorValue<Engine::Color> {
    static Engine::Color Zero() { return {0, 0, 0, 0}; }
    static bool Equals(const Engine::Color& s, const Engine::Color& v) {
        using detail::SameFloat;
        return SameFloat(s.r, v.r) && SameFloat(s.g, v.g) && SameFloat(s.b, v.b) && SameFloat(s.a, v.a);
    }
};

template <class T>
struct ActorValue<Engine::Ref<T>> {
    static Engine::Ref<T> Zero() { return {}; }
    static bool Equals(const Engine::Ref<T>& stored, const Engine::Ref<T>& value) {
        return stored.Get() != nullptr && stored == value;
    }
};

}  // namespace LumoLocalization
