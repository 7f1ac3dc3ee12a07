// ActorAsset.h - a table of localized values of one type: language code to keyed values, kept
// as an engine data asset. IActorContext is the read contract that the service and the actors
// use; ActorAsset<Value> adds the editing operations (add, clear, merge, reverse lookup).
//
// Sections: the read contract (IActorContext) - the table (ActorAsset) - template bodies.
//
// Language codes and keys are compared exactly. A missing language or key gives the value
// type's zero (ActorValue.h); nothing here reports an error. Main thread only.
// Stored form: {"keys":[...], "map":{"list":[{"Key":language,"Value":{"list":[{"Key":key,
// "Value":value},...]}},...]}} through the engine's JSON codec.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/DataAsset.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/TypeRegistry.h"
#include "localization/ActorValue.h"
#include "localization/SerializableDictionary.h"

namespace LumoLocalization {

// ---- the read contract ----
template <class Value>
class IActorContext {
public:
    virtual ~IActorContext() = default;
    virtual Value GetLocalization(const std::string& language, const std::string& key) const = 0;
    virtual const std::vector<std::string>& GetLocalizationKeys() const = 0;
    virtual std::vector<std::string> GetLocalizationTypes() const = 0;
    virtual void Merge(const IActorContext& context) = 0;
    virtual void Merge(const IActorContext& context, const std::string& language) = 0;
};

// ---- the table ----
template <class Value>
class ActorAsset : public Engine::DataAsset, public IActorContext<Value> {
public:
    using Pairs = SerializableDictionary<std::string, Value>;
    using Map = SerializableDictionary<std::string, Pairs>;

    // The stored value, or the zero value when the language or the key is missing.
    Value GetLocalization(const std::string& language, const std::string& key) const override;
    // The stored value in place, or none; valid until the table changes.
    const Value* FindLocalization(const std::string& language, const std::string& key) const;
    // The table's own key list in first-added order (the same list on every call).
    const std::vector<std::string>& GetLocalizationKeys() const override { return keys; }
    // A new list of the language codes in first-added order.
    std::vector<std::string> GetLocalizationTypes() const override { return map.Keys(); }

    // Stores one value; an empty language or key does nothing. A replaced value keeps its place.
    void AddPair(const std::string& language, const std::string& key, Value value);
    // Empties one language's pairs; the language and the key list stay.
    void ClearLanguage(const std::string& language);
    // Removes these keys from every language and from the key list; unknown keys are skipped.
    void ClearKeys(std::span<const std::string> keys);
    void Clear();
    // The first key of the language, in stored order, whose value equals value; "" when none.
    std::string FindKey(const std::string& language, const Value& value) const;

    // Every language and key of context is written here; pairs that context lacks are
    // written as the zero value.
    void Merge(const IActorContext<Value>& context) override;
    // Every key of context, in one language.
    void Merge(const IActorContext<Value>& context, const std::string& language) override;

    // Registers the stored fields of a concrete table type T.
    template <class T>
    static void Describe(Engine::TypeBuilder<T, Engine::DataAsset>& type) {
        type.Field("keys", &ActorAsset::keys).Field("map", &ActorAsset::map).AfterLoad(&ActorAsset::OnAfterLoad);
    }

protected:
    ActorAsset() = default;

    // The pair map of a language, created (and appended) when missing.
    Pairs& AddLanguage(const std::string& language);

private:
    void OnAfterLoad();
    bool HasKey(const std::string& key) const { return keyCount_.count(key) != 0; }
    void RemoveFirstKey(const std::string& key);

    std::vector<std::string> keys;
    Map map;
    // Occurrences per key in `keys`, so membership does not scan the list.
    std::unordered_map<std::string, int> keyCount_;
};

// ---- template bodies ----

template <class Value>
Value ActorAsset<Value>::GetLocalization(const std::string& language, const std::string& key) const {
    const Value* value = FindLocalization(language, key);
    return value != nullptr ? *value : ActorValue<Value>::Zero();
}

template <class Value>
const Value* ActorAsset<Value>::FindLocalization(const std::string& language, const std::string& key) const {
    const Pairs* pairs = map.Find(language);
    return pairs != nullptr ? pairs->Find(key) : nullptr;
}

template <class Value>
void ActorAsset<Value>::AddPair(const std::string& language, const std::string& key, Value value) {
    if (language.empty() || key.empty()) return;
    if (!HasKey(key)) {
        keys.push_back(key);
        keyCount_[key] = 1;
    }
    AddLanguage(language).Set(key, std::move(value));
}

template <class Value>
typename ActorAsset<Value>::Pairs& ActorAsset<Value>::AddLanguage(const std::string& language) {
    if (Pairs* pairs = map.Find(language)) return *pairs;
    map.Set(language, Pairs());
    return *map.Find(language);
}

template <class Value>
void ActorAsset<Value>::ClearLanguage(const std::string& language) {
    if (Pairs* pairs = map.Find(language)) pairs->Clear();
}

template <class Value>
void ActorAsset<Value>::ClearKeys(std::span<const std::string> toClear) {
    const std::vector<std::string> languages = map.Keys();
    for (size_t i = toClear.size(); i-- > 0;) {
        const std::string key = toClear[i];  // a copy: toClear may view this table's own list
        for (const std::string& language : languages)
            if (Pairs* pairs = map.Find(language)) pairs->Remove(key);
        RemoveFirstKey(key);
    }
}

template <class Value>
void ActorAsset<Value>::RemoveFirstKey(const std::string& key) {
    auto count = keyCount_.find(key);
    if (count == keyCount_.end()) return;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (*it != key) continue;
        keys.erase(it);
        break;
    }
    if (--count->second == 0) keyCount_.erase(count);
}

template <class Value>
void ActorAsset<Value>::Clear() {
    map.Clear();
    keys.clear();
    keyCount_.clear();
}

template <class Value>
std::string ActorAsset<Value>::FindKey(const std::string& language, const Value& value) const {
    const Pairs* pairs = map.Find(language);
    if (pairs == nullptr) return {};
    for (const auto& pair : pairs->Pairs())
        if (ActorValue<Value>::Equals(pair.Value, value)) return pair.Key;
    return {};
}

template <class Value>
void ActorAsset<Value>::Merge(const IActorContext<Value>& context, const std::string& language) {
    for (const std::string& key : context.GetLocalizationKeys())
        AddPair(language, key, context.GetLocalization(language, key));
}

template <class Value>
void ActorAsset<Value>::Merge(const IActorContext<Value>& context) {
    for (const std::string& language : context.GetLocalizationTypes())
        for (const std::string& key : context.GetLocalizationKeys())
            AddPair(language, key, context.GetLocalization(language, key));
}

template <class Value>
void ActorAsset<Value>::OnAfterLoad() {
    keyCount_.clear();
    for (const std::string& key : keys) ++keyCount_[key];
}

}  // namespace LumoLocalization
