#include "engine/data/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace Engine {
namespace {

// The dumps walk containers themselves; their text is the library's own, compact and indented.
TEST(Json, DumpsTheLibrarysTextAtEveryDepth) {
    const Json doc = Json::parse(R"({"a": [], "b": {}, "c": [1, -2, 3.5, "x\"y\n", true, null, [[]], [{}]],
        "d": {"e": {"f": [{"g": "\u00e9\u4e2d"}, 18446744073709551615, -9223372036854775808]}},
        "": 0.1, "h": [[[1], [2, [3]]], {"i": {"j": {}}}]})");
    EXPECT_EQ(Dump(doc), doc.dump());
    EXPECT_EQ(DumpPretty(doc), doc.dump(4));
    for (const Json& leaf : {Json(), Json(1), Json("s"), Json::array(), Json::object()}) {
        EXPECT_EQ(Dump(leaf), leaf.dump());
        EXPECT_EQ(DumpPretty(leaf), leaf.dump(4));
    }
    Json bad = Json::parse(R"({"a": [{"b": 1}]})");
    bad["a"][0]["c"] = "\xff";
    EXPECT_THROW(Dump(bad), JsonError);
    EXPECT_THROW(DumpPretty(bad), JsonError);
}

// Objects are made once, at their end; a key given twice keeps its first place and takes the
// last value, as the library's parse does, in small and large objects alike.
TEST(Json, ParsesAsTheLibraryDoes) {
    std::string large = "{";
    for (int i = 0; i < 100; ++i) large += "\"k" + std::to_string(i % 40) + "\": " + std::to_string(i) + ",";
    large += R"("nested": {"k1": [1, {"k1": 2, "k1": 3}], "k2": null, "k1": 4}})";
    for (const std::string& text : {std::string(R"({"b": 1, "a": 2, "b": 3, "c": {"x": [], "x": {}}})"), large,
                                    std::string(R"([1, "two", [3.5, false], {}, []])"), std::string("7")}) {
        EXPECT_EQ(Dump(ParseJson(text)), Json::parse(text).dump()) << text;
    }
    for (const char* bad : {"", "{\"a\":", "[1,]", "{} {}", "{\"a\" 1}", "nul"}) {
        std::string library;
        try {
            library = Json::parse(bad).dump();
        } catch (const nlohmann::json::exception& e) {
            library = e.what();
        }
        try {
            ParseJson(bad);
            ADD_FAILURE() << bad;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.what(), library) << bad;
        }
    }
}

// A path over 1,024 bytes keeps its start, cut at a whole character, and ends in "...", however
// it was made: given whole, or joined from outer paths with or without one of its own.
TEST(Json, LongErrorPathsAreCutToWholeCharactersEndingInDots) {
    std::string e2;  // "é" 1,000 times: 2,000 bytes
    for (int i = 0; i < 1000; ++i) e2 += "\u00e9";
    std::string e2Cut;  // 510 of them: the last whole character within 1,021 bytes
    for (int i = 0; i < 510; ++i) e2Cut += "\u00e9";
    const std::string a(2000, 'a');
    const std::string aCut = a.substr(0, 1021) + "...";
    const struct {
        const char* name;
        JsonError error;
        std::string path;
    } cases[] = {
        {"given", JsonError(a, "r"), aCut},
        {"given, two-byte characters", JsonError(e2, "r"), e2Cut + "..."},
        {"outer, none inside", JsonError("", "r").Within(a), aCut},
        {"outer of two-byte characters, none inside", JsonError("", "r").Within(e2), e2Cut + "..."},
        {"outer and inner", JsonError("x", "r").Within(a), aCut},
        {"inner", JsonError(a, "r").Within("top"), ("top." + a).substr(0, 1021) + "..."},
        {"short", JsonError("[0]", "r").Within("list").Within("top"), "top.list[0]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.Path(), c.path) << c.name;
        EXPECT_EQ(c.error.what(), c.path + ": r") << c.name;
    }
}

}  // namespace
}  // namespace Engine
