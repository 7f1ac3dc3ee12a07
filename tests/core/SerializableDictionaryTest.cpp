/*
 * Checks a dictionary that enumerates its pairs in list order and finds them by key, so after each
 * change the list and the lookups have to agree. Direct calls cover adding, replacing, removing
 * and copying. The Load and Save helpers go through the JSON traits, which makes it possible to
 * build states that Add refuses, such as a repeated key.
 */
#include "core/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/JsonCodec.h"

namespace Corvane {
namespace {

using Dict = SerializableDictionary<std::string, int>;
using Pair = Dict::KeyValuePair;

// Copies the pairs by enumerating them, so comparisons cover order as well as content.
std::vector<std::pair<std::string, int>> Items(const Dict& d) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [k, v] : d) out.emplace_back(k, v);
    return out;
}

// Lets the reader's JsonError pass to the caller, which the malformed data test relies on.
Dict Load(const char* json) {
    Dict d;
    Engine::ReadContext ctx;
    Engine::JsonTraits<Dict>::Read(Engine::ParseJson(json), d, ctx);
    return d;
}

std::string Save(const Dict& d) {
    Engine::Json out;
    Engine::WriteContext ctx;
    Engine::JsonTraits<Dict>::Write(d, out, ctx);
    return Engine::Dump(out);
}

TEST(SerializableDictionary, RemoveMovesLaterPairsUpAndReindexesThem) {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_FALSE(d.Remove("b"));
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"c", 3}}));
    EXPECT_EQ(d["c"], 3);
    // "c" moved from index 2 to 1 when "b" went. Writing through the key and then looking at index
    // 1 shows that its lookup moved along with it.
    d.Set("c", 30);
    EXPECT_EQ(Items(d)[1], (std::pair<std::string, int>{"c", 30}));
}

TEST(SerializableDictionary, IndexerWriteReplacesInPlaceOrAppends) {
    Dict d;
    d.Set("x", 1);
    d.Set("y", 2);
    // "x" exists, so its value changes at the front, while the new "z" goes to the end.
    d.Set("x", 10);
    d.Set("z", 3);
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, int>>{{"x", 10}, {"y", 2}, {"z", 3}}));
    EXPECT_EQ(d.Count(), 3);
    EXPECT_FALSE(d.IsReadOnly());
}

TEST(SerializableDictionary, AddOfAPresentKeyFailsAndChangesNothing) {
    Dict d;
    d.Add("k", 1);
    try {
        d.Add(Pair{"k", 2});
        // FAIL returns from the test by default rather than throwing, so the handler below does
        // not catch it.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "An element with the same key already exists in the dictionary.");
    }
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d["k"], 1);
}

TEST(SerializableDictionary, MissingKeys) {
    Dict d;
    d.Add("here", 5);
    int i = 99;
    EXPECT_FALSE(d.TryGetValue("gone", i));
    // A miss overwrites the output with the default value: 99 becomes 0 and, below, "old" becomes
    // an empty string.
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(d.TryGetValue("here", i));
    EXPECT_EQ(i, 5);
    SerializableDictionary<int, std::string> names;
    std::string s = "old";
    EXPECT_FALSE(names.TryGetValue(1, s));
    EXPECT_EQ(s, "");
    // Reading a missing key throws and inserts nothing, unlike std::map. The error can also be
    // caught as std::out_of_range.
    EXPECT_THROW(d["gone"], Engine::KeyNotFoundError);
    EXPECT_THROW(d["gone"], std::out_of_range);
}

TEST(SerializableDictionary, PairOperationsLookAtTheKeyOnly) {
    Dict d;
    d.Add("k", 1);
    // The stored value is 1, yet the pair with 42 matches, because only the key is compared.
    EXPECT_TRUE(d.Contains(Pair{"k", 42}));
    EXPECT_FALSE(d.Contains(Pair{"j", 1}));
    EXPECT_TRUE(d.Remove(Pair{"k", 42}));
    EXPECT_EQ(d.Count(), 0);
}

TEST(SerializableDictionary, CopyToNeedsRoomForEveryPair) {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    std::vector<Pair> array(5, Pair{"-", 0});
    try {
        // Five places from index 3 leave two for three pairs. The refusal comes before any
        // copying, so array[3] is untouched; from index 2 the pairs fit exactly.
        d.CopyTo(array, 3);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "arrayIndex");
    }
    EXPECT_EQ(array[3].Key, "-");
    d.CopyTo(array, 2);
    EXPECT_EQ(array[1].Key, "-");
    EXPECT_EQ(array[2].Key, "a");
    EXPECT_EQ(array[4].Key, "c");
    EXPECT_EQ(array[4].Value, 3);
    // The index is checked even with nothing to copy: 6 is past the end of five places, while 5 is
    // the end itself and allowed.
    EXPECT_THROW(Dict().CopyTo(array, 6), std::invalid_argument);
    EXPECT_NO_THROW(Dict().CopyTo(array, 5));
}

