// Color: linear RGBA floats, nominally 0..1. == is approximate like the vectors.
#pragma once

#include "engine/math/Vector4.h"

namespace Engine {

// Holds four independent channels and does its arithmetic on each of them alike, alpha included,
// without clamping, so sums and scaled colors can leave the nominal range. Approximate comparison
// goes through the conversion to Vector4 and uses that type's tolerance, while Equals compares the
// channels directly.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    // Leaves alpha at 0, the same as clear(), whereas the constructor below makes a color opaque
    // when alpha is left out.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Limits t to 0..1 before blending, so t = 1.5 gives the same result as t = 1. A NaN t fails
    // both tests and passes through.
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, t < 0 ? 0 : (t > 1 ? 1 : t)); }

    constexpr bool Equals(Color o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: white() * 0.5f has alpha 0.5, not 1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    // The tolerance covers all four channels together. A difference of 4e-6 in each sums to
    // 6.4e-11 and counts as equal; one step of 1/255 in a single channel does not.
    constexpr bool operator==(Color o) const { return Vector4(*this) == Vector4(o); }
};

}  // namespace Engine
