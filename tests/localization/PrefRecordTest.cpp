// The language preference stored as the start-up stores it: entry "LocalizationPrefRecorder"
// of a Prefs record in the SQLite store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/core/Application.h"
#include "engine/io/KeyValueStore.h"
#include "localization/Localization.h"
#include "tests/common/TempFolder.h"

using namespace LumoLocalization;

namespace {

// Connects Localization to Prefs: both directions use the same entry name, so what Write saves is
// what Read finds on the next start.
class PrefsLanguageRecorder : public ILocalizationPrefRecorder {
public:
    LocalizationPref Read() override {
        // Before the first save there is no entry; a default-constructed preference stands in for
        // it.
        return Corvane::Prefs::Read<LocalizationPref>("LocalizationPrefRecorder").value_or(LocalizationPref());
    }
    void Write(const LocalizationPref& pref) override { Corvane::Prefs::Save("LocalizationPrefRecorder", pref); }
};

class PrefRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is set before the default store is closed, so that the store opened next lies
        // in this case's temporary folder.
        Engine::Application::persistentDataPath(folder.str());
        Engine::KeyValueStore::CloseDefault();
        Corvane::Prefs::Reset();
        Corvane::Log::Reset();
        Localization::Reset();
    }
    void TearDown() override {
        Localization::Reset();
        Corvane::Prefs::Reset();
        // The store is closed while the folder still exists; the folder is a member and goes away
        // after TearDown.
        Engine::KeyValueStore::CloseDefault();
        Engine::Application::Reset();
    }
    Testing::TempFolder folder{"corvane-localization"};
};

}  // namespace

TEST_F(PrefRecordTest, LanguageIsStoredAsItsRecordEntryAndReadBack) {
    Corvane::Prefs::SetKey("15");
    Localization::SetRecorder(std::make_shared<PrefsLanguageRecorder>());
    Localization::SetDefaultLocalizationType("zh-cn");
    Localization::SetLocalizationType("en");

    const Engine::Json record = Engine::ParseJson(Engine::KeyValueStore::Default().GetString("15"));
    // The value is itself JSON kept as a string, hence the escaped quotes. The explicit "en" has
    // replaced the default "zh-cn".
    EXPECT_EQ(record, Engine::ParseJson(R"({"_pairs2":{"list":[
        {"Key":"LocalizationPrefRecorder","Value":"{\"language\":\"en\"}"}]}})"));

    // A later start reads it back, and the default no longer applies.
    Localization::Reset();
    Corvane::Prefs::Reset();
    // With the static state reset and the store closed, "en" can come back only from what was
    // saved.
    Engine::KeyValueStore::CloseDefault();
    Corvane::Prefs::SetKey("15");
    Localization::SetRecorder(std::make_shared<PrefsLanguageRecorder>());
    Localization::SetDefaultLocalizationType("zh-cn");
    EXPECT_EQ(Localization::language(), "en");
}
