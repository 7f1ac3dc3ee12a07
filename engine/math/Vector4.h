// Vector4: a plain 4D float vector (margins, paddings, packed values). == is approximate
// (squared distance below 1e-10); use Equals for exact comparison.
#pragma once

#include <cmath>

namespace Engine {

// Treats its four components alike: w enters lengths, dot products and arithmetic like the others
// and gets no homogeneous-coordinate handling. Clamped interpolation forwards to the unclamped
// form, and comparison measures the squared length of the difference. Color relies on this
// comparison for its own ==, so changing the tolerance here changes color equality too.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    // Omitted trailing components become 0, w included; Color's constructor defaults its last one
    // to 1 instead.
    constexpr Vector4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    // Limits t to 0..1 before blending; LerpUnclamped is the one to call for extrapolation.
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }

    // Exact per component, though 0 and -0 still count as equal.
    constexpr bool Equals(Vector4 o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    // All four differences share one tolerance. An offset of 6e-6 in two components sums to
    // 7.2e-11 and passes, but in all four it sums to 1.44e-10 and fails.
    constexpr bool operator==(Vector4 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
};

constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

}  // namespace Engine
