// Init and Startup of the bootstrap, run as the start scene's component comes alive (no frame
// runs, so the asset system is not started).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/DataCompress.h"
#include "engine/core/Time.h"
#include "engine/data/Scene.h"
#include "startup/AOTGame.h"
#include "tests/startup/StartupFixture.h"

namespace {

using Engine::ConsoleChannel;

// Writes the configuration and the localization data inline, so loading the scene needs no asset
// files for them. The two parameters are the fields that the tests vary; the rest of the
// configuration keeps its defaults.
std::string BootstrapScene(int logType, bool compress) {
    return R"({"roots": [{"id": 1, "name": "AOTGame", "components": [{"id": 2, "type": "AOTGame", "data": {
        "set": {"type": "AOTDefine", "data": {"logType": )" + std::to_string(logType) +
           R"(, "PrefCompress": )" + (compress ? "true" : "false") + R"(}},
        "LocalizationData": {"type": "LocalizationData", "data": {"keys": ["k"],
            "map": {"list": [{"Key": "zh-cn", "Value": {"list": [{"Key": "k", "Value": "v"}]}}]}}},
        "GGame": {"guid": "g"}}}]}]})";
}

class AOTGameInit : public Testing::StartupTest {
protected:
    // The bootstrap's Init runs inside Load, so its effects can be checked as soon as this
    // returns. The component is reached through the roots that Load returned, because by then its
    // node has been moved under the launcher.
    AOT::AOTGame* Start(int logType, bool compress = false) {
        std::vector<Engine::Node*> roots = Engine::Scene::Parse(BootstrapScene(logType, compress))->Load();
        return roots.at(0)->GetComponent<AOT::AOTGame>();
    }
    // Matches a whole console line, not a part of one, so the expected text must include any
    // prefix.
    bool Has(ConsoleChannel channel, const std::string& text) const {
        auto texts = console->Texts(channel);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(AOTGameInit, LogTypeSetsTheSwitchesOfBothLogs) {
    const struct {
        int logType;
        // Each bit works alone: 6 = 2 + 4 turns on info and warnings, while 8 turns on errors
        // without the two lower levels.
        bool info, warn, err;
    } cases[] = {{0, false, false, false}, {2, true, false, false}, {6, true, true, false}, {14, true, true, true}, {8, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logType);
        // The switches are static and the console collects lines, so without a fresh state an
        // earlier case's output could satisfy a later one.
        Fresh();
        Start(c.logType);
        using Corvane::Log;
        using LumoAsset::AssetsHelper;
        // These two stay on even for logType 0, which is why the framework error below gets
        // through in every case.
        EXPECT_TRUE(Log::enable);
        EXPECT_TRUE(Log::enable_F);
        EXPECT_EQ(Log::enable_L, c.info);
        EXPECT_EQ(Log::enable_W, c.warn);
        EXPECT_EQ(Log::enable_E, c.err);
        EXPECT_EQ(AssetsHelper::log_Enable, c.info);
        EXPECT_EQ(AssetsHelper::warn_Enable, c.warn);
        EXPECT_EQ(AssetsHelper::err_Enable, c.err);

        // "Init 开始" goes straight to the console; the other two lines go through Log.
        EXPECT_TRUE(Has(ConsoleChannel::Info, "Init 开始"));
        EXPECT_EQ(Has(ConsoleChannel::Info, "Init 结束"), c.info);
        EXPECT_EQ(Has(ConsoleChannel::Info, "Post Res Ver"), c.info);

        // The installed logger formats and picks the channel; framework errors pass regardless.
        Log::W("w {0}", 1);
        Log::E("e {0}", 2);
        Log::FE("fe");
        Log::Exception(std::runtime_error("boom"));
        Log::A(false, "ignored");
        EXPECT_EQ(Has(ConsoleChannel::Warning, "w 1"), c.warn);
        EXPECT_EQ(Has(ConsoleChannel::Error, "e 2"), c.err);
        EXPECT_TRUE(Has(ConsoleChannel::Error, std::string(Log::Prefix) + "fe"));
        EXPECT_EQ(console->Texts(ConsoleChannel::Exception), std::vector<std::string>{"boom"});
        // Counts the total to catch stray lines. Beyond the Info lines there are always two, "fe"
        // and "boom", plus the warning and the error when enabled: 2 more for logType 0, 3 for 6,
        // 4 for 14. The failed Log::A must therefore add nothing.
        EXPECT_EQ(console->Lines().size(), console->Texts(ConsoleChannel::Info).size() + c.warn + c.err + 2);
    }
}

TEST_F(AOTGameInit, PublishesTheConfigurationAndWiresLocalization) {
    AOT::AOTGame* game = Start(0);
    ASSERT_NE(game, nullptr);
    // Compares pointers: the published configuration is the scene's own object, not a copy.
    EXPECT_EQ(AOT::AOTDefine::G.Get(), game->set.Get());
    EXPECT_EQ(Engine::Time::targetFrameRate(), 60);
    EXPECT_EQ(Corvane::Prefs::GetKey(), "15");
    EXPECT_EQ(LumoLocalization::Localization::language(), "zh-cn");
    EXPECT_EQ(LumoLocalization::Localization::context.Get(), game->LocalizationData.Get());
    EXPECT_EQ(LumoLocalization::Localization::GetLocalization("k"), "v");
    // Game's creation hung the bootstrap under the launcher.
    EXPECT_EQ(game->node()->parent(), Corvane::Launcher::Instance()->node());
    EXPECT_EQ(Corvane::Game::Current(), game);

    // The authored assets outlive the bootstrap node, as the rest of the process relies on them.
    Engine::Object::Destroy(game->node());
    // Destroy takes effect at the end of a frame, so frames must run before the node is really
    // gone.
    Testing::StepFrames(2);
    EXPECT_NE(AOT::AOTDefine::G.Get(), nullptr);
    EXPECT_EQ(LumoLocalization::Localization::GetLocalization("k"), "v");
}

TEST_F(AOTGameInit, DefaultLanguageIsStoredInRecord15UnderTheConfiguredCompression) {
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        Fresh();
        // Fresh keeps the fixture's persistent folder, so the second pass would otherwise find the
        // record that the first one stored under the other compression.
        Engine::KeyValueStore::Default().DeleteAll();
        Start(0, compress);
        std::string stored = Engine::KeyValueStore::Default().GetString("15");
        ASSERT_FALSE(stored.empty());
        // Plain JSON text begins with a brace, and compressed data does not, so the first
        // character tells which form was stored.
        EXPECT_EQ(stored.front() == '{', !compress);
        std::string json = compress ? Corvane::DataCompress::GZipDecompressString(stored) : stored;
        Engine::Json record = Engine::ParseJson(json);
        const Engine::Json& list = record["_pairs2"]["list"];
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["Key"], "LocalizationPrefRecorder");
        // The value is itself JSON text held in a string, so it is compared as a string, down to
        // its spacing.
        EXPECT_EQ(list[0]["Value"], R"({"language":"zh-cn"})");
    }
}

