// Vector3: a plain 3D float vector. == is approximate (squared distance below 1e-10);
// use Equals for exact comparison.
#pragma once

#include <cmath>

#include "engine/math/Vector2.h"

namespace Engine {

// Extends the 2D vector with z and follows the same scheme: lengths come from sqrMagnitude,
// clamped interpolation forwards to the unclamped form, and comparison tests the squared length of
// a difference. A Vector2 converts to it silently with z = 0, so 2D values can be passed wherever
// a Vector3 is taken. The way back must be spelled out.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Explicit because it discards z.
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Uses the same cut-off as Vector2: a length of 1e-5 or less gives zero, so the result is
    // either about unit length or exactly zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The result is perpendicular to both inputs, and swapping them flips its sign. right() x up()
    // gives (0, 0, 1), which is forward(); up() x right() gives (0, 0, -1). Parallel inputs give
    // zero, up to rounding, so check the length before using the result as a direction.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Factors below 0 or above 1 extrapolate: from x = 2 to x = 6, t = 1.5 gives 8.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // The factor is limited to 0..1 here, so t = 1.5 in the same case gives 6.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    // Multiplies component by component and returns a vector, unlike Dot, which sums the products
    // into one number.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    // Has no tolerance, so values reached by different arithmetic may differ here yet match with
    // ==. A NaN component makes it false even against itself.
    constexpr bool Equals(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // The tolerance is an absolute distance of about 1e-5, whatever the size of the vectors. For
    // large coordinates neighbouring floats are further apart than that, so the test is then
    // effectively exact.
    constexpr bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace Engine
