// AnimationCurve: a keyframed function of one float. Keys carry tangents and are joined by
// cubic Hermite segments; outside the keys' time range the wrap modes repeat or hold the curve.
#pragma once

#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0, value = 0;
    float inTangent = 0, outTangent = 0;  // slopes arriving at and leaving the key

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

enum class WrapMode : int { Clamp = 0, Loop = 1, PingPong = 2 };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted by time, stable for equal times

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // 0 without keys, the key's value with one; otherwise the curve at time, wrapped by
    // preWrapMode before the first key and by postWrapMode after the last.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void keys(std::vector<Keyframe> keys);
    int AddKey(Keyframe key);  // the new key's index
    int length() const { return int(keys_.size()); }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