TEST(SerializableDictionary, KeysAndValuesAreSnapshots) {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    const std::vector<std::string> keys = d.Keys();
    d.Add("c", 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.Values(), (std::vector<int>{1, 2, 3}));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.ContainsKey("a"));
}

TEST(SerializableDictionary, ChangeDuringEnumerationIsReported) {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    EXPECT_THROW(
        for (const auto& p : d) {
            // The change comes at the first pair, so the loop still has to go on to "b" and must
            // throw instead of walking a changed list.
            if (p.Key == "a") d.Add("c", 3);
        },
        std::logic_error);
}

TEST(SerializableDictionary, LoadedRepeatedKeysReachTheLastOccurrence) {
    // Loading keeps both "k" pairs, at index 0 and 2, and the lookup leads to index 2, the last
    // one read.
    Dict d = Load(R"({"list":[{"Key":"k","Value":1},{"Key":"j","Value":2},{"Key":"k","Value":3}]})");
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d["k"], 3);
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, int>>{{"k", 1}, {"j", 2}, {"k", 3}}));
    d.Set("k", 30);
    EXPECT_EQ(Items(d)[0].second, 1);  // the earlier pair cannot be reached
    // Removes the pair at index 2 together with the lookup. The pair at index 0 stays in the list
    // but does not become reachable, so ContainsKey is false.
    EXPECT_TRUE(d.Remove("k"));
    EXPECT_FALSE(d.ContainsKey("k"));
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, int>>{{"k", 1}, {"j", 2}}));
    EXPECT_EQ(d["j"], 2);
}

TEST(SerializableDictionary, SavedFormReadsBackWithTheSameOrderAndLookups) {
    Dict d;
    // The keys are not in alphabetical order, so a writer or reader that sorted them would be
    // noticed.
    d.Add("zeta", 1);
    d.Add("alpha", -2);
    d.Add("mid", 3);
    const std::string text = Save(d);
    EXPECT_EQ(text, R"({"list":[{"Key":"zeta","Value":1},{"Key":"alpha","Value":-2},{"Key":"mid","Value":3}]})");
    Dict back = Load(text.c_str());
    EXPECT_EQ(Items(back), Items(d));
    EXPECT_EQ(back["alpha"], -2);
    EXPECT_EQ(Save(Dict()), R"({"list":[]})");
}

TEST(SerializableDictionary, NestedDictionariesAndOtherKeyTypes) {
    using Volumes = SerializableDictionary<int, float>;
    using Tables = SerializableDictionary<std::string, SerializableDictionary<std::string, std::string>>;
    Volumes v;
    v.Add(2, 0.5f);
    v.Add(0, 0.1f);
    Engine::Json out;
    Engine::WriteContext wctx;
    Engine::JsonTraits<Volumes>::Write(v, out, wctx);
    // Integer keys stay numbers because each pair is an object in a list. The float 0.1f is
    // written as 0.1, without the extra digits a conversion to double would show.
    EXPECT_EQ(Engine::Dump(out), R"({"list":[{"Key":2,"Value":0.5},{"Key":0,"Value":0.1}]})");

    Tables t;
    Engine::ReadContext rctx;
    Engine::JsonTraits<Tables>::Read(
        Engine::ParseJson(R"({"list":[{"Key":"en","Value":{"list":[{"Key":"hi","Value":"Hello"}]}}]})"), t, rctx);
    EXPECT_EQ(t["en"]["hi"], "Hello");
}

TEST(SerializableDictionary, MalformedDataNamesThePlace) {
    try {
        Load(R"({"list":[{"Key":"a","Value":1},{"Key":"b","Value":"x"}]})");
        FAIL() << "no error";
    } catch (const Engine::JsonError& e) {
        // The path counts from zero, so the second pair is list[1], followed by the member that
        // failed.
        EXPECT_EQ(e.Path(), "list[1].Value");
    }
    EXPECT_THROW(Load(R"({"list":{}})"), Engine::JsonError);
    EXPECT_THROW(Load(R"([1])"), Engine::JsonError);
    // A missing list means an empty dictionary, whereas a list or root of the wrong kind is an
    // error.
    EXPECT_EQ(Load(R"({})").Count(), 0);
}

}  // namespace
}  // namespace Corvane
