#define AL_ALEXT_PROTOTYPES
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioOutput output = AudioOutput::Closed;
    int frequency = 0;
    std::uint32_t generation = 0;
    double pendingFrames = 0;      // FrameLoopback: fraction of a frame carried to the next step
    std::vector<float> scratch;    // FrameLoopback: kept across frames
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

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
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, frequency, 0};
    return MakeCurrent(device, attrs, output, frequency);
}

}  // namespace

bool AudioDevice::Ensure() {
    DeviceState& s = State();
    if (s.output != AudioOutput::Closed) return true;
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        if (MakeCurrent(device, nullptr, AudioOutput::Device, frequency)) return true;
    }
    return OpenLoopbackDevice(kLoopbackFrequency, AudioOutput::FrameLoopback);
}

bool AudioDevice::OpenLoopback(int frequency) {
    Close();
    return OpenLoopbackDevice(frequency, AudioOutput::Loopback);
}

void AudioDevice::Close() {
    DeviceState& s = State();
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

void AudioDevice::Advance(double seconds) {
    DeviceState& s = State();
    if (s.output != AudioOutput::FrameLoopback || !(seconds > 0)) return;
    // One frame's worth at most a second: a stall must not render minutes of audio at once.
    s.pendingFrames += std::min(seconds, 1.0) * s.frequency;
    const int frames = int(std::floor(s.pendingFrames));
    if (frames <= 0) return;
    s.pendingFrames -= frames;
    if (s.scratch.size() < size_t(frames) * 2) s.scratch.resize(size_t(frames) * 2);
    alcRenderSamplesSOFT(s.device, s.scratch.data(), frames);
}

}  // namespace Engine
