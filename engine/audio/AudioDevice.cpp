/*
 * Holds one process-wide OpenAL device and context and decides which kind of output they drive.
 * Ensure tries the sound device, then the loopback device; both routes end in MakeCurrent, which
 * fills the shared state and raises the generation that clips and sources compare with their own.
 * In clock-driven mode nothing is mixed unless Sync is called, while the explicit loopback mixes
 * only in RenderLoopback. A total failure is remembered until Close.
 */
#define AL_ALEXT_PROTOTYPES
#include "engine/audio/AudioDevice.h"

#include "engine/core/Console.h"
#include "engine/core/Time.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

namespace Engine {

namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioOutput output = AudioOutput::Closed;
    int frequency = 0;
    std::uint32_t generation = 0;
    bool failed = false;           // no output could be opened; not retried until Close
    double lastSync = 0;           // ClockLoopback: clock reading of the last render
    double pendingFrames = 0;      // ClockLoopback: fraction of a frame carried to the next render
    std::vector<float> scratch;    // ClockLoopback: kept across renders
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

// Takes over device: it is kept in the state on success and closed on failure, so callers must not
// use it after a false result.
bool MakeCurrent(ALCdevice* device, const ALCint* attrs, AudioOutput output, int frequency) {
    DeviceState& s = State();
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    s.device = device;
    s.context = context;
    s.output = output;
    s.frequency = frequency;
    // Starting the clock here keeps time that passed before the open from being rendered as due
    // audio.
    s.lastSync = Time::realtimeSinceStartup();
    s.pendingFrames = 0;
    ++s.generation;
    return true;
}

bool OpenLoopbackDevice(int frequency, AudioOutput output) {
    if (frequency <= 0) return false;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return false;
    if (!alcIsRenderFormatSupportedSOFT(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return false;
    }
    // Stereo floats, so each frame takes two values in the render buffers; the zero ends the list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, frequency, 0};
    return MakeCurrent(device, attrs, output, frequency);
}

}  // namespace

bool AudioDevice::Ensure() {
    DeviceState& s = State();
    if (s.output != AudioOutput::Closed) return true;
    if (s.failed) return false;
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        if (MakeCurrent(device, nullptr, AudioOutput::Device, frequency)) return true;
    }
    // Also reached when a sound device opened but its context could not be made current.
    if (OpenLoopbackDevice(kLoopbackFrequency, AudioOutput::ClockLoopback)) {
        Console::Warning("No sound device: audio plays to the loopback device");
        return true;
    }
    s.failed = true;
    Console::Error("No audio output: neither a sound device nor the loopback device can be opened");
    return false;
}

bool AudioDevice::OpenLoopback(int frequency) {
    // Also clears failed, so a later Ensure can try again if this open does not succeed.
    Close();
    return OpenLoopbackDevice(frequency, AudioOutput::Loopback);
}

void AudioDevice::Close() {
    DeviceState& s = State();
    s.failed = false;
    if (s.output == AudioOutput::Closed) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);   // frees its sources
    alcCloseDevice(s.device);       // frees the device's buffers
    s.device = nullptr;
    s.context = nullptr;
    s.output = AudioOutput::Closed;
    s.frequency = 0;
    s.pendingFrames = 0;
    s.scratch.clear();
    s.scratch.shrink_to_fit();
}

AudioOutput AudioDevice::Output() { return State().output; }

int AudioDevice::Frequency() { return State().frequency; }

std::uint32_t AudioDevice::Generation() { return State().generation; }

std::vector<float> AudioDevice::RenderLoopback(int frames) {
    DeviceState& s = State();
    std::vector<float> out;
    if (s.output != AudioOutput::Loopback || frames <= 0) return out;
    out.resize(size_t(frames) * 2);
    alcRenderSamplesSOFT(s.device, out.data(), frames);
    return out;
}

void AudioDevice::Sync() {
    DeviceState& s = State();
    if (s.output != AudioOutput::ClockLoopback) return;
    const double now = Time::realtimeSinceStartup();
    const double elapsed = std::min(now - s.lastSync, 1.0);
    // Stored before the early return, so after a clock reset the next call measures from the new
    // reading.
    s.lastSync = now;
    if (!(elapsed > 0)) return;  // the clock was reset or stands still
    // At 48000 Hz, 0.0101 s is 484.8 frames: 484 are rendered and 0.8 is carried, so the next
    // equal step gives 485.6 and renders 485.
    s.pendingFrames += elapsed * s.frequency;
    const int frames = int(s.pendingFrames);
    if (frames <= 0) return;
    s.pendingFrames -= frames;
    if (s.scratch.size() < size_t(frames) * 2) s.scratch.resize(size_t(frames) * 2);
    alcRenderSamplesSOFT(s.device, s.scratch.data(), frames);
}

}  // namespace Engine
