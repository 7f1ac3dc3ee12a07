/*
 * Connects a component's actors to the language service. The actor list is built once and bound to
 * the component; a short list of the enabled ones is derived from it and rebuilt before a run once
 * ActorsChanged has marked it stale. Enabling registers the component and runs it, and later
 * changes arrive through OnLanguageChange until it is disabled.
 */
#include "localization/LocalizationBehavior.h"

#include "engine/core/Application.h"

namespace LumoLocalization {

std::optional<std::vector<std::string>> LocalizationBehavior::GetLocalizationTypes() const {
    if (const LocalizationData* own = context()) return Localization::GetLocalizationTypes<std::string>(own);
    return Localization::GetLocalizationTypes();
}

const std::vector<std::string>* LocalizationBehavior::GetLocalizationKeys() const {
    if (const LocalizationData* own = context()) return Localization::GetLocalizationKeys<std::string>(own);
    return Localization::GetLocalizationKeys();
}

const LocalizationData* LocalizationBehavior::TextTable() const {
    if (const LocalizationData* own = context()) return own;
    return Localization::context.Get();
}

std::string LocalizationBehavior::GetLocalization(const std::string& key, std::span<const FormatArg> args) const {
    return Localization::GetLocalization(TextTable(), key, args);
}

void LocalizationBehavior::ComposeLocalization(std::string& out, const std::string& key,
                                               std::span<const FormatArg> args,
                                               LocalizationData::KeySlot& slot) const {
    Localization::ComposeLocalization(out, TextTable(), key, args, slot);
}

std::string LocalizationBehavior::FindKey(const std::string& type, const std::string& value) const {
    const LocalizationData* own = context();
    return own != nullptr ? own->FindKey(type, value) : std::string();
}

void LocalizationBehavior::EnableAll(bool enable) {
    // An actor whose state changes marks the run list stale, and one being enabled also runs at
    // once.
    for (ILocalizationActor* actor : LoadActors()) actor->enable(enable);
}

const std::vector<ILocalizationActor*>& LocalizationBehavior::LoadActors() {
    if (built_) return actors_;
    actors_ = GetActors();
    built_ = true;
    // Binding comes before any run, since enabling an actor executes it on its bound component.
    for (ILocalizationActor* actor : actors_) actor->SetBehavior(this);
    return actors_;
}

void LocalizationBehavior::BuildRuns() {
    runCount_ = 0;
    runAll_ = false;
    for (ILocalizationActor* actor : LoadActors()) {
        if (!actor->enable()) continue;
        if (runCount_ == kRunsInline) {
            // With six enabled actors, five are stored and the sixth sets runAll_; the stored five
            // are then ignored and the whole list is walked.
            runAll_ = true;
            break;
        }
        runs_[runCount_++] = actor;
    }
    runsBuilt_ = true;
}

void LocalizationBehavior::OnLanguageChange() {
    const std::vector<ILocalizationActor*>& list = LoadActors();
    if (!runsBuilt_) BuildRuns();
    // Copied, because a run may change the language while the actors of this pass must all get the
    // same one.
    const std::string language = Localization::GetLocalizationType();
    if (runAll_) {
        for (ILocalizationActor* actor : list) actor->Execute(language, this);
        return;
    }
    // A copy: a run may change the list. A run reads the first lines of its actor: ask for
    // those of every actor before the first one runs.
    const auto runs = runs_;
    const size_t count = runCount_;
    for (size_t i = 0; i < count; ++i) {
        const char* at = reinterpret_cast<const char*>(runs[i]);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(at + 128);
    }
    for (size_t i = 0; i < count; ++i) runs[i]->Execute(language, this);
}

void LocalizationBehavior::SetActorsDirty() {
    for (ILocalizationActor* actor : LoadActors()) actor->SetDirty();
}

void LocalizationBehavior::Awake() {
    // Taken once, by handle: a later SetContext on the service does not reach this component, but
    // a merge into the same table does.
    if (Engine::Application::isPlaying() && context() == nullptr) _context = Localization::context;
    LoadActors();
}

void LocalizationBehavior::OnEnable() {
    Localization::AddBehavior(this);
    // Catches up on a change missed while disabled; actors that last ran for this language and are
    // not dirty skip themselves.
    OnLanguageChange();
}

void LocalizationBehavior::OnDisable() { Localization::RemoveBehavior(this); }

}  // namespace LumoLocalization
