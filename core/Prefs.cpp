/*
 * Keeps records of text entries in a shared in-memory cache and passes whole records to the
 * current recorder as text. A read or save loads its record on first use; a save then edits the
 * cached copy and rewrites the whole record only if an entry changed. Text passes through JSON
 * and, while compression is on, GZip, in opposite orders for reading and writing. The recorder,
 * the cache, the default key and the compression flag are static, so all callers share them.
 */
#include "core/Prefs.h"

#include <exception>

#include "core/Log.h"

namespace Corvane {

using Dictionary = SerializableDictionary<std::string, std::string>;

HandlerList<std::string_view> Prefs::OnSave;
std::shared_ptr<IPrefsRecorder> Prefs::recorder = std::make_shared<KeyValuePrefsRecorder>();
std::unordered_map<std::string, Prefs::Pairs> Prefs::pairMap;
std::string Prefs::key_ = "Perfs";
bool Prefs::compress = false;

// ---- one record ----

const std::string* Prefs::Pairs::Get(const std::string& key) const {
    // The pointer refers to the text inside this record, so it must not be kept across a change to
    // the record or its removal from the cache.
    return _pairs2.ContainsKey(key) ? &_pairs2[key] : nullptr;
}

bool Prefs::Pairs::Save(const std::string& key, const std::string& value) {
    if (_pairs2.ContainsKey(key) && _pairs2[key] == value) return false;
    _pairs2.Set(key, value);
    return true;
}

Engine::Json Prefs::Pairs::ToJson() const {
    Engine::WriteContext ctx;
    Engine::Json record = Engine::Json::object();
    Engine::JsonTraits<Dictionary>::Write(_pairs2, record["_pairs2"], ctx);
    return record;
}

Prefs::Pairs Prefs::Pairs::FromJson(const Engine::Json& record) {
    if (!record.is_object()) Engine::detail::ThrowKind("an object", record);
    Pairs pairs;
    auto found = record.find("_pairs2");
    // An object without this member gives an empty record, not an error.
    if (found == record.end()) return pairs;
    Engine::ReadContext ctx;
    try {
        Engine::JsonTraits<Dictionary>::Read(*found, pairs._pairs2, ctx);
    } catch (const Engine::JsonError& e) {
        throw e.Within("_pairs2");
    }
    return pairs;
}

// ---- configuration ----

void Prefs::SetCompress(bool _com) { compress = _com; }

void Prefs::SetPrefsRecorder(std::shared_ptr<IPrefsRecorder> _recorder) {
    // Null is refused and the current recorder stays, because the record operations call through
    // the pointer without checking it.
    if (!_recorder) {
        Log::FE("Prefs Recorder Err: null");
        return;
    }
    recorder = std::move(_recorder);
}

const std::string& Prefs::GetKey() { return key_; }

void Prefs::SetKey(const std::string& key) {
    key_ = key;
    LoadPref(key);
}

// ---- records ----

std::optional<Prefs::Pairs> Prefs::ParsePairs(const std::string& key, std::string_view text) {
    // Empty text is what a recorder returns for a missing record, so it becomes an empty record
    // before decompression or parsing could reject it.
    if (text.empty()) return Pairs();
    try {
        if (compress) return Pairs::FromJson(Engine::ParseJson(DataCompress::GZipDecompressString(text)));
        return Pairs::FromJson(Engine::ParseJson(text));
    } catch (const std::exception& e) {
        ReportReadError(key, e.what());
        return std::nullopt;
    }
}

void Prefs::ReportReadError(const std::string& key, const char* reason) {
    Log::FE("Prefs Read Err: Key " + key + " " + reason);
}

std::string Prefs::LoadPref(const std::string& key) {
    // Outside the try block of ParsePairs, so an exception from the recorder reaches the caller
    // and the cached copy stays as it was.
    std::string text = recorder->Read(key);
    // A record that cannot be decoded counts as empty, so one damaged record cannot stop
    // every later start.
    pairMap.insert_or_assign(key, ParsePairs(key, text).value_or(Pairs()));
    return text;
}

void Prefs::SavePair(const std::string& key, const Pairs& pairs) {
    std::string text = Engine::DumpPretty(pairs.ToJson());
    if (compress) text = DataCompress::GZipCompressString(text);
    recorder->Save(key, text);
}

void Prefs::SaveEntry(const std::string& key_1, const std::string& key_2, const std::string& json) {
    // Loaded first so that the entries already stored are in the cache; SavePair writes the whole
    // record and would otherwise drop them.
    if (!pairMap.contains(key_1)) LoadPref(key_1);
    OnSave.Invoke(key_2);
    // A handler may have dropped the record meanwhile.
    auto it = pairMap.find(key_1);
    if (it == pairMap.end()) {
        LoadPref(key_1);
        it = pairMap.find(key_1);
    }
    if (it->second.Save(key_2, json)) SavePair(key_1, it->second);
}

const std::string* Prefs::ReadEntry(const std::string& key_1, const std::string& key_2) {
    auto it = pairMap.find(key_1);
    if (it == pairMap.end()) {
        // The raw text decides here, though LoadPref has cached a record either way; a later read
        // of the same key finds that record and Get returns null.
        if (LoadPref(key_1).empty()) return nullptr;
        it = pairMap.find(key_1);
    }
    return it->second.Get(key_2);
}

bool Prefs::HasPref(const std::string& key) { return recorder->HasKey(key); }

void Prefs::DeletePref(const std::string& key) {
    pairMap.erase(key);
    recorder->DeleteKey(key);
}

void Prefs::SetPref(const std::string& key, std::string_view value) {
    // Decoded before the cache is touched. Empty text is valid here and replaces the record with
    // an empty one.
    std::optional<Pairs> pairs = ParsePairs(key, value);
    if (!pairs) return;  // reported; the stored record stays as it was
    auto it = pairMap.insert_or_assign(key, std::move(*pairs)).first;
    SavePair(key, it->second);
}

void Prefs::Reset() {
    // Repeats the initial values of the static definitions above, so the two must change together.
    // Stored records are not deleted.
    recorder = std::make_shared<KeyValuePrefsRecorder>();
    pairMap.clear();
    key_ = "Perfs";
    compress = false;
    OnSave.Clear();
}

}  // namespace Corvane
