#include "localization/Localization.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace LumoLocalization {

Engine::Ref<LocalizationData> Localization::context;
LocalizationPref Localization::pref;
MixedRecorder Localization::recorder;
std::vector<ILocalizationEventBehavior*> Localization::behaviors;
int Localization::walking = 0;
bool Localization::tombstones = false;

// ---- language and preference ----

void Localization::SetRecorder(std::shared_ptr<ILocalizationPrefRecorder> added) {
    recorder.Add(std::move(added));
    // This replaces the current language without notifying anyone, so a recorder belongs before
    // the default language and before components run.
    pref = recorder.Read();
}

void Localization::SetDefaultLocalizationType(const std::string& type) {
    // A default takes the full path of a change, recorders and notification included. With "en"
    // loaded from a recorder, a default of "fr" does nothing.
    if (pref.language.empty()) SetLocalizationType(type);
}

void Localization::SetLocalizationType(const std::string& language) {
    if (language == pref.language) return;
    pref.language = language;
    // Written before the walk, so the choice reaches the recorders even when a component throws.
    recorder.Write(pref);
    Walk([](ILocalizationEventBehavior& b) { b.OnLanguageChange(); });
}

// ---- registry ----

// By index, reading the length again, so components registered during the walk are reached.
// A component that throws does not keep the rest from hearing of the change.
template <class Fn>
void Localization::Walk(Fn&& notify) {
    std::exception_ptr first;
    ++walking;
    for (size_t i = 0; i < behaviors.size(); ++i) {
        ILocalizationEventBehavior* behavior = behaviors[i];
        // The next one's header (two lines), while this one runs. A removed entry is none: the
        // address is summed as an integer (a prefetch never faults; adding to a null pointer is
        // undefined), which keeps the loop free of a branch.
        if (i + 1 < behaviors.size()) {
            const uintptr_t next = reinterpret_cast<uintptr_t>(behaviors[i + 1]);
            __builtin_prefetch(reinterpret_cast<const void*>(next));
            __builtin_prefetch(reinterpret_cast<const void*>(next + 64));
        }
        if (behavior == nullptr) continue;
        try {
            notify(*behavior);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (--walking == 0 && tombstones) {
        std::erase(behaviors, nullptr);
        tombstones = false;
    }
    if (first) std::rethrow_exception(first);
}

void Localization::AddBehavior(ILocalizationEventBehavior* behavior) {
    // A component added twice is notified twice and needs two removals.
    if (behavior != nullptr) behaviors.push_back(behavior);
}

void Localization::RemoveBehavior(ILocalizationEventBehavior* behavior) {
    if (behavior == nullptr) return;
    auto it = std::find(behaviors.begin(), behaviors.end(), behavior);
    if (it == behaviors.end()) return;
    // During a walk the entry becomes none, so the walk's indices do not shift.
    if (walking > 0) {
        *it = nullptr;
        tombstones = true;
    } else {
        behaviors.erase(it);
    }
}

void Localization::ForceRefreshBehaviors() {
    Walk([](ILocalizationEventBehavior& b) {
        b.SetActorsDirty();
        b.OnLanguageChange();
    });
}

// ---- global text table ----

void Localization::SetContext(LocalizationData* table) { context = table; }

void Localization::MergeContext(LocalizationData* table) {
    if (LocalizationData* global = context.Get()) {
        if (table != nullptr) global->Merge(*table);
    } else {
        // The given table itself becomes the global one, so a later merge writes into it.
        context = table;
    }
}

std::optional<std::vector<std::string>> Localization::GetLocalizationTypes() {
    return GetLocalizationTypes<std::string>(context.Get());
}

const std::vector<std::string>* Localization::GetLocalizationKeys() {
    return GetLocalizationKeys<std::string>(context.Get());
}

// ---- texts ----

namespace {
// The table's format for key, or none when it has no (or an empty) text.
template <class... Slot>
const std::string* FindFormat(const LocalizationData* table, const std::string& language, const std::string& key,
                              Slot&... slot) {
    if (key.empty() || table == nullptr || table->destroyed()) return nullptr;
    const std::string* format = table->FindLocalization(language, key, slot...);
    return format != nullptr && !format->empty() ? format : nullptr;
}
}  // namespace

std::string Localization::GetLocalization(const LocalizationData* table, const std::string& language,
                                          const std::string& key, std::span<const FormatArg> args) {
    const std::string* format = FindFormat(table, language, key);
    if (format == nullptr) return key;
    // Without arguments the text is returned as stored: a "{0}" stays visible and no format error
    // can arise.
    if (args.empty()) return *format;
    return Engine::Format(*format, args);
}

void Localization::ComposeLocalization(std::string& out, const LocalizationData* table, const std::string& key,
                                       std::span<const FormatArg> args, LocalizationData::KeySlot& slot) {
    const std::string* format = FindFormat(table, pref.language, key, slot);
    if (format == nullptr) {
        out.assign(key);
    } else if (args.empty()) {
        out.assign(*format);
    } else {
        out.clear();
        Engine::FormatTo(out, *format, args);
    }
}

// ---- tests ----

void Localization::Reset() {
    context.Reset();
    pref = LocalizationPref();
    recorder = MixedRecorder();
    // Components are dropped without a call and must register again to be notified.
    behaviors.clear();
    walking = 0;
    tombstones = false;
}

}  // namespace LumoLocalization
