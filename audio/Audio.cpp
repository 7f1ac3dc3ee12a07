/*
 * Plays sounds by id on numbered channels, shares loaded clips between players and keeps the
 * volume record. Play looks the sound up in the table, takes a player from its channel and hands
 * it a clip from the path cache, raising the clip's reference count; the player lowers the count
 * when it ends. Update advances the channels first and then ages the clips nobody holds, so a clip
 * freed in a frame starts its countdown in that same frame. Volume changes go to the record first
 * and then to the channels, which receive channel volume times main volume.
 */
#include "audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Corvane::AudioEx {

// ---- set-up ----

void Audio::Init(std::shared_ptr<IAudioPrefRecorder> recorder, std::shared_ptr<IAudioAsset> asset) {
    Audio* self = Instance();
    if (self == nullptr) return;
    self->asset = std::move(asset);
    self->recorder = std::move(recorder);
    std::optional<AudioPref> stored = self->recorder ? self->recorder->Read() : std::nullopt;
    self->pref = stored ? std::move(*stored) : AudioPref();
}

void Audio::SetConfig(IAudioConfig* config) {
    Audio* self = Instance();
    if (self == nullptr) return;
    self->config = config;
    self->configObject = dynamic_cast<Engine::Object*>(config);
}

IAudioConfig* Audio::Config() const {
    // A table that is not an engine object leaves configObject unset, with generation 0, and is
    // returned as it is. Only a table that was bound as an engine object and has since been
    // destroyed reads as none.
    if (config != nullptr && configObject.slotGeneration() != 0 && !configObject) return nullptr;
    return config;
}

// ---- volumes ----

float Audio::GetVolume(int32_t channel) {
    Audio* self = Instance();
    return self ? self->pref.GetVolume(channel) : AudioPref().GetVolume(channel);
}

float Audio::GetMainVolume() {
    Audio* self = Instance();
    return self ? self->pref.GetMainVolume() : AudioPref().GetMainVolume();
}

float Audio::GetPlayVolume(int32_t channel) {
    Audio* self = Instance();
    if (self == nullptr) return AudioPref().GetVolume(channel) * AudioPref().MainVolume;
    // A channel volume of 0.5 with a main volume of 0.8 gives 0.4.
    return self->pref.GetVolume(channel) * self->pref.MainVolume;
}

void Audio::SetVolume(int32_t channel, float volume) {
    Audio* self = Instance();
    if (self == nullptr || !std::isfinite(volume)) return;
    self->pref.SetVolume(channel, volume);
    self->Write();
    // Creates the channel if needed, because ApplyVolume skips numbers that have none.
    self->GetChannel(channel);
    self->ApplyVolume(channel);
}

void Audio::SetDefaultVolume(int32_t channel, float vol) {
    if (GetVolume(channel) == -1.0f) SetVolume(channel, vol);
}

void Audio::SetMainVolume(float volume) {
    Audio* self = Instance();
    if (self == nullptr || !std::isfinite(volume)) return;
    self->pref.SetMainVolume(volume);
    self->Write();
    for (const auto& channel : self->channels) self->ApplyVolume(channel->number());
}

void Audio::Write() {
    if (recorder) recorder->Write(pref);
}

void Audio::ApplyVolume(int32_t channel) {
    auto it = channelIndex.find(channel);
    if (it != channelIndex.end()) it->second->SetVolume(GetPlayVolume(channel), Config());
}

AudioChannel& Audio::GetChannel(int32_t channel) {
    auto it = channelIndex.find(channel);
    if (it != channelIndex.end()) return *it->second;
    // The index holds raw pointers. They stay valid when the vector grows because each channel is
    // its own heap object.
    channels.push_back(std::make_unique<AudioChannel>(channel, GetPlayVolume(channel)));
    channelIndex.emplace(channel, channels.back().get());
    return *channels.back();
}

// ---- playback ----

void Audio::Play(int32_t sound_id) {
    Audio* self = Instance();
    IAudioConfig* cfg = self ? self->Config() : nullptr;
    if (cfg == nullptr) return;
    AudioChannel& channel = self->GetChannel(cfg->GetSoundChannel(sound_id));
    // Ended players stay in the active list until the channel's next update, so Take below cannot
    // reuse them and picks another idle player or makes a new one.
    if (cfg->GetSoundCover(sound_id)) channel.EndAll();
    AudioPlayer& player = channel.Take(self->node(), cfg);
    player.Start(sound_id, self->PrepareClip(*cfg, sound_id), cfg);
}

AudioAsset* Audio::PrepareClip(IAudioConfig& cfg, int32_t sound_id) {
    const std::string& path = cfg.GetSoundPath(sound_id);
    auto it = assets.find(path);
    if (it == assets.end()) {
        std::shared_ptr<IAudioAssetContext> context = asset ? asset->CreateContext(path) : nullptr;
        auto made = std::make_unique<AudioAsset>(path, float(cfg.GetSoundExistTime(sound_id)), context);
        assetOrder.push_back(made.get());
        it = assets.emplace(path, std::move(made)).first;
        if (context) context->Load(path);
    }
    // Counts the player about to start and resets the keep-alive time to full. Each Retain is
    // matched by the decrement in AudioPlayer::End.
    it->second->Retain();
    return it->second.get();
}

void Audio::Stop(int32_t sound_id, bool all) {
    Audio* self = Instance();
    IAudioConfig* cfg = self ? self->Config() : nullptr;
    if (cfg == nullptr) return;
    AudioChannel& channel = self->GetChannel(cfg->GetSoundChannel(sound_id));
    for (const auto& player : channel.active()) {
        if (player->soundId() != sound_id) continue;
        // End leaves the active list untouched, so the loop's iterators stay valid. The list is in
        // start order: with a sound playing twice, the first call without all ends the older
        // player and a second call ends the newer.
        player->End();
        if (!all) return;
    }
}

void Audio::StopChannel(int32_t channel) {
    if (Audio* self = Instance()) self->GetChannel(channel).EndAll();
}

void Audio::StopAllChannel() {
    if (Audio* self = Instance())
        for (const auto& channel : self->channels) channel->EndAll();
}

// ---- component ----

void Audio::Update() {
    IAudioConfig* cfg = Config();
    for (const auto& channel : channels) channel->Update(cfg);
    const float delta = Engine::Time::deltaTime();
    for (AudioAsset* clip : assetOrder) {
        if (clip->refCount != 0) continue;
        // With 2 seconds to live and a delta of 0.5, an unused clip is queued on its fourth
        // countdown. It is only queued here, since erasing from assetOrder would break this loop.
        clip->_time -= delta;
        if (clip->_time <= 0) release.push_back(clip);
    }
    ReleaseQueued();
}

void Audio::OnDisable() {
    // Players hold raw pointers to clips, so they have to end before the clips are destroyed.
    for (const auto& channel : channels) channel->EndAll();
    release.assign(assetOrder.begin(), assetOrder.end());
    ReleaseQueued();
}

void Audio::ReleaseQueued() {
    if (release.empty()) return;
    for (AudioAsset* clip : release) {
        std::erase(assetOrder, clip);
        auto it = assets.find(clip->path);
        // Ownership moves out before the entry is erased, which keeps the clip and its path alive
        // for the Release call.
        std::unique_ptr<AudioAsset> owned = std::move(it->second);
        assets.erase(it);
        if (owned->context) owned->context->Release(owned->path);
    }
    release.clear();
}

}  // namespace Corvane::AudioEx
