/*
 * Checks that a stored asset, an object with a "type" name and optional "data", becomes an
 * instance of the named registered type and can be written back. Parse relies on the registration
 * of StartConfig below, so a field absent from the data keeps its member initializer. Save is the
 * reverse and writes the defaults too, and a text that does not fit ends in a JsonError.
 */
#include "engine/data/DataAsset.h"

#include <gtest/gtest.h>

#include "TreeFixtures.h"
#include "engine/data/JsonCodec.h"

namespace Engine {
namespace {

// A start-up configuration shaped asset: flags as an integer, enums, defaults that are not zero.
struct StartConfig : DataAsset {
    enum LogType { Log = 2, Warn = 4, Err = 8 };
    enum class ClientChannel { Dev = 0, Formal = 1, TapTap = 2 };
    int32_t logType = 0;
    bool PrefCompress = false;
    std::string PrefId = "15";
    std::string LocalizationType = "zh-cn";
    bool ShowHearBeat = false;
    ClientChannel clientChannel = ClientChannel::Dev;
    std::string GateUrl = "http://127.0.0.1";
    AssetRef game;
};

ENGINE_TYPE(StartConfig, DataAsset) {
    // The strings are the stored keys and the order of the calls is the order of the saved text,
    // so changing either changes the format that the test compares.
    type.Field("logType", &StartConfig::logType)
        .Field("PrefCompress", &StartConfig::PrefCompress)
        .Field("PrefId", &StartConfig::PrefId)
        .Field("LocalizationType", &StartConfig::LocalizationType)
        .Field("ShowHearBeat", &StartConfig::ShowHearBeat)
        .Field("clientChannel", &StartConfig::clientChannel)
        .Field("GateUrl", &StartConfig::GateUrl)
        .Field("game", &StartConfig::game);
}

TEST(DataAsset, LoadsTheNamedTypeWithDefaultsForMissingFields) {
    auto asset = DataAsset::Parse(R"({"type":"StartConfig","data":{"logType":6,"clientChannel":2,
        "game":{"guid":"g1"}}})");
    auto* config = dynamic_cast<StartConfig*>(asset.get());
    ASSERT_NE(config, nullptr);
    // 6 is 2 | 4. The field is a plain integer, so a combination that is no single enumerator
    // still loads.
    EXPECT_EQ(config->logType, StartConfig::Log | StartConfig::Warn);
    EXPECT_EQ(config->clientChannel, StartConfig::ClientChannel::TapTap);
    EXPECT_EQ(config->PrefId, "15");
    EXPECT_EQ(config->game, (AssetRef{"", "g1"}));

    // Saved and loaded again, it is the same in declared order.
    std::string saved = Dump(asset->Save());
    EXPECT_EQ(saved, R"({"type":"StartConfig","data":{"logType":6,"PrefCompress":false,"PrefId":"15",)"
                     R"("LocalizationType":"zh-cn","ShowHearBeat":false,"clientChannel":2,)"
                     R"("GateUrl":"http://127.0.0.1","game":{"path":"","guid":"g1"}}})");
    // Loading the saved text and saving it again must give identical text, which shows that
    // nothing is lost or reordered on the way.
    EXPECT_EQ(Dump(DataAsset::Parse(saved)->Save()), saved);
    EXPECT_EQ(DataAsset::Parse(R"({"type":"StartConfig"})")->Save()["data"]["LocalizationType"], "zh-cn");
}

TEST(DataAsset, RejectsBadStoredForms) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Errors inside a field carry the type and field name, while errors in the outer object name
    // the key or the type at fault. An unregistered name and a registered type of the wrong kind
    // give different messages.
    const Case cases[] = {
        {R"({"data":{}})", "missing \"type\""},
        {R"({"type":3})", "type: expected a string, got number"},
        {R"({"type":"Unknown"})", "unknown type Unknown"},
        {R"({"type":"Target"})", "type Target is not a data asset"},
        {R"({"type":"StartConfig","data":{"PrefId":15}})", "StartConfig.PrefId: expected a string, got number"},
        {R"({"type":"StartConfig","data":[]})", "StartConfig: expected an object, got array"},
        {R"("StartConfig")", "expected a data asset object, got string"},
    };
    for (const Case& c : cases) {
        try {
            DataAsset::Parse(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace Engine
