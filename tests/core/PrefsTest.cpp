/*
 * Exercises Prefs from both sides: values go in through Save and come out through Read, while the
 * tests inspect or plant the raw text in the default key-value store. The fixture puts that store
 * in a temporary folder and installs a recorder that counts writes, so a cached answer can be told
 * from a stored one. Prefs, Log, the store and the data path are shared by the whole process, so
 * they are reset around the tests. A Prefs::Reset in mid-test makes the next read load the record
 * again, and compression is set again after it. The last test uses a recorder that keeps files
 * instead.
 */
#include "core/Prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/data/TypeRegistry.h"
#include "engine/io/Files.h"
#include "engine/io/KeyValueStore.h"
#include "tests/common/TempFolder.h"
#include "tests/core/FrameworkFixture.h"

namespace Corvane {

struct VolumePref {
    int level = 0;
    std::string name;
};

// The names given here are the member names in the entry's JSON, so the literals with "level" and
// "name" below depend on them.
ENGINE_TYPE(VolumePref, void) {
    type.Field("level", &VolumePref::level).Field("name", &VolumePref::name);
}

namespace {

// The real store underneath, with the writes counted.
class CountingRecorder : public KeyValuePrefsRecorder {
public:
    int saves = 0;
    std::string last;
    // Counts, then forwards to the base: without that call the store would stay empty and the
    // tests that read it back would fail.
    void Save(std::string_view key, std::string_view value) override {
        ++saves;
        last = value;
        KeyValuePrefsRecorder::Save(key, value);
    }
};

struct SaveSpy {
    std::vector<std::string> keys;
    // Copies the key, because a string_view need not outlive the call. The delegate is bound to
    // the spy's address, so the spy must live through the saves it watches.
    void On(std::string_view key) { keys.emplace_back(key); }
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::persistentDataPath(folder.str());
        // Closed once the new path is set, so that a store still open on an earlier folder is not
        // carried into this test.
        Engine::KeyValueStore::CloseDefault();
        Prefs::Reset();
        Log::Reset();
        log = Testing::LogCapture::Install();
        counting = std::make_shared<CountingRecorder>();
        // Comes after Prefs::Reset, so the reset cannot disturb the recorder just installed.
        Prefs::SetPrefsRecorder(counting);
    }
    void TearDown() override {
        Prefs::Reset();
        Log::Reset();
        // The folder member is destroyed only after TearDown, so the store is closed while its
        // directory still exists.
        Engine::KeyValueStore::CloseDefault();
        Engine::Application::Reset();
    }

    Testing::TempFolder folder;
    std::shared_ptr<Testing::LogCapture> log;
    std::shared_ptr<CountingRecorder> counting;
};

TEST_F(PrefsTest, ReadOnAFreshStoreYieldsNoneAndWritesNothing) {
    EXPECT_FALSE(Prefs::Read<VolumePref>("AudioPrefAsset").has_value());
    EXPECT_EQ(counting->saves, 0);
    // "Perfs" is the record that calls without a record key use here; the spelling must match the
    // stored key.
    EXPECT_FALSE(Prefs::HasPref("Perfs"));
    // The empty record stays cached: a record written behind the cache's back is not seen.
    Engine::KeyValueStore::Default().SetString(
        "Perfs", R"({"_pairs2":{"list":[{"Key":"AudioPrefAsset","Value":"{\"level\":4}"}]}})");
    EXPECT_FALSE(Prefs::Read<VolumePref>("AudioPrefAsset").has_value());
    Prefs::SetKey("Perfs");  // reloads
    EXPECT_EQ(Prefs::Read<VolumePref>("AudioPrefAsset")->level, 4);
}

TEST_F(PrefsTest, EqualSaveWritesOnceAndRaisesOnSaveEachTime) {
    SaveSpy spy;
    Prefs::OnSave.Add(Delegate<void(std::string_view)>::Bind<&SaveSpy::On>(&spy));
    Prefs::Save("vol", VolumePref{3, "music"});
    Prefs::Save("vol", VolumePref{3, "music"});
    // Two saves, one write: the second finds an equal value and skips the recorder, yet OnSave
    // still fires, so the spy holds "vol" twice.
    EXPECT_EQ(counting->saves, 1);
    EXPECT_EQ(spy.keys, (std::vector<std::string>{"vol", "vol"}));
    auto read = Prefs::Read<VolumePref>("vol");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->level, 3);
    EXPECT_EQ(read->name, "music");
}

