// AudioSource: a component that plays an AudioClip on the process's OpenAL output (2D: no
// position, no distance attenuation).
//
// Focus rule: while the application has lost the focus and does not run in the background,
// playing sources are paused and read as not playing; they resume when the focus returns.
// Disabling the component (or its node) stops it.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    // ---- properties
    AudioClip* clip() const { return clip_.Get(); }  // none once the clip is destroyed
    void clip(AudioClip* value);                     // stops the source when the clip changes
    float volume() const { return volume_; }
    void volume(float value);                        // clamped to [0, 1]; not a number gives 0
    bool loop() const { return loop_; }
    void loop(bool value);

    // ---- playback
    void Play();  // from the start (or from `time` set while stopped); nothing without a clip
    void Stop();  // back to the start
    bool isPlaying() const;  // false once a non-looping clip has played through
    float time() const;      // playback position in seconds
    void time(float seconds);  // seeks; clamped into the clip

    // ---- engine
    // Detaches `buffer` from every source that holds it, stopping those; used by AudioClip.
    static void DetachBuffer(unsigned int buffer);

protected:
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

private:
    bool EnsureSource();  // the OpenAL source on the current device; false without output
    bool HasSource() const;
    void Attach();        // gives the source the clip's buffer (or none)
    void ReleaseSource();

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool pausedByFocus_ = false;  // paused by the focus rule, resumes with the focus
    unsigned int source_ = 0;
    unsigned int attached_ = 0;  // buffer on source_
    std::uint32_t sourceGeneration_ = 0;
};

}  // namespace Engine
