// Vector2: a plain 2D float vector. == is approximate (squared distance below 1e-10),
// as game code compares positions; use Equals for exact comparison.
#pragma once

#include <cmath>

namespace Engine {

// A value type whose operations return new vectors, apart from the compound assignments. Lengths
// and distances are built on sqrMagnitude, which also drives the approximate comparison, and Lerp
// is LerpUnclamped with its factor limited first. Operations that need a square root are not
// constexpr; the rest can be used in constant expressions.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-5 or less yields zero instead of a direction, which avoids dividing by
    // zero. Callers that need a unit vector must handle that result.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : zero();
    }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
    // t outside 0..1 extrapolates along the line. At t = 1 rounding can miss b: from 1e8 to 1 the
    // float difference rounds to -1e8, so the result is 0.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Limits t to 0..1 first, so the result does not run past either end.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Works per component, so the result may be neither input: Min of (1, 5) and (3, 2) is (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }

    constexpr bool Equals(Vector2 o) const { return x == o.x && y == o.y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Has no check for zero; dividing by 0 gives infinities or NaN under IEEE floats.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares squares to avoid the root. An offset of (6e-6, 6e-6) gives 7.2e-11 and is equal;
    // (8e-6, 8e-6) gives 1.28e-10 and is not. Closeness does not chain: a == b and b == c do not
    // imply a == c, so it is unsuited to hash keys.
    constexpr bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
};

// Lets the scalar stand on the left by forwarding to the member operator.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace Engine