TEST_F(PrefsTest, RecordFormatKeepsInsertionOrderAndChangesInPlace) {
    Prefs::Save("rec", "a", VolumePref{1, "x"});
    Prefs::Save("rec", "b", VolumePref{2, "y"});
    // Entry "a" already exists, so its level goes from 1 to 5 where it stands and "a" stays ahead
    // of "b".
    Prefs::Save("rec", "a", VolumePref{5, "x"});
    const std::string stored = Engine::KeyValueStore::Default().GetString("rec");
    EXPECT_EQ(stored, counting->last);
    EXPECT_NE(stored.find('\n'), std::string::npos);  // pretty-printed
    Engine::Json record = Engine::ParseJson(stored);
    const Engine::Json expected = Engine::ParseJson(R"({"_pairs2":{"list":[
        {"Key":"a","Value":"{\"level\":5,\"name\":\"x\"}"},
        {"Key":"b","Value":"{\"level\":2,\"name\":\"y\"}"}]}})");
    // Comparing parsed JSON ignores the layout of the record but not the order of the list. Each
    // Value is itself JSON text held in a string, so that inner text must match character for
    // character.
    EXPECT_EQ(record, expected);
}

TEST_F(PrefsTest, CompressedRecordsAreBase64GZipOfTheJson) {
    Prefs::SetCompress(true);
    Prefs::Save("z", "e", VolumePref{7, "sfx"});
    const std::string stored = Engine::KeyValueStore::Default().GetString("z");
    // Base64 turns three bytes into four characters, so this prefix is the usual gzip start, 1F 8B
    // 08.
    EXPECT_EQ(stored.substr(0, 4), "H4sI");
    const std::string json = DataCompress::GZipDecompressString(stored);
    EXPECT_NE(json.find('\n'), std::string::npos);  // the pretty-printed record
    EXPECT_EQ(Engine::ParseJson(json)["_pairs2"]["list"][0]["Key"], "e");

    // A fresh process reads it back from the store.
    Prefs::Reset();
    // With both the cached record and the open store gone, the read below has to come from disk.
    Engine::KeyValueStore::CloseDefault();
    Prefs::SetCompress(true);
    auto read = Prefs::Read<VolumePref>("z", "e");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->level, 7);
    EXPECT_TRUE(log->errors.empty());
}

TEST_F(PrefsTest, UndecodableRecordIsReportedAndTreatedAsEmpty) {
    struct Case {
        // The setting used for reading, which need not be how the text was written.
        bool compress;
        std::string text;
    };
    // The cases fail at different steps: text that is not JSON, a Key that is a number, plain JSON
    // where compressed text is expected, and compressed text where JSON is expected.
    const Case cases[] = {
        {false, "{not json"},
        {false, R"({"_pairs2":{"list":[{"Key":1,"Value":"v"}]}})"},
        {true, R"({"_pairs2":{"list":[]}})"},  // written without compression, read with it
        {false, DataCompress::GZipCompressString(R"({"_pairs2":{}})")},
    };
    for (const Case& c : cases) {
        Prefs::Reset();
        log->errors.clear();
        // Planted before SetKey, since SetKey is what loads the record.
        Engine::KeyValueStore::Default().SetString("bad", c.text);
        Prefs::SetCompress(c.compress);
        EXPECT_NO_THROW(Prefs::SetKey("bad")) << c.text;
        EXPECT_FALSE(Prefs::Read<VolumePref>("entry")) << c.text;
        // One error for two calls: SetKey reports the bad record, and the Read after it works on
        // the empty one without reporting again. The assert also guards the errors[0] below.
        ASSERT_EQ(log->errors.size(), 1u) << c.text;
        EXPECT_TRUE(log->errors[0].starts_with(std::string(Log::Prefix) + "Prefs Read Err: Key bad ")) << log->errors[0];
        // Saving replaces the damaged record with a sound one.
        Prefs::Save("entry", VolumePref{1, "ok"});
        Prefs::Reset();
        Prefs::SetCompress(c.compress);
        Prefs::SetKey("bad");
        ASSERT_TRUE(Prefs::Read<VolumePref>("entry")) << c.text;
    }
}

TEST_F(PrefsTest, AnEntryThatDoesNotDecodeReadsAsAbsentAndStaysUntilSaved) {
    const char* entries[] = {"5", "\"loud\"", R"({\"level\":\"high\"})", "{broken"};
    for (const char* entry : entries) {
        log->errors.clear();
        Prefs::Reset();
        // The record itself is sound and holds a good neighbour, so only the entry "vol" can fail
        // to decode.
        Engine::Json record = Engine::ParseJson(R"({"_pairs2":{"list":[{"Key":"ok","Value":"{\"level\":3}"}]}})");
        record["_pairs2"]["list"].push_back({{"Key", "vol"}, {"Value", entry}});
        const std::string stored = Engine::DumpPretty(record);
        Engine::KeyValueStore::Default().SetString("rec", stored);

        EXPECT_FALSE(Prefs::Read<VolumePref>("rec", "vol")) << entry;
        EXPECT_EQ(Prefs::Read<VolumePref>("rec", "ok")->level, 3) << entry;
        ASSERT_EQ(log->FrameworkErrors().size(), 1u) << entry;
        EXPECT_TRUE(log->FrameworkErrors()[0].starts_with("Prefs Read Err: Key vol ")) << log->FrameworkErrors()[0];
        // A failed read must not write: the stored text is still identical, so the undecodable
        // value is kept until a Save replaces it.
        EXPECT_EQ(Engine::KeyValueStore::Default().GetString("rec"), stored);

        Prefs::Save("rec", "vol", VolumePref{4, "new"});
        // Drops the cache, so the two reads below show what the Save really stored, including the
        // untouched "ok".
        Prefs::Reset();
        EXPECT_EQ(Prefs::Read<VolumePref>("rec", "vol")->level, 4) << entry;
        EXPECT_EQ(Prefs::Read<VolumePref>("rec", "ok")->level, 3) << entry;
    }
}

