// LocalizationBehavior.h - the base of localized components: a fixed list of actors, built on
// first use, run on every enable and language change while the component is registered with
// the service. LocalizationBehaviorOf<T> caches the UI element of type T on the same node.
//
// A component's own text table is taken at creation (the global one, while playing, when none
// was authored) and kept by handle. Components log nothing. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "localization/ActorAssets.h"
#include "localization/Localization.h"
#include "localization/LocalizationActor.h"

namespace LumoLocalization {

class LocalizationBehavior : public Engine::Component, public ILocalizationEventBehavior {
public:
    // The own text table; none unless authored or taken at creation.
    LocalizationData* context() const { return _context.Get(); }
    void context(LocalizationData* table) { _context = table; }

    // The languages and keys of the own table, or of the global one without it.
    std::optional<std::vector<std::string>> GetLocalizationTypes() const;
    const std::vector<std::string>* GetLocalizationKeys() const;
    // The text of key in the current language from the own table, else the global one.
    std::string GetLocalization(const std::string& key, std::span<const FormatArg> args = {}) const;
    // The same text written into out in place (out keeps its capacity); out left empty on a
    // FormatError. slot remembers where key is in the table, for the next call.
    void ComposeLocalization(std::string& out, const std::string& key, std::span<const FormatArg> args,
                             LocalizationData::KeySlot& slot) const;
    // The key of value in language in the own table only; "" without one.
    std::string FindKey(const std::string& type, const std::string& value) const;

    void EnableAll(bool enable);
    template <class T>
    T* FindActor() {
        for (ILocalizationActor* actor : LoadActors())
            if (T* typed = dynamic_cast<T*>(actor)) return typed;
        return nullptr;
    }
    const std::vector<ILocalizationActor*>& LoadActors();

    void OnLanguageChange() override;
    void SetActorsDirty() override;
    // An actor was enabled, disabled or loaded: the run list is built again before the next run.
    void ActorsChanged() { runsBuilt_ = false; }

    static void Describe(Engine::TypeBuilder<LocalizationBehavior, Engine::Component>& type) {
        type.Field("_context", &LocalizationBehavior::_context);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // A new list of the component's actors in run order.
    virtual std::vector<ILocalizationActor*> GetActors() = 0;
    const std::vector<ILocalizationActor*>& actors() const { return actors_; }

private:
    const LocalizationData* TextTable() const;  // the own table, else the global one
    void BuildRuns();

    Engine::Ref<LocalizationData> _context;
    std::vector<ILocalizationActor*> actors_;
    bool built_ = false;
    // The enabled actors in run order, beside the header, so that a language change reaches
    // no disabled actor; with more than fit, every actor is reached (each checks itself).
    static constexpr size_t kRunsInline = 5;
    bool runsBuilt_ = false;
    bool runAll_ = false;
    uint8_t runCount_ = 0;
    std::array<ILocalizationActor*, kRunsInline> runs_{};
};

template <class T>
class LocalizationBehaviorOf : public LocalizationBehavior {
public:
    // The element of type T on the same node, cached while it is alive.
    T* target() {
        if (T* cached = _target.Get()) return cached;
        _target = GetComponent<T>();
        return _target.Get();
    }

private:
    Engine::Ref<T> _target;
};

}  // namespace LumoLocalization
