/*
 * Evaluates a curve through time-sorted keys with cubic Hermite interpolation. A time outside the
 * keys is first wrapped or clamped into their range, then the keys on either side are found by
 * binary search and blended. The search relies on keys_ being sorted, which both the bulk setter
 * and the single insert maintain.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

bool Earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// time mapped into [start, start + length] by the wrap mode.
float Wrap(float time, float start, float length, WrapMode mode) {
    if (mode == WrapMode::Clamp || !(length > 0)) return std::clamp(time, start, start + length);
    if (mode == WrapMode::Loop) {
        // fmod keeps the sign of its first argument: with start 0 and length 2, time -0.5 gives
        // -0.5, which is moved up to 1.5.
        float m = std::fmod(time - start, length);
        if (m < 0) m += length;
        return start + m;
    }
    // Out and back take two lengths: with start 0 and length 2, time 3 folds to 2 * 2 - 3 = 1.
    float m = std::fmod(time - start, 2 * length);
    if (m < 0) m += 2 * length;
    return start + (m > length ? 2 * length - m : m);
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
    float span = b.time - a.time;
    if (!(span > 0)) return b.value;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so span scales them to the 0 to 1 range of s.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { this->keys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float slope = timeEnd == timeStart ? 0 : (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

void AnimationCurve::keys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), Earlier);
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(Keyframe key) {
    // Goes after keys of equal time, so the last one added decides the value at that time.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, Earlier);
    auto inserted = keys_.insert(at, key);
    return int(inserted - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1) return keys_[0].value;
    const float start = keys_.front().time, end = keys_.back().time;
    if (std::isnan(time)) return time;
    if (time < start) time = Wrap(time, start, end - start, preWrapMode);
    else if (time > end) time = Wrap(time, start, end - start, postWrapMode);
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys_.end()) return keys_.back().value;
    if (next == keys_.begin()) return keys_.front().value;
    return Hermite(*(next - 1), *next, time);
}

}  // namespace Engine
