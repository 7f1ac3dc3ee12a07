/*
 * Checks the localization tables, which map a language and a key to a value of one type: text,
 * color, number, sprite or font. A table holds one ordered key list shared by its languages and,
 * for each language, its own ordered pairs; most tests compare both after adding, clearing or
 * merging. Lookups by name serve as the reference for lookups through a reusable slot. The last
 * tests save and load tables as JSON, in process and from a bundle, where sprite values must end
 * up as the very same objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/data/DataAsset.h"
#include "localization/ActorAssets.h"
#include "localization/Localization.h"
#include "tests/common/EngineFixture.h"

using namespace LumoLocalization;
using Engine::Color;
using Engine::Json;
using Strings = std::vector<std::string>;

namespace {

// The pairs of one language in stored order, as "key=value".
Strings PairsOf(const LocalizationData& table, const std::string& language) {
    // Goes through the saved JSON because lookups would not show the order of pairs. An unknown
    // language and an emptied one both give an empty list, so tests that care check
    // GetLocalizationTypes as well.
    Strings out;
    Json data = table.Save()["data"];
    for (const Json& lang : data["map"]["list"]) {
        if (lang["Key"] != language) continue;
        for (const Json& pair : lang["Value"]["list"])
            out.push_back(pair["Key"].get<std::string>() + "=" + pair["Value"].get<std::string>());
    }
    return out;
}

}  // namespace

TEST(ActorAsset, AddPairIgnoresEmptyLanguageOrKeyAndReplacesInPlace) {
    LocalizationData table;
    table.AddPair("", "k", "v");
    table.AddPair("en", "", "v");
    EXPECT_TRUE(table.GetLocalizationKeys().empty());
    EXPECT_TRUE(table.GetLocalizationTypes().empty());

    table.AddPair("en", "a", "1");
    table.AddPair("en", "b", "2");
    table.AddPair("fr", "c", "3");
    // Writes to a key that already exists: the value changes but "a" stays ahead of "b", both in
    // the key list and in the pairs.
    table.AddPair("en", "a", "one");
    // Keys of all languages share one list in order of first use, so "c" is listed although only
    // "fr" has it.
    EXPECT_EQ(table.GetLocalizationKeys(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(table.GetLocalizationTypes(), (Strings{"en", "fr"}));
    EXPECT_EQ(PairsOf(table, "en"), (Strings{"a=one", "b=2"}));
    EXPECT_EQ(table.GetLocalization("en", "a"), "one");
}

TEST(ActorAsset, MissingLanguageOrKeyGivesTheZeroValueOfEachType) {
    LocalizationData text;
    ColorActorAsset color;
    FloatActorAsset number;
    IntActorAsset integer;
    SpriteActorAsset sprite;
    Engine::Sprite picture("flag", {2, 2});
    // Gives the table a language and a key, so the lookups below can miss on either one
    // separately.
    color.AddPair("en", "k", Color(1, 1, 1, 1));
    sprite.AddPair("en", "k", &picture);

    EXPECT_EQ(text.GetLocalization("en", "k"), "");
    const Color c = color.GetLocalization("en", "missing");
    // The zero color has alpha 0 as well; it is not opaque black.
    EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    EXPECT_EQ(color.GetLocalization("de", "k").a, 0.0f);
    EXPECT_EQ(number.GetLocalization("en", "k"), 0.0f);
    EXPECT_EQ(integer.GetLocalization("en", "k"), 0);
    EXPECT_EQ(sprite.GetLocalization("en", "missing").Get(), nullptr);
    EXPECT_EQ(sprite.GetLocalization("en", "k").Get(), &picture);
}

TEST(ActorAsset, KeyListIsLiveLanguageListIsASnapshot) {
    LocalizationData table;
    table.AddPair("en", "a", "1");
    // Held by reference on purpose: it shows the key added later. Code that needs a fixed list
    // while it changes the table must copy it.
    const Strings& keys = table.GetLocalizationKeys();
    Strings languages = table.GetLocalizationTypes();
    table.AddPair("fr", "b", "2");
    EXPECT_EQ(keys, (Strings{"a", "b"}));
    EXPECT_EQ(languages, (Strings{"en"}));
}

TEST(ActorAsset, ClearLanguageClearKeysAndClear) {
    LocalizationData table;
    table.AddPair("en", "a", "1");
    table.AddPair("en", "b", "2");
    table.AddPair("fr", "a", "un");
    table.AddPair("fr", "c", "trois");

    // Removes the pairs of a language but keeps the language and its keys listed. An unknown
    // language is ignored and not added.
    table.ClearLanguage("en");
    table.ClearLanguage("xx");
    EXPECT_EQ(table.GetLocalizationTypes(), (Strings{"en", "fr"}));
    EXPECT_EQ(table.GetLocalizationKeys(), (Strings{"a", "b", "c"}));
    EXPECT_TRUE(PairsOf(table, "en").empty());

    const Strings clear{"zz", "a", "yy"};
    // Removes "a" from the key list and from the pairs of each language. The names on either side
    // of it are not in the table and are skipped.
    table.ClearKeys(clear);
    EXPECT_EQ(table.GetLocalizationKeys(), (Strings{"b", "c"}));
    EXPECT_EQ(PairsOf(table, "fr"), (Strings{"c=trois"}));

    // Clearing by the table's own key list empties it.
    table.ClearKeys(table.GetLocalizationKeys());
    // The argument was the live list itself, which shrinks during the call, so ClearKeys must not
    // lose its place when its input changes.
    EXPECT_TRUE(table.GetLocalizationKeys().empty());
    EXPECT_TRUE(PairsOf(table, "fr").empty());

    table.AddPair("en", "x", "1");
    // Unlike ClearLanguage, this forgets the languages too.
    table.Clear();
    EXPECT_TRUE(table.GetLocalizationTypes().empty());
    EXPECT_TRUE(table.GetLocalizationKeys().empty());
}

TEST(ActorAsset, MergeWritesEveryContextKeyAndZeroWhereTheContextHasNone) {
    LocalizationData table;
    table.AddPair("L1", "k1", "t1");
    table.AddPair("L1", "own", "kept");
    LocalizationData ctx;
    ctx.AddPair("L1", "k1", "x");  // puts k1 first in the context's keys...
    ctx.AddPair("L1", "k2", "c-k2");
    ctx.AddPair("L2", "k1", "c-k1");
    ctx.ClearLanguage("L1");        // ...then L1 keeps only k2
    ctx.AddPair("L1", "k2", "c-k2");

    // The context's key list drives the merge, not its pairs. In L1 the context lists k1 without a
    // value, so "t1" is overwritten with an empty text. The key "own" is unknown to the context
    // and stays as it was. L2 is new and receives both context keys.
    table.Merge(ctx);
    EXPECT_EQ(table.GetLocalizationTypes(), (Strings{"L1", "L2"}));
    EXPECT_EQ(table.GetLocalizationKeys(), (Strings{"k1", "own", "k2"}));
    EXPECT_EQ(PairsOf(table, "L1"), (Strings{"k1=", "own=kept", "k2=c-k2"}));
    EXPECT_EQ(PairsOf(table, "L2"), (Strings{"k1=c-k1", "k2="}));

    IntActorAsset numbers;
    numbers.AddPair("en", "n", 5);
    IntActorAsset other;
    other.AddPair("en", "n", 7);
    // Merging a single language adds it even when the context does not have it, with the zero
    // value for each context key.
    numbers.Merge(other, "de");  // the context lacks "de"
    EXPECT_EQ(numbers.GetLocalization("de", "n"), 0);
    EXPECT_EQ(numbers.GetLocalizationTypes(), (Strings{"en", "de"}));

    // Merging into itself adds no key or language and fills every language with every key.
    table.Merge(table);
    EXPECT_EQ(table.GetLocalizationKeys(), (Strings{"k1", "own", "k2"}));
    // L2 had no "own", so it gains an empty one at the end; the pairs it already had keep their
    // places and values.
    EXPECT_EQ(PairsOf(table, "L2"), (Strings{"k1=c-k1", "k2=", "own="}));
}

TEST(ActorAsset, FindKeyUsesEachTypesEquality) {
    LocalizationData text;
    text.AddPair("en", "empty", "");
    text.AddPair("en", "b", "same");
    text.AddPair("en", "a", "same");
    // Two keys hold the same text. The first one stored wins, although "a" would sort before "b".
    EXPECT_EQ(text.FindKey("en", "same"), "b");
    // No match gives an empty key. That is unambiguous, since AddPair refuses empty keys.
    EXPECT_EQ(text.FindKey("en", "other"), "");
    EXPECT_EQ(text.FindKey("en", ""), "");  // a stored none matches nothing
    EXPECT_EQ(text.FindKey("fr", "same"), "");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    FloatActorAsset floats;
    floats.AddPair("en", "x", 1.5f);
    floats.AddPair("en", "n", nan);
    // NaN does not equal itself under ==, so a plain comparison would never find this key.
    EXPECT_EQ(floats.FindKey("en", nan), "n");
    ColorActorAsset colors;
    colors.AddPair("en", "c", Color(nan, 0, 0, 1));
    EXPECT_EQ(colors.FindKey("en", Color(nan, 0, 0, 1)), "c");
    // Components are compared without tolerance: an alpha of 0.999 is not 1, while the NaN in the
    // red component still matches above.
    EXPECT_EQ(colors.FindKey("en", Color(nan, 0, 0, 0.999f)), "");

    Engine::Font arial("Arial"), twin("Arial");
    FontActorAsset fonts;
    fonts.AddPair("en", "none", {});
    fonts.AddPair("en", "f", &arial);
    EXPECT_EQ(fonts.FindKey("en", &arial), "f");
    EXPECT_EQ(fonts.FindKey("en", &twin), "");  // identity, not name
    // A stored none is not found by looking for none, the same rule as for the empty text.
    EXPECT_EQ(fonts.FindKey("en", {}), "");
}

TEST(ActorAsset, StoredFormRoundTripsThroughTheDataAssetCodec) {
    ColorActorAsset table;
    table.AddPair("en", "warn", Color(1, 0.5f, 0, 1));
    table.AddPair("zh-cn", "warn", Color(0, 0, 1, 0.25f));
    const Json stored = table.Save();
    // Compares the exact text, so it pins the field names, their order and the way numbers are
    // printed. The components 0.5 and 0.25 have exact binary forms, which keeps the text short and
    // the later alpha check exact.
    EXPECT_EQ(Engine::Dump(stored),
              R"({"type":"ColorActorAsset","data":{"keys":["warn"],"map":{"list":[)"
              R"({"Key":"en","Value":{"list":[{"Key":"warn","Value":{"r":1.0,"g":0.5,"b":0.0,"a":1.0}}]}},)"
              R"({"Key":"zh-cn","Value":{"list":[{"Key":"warn","Value":{"r":0.0,"g":0.0,"b":1.0,"a":0.25}}]}}]}}})");

    std::unique_ptr<Engine::DataAsset> loaded = Engine::DataAsset::Load(stored);
    // The loader is given only the JSON, so the concrete class has to come from its "type" field.
    auto* copy = dynamic_cast<ColorActorAsset*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLocalizationTypes(), (Strings{"en", "zh-cn"}));
    EXPECT_EQ(copy->GetLocalization("zh-cn", "warn").a, 0.25f);
}

TEST(ActorAsset, LoadedKeyListIsIndexedForMembership) {
    // Authored data may repeat a key: it stays listed until its last occurrence is cleared.
    auto loaded = Engine::DataAsset::Parse(
        R"({"type":"LocalizationData","data":{"keys":["a","b","a"],"map":{"list":[)"
        R"({"Key":"en","Value":{"list":[{"Key":"a","Value":"A"}]}}]}}})");
    auto* table = dynamic_cast<LocalizationData*>(loaded.get());
    ASSERT_NE(table, nullptr);
    // "b" is listed but has no pair in "en". The value is added without listing the key a second
    // time.
    table->AddPair("en", "b", "B");
    EXPECT_EQ(table->GetLocalizationKeys(), (Strings{"a", "b", "a"}));
    EXPECT_EQ(table->GetLocalization("en", "a"), "A");

    const Strings a{"a"};
    table->ClearKeys(a);
    // One clear removes one listing, the first: "a", "b", "a" becomes "b", "a".
    EXPECT_EQ(table->GetLocalizationKeys(), (Strings{"b", "a"}));
    // "a" is still listed once, so this adds no new entry.
    table->AddPair("en", "a", "again");
    EXPECT_EQ(table->GetLocalizationKeys(), (Strings{"b", "a"}));
    // Now the last listing goes and only "b" is left, so the next AddPair appends "a" afresh. The
    // list looks the same as before but was reached by another route.
    table->ClearKeys(a);
    table->AddPair("en", "a", "new");
    EXPECT_EQ(table->GetLocalizationKeys(), (Strings{"b", "a"}));
}

TEST(ActorAsset, LookupsBySlotAgreeWithLookupsByNameThroughEveryChange) {
    // Loaded with a key listed twice, a key repeated in one language (its last pair wins) and
    // a pair whose key is not listed. The slots are kept across the changes, so each step also
    // checks that a stale slot is taken again.
    auto loaded = Engine::DataAsset::Parse(
        R"({"type":"LocalizationData","data":{"keys":["a","b","a"],"map":{"list":[)"
        R"({"Key":"en","Value":{"list":[{"Key":"a","Value":"A1"},{"Key":"b","Value":"B"},)"
        R"({"Key":"a","Value":"A2"},{"Key":"x","Value":"X"}]}},)"
        R"({"Key":"fr","Value":{"list":[{"Key":"b","Value":"Bf"}]}}]}}})");
    auto* table = dynamic_cast<LocalizationData*>(loaded.get());
    ASSERT_NE(table, nullptr);
    LocalizationData other;
    other.AddPair("fr", "a", "Af");
    other.AddPair("fr", "c", "Cf");
    const Strings b{"b"};

    // The steps build on one another and run in this order on one table, so moving or removing one
    // changes what the later ones test.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"loaded", [] {}},
        {"a value replaced", [&] { table->AddPair("en", "a", "A3"); }},
        {"a key and a language added", [&] { table->AddPair("de", "c", "C"); }},
        {"a language cleared", [&] { table->ClearLanguage("en"); }},
        {"the language refilled in another order", [&] { table->AddPair("en", "b", "B3"), table->AddPair("en", "a", "A4"); }},
        {"a key cleared", [&] { table->ClearKeys(b); }},
        {"merged", [&] { table->Merge(other); }},
        {"cleared and refilled", [&] { table->Clear(), table->AddPair("fr", "b", "B2"); }},
    };
    // Puts quotes around a value so that a stored empty text, shown as '', differs from a missing
    // pair, shown as none.
    const auto show = [](const std::string* value) { return value != nullptr ? "'" + *value + "'" : "none"; };
    // "it" and the empty language are never in the table, nor are "zz" and the empty key, so
    // misses go through the slots as well.
    const Strings languages{"en", "fr", "de", "it", ""};
    const Strings keys{"a", "b", "c", "x", "zz", ""};
    // One slot for each language and key, declared outside the loop so that it carries its old
    // position into the next step. The plain lookup by name gives the expected value each time.
    std::map<std::string, LocalizationData::KeySlot> slots;
    for (const auto& [step, change] : steps) {
        change();
        for (int pass = 0; pass < 2; ++pass)  // the second pass reads through the columns just built
            for (const std::string& language : languages)
                for (const std::string& key : keys)
                    EXPECT_EQ(show(table->FindLocalization(language, key, slots[language + "/" + key])),
                              show(table->FindLocalization(language, key)))
                        << step << ": " << language << "/" << key;
    }

    // A slot taken from one table is not taken for another's.
    LocalizationData first, second;
    first.AddPair("en", "k", "first");
    // Pushes "k" to the second place in this table while it is first in the other. A slot reused
    // by position alone would return "o".
    second.AddPair("en", "other", "o");
    second.AddPair("en", "k", "second");
    LocalizationData::KeySlot slot;
    EXPECT_EQ(show(first.FindLocalization("en", "k", slot)), "'first'");
    EXPECT_EQ(show(second.FindLocalization("en", "k", slot)), "'second'");
}

TEST(ActorAsset, ObjectValuesKeepTheirIdentityThroughAnInProcessCopy) {
    Engine::Sprite flag("flag", {4, 4});
    SpriteActorAsset table;
    table.AddPair("en", "flag", &flag);
    std::vector<Engine::Ref<Engine::Object>> externals;
    Engine::WriteContext out;
    // JSON cannot hold an object's identity, so the writer gets a side list for the references.
    // The reader below must be given the same list, and the list has to outlive both.
    out.KeepExternals(&externals);
    const Json stored = Engine::ToJson(table, out);

    SpriteActorAsset copy;
    Engine::ReadContext in;
    in.UseExternals(&externals);
    Engine::FromJson(stored, copy, in);
    EXPECT_EQ(copy.GetLocalization("en", "flag").Get(), &flag);
    // Font and sprite keys are found by identity, so this also shows that the copy refers to the
    // original object and not to an equal one.
    EXPECT_EQ(copy.FindKey("en", &flag), "flag");

    // The variable itself lives until the end of the test, so the reference has to notice the
    // destruction and not the loss of memory.
    Engine::Object::Destroy(&flag);  // a destroyed object reads as none
    EXPECT_EQ(copy.GetLocalization("en", "flag").Get(), nullptr);
}

class ActorAssetBundleTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        // The base fixture starts first and, in TearDown, ends last, so bundles are reset while it
        // is still set up.
        EngineTest::SetUp();
        Engine::AssetBundle::Reset();
    }
    void TearDown() override {
        Engine::AssetBundle::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(ActorAssetBundleTest, TableOfSpritesLoadedFromABundleHoldsTheBundlesSprites) {
    Engine::BundleWriter w("loc");
    for (const char* flag : {"Assets/UI/flag_en.png", "Assets/UI/flag_cn.png"}) {
        uint32_t tex = w.Add(flag, "Texture2D", Engine::PixelSize{4, 4}.Encode());
        // "Assets/UI/" is 10 characters long, so the next 7 give "flag_en" or "flag_cn". The
        // sprite is stored under its texture, and the table refers to it by the texture's path.
        w.AddSub(tex, std::string(flag).substr(10, 7), "Sprite", Engine::PixelSize{4, 4}.Encode());
    }
    const std::string table =
        R"({"type":"SpriteActorAsset","data":{"keys":["flag","missing"],"map":{"list":[)"
        R"({"Key":"en","Value":{"list":[{"Key":"flag","Value":{"asset":"Assets/UI/flag_en.png"}},)"
        R"({"Key":"missing","Value":{"asset":"Assets/UI/flag_fr.png"}}]}},)"
        R"({"Key":"zh-cn","Value":{"list":[{"Key":"flag","Value":{"asset":"Assets/UI/flag_cn.png"}}]}}]}}})";
    // The table names its sprites by path only, and flag_fr.png is deliberately not in the bundle.
    w.Add("Assets/Loc/flags.asset", "SpriteActorAsset", {table.begin(), table.end()});
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromMemory(w.Finish());
    ASSERT_NE(bundle, nullptr);

    // Loaded before either sprite is asked for, so the table has to resolve its own references.
    // The sprites loaded next must then be the same objects.
    auto* flags = dynamic_cast<SpriteActorAsset*>(bundle->LoadAsset("Assets/Loc/flags.asset", "SpriteActorAsset"));
    ASSERT_NE(flags, nullptr);
    Engine::Object* en = bundle->LoadAsset("Assets/UI/flag_en.png", "Sprite");
    Engine::Object* cn = bundle->LoadAsset("Assets/UI/flag_cn.png", "Sprite");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(Localization::GetAssetLocalization<Engine::Ref<Engine::Sprite>>(flags, "en", "flag").Get(), en);
    EXPECT_EQ(Localization::GetAssetLocalization<Engine::Ref<Engine::Sprite>>(flags, "zh-cn", "flag").Get(), cn);
    // A path the bundle does not contain reads as none for that one pair; the rest of the table
    // still loads.
    EXPECT_FALSE(flags->GetLocalization("en", "missing"));
    EXPECT_EQ(flags->FindKey("zh-cn", static_cast<Engine::Sprite*>(cn)), "flag");
}
