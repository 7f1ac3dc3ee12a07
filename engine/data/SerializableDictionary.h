// SerializableDictionary.h - a key-value dictionary kept as one list of pairs in insertion
// order, with a key-to-index map beside it that is never saved and is rebuilt after each load.
//
// Sections: pairs - lookups - changes - enumeration - save / load hooks - JSON form.
//
// JSON form: {"list":[{"Key":k,"Value":v},...]} in list order, each key and value in the codec's
// form for its type. Loaded data may repeat a key: the last occurrence is the one keyed
// operations reach; the earlier pairs stay in the list (counted, enumerated, copied, saved).
// Errors: std::invalid_argument with the messages below, KeyNotFoundError for a read of a
// missing key, std::logic_error when the dictionary changes under an enumeration.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/data/JsonCodec.h"

namespace Engine {

class KeyNotFoundError : public std::out_of_range {
public:
    KeyNotFoundError() : std::out_of_range("The given key was not present in the dictionary.") {}
};

template <class TKey, class TValue>
class SerializableDictionary {
public:
    // ---- pairs
    struct SerializableKeyValuePair {
        TKey Key{};
        TValue Value{};
    };
    using KeyValuePair = SerializableKeyValuePair;

    // ---- lookups
    // KeyNotFoundError for a missing key; ContainsKey or TryGetValue when it may miss.
    const TValue& operator[](const TKey& key) const {
        auto it = _keyPositions.find(key);
        if (it == _keyPositions.end()) throw KeyNotFoundError();
        return list[it->second].Value;
    }
    bool ContainsKey(const TKey& key) const { return _keyPositions.count(key) != 0; }
    // The key's value and true, or TValue's default and false.
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = _keyPositions.find(key);
        if (it == _keyPositions.end()) {
            value = TValue{};
            return false;
        }
        value = list[it->second].Value;
        return true;
    }
    // The key's value in place, or none. Changing a value through it is not a change of the
    // dictionary; the pointer lasts until the next append or removal.
    TValue* Find(const TKey& key) {
        auto it = _keyPositions.find(key);
        return it == _keyPositions.end() ? nullptr : &list[it->second].Value;
    }
    const TValue* Find(const TKey& key) const { return const_cast<SerializableDictionary*>(this)->Find(key); }
    int32_t Count() const { return int32_t(list.size()); }
    bool IsReadOnly() const { return false; }
    // New arrays in list order on each call; later changes do not show in them.
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(list.size());
        for (const auto& p : list) keys.push_back(p.Key);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(list.size());
        for (const auto& p : list) values.push_back(p.Value);
        return values;
    }
    bool Contains(const KeyValuePair& kvp) const { return ContainsKey(kvp.Key); }  // the value is not compared

    // Every pair from arrayIndex on; "arrayIndex" when the room from there is short.
    void CopyTo(std::span<KeyValuePair> array, size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < list.size())
            throw std::invalid_argument("arrayIndex");
        std::copy(list.begin(), list.end(), array.begin() + std::ptrdiff_t(arrayIndex));
    }

    // ---- changes
    // The indexer's write: replaces the key's pair in place, or appends a new one.
    void Set(const TKey& key, TValue value) {
        auto it = _keyPositions.find(key);
        if (it != _keyPositions.end()) {
            list[it->second] = {key, std::move(value)};
            ++version_;
            return;
        }
        Append(key, std::move(value));
    }
    void Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) throw std::invalid_argument("An element with the same key already exists in the dictionary.");
        Append(key, std::move(value));
    }
    void Add(const KeyValuePair& kvp) { Add(kvp.Key, kvp.Value); }
    // O(Count): later pairs move up one and are re-indexed.
    bool Remove(const TKey& key) {
        auto it = _keyPositions.find(key);
        if (it == _keyPositions.end()) return false;
        const size_t i = it->second;
        _keyPositions.erase(it);
        list.erase(list.begin() + std::ptrdiff_t(i));
        for (size_t j = i; j < list.size(); ++j) _keyPositions[list[j].Key] = j;
        ++version_;
        return true;
    }
    bool Remove(const KeyValuePair& kvp) { return Remove(kvp.Key); }  // the value is not compared
    void Clear() {
        list.clear();
        _keyPositions.clear();
        ++version_;
    }

    // ---- enumeration: the live list in order
    class Enumerator {
    public:
        using value_type = KeyValuePair;
        using difference_type = std::ptrdiff_t;
        Enumerator() = default;
        const KeyValuePair& operator*() const {
            Check();
            return owner_->list[index_];
        }
        const KeyValuePair* operator->() const { return &**this; }
        Enumerator& operator++() {
            Check();
            ++index_;
            return *this;
        }
        Enumerator operator++(int) {
            Enumerator e = *this;
            ++*this;
            return e;
        }
        bool operator==(std::default_sentinel_t) const {
            Check();
            return index_ >= owner_->list.size();
        }

    private:
        friend class SerializableDictionary;
        explicit Enumerator(const SerializableDictionary* d) : owner_(d), version_(d->version_) {}
        void Check() const {
            if (owner_->version_ != version_)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
        }
        const SerializableDictionary* owner_ = nullptr;
        uint64_t version_ = 0;
        size_t index_ = 0;
    };
    Enumerator begin() const { return Enumerator(this); }
    std::default_sentinel_t end() const { return {}; }

    // ---- save / load hooks
    void OnBeforeSave() const {}
    // Re-indexes the list; a later pair with the same key wins.
    void OnAfterLoad() {
        _keyPositions.clear();
        for (size_t i = 0; i < list.size(); ++i) _keyPositions[list[i].Key] = i;
        ++version_;
    }

    // The persisted pairs, for the codec: replace them and run OnAfterLoad.
    const std::vector<SerializableKeyValuePair>& Pairs() const { return list; }
    void LoadPairs(std::vector<SerializableKeyValuePair> pairs) {
        list = std::move(pairs);
        OnAfterLoad();
    }

