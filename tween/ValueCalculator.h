// Value calculators: the arithmetic that turns an eased progress into a value of one tweenable
// type. ValueCalculator<T>::Calculate is the one formula for every mode; the six calculator
// classes supply its per-type primitives. Everything is static and inline, so a tween's step
// calls the formula directly (no virtual call), and the weight arrays of Bezier sums are kept
// per T and per power-of-two size.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tween/ArrayBuffer.h"

namespace LumoTween {

enum class TweenType : int32_t { Normal = 0, Shake, Punch, Jump, Bezier, Array, WaitTime };

template <class T>
struct CalculatorOf;  // T -> its calculator class, for the six tweenable types

template <class T>
concept Tweenable = requires { typename CalculatorOf<T>::type; };

// floor(x) as an int32; 0 for NaN and for a value that no int32 holds.
inline int32_t FloorToInt32(float x) {
    const float f = std::floor(x);
    return f >= -2147483648.f && f < 2147483648.f ? int32_t(f) : 0;
}

struct JumpStep {
    int32_t count;
    float height;
};
struct ArraySegment {
    int32_t index;  // the segment starts at this point
    float fraction;
};

// ---- the shared formula ----
template <class T>
class ValueCalculator {
public:
    static constexpr float E = 2.7182817f;
    static constexpr float PI = 3.1415927f;

    // points may be none: it then counts as empty.
    static T Calculate(TweenType mode, const T& start, const T& end, float percent, const T& srcValue, float srcPercent,
                       bool snap, const T& strength, int32_t frequency, float dampingRatio, int32_t jumpCount,
                       float jumpDamping, const ArrayBuffer<T>* points) {
        using C = typename CalculatorOf<T>::type;
        T base;
        if (mode == TweenType::Bezier || mode == TweenType::Array) base = PathValue(mode, percent, points);
        else base = C::Lerp(start, end, percent);
        T v = C::Lerp(srcValue, base, srcPercent);
        if (mode == TweenType::Shake || mode == TweenType::Punch) {
            T s = C::Multi(strength, EvaluateStrength(frequency, dampingRatio, percent));
            v = mode == TweenType::Punch ? C::Add(v, s) : C::Add(v, C::RangeValue(C::Multi(s, percent)));
        } else if (mode == TweenType::Jump) {
            JumpStep jump = EvaluateJump(jumpCount, percent);
            T js = strength;
            for (int32_t i = 0; i < jump.count; ++i) js = C::Dev(js, jumpDamping);
            v = C::Add(v, C::Multi(js, jump.height));
        }
        return snap ? C::Snap(v) : v;
    }

    // -1 or 0: the engine's integer range is half-open.
    static float Range() { return float(Engine::Random::Range(int32_t(-1), int32_t(1))); }

    static float EvaluateStrength(int32_t frequency, float dampingRatio, float t) {
        if (t == 1 || t == 0) return 0;
        float f = float(frequency);
        return std::cos(((f - 0.5f) * PI) * t) * std::pow(E, ((f * dampingRatio) / -6.2831855f) * t);
    }

    // A progress whose count no int32 holds (NaN, infinities) counts no division.
    static JumpStep EvaluateJump(int32_t jumpCount, float percent) {
        if (percent == 0 || percent == 1) return {0, 0};
        float m = float(jumpCount);
        float s = 1 / m;
        float x = std::fmod(percent, s) * m - 0.5f;
        return {FloorToInt32(percent / s), (x * x) * -4 + 1};
    }

    // The Bernstein weights of degree length - 1 in a shared array of at least length entries.
    // When (1 - percent)^(length - 1) is no normal float the forward recurrence would lose
    // every weight, so they are then built from the other end.
    static std::vector<float>& EvaluateBezier(float percent, int32_t length) {
        std::vector<float>& w = AllocateArray(length);
        const int32_t m = length - 1;
        w[0] = std::pow(1 - percent, float(m));
        if (length < 2) return w;
        if (std::fabs(w[0]) >= FLT_MIN || percent == 0) {
            float r = percent / (1 - percent);
            for (int32_t i = 0; i < m; ++i) w[size_t(i + 1)] = ((w[size_t(i)] * r) * float(m - i)) / float(i + 1);
        } else {
            float r = (1 - percent) / percent;
            w[size_t(m)] = std::pow(percent, float(m));
            for (int32_t j = m; j > 0; --j) w[size_t(j - 1)] = ((w[size_t(j)] * r) * float(j)) / float(m - j + 1);
        }
        return w;
    }

