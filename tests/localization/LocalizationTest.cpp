/*
 * Exercises the process-wide Localization state by comparing two ordered logs: what recorders are
 * told to write and what listeners hear. Each test installs an in-memory recorder or a table,
 * registers listeners where it needs them, changes the language or forces a refresh, then checks
 * the logs. Because that state is shared between tests, the fixture resets it before and after
 * each one. The order of log entries is part of what is checked, not just their presence.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "localization/Localization.h"
#include "tests/common/EngineFixture.h"

using namespace LumoLocalization;
using Engine::FormatArg;
using Strings = std::vector<std::string>;

namespace {

// Keeps the record in memory and logs every write as "<name>:<language>".
class MemoryRecorder : public ILocalizationPrefRecorder {
public:
    // The initial language goes straight into the record without a log entry, so the log holds
    // only calls to Write.
    MemoryRecorder(std::string name, std::vector<std::string>* log, std::string stored = "")
        : name_(std::move(name)), log_(log) { stored_.language = std::move(stored); }
    LocalizationPref Read() override { return stored_; }
    // Changes the record silently; Localization can learn of it only through another Read.
    void Store(std::string language) { stored_.language = std::move(language); }  // as another writer would
    void Write(const LocalizationPref& pref) override {
        stored_ = pref;
        log_->push_back(name_ + ":" + pref.language);
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    LocalizationPref stored_;
};

// Records what it hears in a shared log; an optional action runs on each language change.
class Behavior : public ILocalizationEventBehavior {
public:
    Behavior(std::string name, Strings* log) : name(std::move(name)), log(log) {}
    void OnLanguageChange() override {
        // The name is logged before the action runs, so a listener that throws or removes itself
        // still leaves its entry.
        log->push_back(name);
        // Calling an empty std::function would throw, so a listener without an action only logs.
        if (onChange) onChange();
    }
    // The suffix tells the two callbacks apart in the shared log, which lets a test check their
    // order.
    void SetActorsDirty() override { log->push_back(name + ".dirty"); }

    std::string name;
    Strings* log;
    std::function<void()> onChange;
};

class LocalizationTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Localization::Reset();
    }
    void TearDown() override {
        Localization::Reset();
        EngineTest::TearDown();
    }
    // Recorders keep a raw pointer to this log and are handed over by shared pointer, so they can
    // outlive a test body. As a fixture member the log is still there when TearDown resets the
    // state.
    Strings writes;
    Strings heard;
};

}  // namespace

TEST_F(LocalizationTest, LanguageChangesAreStoredAndAnnouncedOnlyWhenTheyChange) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    Behavior a("a", &heard);
    Localization::AddBehavior(&a);
    EXPECT_EQ(Localization::language(), "en");

    // Setting the language already in use is neither written nor announced.
    Localization::SetLocalizationType("en");
    Localization::SetDefaultLocalizationType("zh-cn");  // a language is stored
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(heard.empty());

    // A component re-applies its texts in the new language, which is stored already.
    std::string seen;
    // Captures the state at the moment of the callback. Had the announcement come before the
    // write, the string would end in "no write".
    a.onChange = [&] { seen = Localization::language() + " after " + (writes.empty() ? "no write" : writes.back()); };
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(Localization::GetLocalizationType(), "fr");
    EXPECT_EQ(writes, (Strings{"r:fr"}));
    EXPECT_EQ(heard, (Strings{"a"}));
    EXPECT_EQ(seen, "fr after r:fr");
}

TEST_F(LocalizationTest, DefaultLanguageAppliesWhenTheStoredOneIsEmpty) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, ""));
    Behavior a("a", &heard);
    Localization::AddBehavior(&a);
    // With nothing stored, the default takes the same path as an ordinary change: one write, one
    // announcement.
    Localization::SetDefaultLocalizationType("zh-cn");
    EXPECT_EQ(Localization::language(), "zh-cn");
    EXPECT_EQ(writes, (Strings{"r:zh-cn"}));
    EXPECT_EQ(heard, (Strings{"a"}));
}

TEST_F(LocalizationTest, FirstRecorderIsReadEveryRecorderIsWritten) {
    auto first = std::make_shared<MemoryRecorder>("first", &writes, "en");
    Localization::SetRecorder(first);
    first->Store("it");
    Localization::SetRecorder(first);  // kept once, and read again
    EXPECT_EQ(Localization::language(), "it");
    Localization::SetLocalizationType("de");
    // A recorder registered twice would show up here as two "first:de" entries.
    EXPECT_EQ(writes, (Strings{"first:de"}));

    // The "ja" held by the second recorder is ignored: the first is read again and returns the
    // "de" written to it above.
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("second", &writes, "ja"));
    EXPECT_EQ(Localization::language(), "de");  // reloaded from the first
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(writes, (Strings{"first:de", "first:fr", "second:fr"}));
}

TEST_F(LocalizationTest, TextLookups) {
    LocalizationData table;
    table.AddPair("en", "hello", "Hello {0}!");
    // Index 1 needs two arguments; the lookup below passes only one, so formatting throws.
    table.AddPair("en", "two", "{1}");
    table.AddPair("en", "blank", "");
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    const FormatArg one[] = {"Ann"};

    EXPECT_EQ(Localization::GetLocalization("hello"), "hello");  // no global table
    Localization::context = &table;
    struct Case {
        std::string key;
        std::span<const FormatArg> args;
        // An empty key gives an empty text, while a missing key and an empty text both give the
        // key back. Without arguments the text is not formatted, so "{0}" stays in place.
        std::string expected;
    } cases[] = {
        {"", one, ""},
        {"missing", one, "missing"},
        {"blank", {}, "blank"},
        {"hello", {}, "Hello {0}!"},
        {"hello", one, "Hello Ann!"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localization::GetLocalization(c.key, c.args), c.expected) << c.key;
    EXPECT_THROW(Localization::GetLocalization("two", one), Engine::FormatError);
    // A language without the key yields the key, not the English text.
    EXPECT_EQ(Localization::GetLocalization("fr", "hello"), "hello");
    EXPECT_EQ(Localization::GetLocalization(&table, "en", "hello", one), "Hello Ann!");

    Engine::Object::Destroy(&table);  // a destroyed table counts as none
    EXPECT_EQ(Localization::GetLocalization("hello", one), "hello");
    EXPECT_FALSE(Localization::GetLocalizationKeys());
}

TEST_F(LocalizationTest, TypedLookups) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    IntActorAsset sizes;
    sizes.AddPair("en", "title", 24);
    sizes.AddPair("fr", "title", 20);
    EXPECT_EQ(Localization::GetAssetLocalization(&sizes, "title"), 24);
    EXPECT_EQ(Localization::GetAssetLocalization(&sizes, "fr", "title"), 20);
    EXPECT_EQ(Localization::GetAssetLocalization(&sizes, ""), 0);
    // A null table gives no type to deduce from, so the value type is spelled out.
    EXPECT_EQ(Localization::GetAssetLocalization<int32_t>(nullptr, "title"), 0);
    EXPECT_EQ(*Localization::GetLocalizationTypes(&sizes), (Strings{"en", "fr"}));
    // Compares addresses: the table's own key list is returned, not a copy.
    EXPECT_EQ(Localization::GetLocalizationKeys(&sizes), &sizes.GetLocalizationKeys());
    EXPECT_FALSE(Localization::GetLocalizationTypes<int32_t>(nullptr));
}

TEST_F(LocalizationTest, MergeAndSetContextDoNotRefresh) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    Behavior a("a", &heard);
    Localization::AddBehavior(&a);
    LocalizationData first, second;
    first.AddPair("en", "k", "first");
    second.AddPair("en", "k", "second");

    Localization::MergeContext(&first);  // no global table: this one becomes it
    EXPECT_EQ(Localization::context.Get(), &first);
    Localization::MergeContext(&second);
    EXPECT_EQ(Localization::context.Get(), &first);
    // The merge writes into the first table and the later value wins for a duplicate key.
    EXPECT_EQ(first.GetLocalization("en", "k"), "second");

    Localization::SetContext(&second);
    EXPECT_EQ(Localization::context.Get(), &second);
    EXPECT_TRUE(heard.empty());
    // Only this explicit refresh reaches the listener, marking it dirty before announcing the
    // language.
    Localization::ForceRefreshBehaviors();
    EXPECT_EQ(heard, (Strings{"a.dirty", "a"}));
}

TEST_F(LocalizationTest, WalkReachesLateRegistrationsAndSkipsNoneAfterARemoval) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    Behavior a("a", &heard), b("b", &heard), c("c", &heard), late("late", &heard);
    a.onChange = [&] { Localization::RemoveBehavior(&a); };
    b.onChange = [&] { Localization::AddBehavior(&late); };
    for (Behavior* x : {&a, &b, &c}) Localization::AddBehavior(x);

    Localization::SetLocalizationType("fr");
    // Removing "a" during its own callback does not make the walk skip "b", and "late", added by
    // "b", is heard in the same walk.
    EXPECT_EQ(heard, (Strings{"a", "b", "c", "late"}));

    heard.clear();
    // Otherwise "b" would register "late" again during the next change.
    b.onChange = nullptr;
    Localization::RemoveBehavior(&late);
    Localization::RemoveBehavior(&late);  // absent: ignored
    Localization::SetLocalizationType("de");
    EXPECT_EQ(heard, (Strings{"b", "c"}));
}

// The walk looks one entry ahead; an entry removed ahead of it is none until the walk ends.
TEST_F(LocalizationTest, AComponentRemovedAheadOfTheWalkIsNotReached) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    Behavior a("a", &heard), b("b", &heard), c("c", &heard), d("d", &heard);
    a.onChange = [&] { Localization::RemoveBehavior(&c); };
    for (Behavior* x : {&a, &b, &c, &d}) Localization::AddBehavior(x);
    Localization::SetLocalizationType("fr");
    // Removing "c" leaves "d" in reach.
    EXPECT_EQ(heard, (Strings{"a", "b", "d"}));
}

TEST_F(LocalizationTest, AThrowingComponentDoesNotSilenceTheOthers) {
    Localization::SetRecorder(std::make_shared<MemoryRecorder>("r", &writes, "en"));
    Behavior a("a", &heard), b("b", &heard), c("c", &heard);
    // The two error types differ, so the catch below shows which one reaches the caller.
    a.onChange = [] { throw Engine::FormatError("first"); };
    b.onChange = [] { throw std::runtime_error("second"); };
    for (Behavior* x : {&a, &b, &c}) Localization::AddBehavior(x);

    try {
        Localization::SetLocalizationType("fr");
        FAIL() << "expected the first error";
    } catch (const Engine::FormatError& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // The error surfaces only after the whole walk, and the new language stays written and
    // current.
    EXPECT_EQ(heard, (Strings{"a", "b", "c"}));
    EXPECT_EQ(writes, (Strings{"r:fr"}));
    EXPECT_EQ(Localization::language(), "fr");

    heard.clear();
    EXPECT_THROW(Localization::ForceRefreshBehaviors(), Engine::FormatError);
    // Each listener gets its pair of calls before the next one's turn, even when its second call
    // throws.
    EXPECT_EQ(heard, (Strings{"a.dirty", "a", "b.dirty", "b", "c.dirty", "c"}));
}
