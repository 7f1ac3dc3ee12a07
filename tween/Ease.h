// Easing: the 22 built-in curves (Ease), the evaluator interface game code may implement, the
// two built-in evaluators, and Evaluator, the owned value a value tween keeps: an ease is
// stored and called by value, curves and game evaluators through the interface. EaseCurve<E>
// is one curve, for code specialised per curve (VisitEase chooses it once).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/math/AnimationCurve.h"

namespace LumoTween {

enum class Ease : int32_t {
    Linear = 0, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
};

// percent: the clamped linear progress of the loop; time: elapsed within the loop; duration:
// the loop's length.
class IValueEvaluator {
public:
    virtual ~IValueEvaluator() = default;
    virtual float Evaluate(float percent, float time, float duration) const = 0;
};

class EaseEvaluator final : public IValueEvaluator {
public:
    constexpr explicit EaseEvaluator(Ease e = Ease::Linear) : ease(e) {}
    float Evaluate(float, float time, float duration) const override { return Evaluate(ease, time, duration); }

    // The curve at time of duration, from the raw time: some curves clamp it, others do not.
    // A duration of 0 counts as progress 1. Unknown values act as OutQuad.
    static float Evaluate(Ease easeType, float time, float duration);

    static const EaseEvaluator Default;  // Linear

    Ease ease;
};

// The curve at percent. Holds its own copy of the curve, so the tween never reads a curve
// its owner has since freed.
class AnimationCurveEvaluator final : public IValueEvaluator {
public:
    explicit AnimationCurveEvaluator(Engine::AnimationCurve c) : curve(std::move(c)) {}
    float Evaluate(float percent, float, float) const override { return curve.Evaluate(percent); }

    Engine::AnimationCurve curve;
};

// What a value tween evaluates with: an ease by value, or a shared immutable evaluator.
class Evaluator {
public:
    Evaluator() = default;
    Evaluator(const EaseEvaluator& e) : ease_(e.ease) {}
    Evaluator(Ease e) : ease_(e) {}
    template <class E>
        requires(std::is_base_of_v<IValueEvaluator, E> && !std::is_same_v<E, EaseEvaluator>)
    Evaluator(const E& e) : other_(std::make_shared<const E>(e)) {}

