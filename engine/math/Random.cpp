#include "engine/math/Random.h"

namespace Engine {
namespace {

struct State {
    uint32_t x, y, z, w;
};

State StateFrom(int32_t start) {
    // Spread the start value over four words; a state of all zeros would stick.
    State s;
    s.x = uint32_t(start);
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}

State state = StateFrom(0);

}  // namespace

void Random::InitState(int32_t start) { state = StateFrom(start); }

uint32_t Random::NextUInt() {
    uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

float Random::value() {
    // 23 random bits over 2^23 - 1 steps, so both ends are reachable.
    return float(NextUInt() & 0x7FFFFFu) / float(0x7FFFFFu);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int32_t Random::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    uint32_t span = uint32_t(int64_t(max) - int64_t(min));
    return int32_t(int64_t(min) + int64_t(NextUInt() % span));
}

}  // namespace Engine
