// The preference store: string values by string key in an SQLite file in the persistent folder.
// Every set and delete is its own transaction and is on disk when the call returns (WAL journal
// with synchronous=FULL: each commit syncs the log, so a crash keeps every finished call).
// Keys and values are bound as statement parameters; no SQL text is ever built from them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// The store could not open, read or write its file.
class KeyValueStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  static constexpr const char* FileName = "preferences.sqlite";

  // ---- the application's store ------------------------------------------------------------
  // Opened on first use at Application's persistent folder + "/" + FileName (the folder is created).
  static KeyValueStore& Default();
  // Closes the application's store; the next Default() opens it again, at the folder set by then.
  static void CloseDefault();

  // ---- one store file -----------------------------------------------------------------------
  explicit KeyValueStore(const std::string& path);  // throws KeyValueStoreError
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  void SetString(std::string_view key, std::string_view value);  // replaces; durable on return
  // The stored value, or `fallback` when the key is absent.
  std::string GetString(std::string_view key, std::string_view fallback = {});
  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);  // nothing when absent
  void DeleteAll();

  const std::string& path() const { return path_; }

 private:
  sqlite3_stmt* Prepare(const char* sql);
  void Step(sqlite3_stmt* stmt, const char* what);  // runs a statement that returns no row
  [[noreturn]] void Fail(const char* what);
  void Release();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

}  // namespace Engine
