// Time: frame timing read by components. Values change once per frame, at the start
// of Host::Frame. The clock is the steady clock unless a test takes manual control.
#pragma once

namespace Engine {

class Time {
public:
    // ---- per frame (seconds)
    static float deltaTime();          // scaled; fixedDeltaTime inside FixedUpdate
    static float unscaledDeltaTime();
    static float time();               // scaled time at the start of the frame
    static int frameCount();           // frames started so far
    static float realtimeSinceStartup();  // live clock reading since startup (or the last Reset)

    // ---- settings
    static float timeScale();
    static void timeScale(float value);  // negative values are taken as 0
    static float fixedDeltaTime();
    static void fixedDeltaTime(float value);  // values below 0.0001 are taken as 0.0001
    static int targetFrameRate();             // -1: the platform default
    static void targetFrameRate(int value);

    // ---- clock control
    // Manual clock: time stands still until AdvanceClock; the next frame's delta is the
    // time advanced since the previous frame.
    static void UseManualClock(bool manual);
    static bool manualClock();
    static void AdvanceClock(double seconds);
    // Any clock as seconds; null goes back to the steady clock.
    static void SetClock(double (*now)());

    static void Reset();  // defaults, steady clock, counters at 0

private:
    friend class Host;
    static double Now();
    static void BeginFrame();               // computes the frame's deltas
    static void SetInFixedStep(bool value);
    static bool TakeFixedStep();            // true while a fixed step is due this frame
};

}  // namespace Engine