TEST_F(PrefsTest, ACompressedRecordInflatesInto64MiBAtMost) {
    // Valid record JSON padded with blanks: only its inflated size can refuse it.
    const std::string json = R"({"_pairs2":{"list":[]}})";
    // The JSON has 23 characters, so Max - 23 blanks bring the text to exactly the limit. Trailing
    // blanks are legal JSON.
    const std::string atBound = json + std::string(DataCompress::MaxInflatedSize - json.size(), ' ');
    Engine::KeyValueStore::Default().SetString("full", DataCompress::GZipCompressString(atBound));
    // One blank more than the limit, which shows that the bound itself is still accepted.
    Engine::KeyValueStore::Default().SetString("bomb", DataCompress::GZipCompressString(atBound + ' '));
    Prefs::SetCompress(true);
    Prefs::SetKey("full");
    EXPECT_TRUE(log->errors.empty());
    Prefs::SetKey("bomb");
    EXPECT_EQ(log->FrameworkErrors(), std::vector<std::string>{"Prefs Read Err: Key bomb GZip data inflates beyond 64 MiB"});
    EXPECT_FALSE(Prefs::Read<VolumePref>("bomb", "entry"));
}

TEST_F(PrefsTest, WholeRecordOperations) {
    Prefs::SetKey("empty");
    EXPECT_FALSE(Prefs::HasPref("empty"));
    Engine::KeyValueStore::Default().SetString("empty", "");
    EXPECT_TRUE(Prefs::HasPref("empty"));  // asks the store, not the cache

    Prefs::SetPref("set", R"({"_pairs2":{"list":[{"Key":"k","Value":"{\"level\":9}"}]}})");
    EXPECT_EQ(Prefs::Read<VolumePref>("set", "k")->level, 9);
    EXPECT_NE(Engine::KeyValueStore::Default().GetString("set").find("\"_pairs2\""), std::string::npos);

    // The text has to decode before it replaces anything, so level 9 survives in the record.
    Prefs::SetPref("set", "garbage");  // reported, nothing changes
    EXPECT_EQ(log->FrameworkErrors().size(), 1u);
    EXPECT_EQ(Prefs::Read<VolumePref>("set", "k")->level, 9);

    Prefs::DeletePref("set");
    EXPECT_FALSE(Prefs::HasPref("set"));
    // Deleting has to drop the cached record too, or this read would still find level 9.
    EXPECT_FALSE(Prefs::Read<VolumePref>("set", "k"));
}

// Does not use the fixture, so it resets Prefs and Log itself at both ends.
TEST(FilePrefsRecorder, OneFilePerKeyInsideItsFolder) {
    Testing::TempFolder root;
    Prefs::Reset();
    Log::Reset();
    auto log = Testing::LogCapture::Install();
    auto files = std::make_shared<FilePrefsRecorder>(root.str());
    Prefs::SetPrefsRecorder(files);

    Prefs::Save("rec", "a", VolumePref{1, "f"});
    EXPECT_TRUE(Engine::Files::IsFile((root / "Assets/Editor/Prefsrec.txt").string()));
    EXPECT_TRUE(Prefs::HasPref("rec"));

    // With compression on the key maps to another file: the old record is not found.
    Prefs::SetCompress(true);
    // The file name is "Prefs", then "E" when compression is on, then the key. PathOf follows the
    // current Prefs setting, so switching it back makes the first file reachable again.
    EXPECT_EQ(files->PathOf("rec"), (root / "Assets/Editor/PrefsErec.txt").string());
    EXPECT_FALSE(Prefs::HasPref("rec"));
    Prefs::SetCompress(false);

    for (const char* bad : {"/../../escape", "a/b", "x\\y"}) {
        EXPECT_EQ(files->PathOf(bad), "") << bad;
        files->Save(bad, "text");
        EXPECT_FALSE(files->HasKey(bad)) << bad;
        EXPECT_EQ(files->Read(bad), "") << bad;
    }
    // Three bad keys with four recorder calls each give three errors, so a refused key is reported
    // once and not by each call.
    EXPECT_EQ(log->FrameworkErrors().size(), 3u);
    EXPECT_FALSE(Engine::Files::Exists((root / "escape.txt").string()));

    files->DeleteKey("rec");
    EXPECT_FALSE(Prefs::HasPref("rec"));
    Prefs::Reset();
    Log::Reset();
}

}  // namespace
}  // namespace Corvane
