// The sample game: the hot-update module's own Game. Once instantiated from its template it
// shows on the console that it runs the frame loop, and uses the framework: a preference (its
// launch count), a localized text, an asset load (the sound table) and a sound.
#include <memory>
#include <string>

#include "assets/Assets.h"
#include "audio/Audio.h"
#include "core/Game.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/hotupdate/ModuleEntry.h"
#include "localization/Localization.h"

namespace Sample {

using Corvane::Log;
using Corvane::AudioEx::Audio;
using Corvane::AudioEx::AudioConfig;
using LumoAsset::Assets;
using LumoLocalization::Localization;

// Stored in the game's own preference record.
struct LaunchRecord {
    int32_t launches = 0;
};

class SampleGame : public Corvane::Game {
public:
    // ---- authored in the template
    std::string soundTable;  // asset path of the sound table
    int32_t clickSound = 0;  // the sound played once the table is loaded
    int32_t shownFrames = 3;  // frames announced on the console

protected:
    void Init() override {
        Log::L("SampleGame: the game has taken over the frame loop at frame {0}", Engine::Time::frameCount());
    }

    void Startup() override {
        LaunchRecord record = Corvane::Prefs::Read<LaunchRecord>("SampleGame", "launch").value_or(LaunchRecord());
        ++record.launches;
        Corvane::Prefs::Save("SampleGame", "launch", record);
        const Engine::FormatArg launches[] = {record.launches};
        Log::L("SampleGame: {0}", Localization::GetLocalization("sample.welcome", launches));

        table = Assets::LoadAssetAsync<AudioConfig>(soundTable);
        BindUpdate(Action::Bind<&SampleGame::Step>(this));
    }

    void OnDisable() override {
        UnBindUpdate(Action::Bind<&SampleGame::Step>(this));
        if (table) Assets::Release(soundTable);
        table.reset();
        Game::OnDisable();
    }

private:
    void Step() {
        ++frame;
        if (frame <= shownFrames) {
            const Engine::FormatArg number[] = {frame};
            Log::L("SampleGame: {0}", Localization::GetLocalization("sample.frame", number));
        }
        if (table && !configured && table->isDone()) {
            configured = true;
            AudioConfig* config = table->GetAsset<AudioConfig>();
            if (config == nullptr) {
                Log::E("SampleGame: no sound table at {0}", soundTable);
                return;
            }
            Audio::SetConfig(config);
            const int32_t channel = config->GetSoundChannel(clickSound);
            Audio::SetDefaultVolume(channel, 0.8f);
            Audio::Play(clickSound);
            Log::L("SampleGame: playing sound {0} on channel {1} at volume {2}", clickSound, channel,
                   Audio::GetPlayVolume(channel));
        }
    }

    std::shared_ptr<LumoAsset::Asset> table;
    bool configured = false;
    int32_t frame = 0;
};

void RegisterTypes() {
    Engine::TypeBuilder<LaunchRecord>("LaunchRecord").Field("launches", &LaunchRecord::launches);
    Engine::TypeBuilder<SampleGame, Engine::Component>("SampleGame")
        .Field("soundTable", &SampleGame::soundTable)
        .Field("clickSound", &SampleGame::clickSound)
        .Field("shownFrames", &SampleGame::shownFrames);
}

}  // namespace Sample

extern "C" void CorvaneModuleMain(Engine::ModuleContext& context) { context.RegisterTypes(&Sample::RegisterTypes); }
