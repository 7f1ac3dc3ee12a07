// The process's one OpenAL output: the default sound device, or OpenAL Soft's loopback device.
// A machine without a sound device (headless, CI) falls back to the loopback device, which is
// then rendered (and discarded) as the clock runs, so sources start, advance and finish as on a
// real card. Tests open the loopback device themselves and render exactly the frames they want.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

enum class AudioOutput {
    Closed,
    Device,          // the default sound device
    Loopback,        // rendered only by RenderLoopback (tests)
    ClockLoopback,   // no sound device: rendered and discarded as real time passes
};

class AudioDevice {
public:
    static constexpr int kLoopbackFrequency = 48000;

    // ---- opening
    // Opens the output on first use: the default device, or else the clock-rendered loopback
    // device. False only when OpenAL has no usable output at all (the reason goes to the console).
    static bool Ensure();
    // Closes any open output and opens the loopback device for explicit rendering.
    static bool OpenLoopback(int frequency = kLoopbackFrequency);
    // Stops every source, frees every buffer and closes the device; resets state for tests.
    static void Close();

    // ---- state
    static AudioOutput Output();
    static int Frequency();  // 0 when closed
    // Grows on every open: buffers and sources made for an older device are made again.
    static std::uint32_t Generation();

    // ---- loopback
    // Mixes `frames` stereo frames and returns them interleaved (left, right) as floats.
    // Empty unless the output is the loopback device.
    static std::vector<float> RenderLoopback(int frames);

    // ClockLoopback: renders the frames due since the last call (Time::realtimeSinceStartup),
    // at most one second's worth, so a long stall does not mix minutes of audio at once.
    // Sources call it before each operation; other outputs: nothing.
    static void Sync();
};

}  // namespace Engine
