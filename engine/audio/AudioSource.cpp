/*
 * Drives one OpenAL source per component, created when a clip is set or played and made again once
 * the device generation has moved on. volume_, loop_ and clip_ hold the wanted settings, and
 * EnsureSource copies them to a new source, so they can be changed before one exists. Sources are
 * listed in Live, which lets DetachBuffer stop those using a buffer that a clip is about to
 * delete. Operations that depend on playback progress call AudioDevice::Sync first, so a
 * clock-rendered output has caught up.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"

namespace Engine {

namespace {

// Sources that hold an OpenAL source, so a clip can take its buffer back.
std::vector<AudioSource*>& Live() {
    static std::vector<AudioSource*> sources;
    return sources;
}

bool FocusPauses() { return !Application::isFocused() && !Application::runInBackground(); }

ALint State(unsigned int source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

AudioSource::~AudioSource() { ReleaseSource(); }

void AudioSource::clip(AudioClip* value) {
    if (clip_.Get() == value) return;
    clip_ = value;
    // Otherwise the returning focus would start the new clip.
    pausedByFocus_ = false;
    if (!EnsureSource()) return;
    AudioDevice::Sync();
    // OpenAL refuses to change the buffer of a playing or paused source.
    alSourceStop(source_);
    Attach();
}

void AudioSource::volume(float value) {
    volume_ = value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // NaN compares false
    if (HasSource()) alSourcef(source_, AL_GAIN, volume_);
}

void AudioSource::loop(bool value) {
    loop_ = value;
    if (HasSource()) alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    AudioClip* c = clip_.Get();
    if (c == nullptr || !EnsureSource()) return;
    AudioDevice::Sync();
    // buffer() may create the buffer at this point, so an attach that got 0 earlier is tried
    // again.
    if (attached_ != c->buffer() || attached_ == 0) {
        alSourceStop(source_);
        Attach();
        if (attached_ == 0) return;
    }
    if (State(source_) == AL_PAUSED) alSourceStop(source_);  // Play starts over, it never resumes
    alSourcePlay(source_);
    pausedByFocus_ = FocusPauses();
    if (pausedByFocus_) alSourcePause(source_);  // starts when the focus returns
}

void AudioSource::Stop() {
    pausedByFocus_ = false;
    if (!HasSource()) return;
    AudioDevice::Sync();
    alSourceStop(source_);
}

bool AudioSource::isPlaying() const {
    if (!HasSource() || attached_ == 0) return false;
    AudioDevice::Sync();
    return State(source_) == AL_PLAYING;
}

float AudioSource::time() const {
    if (!HasSource() || attached_ == 0) return 0.0f;
    AudioDevice::Sync();
    ALfloat seconds = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
    return seconds;
}

// Ignored until a buffer is attached, as the position is held only by the OpenAL source.
void AudioSource::time(float seconds) {
    AudioClip* c = clip_.Get();
    if (c == nullptr || !HasSource() || attached_ == 0) return;
    AudioDevice::Sync();
    // To the nearest frame (a float of seconds rarely hits one), at most the last one.
    const double frame = std::round(double(seconds > 0.0f ? seconds : 0.0f) * c->frequency());  // NaN: 0
    // 0.7f at 44100 Hz gives about 30869.9995 and rounds to 30870, where truncation would land one
    // frame early; a clip of 20000 frames caps it at 19999.
    alSourcei(source_, AL_SAMPLE_OFFSET, ALint(std::min(frame, double(std::max(c->samples() - 1, 0)))));
}

void AudioSource::DetachBuffer(unsigned int buffer) {
    for (AudioSource* s : Live()) {
        // Ids can repeat across devices, so a source of an older generation is left out.
        if (s->attached_ != buffer || !s->HasSource()) continue;
        alSourceStop(s->source_);
        alSourcei(s->source_, AL_BUFFER, 0);
        s->attached_ = 0;
        s->pausedByFocus_ = false;
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnApplicationFocus(bool focused) {
    if (!HasSource()) return;
    AudioDevice::Sync();
    if (!focused) {
        // A source that is stopped or has finished is not marked, so the returning focus does not
        // start it.
        if (!Application::runInBackground() && State(source_) == AL_PLAYING) {
            alSourcePause(source_);
            pausedByFocus_ = true;
        }
    } else if (pausedByFocus_) {
        pausedByFocus_ = false;
        alSourcePlay(source_);
    }
}

bool AudioSource::HasSource() const { return source_ != 0 && sourceGeneration_ == AudioDevice::Generation(); }

bool AudioSource::EnsureSource() {
    if (HasSource()) return true;
    if (source_ != 0) {  // made on a device that has been closed, which freed it
        source_ = 0;
        attached_ = 0;
    }
    if (!AudioDevice::Ensure()) return false;
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return false;
    source_ = id;
    sourceGeneration_ = AudioDevice::Generation();
    // Fixed at the listener with no rolloff, so the gain does not depend on distance.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source_, AL_GAIN, volume_);
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    // A source made again after a reopen is already listed; a second entry would survive
    // ReleaseSource and dangle.
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
    Attach();
    return true;
}

void AudioSource::Attach() {
    AudioClip* c = clip_.Get();
    const unsigned int buffer = c != nullptr ? c->buffer() : 0;
    alSourcei(source_, AL_BUFFER, ALint(buffer));
    attached_ = buffer;
}

void AudioSource::ReleaseSource() {
    if (HasSource()) {
        alSourceStop(source_);
        alDeleteSources(1, &source_);
    }
    source_ = 0;
    attached_ = 0;
    std::vector<AudioSource*>& live = Live();
    const auto it = std::find(live.begin(), live.end(), this);
    // Order in Live does not matter, so the last entry fills the gap.
    if (it != live.end()) {
        *it = live.back();
        live.pop_back();
    }
}

}  // namespace Engine
