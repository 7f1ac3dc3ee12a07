// Localization.h - the package's static front: the global text table, the current language
// and its stored preference, the registry of localized components, and text lookups with
// composite-format arguments.
//
// Sections: registered components (ILocalizationEventBehavior) - language and preference -
// registry - global text table - typed tables - texts - tests.
//
// A missing text yields its key; a missing typed value the type's zero. Nothing here logs.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Ref.h"
#include "localization/ActorAssets.h"
#include "localization/LocalizationPref.h"

namespace LumoLocalization {

using Engine::FormatArg;

// ---- registered components ----
class ILocalizationEventBehavior {
public:
    virtual ~ILocalizationEventBehavior() = default;
    virtual void OnLanguageChange() = 0;  // re-apply the localized properties
    virtual void SetActorsDirty() = 0;
};

class Localization {
public:
    // The global text table; none until assigned. A destroyed table reads as none.
    static Engine::Ref<LocalizationData> context;

    // ---- language and preference
    static const std::string& language() { return pref.language; }
    static const std::string& GetLocalizationType() { return pref.language; }
    // Adds a recorder (once) and reloads the preference from the first recorder ever added.
    static void SetRecorder(std::shared_ptr<ILocalizationPrefRecorder> recorder);
    // SetLocalizationType(type) only while no language is chosen (none or empty).
    static void SetDefaultLocalizationType(const std::string& type);
    // Stores the language and notifies every registered component; the current language: nothing.
    // Every component is notified even when one throws; the first error is raised afterwards.
    static void SetLocalizationType(const std::string& language);

    // ---- registry
    static void AddBehavior(ILocalizationEventBehavior* behavior);     // no duplicate test; none ignored
    static void RemoveBehavior(ILocalizationEventBehavior* behavior);  // the first occurrence
    // SetActorsDirty then OnLanguageChange on every registered component; errors as above.
    static void ForceRefreshBehaviors();

    // ---- global text table
    static void SetContext(LocalizationData* table);  // no refresh
    // Merges table into the global one (table's values win, its missing pairs become none);
    // without a global table, table becomes it. No refresh.
    static void MergeContext(LocalizationData* table);
    static std::optional<std::vector<std::string>> GetLocalizationTypes();  // none without a table
    static const std::vector<std::string>* GetLocalizationKeys();          // none without a table

    // ---- typed tables (none or destroyed tables count as none)
    template <class T>
    static std::optional<std::vector<std::string>> GetLocalizationTypes(const IActorContext<T>* table);
    template <class T>
    static const std::vector<std::string>* GetLocalizationKeys(const IActorContext<T>* table);
    // T's zero for an empty key or a none table.
    template <class T>
    static T GetAssetLocalization(const IActorContext<T>* table, const std::string& language, const std::string& key);
    template <class T>
    static T GetAssetLocalization(const IActorContext<T>* table, const std::string& key) {
        return GetAssetLocalization(table, pref.language, key);
    }

    // ---- texts
    // The table's text for key, composed with args when there are any; key itself when there
    // is no text. FormatError for a bad format item when args are given.
    static std::string GetLocalization(const LocalizationData* table, const std::string& language,
                                       const std::string& key, std::span<const FormatArg> args = {});
    static std::string GetLocalization(const LocalizationData* table, const std::string& key,
                                       std::span<const FormatArg> args = {}) {
        return GetLocalization(table, pref.language, key, args);
    }
    static std::string GetLocalization(const std::string& language, const std::string& key,
                                       std::span<const FormatArg> args = {}) {
        return GetLocalization(context.Get(), language, key, args);
    }
    static std::string GetLocalization(const std::string& key, std::span<const FormatArg> args = {}) {
        return GetLocalization(context.Get(), pref.language, key, args);
    }
    // GetLocalization written into out in place, so out keeps its capacity; out is left empty
    // on a FormatError. slot remembers where key is in table, for the next call.
    static void ComposeLocalization(std::string& out, const LocalizationData* table, const std::string& key,
                                    std::span<const FormatArg> args, LocalizationData::KeySlot& slot);

    // ---- tests
    static void Reset();  // no table, no recorder, no language, empty registry

private:
    template <class T>
    static bool Present(const IActorContext<T>* table) {
        if (table == nullptr) return false;
        const auto* object = dynamic_cast<const Engine::Object*>(table);
        return object == nullptr || !object->destroyed();
    }
    template <class Fn>
    static void Walk(Fn&& notify);

    static LocalizationPref pref;
    static MixedRecorder recorder;
    static std::vector<ILocalizationEventBehavior*> behaviors;
    static int walking;     // notification walks in progress
    static bool tombstones;  // entries removed during a walk, left as none until it ends
};

// ---- template bodies ----

template <class T>
std::optional<std::vector<std::string>> Localization::GetLocalizationTypes(const IActorContext<T>* table) {
    if (!Present(table)) return std::nullopt;
    return table->GetLocalizationTypes();
}

template <class T>
const std::vector<std::string>* Localization::GetLocalizationKeys(const IActorContext<T>* table) {
    return Present(table) ? &table->GetLocalizationKeys() : nullptr;
}

template <class T>
T Localization::GetAssetLocalization(const IActorContext<T>* table, const std::string& language,
                                     const std::string& key) {
    if (key.empty() || !Present(table)) return ActorValue<T>::Zero();
    return table->GetLocalization(language, key);
}

}  // namespace LumoLocalization
