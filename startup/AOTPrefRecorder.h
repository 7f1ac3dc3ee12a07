// The start-up's one object behind localization and audio: it keeps the language preference
// and the volume preferences through Prefs, in the record AOTDefine::G->PrefId, and loads and
// releases audio clips through the asset system.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/AudioPref.h"
#include "audio/IAudioAsset.h"
#include "localization/LocalizationPref.h"
#include "startup/AOTHelper.h"

namespace LumoAsset {
class Asset;
}

namespace AOT {

// The two preference contracts both name their operations Read and Write; these bridges give
// each side a name of its own so one class can serve both.
class LocalizationRecorderSide : public LumoLocalization::ILocalizationPrefRecorder {
public:
    LumoLocalization::LocalizationPref Read() final { return ReadLocalization(); }
    void Write(const LumoLocalization::LocalizationPref& pref) final { WriteLocalization(pref); }
    virtual LumoLocalization::LocalizationPref ReadLocalization() = 0;
    virtual void WriteLocalization(const LumoLocalization::LocalizationPref& pref) = 0;
};

class AudioRecorderSide : public Corvane::AudioEx::IAudioPrefRecorder {
public:
    std::optional<Corvane::AudioEx::AudioPref> Read() final { return ReadAudio(); }
    void Write(const Corvane::AudioEx::AudioPref& pref) final { WriteAudio(pref); }
    virtual Corvane::AudioEx::AudioPref ReadAudio() = 0;
    virtual void WriteAudio(const Corvane::AudioEx::AudioPref& pref) = 0;
};

class AOTHelper::AOTLocalizationAudioPrefRecorder : public LocalizationRecorderSide,
                                                    public AudioRecorderSide,
                                                    public Corvane::AudioEx::IAudioAsset {
public:
    static constexpr std::string_view key_Localization = "LocalizationPrefRecorder";
    static constexpr std::string_view key_audio = "AudioPrefAsset";

    // One clip load through the asset system.
    class AssetContext : public Corvane::AudioEx::IAudioAssetContext {
    public:
        std::shared_ptr<LumoAsset::Asset> asset;  // none until Load
        bool loaded = false;                      // Load has run

        bool isDone() const override;  // the load done, or Load found no asset
        void Load(const std::string& path) override;  // an asynchronous plain load
        Engine::AudioClip* GetClip() override;  // none while loading, or when the asset is no clip
        void Release(const std::string& path) override;  // releases by path; asset keeps its value
    };

    // A new record when the entry is missing.
    LumoLocalization::LocalizationPref ReadLocalization() override;
    void WriteLocalization(const LumoLocalization::LocalizationPref& pref) override;
    Corvane::AudioEx::AudioPref ReadAudio() override;
    void WriteAudio(const Corvane::AudioEx::AudioPref& pref) override;
    // A new context; path is not used here (Load receives it).
    std::shared_ptr<Corvane::AudioEx::IAudioAssetContext> CreateContext(const std::string& path) override;
};

}  // namespace AOT