TEST_F(AOTGameInit, ABadInlineAssetLeavesNothingBehind) {
    // The inline asset is of a known type, but not the type that the "set" field takes, so the
    // load fails while the component is being filled.
    const std::string bad = R"({"roots": [{"id": 1, "name": "AOTGame", "components": [{"id": 2, "type": "AOTGame",
        "data": {"set": {"type": "LocalizationData", "data": {}}}}]}]})";
    EXPECT_THROW(Engine::Scene::Parse(bad)->Load(), Engine::JsonError);
    EXPECT_TRUE(Engine::Node::Roots().empty());
    EXPECT_EQ(AOT::AOTDefine::G.Get(), nullptr);
}

TEST_F(AOTGameInit, WithoutAConfigurationTheStartUpStopsWithAnError) {
    // A configuration published earlier in the process does not carry the start-up on.
    AOT::AOTDefine::G = Engine::Ref<AOT::AOTDefine>(Engine::Object::Create<AOT::AOTDefine>());
    Engine::Scene::Parse(R"({"roots": [{"id": 1, "name": "AOTGame", "components": [{"id": 2, "type": "AOTGame"}]}]})")
        ->Load();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Start-up stopped: the start-up configuration is missing"});
    Testing::StepFrames(2);
    EXPECT_EQ(AOT::AOTDefine::G.Get(), nullptr);
    EXPECT_FALSE(Has(ConsoleChannel::Info, "Post Res Ver"));
    // No asset setting was installed, so the start-up stopped before it reached the asset system.
    EXPECT_EQ(LumoAsset::AssetsInternal::GetSetting(), nullptr);
}

}  // namespace
