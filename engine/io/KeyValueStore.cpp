/*
 * Keeps string pairs in one SQLite table through four statements that are prepared when the store
 * opens and reused by later calls. A call binds its parameters, steps the statement and resets it
 * on the way out, even when it throws. A failed step becomes a KeyValueStoreError carrying the
 * connection's message. The connection is opened without SQLite's own mutex, so one store must not
 * be used by two threads at once.
 */
#include "engine/io/KeyValueStore.h"

#include <sqlite3.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

namespace Engine {

namespace {
std::unique_ptr<KeyValueStore>& DefaultSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

// Resets a statement on scope exit so it never holds a read lock between calls.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    // A reset alone keeps the bound values, so they are cleared separately.
    sqlite3_clear_bindings(stmt);
  }
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT: sqlite copies the bytes, the view may die before the step. A null pointer
  // would bind SQL NULL, so an empty view without storage binds "".
  const char* bytes = text.data() != nullptr ? text.data() : "";
  sqlite3_bind_text64(stmt, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
}  // namespace

// ---- the application's store ----------------------------------------------------------------

KeyValueStore& KeyValueStore::Default() {
  auto& slot = DefaultSlot();
  if (!slot) {
    std::string folder = Application::persistentDataPath();
    if (IoResult r = Files::CreateDirectories(folder); !r) throw KeyValueStoreError("Cannot create " + r.error);
    // FileName is a fixed plain name that Join accepts, so the result can be dereferenced. If the
    // constructor throws, the slot stays empty and the next call tries again.
    slot = std::make_unique<KeyValueStore>(*Paths::Join(folder, FileName));
  }
  return *slot;
}

// References obtained from Default() dangle after this.
void KeyValueStore::CloseDefault() { DefaultSlot().reset(); }

// ---- one store file -------------------------------------------------------------------------

KeyValueStore::KeyValueStore(const std::string& path) : path_(path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a connection, which holds the message and must be closed;
    // without one, the general text for the code is used.
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw KeyValueStoreError("Cannot open preference store " + path + ": " + why);
  }
  try {
    // Another process may hold the file for a moment; wait rather than fail.
    sqlite3_busy_timeout(db_, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("open");
    set_ = Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    get_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
    del_ = Prepare("DELETE FROM prefs WHERE key = ?1");
    clear_ = Prepare("DELETE FROM prefs");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the handles are freed
    // here.
    Release();
    throw;
  }
}

KeyValueStore::~KeyValueStore() { Release(); }

void KeyValueStore::Release() {
  for (sqlite3_stmt** s : {&set_, &get_, &del_, &clear_}) {
    // Statements go before the connection, since sqlite3_close refuses while some are left;
    // finalizing a null one does nothing.
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* KeyValueStore::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
  return stmt;
}

void KeyValueStore::Fail(const char* what) {
  throw KeyValueStoreError(std::string("Preference store ") + what + " failed (" + path_ + "): " + sqlite3_errmsg(db_));
}

void KeyValueStore::Step(sqlite3_stmt* stmt, const char* what) {
  ResetOnExit reset{stmt};
  if (sqlite3_step(stmt) != SQLITE_DONE) Fail(what);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  BindText(set_, 1, key);
  BindText(set_, 2, value);
  Step(set_, "write");
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) {
  ResetOnExit reset{get_};
  BindText(get_, 1, key);
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::string(fallback);
  if (rc != SQLITE_ROW) Fail("read");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
  // The byte count is asked for after the text, so it is the length of that UTF-8 form, and a
  // value with a NUL inside stays whole. The copy is made before the reset invalidates the
  // pointer.
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
}

bool KeyValueStore::HasKey(std::string_view key) {
  ResetOnExit reset{get_};
  BindText(get_, 1, key);
  int rc = sqlite3_step(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
  // A key stored with an empty value still counts as present.
  return rc == SQLITE_ROW;
}

void KeyValueStore::DeleteKey(std::string_view key) {
  BindText(del_, 1, key);
  Step(del_, "delete");
}

void KeyValueStore::DeleteAll() { Step(clear_, "delete"); }

}  // namespace Engine
