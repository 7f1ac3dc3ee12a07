/*
 * Checks a string store kept in one SQLite file, working from single calls up to whole processes.
 * The first tests set, read and delete entries through one store object, then through a second
 * object on the same path, which can only see what reached the file. A forked child later writes
 * and exits abruptly, and its parent reads the result. The last test covers the process-wide
 * default store, whose path follows a global setting, so it has to be closed around each change of
 * that setting.
 */
#include "engine/io/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "tests/common/TempFolder.h"

using namespace std::string_literals;

namespace {

using Engine::KeyValueStore;

TEST(KeyValueStore, SetGetHasDelete) {
  Testing::TempFolder dir;
  KeyValueStore store(dir / "kv.sqlite");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetString("a"), "");
  // The fallback is returned only for a missing key; without one, a missing key reads as empty
  // text, so HasKey is what tells it from a stored empty value.
  EXPECT_EQ(store.GetString("a", "fallback"), "fallback");
  store.SetString("a", "1");
  store.SetString("a", "2");
  store.SetString("b", "");
  EXPECT_EQ(store.GetString("a", "fallback"), "2");
  EXPECT_TRUE(store.HasKey("b"));
  EXPECT_EQ(store.GetString("b", "fallback"), "");  // an empty value is still a value
  // An empty view with no storage behind it is the same empty text, for keys and values.
  store.SetString(std::string_view(), std::string_view());
  store.SetString("c", std::string_view());
  EXPECT_TRUE(store.HasKey(""));
  EXPECT_TRUE(store.HasKey(std::string_view()));
  EXPECT_EQ(store.GetString("c", "fallback"), "");
  store.DeleteKey(std::string_view());
  EXPECT_FALSE(store.HasKey(""));
  store.DeleteKey("c");
  store.DeleteKey("a");
  // Deleting a key that is already gone is allowed and does nothing.
  store.DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
}

// Keys and values that would change an SQL text built from them are stored as plain data.
TEST(KeyValueStore, AnyBytesRoundTripAndNeverChangeTheQuery) {
  Testing::TempFolder dir;
  const std::string path = dir / "kv.sqlite";
  // The s suffix matters for the entry with a NUL: as a plain literal it would end at the NUL and
  // become just "nul". The empty string and the 100000-byte one cover both ends of the key length.
  const std::string odd[] = {
      "'",   "\"",  "'; DROP TABLE prefs; --", "x' OR '1'='1", "%_*?", "\\",
      "",    "键",  "line\nbreak",             "nul\0inside"s, std::string(100000, 'v'),
  };
  {
    KeyValueStore store(path);
    store.SetString("victim", "still here");
    for (const std::string& s : odd) store.SetString(s, "value:" + s);
    for (const std::string& s : odd) {
      EXPECT_TRUE(store.HasKey(s)) << s.substr(0, 40);
      EXPECT_EQ(store.GetString(s), "value:" + s) << s.substr(0, 40);
    }
    EXPECT_FALSE(store.HasKey("nul"));  // the key with a NUL is not cut short
    // If this key were spliced into a DELETE statement, its OR '1'='1' part would match every row
    // and take "victim" along with it.
    store.DeleteKey("x' OR '1'='1");
    EXPECT_TRUE(store.HasKey("victim"));
  }
  KeyValueStore reopened(path);
  EXPECT_EQ(reopened.GetString("victim"), "still here");
  EXPECT_EQ(reopened.GetString("nul\0inside"s), "value:nul\0inside"s);
  EXPECT_FALSE(reopened.HasKey("x' OR '1'='1"));
}

// A process that is killed right after a set, without closing the store, keeps the value.
TEST(KeyValueStore, EverySetSurvivesAProcessThatDies) {
  Testing::TempFolder dir;
  const std::string path = dir / "kv.sqlite";
  {
    KeyValueStore store(path);
    store.SetString("before", "old");
  }
  // The first store is closed before the fork because an SQLite connection must not be carried
  // into a child process; the child opens its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store(path);
    store.SetString("before", "new");
    store.SetString("after", "value");
    store.DeleteKey("nothing");
    // Leaving through _exit also skips the child's copy of dir, so the folder stays in place for
    // the parent, which still needs it.
    _exit(0);  // no close, no destructor
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  KeyValueStore store(path);
  EXPECT_EQ(store.GetString("before"), "new");
  EXPECT_EQ(store.GetString("after"), "value");
}

TEST(KeyValueStore, OpenFailureIsAClearError) {
  Testing::TempFolder dir;
  EXPECT_THROW(KeyValueStore(dir / "missing/kv.sqlite"), Engine::KeyValueStoreError);
  // 4096 bytes of 'j' lack the SQLite file header, so an existing file that is no database must be
  // refused as well as a path whose folder is missing.
  ASSERT_TRUE(Engine::Files::WriteAll(dir / "junk.sqlite", std::string(4096, 'j')));
  EXPECT_THROW(KeyValueStore(dir / "junk.sqlite"), Engine::KeyValueStoreError);
}

TEST(KeyValueStore, DefaultStoreLivesInThePersistentFolder) {
  Testing::TempFolder dir;
  // The setting is global to the process, so the old path is kept and put back on the last line.
  // The checks between are EXPECT, which lets a failed one still reach that line.
  const std::string saved = std::string(Engine::Application::persistentDataPath());
  Engine::Application::persistentDataPath(dir / "persist");
  // A default store opened earlier would still hold the old path; closing it makes the next
  // Default() open under the new one.
  KeyValueStore::CloseDefault();
  KeyValueStore::Default().SetString("k", "v");
  // The test never creates "persist" itself, so the folder must have been made by the time the
  // store opens.
  EXPECT_EQ(KeyValueStore::Default().path(), dir / "persist/preferences.sqlite");
  KeyValueStore::CloseDefault();
  // Default() opens a new store here after the close, so the value has to come from the file.
  EXPECT_EQ(KeyValueStore::Default().GetString("k"), "v");
  KeyValueStore::CloseDefault();
  Engine::Application::persistentDataPath(saved);
}

}  // namespace
