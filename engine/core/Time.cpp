/*
 * Turns clock readings into frame deltas and fixed steps. BeginFrame measures the time since
 * lastFrame, scales it and adds it to fixedAccumulated, which TakeFixedStep then spends one step
 * per call until it returns false. Elapsed times are differences from startup and lastFrame, so
 * these two marks are shifted whenever the readings jump to another clock; manual mode instead
 * starts its reading at lastFrame.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace Engine {
namespace {

// Fixed steps catch up at most this much scaled time per frame, so one long frame
// cannot start a spiral of ever longer frames.
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct State {
    double (*clock)() = nullptr;
    bool manual = false;
    double manualNow = 0;
    double startup = 0;
    double lastFrame = 0;

    float delta = 0;
    float unscaledDelta = 0;
    double time = 0;
    int frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulated = 0;

    float timeScale = 1;
    float fixedDelta = 0.02f;
    int targetFrameRate = -1;
};

State& state() {
    static State s = [] {
        State init;
        init.startup = init.lastFrame = SteadyNow();
        return init;
    }();
    return s;
}

}  // namespace

double Time::Now() {
    const State& s = state();
    if (s.manual) return s.manualNow;
    return s.clock != nullptr ? s.clock() : SteadyNow();
}

float Time::deltaTime() { return state().inFixedStep ? state().fixedDelta : state().delta; }
float Time::unscaledDeltaTime() { return state().unscaledDelta; }
float Time::time() { return float(state().time); }
int Time::frameCount() { return state().frameCount; }
float Time::realtimeSinceStartup() { return float(Now() - state().startup); }

float Time::timeScale() { return state().timeScale; }
void Time::timeScale(float value) { state().timeScale = std::max(value, 0.0f); }
float Time::fixedDeltaTime() { return state().fixedDelta; }
// The floor keeps the fixed step loop finite: a step of 0 would never use up fixedAccumulated, and
// TakeFixedStep would keep returning true.
void Time::fixedDeltaTime(float value) { state().fixedDelta = std::max(value, 0.0001f); }
int Time::targetFrameRate() { return state().targetFrameRate; }
void Time::targetFrameRate(int value) { state().targetFrameRate = value; }

void Time::UseManualClock(bool manual) {
    State& s = state();
    if (s.manual == manual) return;
    if (manual) {
        // Start from the last frame mark, so the next delta is exactly what is advanced.
        s.manualNow = s.lastFrame;
        s.manual = true;
    } else {
        double from = s.manualNow;
        s.manual = false;
        // manual is already false, so Now() reads the running clock. With a manual reading of 5, a
        // clock at 12 and startup at 2, the offset is 7 and startup becomes 9: 3 seconds have
        // passed both before and after the switch.
        double offset = Now() - from;  // carry on from the manual reading
        s.startup += offset;
        s.lastFrame += offset;
    }
}

bool Time::manualClock() { return state().manual; }

void Time::AdvanceClock(double seconds) {
    if (seconds > 0) state().manualNow += seconds;
}

void Time::SetClock(double (*now)()) {
    State& s = state();
    double before = Now();
    s.clock = now;
    // In manual mode both readings are manualNow, so there is no jump to correct;
    // UseManualClock(false) makes the shift once the new clock is actually read.
    if (!s.manual) {
        double offset = Now() - before;
        s.startup += offset;
        s.lastFrame += offset;
    }
}

void Time::Reset() {
    State& s = state();
    s = State{};
    s.startup = s.lastFrame = SteadyNow();
}

void Time::BeginFrame() {
    State& s = state();
    double now = Now();
    // A clock that steps backwards gives a delta of 0, not a negative one.
    s.unscaledDelta = float(std::max(0.0, now - s.lastFrame));
    s.lastFrame = now;
    s.delta = s.unscaledDelta * s.timeScale;
    s.time += s.delta;
    ++s.frameCount;
    // Only the fixed steps are capped; delta and time keep the full length. A 1 second frame adds
    // about 0.333, which gives 16 steps of 0.02 and leaves about 0.013 for the next frame.
    s.fixedAccumulated += std::min(double(s.delta), kMaxFixedCatchUp);
}

void Time::SetInFixedStep(bool value) { state().inFixedStep = value; }

bool Time::TakeFixedStep() {
    State& s = state();
    // The small tolerance keeps float deltas such as 0.04 from losing a step to rounding.
    if (s.fixedAccumulated + 1e-6 < s.fixedDelta) return false;
    // The tolerance can leave this slightly below zero; the debt carries over, so no time is
    // gained.
    s.fixedAccumulated -= s.fixedDelta;
    return true;
}

}  // namespace Engine
