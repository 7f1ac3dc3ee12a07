// Easing: the 22 built-in curves (Ease), the evaluator interface game code may implement, the
// two built-in evaluators, and Evaluator, the owned value a value tween keeps: an ease is
// stored and called by value, curves and game evaluators through the interface.
#pragma once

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

}  // namespace LumoTween
