/*
 * Stores record texts either in the engine's key-value store or as one file per key. The file
 * recorder sends each operation through PathOf, where an empty path means the key is refused, and
 * turns failed file operations into exceptions.
 */
#include "core/PrefsRecorder.h"

#include <stdexcept>

#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/io/Files.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Paths.h"

namespace Corvane {

// ---- key-value store ----

void KeyValuePrefsRecorder::Save(std::string_view key, std::string_view value) {
    Engine::KeyValueStore::Default().SetString(key, value);
}

std::string KeyValuePrefsRecorder::Read(std::string_view key) { return Engine::KeyValueStore::Default().GetString(key); }

bool KeyValuePrefsRecorder::HasKey(std::string_view key) { return Engine::KeyValueStore::Default().HasKey(key); }

void KeyValuePrefsRecorder::DeleteKey(std::string_view key) { Engine::KeyValueStore::Default().DeleteKey(key); }

// ---- files ----

std::string FilePrefsRecorder::PathOf(std::string_view key) const {
    // Reads the live compression flag, so switching it also switches files: key "Perfs" maps to
    // PrefsPerfs.txt when off and PrefsEPerfs.txt when on, and a record saved in one mode is not
    // found in the other.
    std::string name = Prefs::compress ? "PrefsE" : "Prefs";
    name.append(key).append(".txt");
    // The key becomes part of one file name: it may not add folders or leave this one.
    if (name.find('/') != std::string::npos) return {};
    return Engine::Paths::Join(root_ + "/Assets/Editor", name).value_or(std::string());
}

std::string FilePrefsRecorder::Read(std::string_view key) {
    std::string path = PathOf(key);
    // A refused key and a missing file both read as empty, which Prefs takes as no record; only a
    // file that exists but cannot be read throws.
    if (path.empty() || !Engine::Files::IsFile(path)) return {};
    Engine::ReadResult read = Engine::Files::ReadAll(path);
    if (!read) throw std::runtime_error(read.error);
    return std::string(read.bytes.begin(), read.bytes.end());
}

void FilePrefsRecorder::Save(std::string_view key, std::string_view value) {
    std::string path = PathOf(key);
    if (path.empty()) {
        Log::FE("Prefs Key Err: " + std::string(key));
        return;
    }
    // The folder is created before the write, and a failure here throws before the file is
    // touched.
    Engine::IoResult made = Engine::Files::CreateDirectories(root_ + "/Assets/Editor");
    if (!made) throw std::runtime_error(made.error);
    Engine::IoResult written = Engine::Files::WriteAll(path, value);
    if (!written) throw std::runtime_error(written.error);
}

bool FilePrefsRecorder::HasKey(std::string_view key) {
    std::string path = PathOf(key);
    return !path.empty() && Engine::Files::IsFile(path);
}

void FilePrefsRecorder::DeleteKey(std::string_view key) {
    std::string path = PathOf(key);
    // Deleting a refused key or a missing file does nothing, so callers need not check HasKey
    // first.
    if (path.empty() || !Engine::Files::IsFile(path)) return;
    Engine::IoResult removed = Engine::Files::Delete(path);
    if (!removed) throw std::runtime_error(removed.error);
}

}  // namespace Corvane