    float Evaluate(float percent, float time, float duration) const {
        return other_ ? other_->Evaluate(percent, time, duration) : EaseEvaluator::Evaluate(ease_, time, duration);
    }
    bool isEase() const { return !other_; }
    Ease ease() const { return ease_; }

private:
    Ease ease_ = Ease::Linear;
    std::shared_ptr<const IValueEvaluator> other_;
};

// ---- the curves (inline: a tween's step evaluates its ease in place) ----
namespace EaseMath {

inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kPi = 3.1415927f;

inline float Sin(float x) { return float(std::sin(double(x))); }
inline float Cos(float x) { return float(std::cos(double(x))); }
inline float Exp2(float x) { return float(std::pow(2.0, double(x))); }
// A negative argument (a time outside the loop) counts as 0 rather than giving NaN.
inline float Root(float x) { return std::sqrt(x < 0 ? 0.0f : x); }
inline float Pow3(float x) { return x * (x * x); }
inline float Pow4(float x) { return x * (x * (x * x)); }
inline float Pow5(float x) { return x * (x * (x * (x * x))); }

}  // namespace EaseMath

// The curve of E at time t of duration d. Unknown values act as OutQuad.
template <Ease E>
[[gnu::always_inline]] inline float EaseCurve(float t, float d) {
    using namespace EaseMath;
    if (d == 0) t = d = 1;  // a zero-length loop is over at once
    const float a = t / d;
    const float p = a < 0 ? 0 : (a < 1 ? a : 1);
    // The in-out curves' own time, computed only by them.
    struct Half {
        float c, u, v;
        bool first;
    };
    auto half = [t, d] {
        const float c = t / (d * 0.5f);
        return Half{c, c - 1, c - 2, c < 1};
    };
    if constexpr (E == Ease::Linear) {
        return p;
    } else if constexpr (E == Ease::InSine) {
        return 1 - Cos(p * kHalfPi);
    } else if constexpr (E == Ease::OutSine) {
        return Sin(p * kHalfPi);
    } else if constexpr (E == Ease::InOutSine) {
        return (Cos(p * kPi) - 1) * -0.5f;
    } else if constexpr (E == Ease::InQuad) {
        return p * p;
    } else if constexpr (E == Ease::InOutQuad) {
        const Half h = half();
        return h.first ? h.c * (h.c * 0.5f) : (h.u * (h.u - 2) - 1) * -0.5f;
    } else if constexpr (E == Ease::InCubic) {
        return Pow3(a);
    } else if constexpr (E == Ease::OutCubic) {
        return Pow3(p - 1) + 1;
    } else if constexpr (E == Ease::InOutCubic) {
        const Half h = half();
        return h.first ? 0.5f * Pow3(h.c) : (Pow3(h.v) + 2) * 0.5f;
    } else if constexpr (E == Ease::InQuart) {
        return Pow4(a);
    } else if constexpr (E == Ease::OutQuart) {
        return 1 - Pow4(p - 1);
    } else if constexpr (E == Ease::InOutQuart) {
        const Half h = half();
        return h.first ? 0.5f * Pow4(h.c) : (Pow4(h.v) - 2) * -0.5f;
    } else if constexpr (E == Ease::InQuint) {
        return Pow5(a);
    } else if constexpr (E == Ease::OutQuint) {
        return Pow5(p - 1) + 1;
    } else if constexpr (E == Ease::InOutQuint) {
        const Half h = half();
        return h.first ? 0.5f * Pow5(h.c) : (Pow5(h.v) + 2) * 0.5f;
    } else if constexpr (E == Ease::InExpo) {
        return t == 0 ? 0 : Exp2(10 * (p - 1));
    } else if constexpr (E == Ease::OutExpo) {
        return t == d ? 1 : 1 - Exp2(-10 * p);
    } else if constexpr (E == Ease::InOutExpo) {
        if (t == 0) return 0;
        if (t == d) return 1;
        const Half h = half();
        return h.first ? Exp2(10 * h.u) * 0.5f : (2 - Exp2(-10 * h.u)) * 0.5f;
    } else if constexpr (E == Ease::InCirc) {
        return 1 - Root(1 - a * a);
    } else if constexpr (E == Ease::OutCirc) {
        return Root(1 - (p - 1) * (p - 1));
    } else if constexpr (E == Ease::InOutCirc) {
        const Half h = half();
        return h.first ? (Root(1 - h.c * h.c) - 1) * -0.5f : (Root(1 - h.v * h.v) + 1) * 0.5f;
    } else {
        return a * (2 - a);
    }
}

// f(std::integral_constant<Ease, e>{}): code specialised per curve, chosen once. Unknown
// values act as OutQuad.
template <class F>
[[gnu::always_inline]] inline decltype(auto) VisitEase(Ease e, F&& f) {
    auto as = [&f]<Ease E>() -> decltype(auto) { return f(std::integral_constant<Ease, E>{}); };
    switch (e) {
    case Ease::Linear: return as.template operator()<Ease::Linear>();
    case Ease::InSine: return as.template operator()<Ease::InSine>();
    case Ease::OutSine: return as.template operator()<Ease::OutSine>();
    case Ease::InOutSine: return as.template operator()<Ease::InOutSine>();
    case Ease::InQuad: return as.template operator()<Ease::InQuad>();
    case Ease::OutQuad: break;
    case Ease::InOutQuad: return as.template operator()<Ease::InOutQuad>();
    case Ease::InCubic: return as.template operator()<Ease::InCubic>();
    case Ease::OutCubic: return as.template operator()<Ease::OutCubic>();
    case Ease::InOutCubic: return as.template operator()<Ease::InOutCubic>();
    case Ease::InQuart: return as.template operator()<Ease::InQuart>();
    case Ease::OutQuart: return as.template operator()<Ease::OutQuart>();
    case Ease::InOutQuart: return as.template operator()<Ease::InOutQuart>();
    case Ease::InQuint: return as.template operator()<Ease::InQuint>();
    case Ease::OutQuint: return as.template operator()<Ease::OutQuint>();
    case Ease::InOutQuint: return as.template operator()<Ease::InOutQuint>();
    case Ease::InExpo: return as.template operator()<Ease::InExpo>();
    case Ease::OutExpo: return as.template operator()<Ease::OutExpo>();
    case Ease::InOutExpo: return as.template operator()<Ease::InOutExpo>();
    case Ease::InCirc: return as.template operator()<Ease::InCirc>();
    case Ease::OutCirc: return as.template operator()<Ease::OutCirc>();
    case Ease::InOutCirc: return as.template operator()<Ease::InOutCirc>();
    }
    return as.template operator()<Ease::OutQuad>();
}

inline float EaseEvaluator::Evaluate(Ease easeType, float t, float d) {
    return VisitEase(easeType, [t, d](auto e) { return EaseCurve<e.value>(t, d); });
}

}  // namespace LumoTween
