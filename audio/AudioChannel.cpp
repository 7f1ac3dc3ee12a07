/*
 * Runs single sounds on pooled audio sources. A channel takes a player from its idle queue or
 * builds one, and Start then plays the clip or waits for its load. Update notices the end of a
 * load or of playback, and the channel moves ended players back to the queue. End is the one place
 * where a player gives up its clip, so every way of stopping a sound goes through it.
 */
#include "audio/AudioChannel.h"

#include "engine/core/Application.h"
#include "engine/core/Format.h"

namespace Corvane::AudioEx {

// ---- player ----

void AudioPlayer::SetVolume(float value, IAudioConfig* config) {
    volume = value;
    // An idle or ended player only remembers the value; PlayClip applies it when the next sound
    // starts.
    if (lifeEnd || sound_id == 0) return;
    if (Engine::AudioSource* source = _source.Get()) {
        const float adjust = config ? config->GetSoundVolume(sound_id) : 0.0f;
        source->volume((adjust + 1) * volume);
    }
}

void AudioPlayer::Start(int32_t id, AudioAsset* clip, IAudioConfig* config) {
    // A reused player still has lifeEnd set from its last run. Left set, the channel's next update
    // would return it to the idle queue.
    lifeEnd = false;
    sound_id = id;
    asset = clip;
    if (asset->isDone())
        PlayClip(config);
    else
        _loading = true;
}

void AudioPlayer::PlayClip(IAudioConfig* config) {
    Engine::AudioSource* source = _source.Get();
    if (source == nullptr) return;
    source->clip(asset->GetClip());
    const float adjust = config ? config->GetSoundVolume(sound_id) : 0.0f;
    // The table's value is an offset from 1: an adjustment of 0.5 on a volume of 0.4 gives 0.6,
    // and -1 gives silence.
    source->volume((adjust + 1) * volume);
    source->loop(config && config->GetSoundLoop(sound_id));
    source->Play();
}

void AudioPlayer::Update(IAudioConfig* config) {
    if (lifeEnd) return;
    if (_loading) {
        if (!asset->isDone()) return;
        _loading = false;
        PlayClip(config);
        return;
    }
    Engine::AudioSource* source = _source.Get();
    if (source != nullptr && source->isPlaying()) return;
    // A source that stopped without the focus may only be paused: the player waits for the
    // focus to return. A destroyed source has nothing to wait for.
    if (source == nullptr || Engine::Application::runInBackground() || Engine::Application::isFocused()) End();
}

void AudioPlayer::End() {
    // This guard makes repeated calls harmless to the clip's count, which has to drop once per
    // Start.
    if (lifeEnd) return;
    lifeEnd = true;
    _loading = false;
    if (Engine::AudioSource* source = _source.Get()) {
        source->Stop();
        source->clip(nullptr);
    }
    if (asset != nullptr) --asset->refCount;
    asset = nullptr;
    sound_id = 0;
}

// ---- channel ----

AudioPlayer& AudioChannel::Take(Engine::Node* parent, IAudioConfig* config) {
    std::shared_ptr<AudioPlayer> player;
    if (sleeps.Count() > 0) {
        player = sleeps.PopFront();
    } else {
        Engine::Node* node = Engine::Node::Create(Engine::Format("{0}_{1}", channel, index), parent);
        ++index;
        player = std::make_shared<AudioPlayer>(node->AddComponent<Engine::AudioSource>());
    }
    // Idle players miss volume changes made on the channel, so the current value is set on each
    // take.
    player->SetVolume(volume, config);
    players.push_back(player);
    return *player;
}

void AudioChannel::SetVolume(float value, IAudioConfig* config) {
    volume = value;
    for (const auto& player : players) player->SetVolume(value, config);
}

void AudioChannel::Update(IAudioConfig* config) {
    // Going backwards, an erase shifts only players that were already updated, so none is skipped.
    for (size_t i = players.size(); i-- > 0;) {
        players[i]->Update(config);
        if (!players[i]->ended()) continue;
        sleeps.PushBack(std::move(players[i]));
        players.erase(players.begin() + std::ptrdiff_t(i));
    }
}

void AudioChannel::EndAll() {
    for (size_t i = players.size(); i-- > 0;) players[i]->End();
}

}  // namespace Corvane::AudioEx
