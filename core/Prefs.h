// Prefs: small objects kept as preferences. Objects are grouped into records: a record key
// holds entries (entry key -> the compact JSON of one object) and is stored as one text
// through a replaceable recorder. Records are cached after their first load, written back
// only when an entry changed, and optionally stored GZip-compressed as Base64.
//
// Record text (pretty-printed): {"_pairs2": {"list": [{"Key": "...", "Value": "..."}, ...]}}
// A record that cannot be decoded is reported through Log.FE and treated as empty; an entry
// that does not decode into the type read is reported the same way and read as absent (the
// stored text stays until that entry is saved again).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/DataCompress.h"
#include "core/HandlerList.h"
#include "core/PrefsRecorder.h"
#include "core/SerializableDictionary.h"
#include "engine/data/JsonCodec.h"

namespace Corvane {

class Prefs {
public:
    using IPrefsRecorder = Corvane::IPrefsRecorder;
    using KeyValuePrefsRecorder = Corvane::KeyValuePrefsRecorder;
    using FilePrefsRecorder = Corvane::FilePrefsRecorder;
    using DataCompress = Corvane::DataCompress;

    // One record: entry key -> entry text, in insertion order.
    class Pairs {
    public:
        const std::string* Get(const std::string& key) const;  // none when absent
        // False when the key holds an equal text; otherwise replaces in place or appends.
        bool Save(const std::string& key, const std::string& value);

        Engine::Json ToJson() const;
        static Pairs FromJson(const Engine::Json& record);  // JsonError for a malformed record

    private:
        SerializableDictionary<std::string, std::string> _pairs2;
    };

    // ---- configuration; takes effect from the next operation, cached records stay
    static void SetCompress(bool _com);
    static void SetPrefsRecorder(std::shared_ptr<IPrefsRecorder> _recorder);
    static const std::string& GetKey();
    // Sets the default record key and loads that record, replacing a cached copy.
    static void SetKey(const std::string& key);

    // ---- objects (registered types, stored as their compact JSON)
    template <class T>
    static void Save(const std::string& key, const T& Obj) {
        Save(key_, key, Obj);
    }
    template <class T>
    static void Save(const std::string& key_1, const std::string& key_2, const T& Obj) {
        SaveEntry(key_1, key_2, Engine::Dump(Engine::ToJson(Obj)));
    }
    // None when the record or the entry is missing, empty or does not decode into a T.
    template <class T>
    static std::optional<T> Read(const std::string& key) {
        return Read<T>(key_, key);
    }
    template <class T>
    static std::optional<T> Read(const std::string& key_1, const std::string& key_2) {
        const std::string* text = ReadEntry(key_1, key_2);
        if (text == nullptr || text->empty()) return std::nullopt;
        T obj{};
        try {
            Engine::FromJson(Engine::ParseJson(*text), obj);
        } catch (const Engine::JsonError& e) {
            ReportReadError(key_2, e.what());
            return std::nullopt;
        }
        return obj;
    }

    // ---- whole records
    static bool HasPref(const std::string& key);  // asks the recorder, not the cache
    static void DeletePref(const std::string& key);
    // Parses value as a record text (under the current compression), caches it and writes it
    // re-serialized. A text that cannot be decoded is reported and changes nothing.
    static void SetPref(const std::string& key, std::string_view value);

    // Raised by every object save with the entry key, changed or not.
    static HandlerList<std::string_view> OnSave;

    // Back to the start state: key "Perfs", no compression, the key-value recorder, empty
    // cache, no OnSave handlers.
    static void Reset();

private:
    friend class Corvane::FilePrefsRecorder;

    static void SaveEntry(const std::string& key_1, const std::string& key_2, const std::string& json);
    static const std::string* ReadEntry(const std::string& key_1, const std::string& key_2);

    static void ReportReadError(const std::string& key, const char* reason);  // "Prefs Read Err: ..."
    static std::string LoadPref(const std::string& key);
    // None, reported through Log.FE, for a text that cannot be decoded.
    static std::optional<Pairs> ParsePairs(const std::string& key, std::string_view text);
    static void SavePair(const std::string& key, const Pairs& pairs);

    static std::shared_ptr<IPrefsRecorder> recorder;
    static std::unordered_map<std::string, Pairs> pairMap;
    static std::string key_;
    static bool compress;
};

}  // namespace Corvane
