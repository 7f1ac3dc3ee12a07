// The process's one OpenAL output: the default sound device, or OpenAL Soft's loopback device.
// A machine without a sound device (headless, CI) falls back to the loopback device, which the
// frame loop then renders at the frame rate, so sources start, advance and finish as on a real card.
// Tests open the loopback device themselves and render exactly the frames they want.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

enum class AudioOutput {
    Closed,
    Device,          // the default sound device
    Loopback,        // rendered only by RenderLoopback (tests)
    FrameLoopback,   // no sound device: rendered and discarded by the frame loop
};

class AudioDevice {
public:
    static constexpr int kLoopbackFrequency = 48000;

    // ---- opening
    // Opens the output on first use: the default device, or the frame-rendered loopback device.
    // False only when OpenAL has no usable output at all (the reason goes to the console).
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

    // Frame loop step of the FrameLoopback output: renders `seconds` worth of frames.
    static void Advance(double seconds);
};

}  // namespace Engine
