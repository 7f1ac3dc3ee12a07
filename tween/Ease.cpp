#include "tween/Ease.h"

#include <cmath>

namespace LumoTween {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

float Sin(float x) { return float(std::sin(double(x))); }
float Cos(float x) { return float(std::cos(double(x))); }
float Exp2(float x) { return float(std::pow(2.0, double(x))); }
// A negative argument (a time outside the loop) counts as 0 rather than giving NaN.
float Root(float x) { return std::sqrt(x < 0 ? 0.0f : x); }
float Pow3(float x) { return x * (x * x); }
float Pow4(float x) { return x * (x * (x * x)); }
float Pow5(float x) { return x * (x * (x * (x * x))); }

}  // namespace

const EaseEvaluator EaseEvaluator::Default{Ease::Linear};

float EaseEvaluator::Evaluate(Ease easeType, float t, float d) {
    if (d == 0) t = d = 1;  // a zero-length loop is over at once
    const float a = t / d;
    const float p = a < 0 ? 0 : (a < 1 ? a : 1);
    const float c = t / (d * 0.5f);
    const float u = c - 1, v = c - 2;
    const bool firstHalf = c < 1;
    switch (easeType) {
    case Ease::Linear: return p;
    case Ease::InSine: return 1 - Cos(p * kHalfPi);
    case Ease::OutSine: return Sin(p * kHalfPi);
    case Ease::InOutSine: return (Cos(p * kPi) - 1) * -0.5f;
    case Ease::InQuad: return p * p;
    case Ease::OutQuad: break;
    case Ease::InOutQuad: return firstHalf ? c * (c * 0.5f) : (u * (u - 2) - 1) * -0.5f;
    case Ease::InCubic: return Pow3(a);
    case Ease::OutCubic: return Pow3(p - 1) + 1;
    case Ease::InOutCubic: return firstHalf ? 0.5f * Pow3(c) : (Pow3(v) + 2) * 0.5f;
    case Ease::InQuart: return Pow4(a);
    case Ease::OutQuart: return 1 - Pow4(p - 1);
    case Ease::InOutQuart: return firstHalf ? 0.5f * Pow4(c) : (Pow4(v) - 2) * -0.5f;
    case Ease::InQuint: return Pow5(a);
    case Ease::OutQuint: return Pow5(p - 1) + 1;
    case Ease::InOutQuint: return firstHalf ? 0.5f * Pow5(c) : (Pow5(v) + 2) * 0.5f;
    case Ease::InExpo: return t == 0 ? 0 : Exp2(10 * (p - 1));
    case Ease::OutExpo: return t == d ? 1 : 1 - Exp2(-10 * p);
    case Ease::InOutExpo:
        if (t == 0) return 0;
        if (t == d) return 1;
        return firstHalf ? Exp2(10 * u) * 0.5f : (2 - Exp2(-10 * u)) * 0.5f;
    case Ease::InCirc: return 1 - Root(1 - a * a);
    case Ease::OutCirc: return Root(1 - (p - 1) * (p - 1));
    case Ease::InOutCirc: return firstHalf ? (Root(1 - c * c) - 1) * -0.5f : (Root(1 - v * v) + 1) * 0.5f;
    }
    return a * (2 - a);
}

}  // namespace LumoTween
