// ArrayBuffer<T>: the working copy of a tween's control points. Its capacity starts at 16 and
// doubles as needed, never shrinking, so a pooled buffer refills without allocating.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/pool/Pool.h"

namespace LumoTween {

// Component-wise equality with no tolerance (the engine's vector == is approximate).
template <class T>
bool ExactlyEqual(const T& a, const T& b) {
    if constexpr (requires { a.Equals(b); }) return a.Equals(b);
    else return a == b;
}

template <class T>
class ArrayBuffer {
public:
    ArrayBuffer() : values(16) {}

    int32_t Length() const { return length; }
    // Checks only the capacity; callers stay below Length.
    const T& operator[](int32_t i) const { return values.at(size_t(i)); }
    T& operator[](int32_t i) { return values.at(size_t(i)); }

    // Becomes a copy of points, in their order or reversed.
    void Read(std::span<const T> points, bool reverse = false) {
        length = int32_t(points.size());
        size_t cap = values.size();
        while (cap < size_t(length)) cap *= 2;
        if (cap != values.size()) values.resize(cap);
        for (int32_t i = 0; i < length; ++i) values[size_t(i)] = points[size_t(reverse ? length - 1 - i : i)];
    }

    // Whether the buffer holds points' first Length elements in their order (false when
    // points is shorter).
    bool IsSameArray(std::span<const T> points) const {
        if (points.size() < size_t(length)) return false;
        for (int32_t i = 0; i < length; ++i)
            if (!ExactlyEqual(values[size_t(i)], points[size_t(i)])) return false;
        return true;
    }

private:
    friend struct ArrayBufferTestAccess;
    int32_t capcity() const { return int32_t(values.size()); }

    std::vector<T> values;
    int32_t length = 0;
};

struct PoolTag;  // the package's pools
template <class T>
using ArrayBufferPool = Engine::StaticPool<Engine::SilentPool<ArrayBuffer<T>, PoolTag>>;

}  // namespace LumoTween