    // The segment of a path of length points at percent; length >= 2 and percent in [0, 1).
    static ArraySegment EvaluateArray(float percent, int32_t length) {
        float x = float(length - 1) * percent;
        int32_t i = FloorToInt32(x);
        return {i, x - float(i)};
    }

    // A weight array of at least length entries (16, 32, 64, ...), shared by every tween of T.
    static std::vector<float>& AllocateArray(int32_t length) {
        size_t size = 16, slot = 0;
        while (size < size_t(length)) size *= 2, ++slot;
        std::vector<float>& w = arrays()[slot];
        if (w.empty()) w.resize(size);
        return w;
    }

private:
    // Reads no point outside the buffer: none gives the zero value, one gives that point, and
    // an array progress outside [0, 1] gives the first or the last point.
    static T PathValue(TweenType mode, float percent, const ArrayBuffer<T>* points) {
        using C = typename CalculatorOf<T>::type;
        const int32_t n = points ? points->Length() : 0;
        if (n == 0) return T{};
        const ArrayBuffer<T>& pts = *points;
        if (percent == 1 || n == 1) return pts[n - 1];
        if (mode == TweenType::Array) {
            if (!(percent >= 0)) return pts[0];
            if (percent > 1) return pts[n - 1];
            ArraySegment seg = EvaluateArray(percent, n);
            return C::Lerp(pts[seg.index], pts[seg.index + 1], seg.fraction);
        }
        const std::vector<float>& w = EvaluateBezier(percent, n);
        T base{};
        for (int32_t i = 0; i < n; ++i) base = C::Add(base, C::Multi(pts[i], w[size_t(i)]));
        return base;
    }

