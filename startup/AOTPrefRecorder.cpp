#include "startup/AOTPrefRecorder.h"

#include "core/Prefs.h"
#include "startup/AOTDefine.h"

namespace AOT {

using Recorder = AOTHelper::AOTLocalizationAudioPrefRecorder;
using Corvane::Prefs;
using Corvane::AudioEx::AudioPref;
using LumoLocalization::LocalizationPref;

LocalizationPref Recorder::ReadLocalization() {
    return Prefs::Read<LocalizationPref>(AOTDefine::G->PrefId, std::string(key_Localization)).value_or(LocalizationPref());
}

void Recorder::WriteLocalization(const LocalizationPref& pref) {
    Prefs::Save(AOTDefine::G->PrefId, std::string(key_Localization), pref);
}

AudioPref Recorder::ReadAudio() {
    return Prefs::Read<AudioPref>(AOTDefine::G->PrefId, std::string(key_audio)).value_or(AudioPref());
}

void Recorder::WriteAudio(const AudioPref& pref) { Prefs::Save(AOTDefine::G->PrefId, std::string(key_audio), pref); }

std::shared_ptr<Corvane::AudioEx::IAudioAssetContext> Recorder::CreateContext(const std::string&) {
    return std::make_shared<AssetContext>();
}

}  // namespace AOT