private:
    void Append(const TKey& key, TValue value) {
        _keyPositions[key] = list.size();
        list.push_back({key, std::move(value)});
        ++version_;
    }

    std::vector<SerializableKeyValuePair> list;
    std::unordered_map<TKey, size_t> _keyPositions;
    uint64_t version_ = 0;  // bumped by every change, so an enumeration can tell
};

// ---- JSON form ----
template <class TKey, class TValue>
struct JsonTraits<SerializableDictionary<TKey, TValue>, void> {
    using Dict = SerializableDictionary<TKey, TValue>;
    using Pair = typename Dict::SerializableKeyValuePair;

    static void Write(const Dict& dict, Json& out, WriteContext& ctx) {
        dict.OnBeforeSave();
        Json list = Json::array();
        for (const Pair& p : dict.Pairs()) {
            Json item = Json::object();
            JsonTraits<TKey>::Write(p.Key, item["Key"], ctx);
            JsonTraits<TValue>::Write(p.Value, item["Value"], ctx);
            list.push_back(std::move(item));
        }
        out = Json::object();
        out["list"] = std::move(list);
    }

    // A missing "list", "Key" or "Value" keeps its constructed value, as for any field.
    static void Read(const Json& in, Dict& dict, ReadContext& ctx) {
        if (!in.is_object()) detail::ThrowKind("an object", in);
        auto found = in.find("list");
        if (found == in.end()) {
            dict.OnAfterLoad();
            return;
        }
        const Json& list = *found;
        if (!list.is_array()) throw JsonError("list", "expected an array, got " + std::string(KindName(list)));
        std::vector<Pair> pairs(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "list[" + std::to_string(i) + "]";
            const Json& item = list[i];
            if (!item.is_object()) throw JsonError(at, "expected an object, got " + std::string(KindName(item)));
            ReadMember(item, "Key", pairs[i].Key, ctx, at);
            ReadMember(item, "Value", pairs[i].Value, ctx, at);
        }
        dict.LoadPairs(std::move(pairs));
    }

private:
    template <class V>
    static void ReadMember(const Json& item, const char* name, V& value, ReadContext& ctx, const std::string& at) {
        auto m = item.find(name);
        if (m == item.end()) return;
        try {
            JsonTraits<V>::Read(*m, value, ctx);
        } catch (const JsonError& e) {
            throw e.Within(name).Within(at);
        }
    }
};

}  // namespace Engine
