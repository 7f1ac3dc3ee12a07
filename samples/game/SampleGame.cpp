// The sample game: the hot-update module's own Game. Once instantiated from its template it
// shows on the console that it runs the frame loop, and uses the framework: a preference (its
// launch count), a localized text, an asset load (the sound table), a sound, a panel that a
// TweenComponent slides and fades in with the module's own actors, and a localized title whose
// language it switches while it runs.
#include <memory>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "audio/Audio.h"
#include "core/Game.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/hotupdate/ModuleEntry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "localization/Localization.h"
#include "tween/TweenComponent.h"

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
    std::vector<std::string> languages;  // switched to once each, in turn, while the game runs
    int32_t languageFrames = 30;          // frames between two switches

    // ---- the tweened panel: its component's onComplete, authored in the template
    void OnPanelShown(LumoTween::ITweenContext<> group) {
        Engine::Node* panel = node()->Find("Panel");
        auto* rect = panel != nullptr ? panel->GetComponent<Engine::RectTransform>() : nullptr;
        auto* fade = panel != nullptr ? panel->GetComponent<Engine::CanvasGroup>() : nullptr;
        if (rect == nullptr || fade == nullptr) return;
        Log::L("SampleGame: {0} done: the panel is at ({1}, {2}) with alpha {3}", group.id(), rect->anchoredPosition().x,
               rect->anchoredPosition().y, fade->alpha());
    }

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
        if (languageFrames > 0 && size_t(switches) < languages.size() && frame % languageFrames == 0) SwitchLanguage();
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

    // ---- the localized title: the next language in turn, and what the title shows in it
    void SwitchLanguage() {
        const std::string& language = languages[size_t(switches++)];
        Localization::SetLocalizationType(language);
        Engine::Node* title = node()->Find("Title");
        const auto* text = title != nullptr ? title->GetComponent<Engine::Text>() : nullptr;
        Log::L("SampleGame: language {0}: the title shows \"{1}\"", language, text != nullptr ? text->text() : "");
    }

    std::shared_ptr<LumoAsset::Asset> table;
    bool configured = false;
    int32_t frame = 0;
    int32_t switches = 0;
};

// ---- the tweened panel's actors
using LumoTween::Tween;

// Slides the panel's rect transform from `from` to `to`.
struct PanelSlideActor : LumoTween::TweenComponentActor<Engine::Vector2, Engine::RectTransform> {
    Engine::Vector2 from, to;
    Context OnCreate() override {
        return Tween::DoGoto<Engine::Vector2, Target>(
            target, from, to, duration, [](Target t) { return t ? t->anchoredPosition() : Engine::Vector2(); },
            [](Target t, Engine::Vector2 v) {
                if (t) t->anchoredPosition(v);
            },
            false);
    }
};

// Fades the panel's canvas group from `from` to `to`.
struct PanelFadeActor : LumoTween::TweenComponentActor<float, Engine::CanvasGroup> {
    float from = 0, to = 1;
    Context OnCreate() override {
        return Tween::DoGoto<float, Target>(
            target, from, to, duration, [](Target t) { return t ? t->alpha() : 0.f; },
            [](Target t, float a) {
                if (t) t->alpha(a);
            },
            false);
    }
};

void RegisterPanelTypes() {
    Engine::TypeBuilder<PanelSlideActor, LumoTween::TweenComponentContextActor> slide("PanelSlideActor");
    PanelSlideActor::Describe(slide);
    slide.Field("from", &PanelSlideActor::from).Field("to", &PanelSlideActor::to);
    Engine::TypeBuilder<PanelFadeActor, LumoTween::TweenComponentContextActor> fade("PanelFadeActor");
    PanelFadeActor::Describe(fade);
    fade.Field("from", &PanelFadeActor::from).Field("to", &PanelFadeActor::to);
}

void RegisterTypes() {
    Engine::TypeBuilder<LaunchRecord>("LaunchRecord").Field("launches", &LaunchRecord::launches);
    Engine::TypeBuilder<SampleGame, Engine::Component>("SampleGame")
        .Field("soundTable", &SampleGame::soundTable)
        .Field("clickSound", &SampleGame::clickSound)
        .Field("shownFrames", &SampleGame::shownFrames)
        .Field("languages", &SampleGame::languages)
        .Field("languageFrames", &SampleGame::languageFrames)
        .EventMethod("OnPanelShown", &SampleGame::OnPanelShown);
}

}  // namespace Sample

extern "C" void CorvaneModuleMain(Engine::ModuleContext& context) {
    context.RegisterTypes(&Sample::RegisterTypes);
    context.RegisterTypes(&Sample::RegisterPanelTypes);
}
