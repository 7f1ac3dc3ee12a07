// ActorAsset.h - a table of localized values of one type: language code to keyed values, kept
// as an engine data asset. IActorContext is the read contract that the service and the actors
// use; ActorAsset<Value> adds the editing operations (add, clear, merge, reverse lookup).
//
// Sections: the read contract (IActorContext) - the table (ActorAsset) - template bodies.
//
// Language codes and keys are compared exactly. A missing language or key gives the value
// type's zero (ActorValue.h); nothing here reports an error. Main thread only.
// A key looked up in every language change (a text showing it) can be looked up by its slot:
// each listed key has a slot number, and each language asked for a column from slot to pair,
// built when first needed after a change, so such a lookup hashes nothing.
// Stored form: {"keys":[...], "map":{"list":[{"Key":language,"Value":{"list":[{"Key":key,
// "Value":value},...]}},...]}} through the engine's JSON codec.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Where a key's values are: good for the table it was taken from until that table changes.
    struct KeySlot {
        uint64_t version = 0;  // of the table it was taken from; tables never share one
        int32_t index = -1;    // -1: the key is not listed, looked up by name
    };
    // The same lookup through slot, taken again from key when it is not this table's current one.
    const Value* FindLocalization(const std::string& language, const std::string& key, KeySlot& slot) const;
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
    struct KeyEntry {
        int count = 0;     // occurrences in `keys`
        int32_t slot = 0;  // given when the key is first listed; renumbered when keys are cleared
    };
    // One language's pair index by slot, -1 for none; the language's place in `map`, -1 for none.
    struct Column {
        std::string language;
        int32_t position = -1;
        std::vector<int32_t> pairs;
    };

    void OnAfterLoad();
    bool HasKey(const std::string& key) const { return keyEntries_.count(key) != 0; }
    void ListKey(const std::string& key) { keyEntries_[key] = {1, nextSlot_++}; }
    void RemoveFirstKey(const std::string& key);
    void NumberKeys();  // counts and slots from `keys`
    // Every change takes a new version, so slots and columns taken before it are stale.
    void Changed() { version_ = ++versions_; }
    const Column& ColumnOf(const std::string& language) const;

    std::vector<std::string> keys;
    Map map;
    // Occurrences and slot per key in `keys`, so membership does not scan the list.
    std::unordered_map<std::string, KeyEntry> keyEntries_;
    int32_t nextSlot_ = 0;
    inline static uint64_t versions_ = 0;
    uint64_t version_ = ++versions_;
    // The columns asked for since the last change, and the last one used.
    mutable std::vector<Column> columns_;
    mutable uint64_t columnsVersion_ = 0;
    mutable const Column* lastColumn_ = nullptr;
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

// Bounds-checked, so a column can never reach outside the table, whatever changed it.
template <class Value>
const Value* ActorAsset<Value>::FindLocalization(const std::string& language, const std::string& key,
                                                 KeySlot& slot) const {
    if (slot.version != version_) {
        auto entry = keyEntries_.find(key);
        slot = {version_, entry != keyEntries_.end() ? entry->second.slot : -1};
    }
    if (slot.index < 0) return FindLocalization(language, key);
    const Column& column = ColumnOf(language);
    const auto& languages = map.Pairs();
    if (column.position < 0 || size_t(column.position) >= languages.size()) return nullptr;
    const auto& pairs = languages[size_t(column.position)].Value.Pairs();
    const size_t at = size_t(slot.index);
    const int32_t pair = at < column.pairs.size() ? column.pairs[at] : -1;
    return pair >= 0 && size_t(pair) < pairs.size() ? &pairs[size_t(pair)].Value : nullptr;
}

template <class Value>
const typename ActorAsset<Value>::Column& ActorAsset<Value>::ColumnOf(const std::string& language) const {
    if (columnsVersion_ != version_) {
        columns_.clear();
        lastColumn_ = nullptr;
        columnsVersion_ = version_;
    }
    if (lastColumn_ != nullptr && lastColumn_->language == language) return *lastColumn_;
    for (const Column& column : columns_)
        if (column.language == language) return *(lastColumn_ = &column);
    Column column{language, -1, std::vector<int32_t>(size_t(nextSlot_), -1)};
    const auto& languages = map.Pairs();
    if (const Pairs* found = map.Find(language)) {
        for (size_t i = 0; i < languages.size(); ++i)
            if (&languages[i].Value == found) column.position = int32_t(i);
        const auto& pairs = found->Pairs();
        for (size_t i = 0; i < pairs.size(); ++i) {  // a repeated key: the last pair, as by name
            auto entry = keyEntries_.find(pairs[i].Key);
            if (entry != keyEntries_.end()) column.pairs[size_t(entry->second.slot)] = int32_t(i);
        }
    }
    columns_.push_back(std::move(column));
    return *(lastColumn_ = &columns_.back());
}

template <class Value>
void ActorAsset<Value>::AddPair(const std::string& language, const std::string& key, Value value) {
    if (language.empty() || key.empty()) return;
    if (!HasKey(key)) {
        keys.push_back(key);
        ListKey(key);
    }
    AddLanguage(language).Set(key, std::move(value));
}

template <class Value>
typename ActorAsset<Value>::Pairs& ActorAsset<Value>::AddLanguage(const std::string& language) {
    Changed();
    if (Pairs* pairs = map.Find(language)) return *pairs;
    map.Set(language, Pairs());
    return *map.Find(language);
}

template <class Value>
void ActorAsset<Value>::ClearLanguage(const std::string& language) {
    Changed();
    if (Pairs* pairs = map.Find(language)) pairs->Clear();
}

template <class Value>
void ActorAsset<Value>::ClearKeys(std::span<const std::string> toClear) {
    Changed();
    const std::vector<std::string> languages = map.Keys();
    for (size_t i = toClear.size(); i-- > 0;) {
        const std::string key = toClear[i];  // a copy: toClear may view this table's own list
        for (const std::string& language : languages)
            if (Pairs* pairs = map.Find(language)) pairs->Remove(key);
        RemoveFirstKey(key);
    }
    NumberKeys();  // slots stay as many as the keys
}

template <class Value>
void ActorAsset<Value>::RemoveFirstKey(const std::string& key) {
    auto entry = keyEntries_.find(key);
    if (entry == keyEntries_.end()) return;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (*it != key) continue;
        keys.erase(it);
        break;
    }
    if (--entry->second.count == 0) keyEntries_.erase(entry);
}

template <class Value>
void ActorAsset<Value>::Clear() {
    Changed();
    map.Clear();
    keys.clear();
    keyEntries_.clear();
    nextSlot_ = 0;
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
    Changed();
    NumberKeys();
}

template <class Value>
void ActorAsset<Value>::NumberKeys() {
    keyEntries_.clear();
    nextSlot_ = 0;
    for (const std::string& key : keys) {
        auto [entry, added] = keyEntries_.try_emplace(key, KeyEntry{0, nextSlot_});
        if (added) ++nextSlot_;
        ++entry->second.count;
    }
}

}  // namespace LumoLocalization