    static std::array<std::vector<float>, 32>& arrays() {
        static std::array<std::vector<float>, 32> cache;
        return cache;
    }
};

// ---- per-type primitives ----
// Snap: round half to even in double; a value that does not fit an int32 (or NaN) stays as it is.
inline float SnapComponent(float x) {
    double r = std::nearbyint(double(x));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return x;
    return float(int32_t(r));
}
inline float ClampPercent(float t) { return t < 0 ? 0 : (t < 1 ? t : 1); }

class ValueCalculator_Float final : public ValueCalculator<float> {
public:
    static float Snap(float v) { return SnapComponent(v); }
    static float Lerp(float s, float e, float t) { return (e - s) * ClampPercent(t) + s; }
    static float Minus(float a, float b) { return a - b; }
    static float Add(float a, float b) { return a + b; }
    static float Dev(float v, float d) { return v / d; }
    static float Multi(float v, float d) { return v * d; }
    static float MultiStrength(float s, float v) { return s * v; }
    static float RangeValue(float v) { return v * Range(); }
};

class ValueCalculator_Vector2 final : public ValueCalculator<Engine::Vector2> {
    using V = Engine::Vector2;
public:
    static V Snap(V v) { return {SnapComponent(v.x), SnapComponent(v.y)}; }
    static V Lerp(V s, V e, float t) { t = ClampPercent(t); return {s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t}; }
    static V Minus(V a, V b) { return {a.x - b.x, a.y - b.y}; }
    static V Add(V a, V b) { return {a.x + b.x, a.y + b.y}; }
    static V Dev(V v, float d) { return {v.x / d, v.y / d}; }
    static V Multi(V v, float d) { return {v.x * d, v.y * d}; }
    static V MultiStrength(V s, V v) { return {s.x * v.x, s.y * v.y}; }
    static V RangeValue(V v) {
        float x = v.x * Range();
        return {x, v.y * Range()};
    }
};

class ValueCalculator_Vector3 final : public ValueCalculator<Engine::Vector3> {
    using V = Engine::Vector3;
public:
    static V Snap(V v) { return {SnapComponent(v.x), SnapComponent(v.y), SnapComponent(v.z)}; }
    static V Lerp(V s, V e, float t) {
        t = ClampPercent(t);
        return {s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t};
    }
    static V Minus(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static V Add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static V Dev(V v, float d) { return {v.x / d, v.y / d, v.z / d}; }
    static V Multi(V v, float d) { return {v.x * d, v.y * d, v.z * d}; }
    static V MultiStrength(V s, V v) { return {s.x * v.x, s.y * v.y, s.z * v.z}; }
    static V RangeValue(V v) {
        float x = v.x * Range();
        float y = v.y * Range();
        return {x, y, v.z * Range()};
    }
};

// Vector4, Color and Rect: four float components in declared order.
template <class V, float V::*A, float V::*B, float V::*C, float V::*D>
class FourComponents {
    static V Make(float a, float b, float c, float d) {
        V v;
        v.*A = a, v.*B = b, v.*C = c, v.*D = d;
        return v;
    }
    template <class F>
    static V Map(const V& v, F f) { return Make(f(v.*A), f(v.*B), f(v.*C), f(v.*D)); }
    template <class F>
    static V Zip(const V& x, const V& y, F f) { return Make(f(x.*A, y.*A), f(x.*B, y.*B), f(x.*C, y.*C), f(x.*D, y.*D)); }

public:
    static V Snap(const V& v) { return Map(v, SnapComponent); }
    static V Lerp(const V& s, const V& e, float t) {
        t = ClampPercent(t);
        return Zip(s, e, [t](float a, float b) { return a + (b - a) * t; });
    }
    static V Minus(const V& a, const V& b) { return Zip(a, b, [](float x, float y) { return x - y; }); }
    static V Add(const V& a, const V& b) { return Zip(a, b, [](float x, float y) { return x + y; }); }
    static V Dev(const V& v, float d) { return Map(v, [d](float x) { return x / d; }); }
    static V Multi(const V& v, float d) { return Map(v, [d](float x) { return x * d; }); }
    static V MultiStrength(const V& s, const V& v) { return Zip(s, v, [](float x, float y) { return x * y; }); }
    static V RangeValue(const V& v) {
        float a = v.*A * ValueCalculator<V>::Range();
        float b = v.*B * ValueCalculator<V>::Range();
        float c = v.*C * ValueCalculator<V>::Range();
        return Make(a, b, c, v.*D * ValueCalculator<V>::Range());
    }
};

class ValueCalculator_Vector4 final
    : public ValueCalculator<Engine::Vector4>,
      public FourComponents<Engine::Vector4, &Engine::Vector4::x, &Engine::Vector4::y, &Engine::Vector4::z, &Engine::Vector4::w> {
public:
    using FourComponents::Snap, FourComponents::Lerp, FourComponents::Minus, FourComponents::Add;
    using FourComponents::Dev, FourComponents::Multi, FourComponents::MultiStrength, FourComponents::RangeValue;
};
class ValueCalculator_Color final
    : public ValueCalculator<Engine::Color>,
      public FourComponents<Engine::Color, &Engine::Color::r, &Engine::Color::g, &Engine::Color::b, &Engine::Color::a> {
public:
    using FourComponents::Snap, FourComponents::Lerp, FourComponents::Minus, FourComponents::Add;
    using FourComponents::Dev, FourComponents::Multi, FourComponents::MultiStrength, FourComponents::RangeValue;
};
class ValueCalculator_Rect final
    : public ValueCalculator<Engine::Rect>,
      public FourComponents<Engine::Rect, &Engine::Rect::x, &Engine::Rect::y, &Engine::Rect::width, &Engine::Rect::height> {
public:
    using FourComponents::Snap, FourComponents::Lerp, FourComponents::Minus, FourComponents::Add;
    using FourComponents::Dev, FourComponents::Multi, FourComponents::MultiStrength, FourComponents::RangeValue;
};

template <> struct CalculatorOf<float> { using type = ValueCalculator_Float; };
template <> struct CalculatorOf<Engine::Vector2> { using type = ValueCalculator_Vector2; };
template <> struct CalculatorOf<Engine::Vector3> { using type = ValueCalculator_Vector3; };
template <> struct CalculatorOf<Engine::Vector4> { using type = ValueCalculator_Vector4; };
template <> struct CalculatorOf<Engine::Color> { using type = ValueCalculator_Color; };
template <> struct CalculatorOf<Engine::Rect> { using type = ValueCalculator_Rect; };

}  // namespace LumoTween
