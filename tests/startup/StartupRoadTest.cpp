// The whole start-up road over the packed sample content: the player's start scene, the asset
// system over the packaged folder, the code assets, the game module and its template.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "assets/AssetsHelper.h"
#include "assets/AssetsLoop.h"
#include "assets/ManifestData.h"
#include "core/Game.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Png.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "localization/Localization.h"
#include "player/Player.h"
#include "startup/AOTAssetsSetting.h"
#include "startup/AOTGame.h"
#include "startup/AOTPrefRecorder.h"
#include "startup/MetadataAssemblyList.h"
#include "tests/common/Pictures.h"
#include "tests/startup/StartupFixture.h"
#include "tools/pack/Packer.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = SAMPLE_PACKAGED_DIR;
constexpr std::string_view kTakeOver = "SampleGame: the game has taken over the frame loop at frame ";

class StartupRoad : public Testing::StartupTest {
protected:
    bool Start(const std::string& data) {
        Player::Options options;
        options.dataFolder = data;
        options.persistentFolder = persistent.str();
        options.headless = true;
        return Player::Start(options);
    }
    // Frames until `done` holds; false when it does not within `limit` frames.
    bool StepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Testing::StepFrame();
        }
        return done();
    }
    bool InfoStartsWith(std::string_view prefix) const {
        for (const std::string& line : Info())
            if (line.starts_with(prefix)) return true;
        return false;
    }
    static std::vector<Engine::Node*> LauncherChildren() {
        Engine::Node* launcher = Engine::Node::FindActive("Launcher");
        return launcher != nullptr ? Testing::NodeVector(launcher->children()) : std::vector<Engine::Node*>();
    }
    // Starts the sample and waits for its welcome line: the game's node, the launcher's one
    // child; none when the start or the wait fails or the launcher holds another number.
    Engine::Node* StartSampleGame() {
        if (!Start(kSample) || !StepUntil([&] { return InfoStartsWith("SampleGame: 欢迎"); })) return nullptr;
        const std::vector<Engine::Node*> children = LauncherChildren();
        return children.size() == 1 ? children[0] : nullptr;
    }
    static AOT::AOTGame* Bootstrap() {
        for (Engine::Node* child : LauncherChildren())
            if (auto* game = child->GetComponent<AOT::AOTGame>()) return game;
        return nullptr;
    }
    static std::string CodePath(std::string_view file) {
        return std::string(AOT::AOTDefine::ASBDir) + "/" + std::string(file);
    }
    static std::vector<std::string> MetadataLines() {
        std::vector<std::string> lines;
        for (std::string_view name : AOT::MetadataAssemblyList) lines.push_back("Load metadata " + std::string(name) + ": OK");
        return lines;
    }
};

TEST_F(StartupRoad, RunsFromTheStartSceneIntoTheSampleGame) {
    ASSERT_TRUE(Start(kSample));
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: playing sound"); })) << ::testing::PrintToString(Info());
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());

    // Start-up lines, then the thirteen metadata loads in list order, then the game itself.
    std::vector<std::string> info = Info();
    auto at = [&](std::string_view text) { return std::find(info.begin(), info.end(), text) - info.begin(); };
    ASSERT_LT(at("Init 开始"), at("Init 结束"));
    ASSERT_LT(at("Init 结束"), at("Post Res Ver"));
    const std::vector<std::string> metadata = MetadataLines();
    auto first = std::search(info.begin(), info.end(), metadata.begin(), metadata.end());
    ASSERT_NE(first, info.end()) << ::testing::PrintToString(info);
    EXPECT_GT(first - info.begin(), at("Post Res Ver"));
    ASSERT_NE(first + 13, info.end());
    EXPECT_TRUE(first[13].starts_with(kTakeOver)) << first[13];
    EXPECT_EQ(first[14], "SampleGame: 欢迎！这是第 1 次启动");

    // The bootstrap node is gone; the game's template copy runs under the launcher.
    EXPECT_EQ(Bootstrap(), nullptr);
    std::vector<Engine::Node*> children = LauncherChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->name(), "GGame");
    Corvane::Game* current = Corvane::Game::Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Engine::TypeRegistry::OfObject(*current)->Name(), "SampleGame");
    EXPECT_EQ(current->node(), children[0]);

    // The prepared code assets were released once the code was loaded.
    for (std::string_view name : AOT::MetadataAssemblyList)
        EXPECT_FALSE(LumoAsset::Assets::GetIsAssetLoaded(CodePath(std::string(name) + ".bytes"))) << name;
    EXPECT_FALSE(LumoAsset::Assets::GetIsAssetLoaded(CodePath(AOT::GameAssemblyFile)));

    // Record "15" holds the language and the volumes, uncompressed, in the SQLite store.
    Engine::KeyValueStore::CloseDefault();
    Engine::KeyValueStore store((persistent.path() / Engine::KeyValueStore::FileName).string());
    Engine::Json record = Engine::ParseJson(store.GetString("15"));
    const Engine::Json& list = record["_pairs2"]["list"];
    ASSERT_EQ(list.size(), 2u) << record.dump();
    EXPECT_EQ(list[0]["Key"], "LocalizationPrefRecorder");
    EXPECT_EQ(list[0]["Value"], R"({"language":"zh-cn"})");
    EXPECT_EQ(list[1]["Key"], "AudioPrefAsset");
    EXPECT_EQ(list[1]["Value"], R"({"pairs":{"list":[{"Key":1,"Value":0.8}]},"MainVolume":1.0})");
}

// The game's panel: a TweenComponent of its template slides and fades it in with the module's
// own actors, and tells the game through an authored listener.
TEST_F(StartupRoad, TheSampleGamesPanelIsTweenedInByItsComponent) {
    Engine::Node* game = StartSampleGame();
    ASSERT_NE(game, nullptr);
    Engine::Node* panel = game->Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto* rect = panel->GetComponent<Engine::RectTransform>();
    auto* fade = panel->GetComponent<Engine::CanvasGroup>();
    Testing::StepFrames(8);
    EXPECT_GT(rect->anchoredPosition().y, -400.f);
    EXPECT_LT(rect->anchoredPosition().y, 0.f);
    EXPECT_GT(fade->alpha(), 0.f);
    EXPECT_LT(fade->alpha(), 1.f);
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: panel-in done"); }));
    const std::vector<std::string> info = Info();
    EXPECT_NE(std::find(info.begin(), info.end(), "SampleGame: panel-in done: the panel is at (0, 0) with alpha 1"), info.end())
        << ::testing::PrintToString(info);
}

// The game's localized title follows the languages that the game switches to while it runs.
TEST_F(StartupRoad, TheSampleGamesTitleFollowsTheLanguageItSwitchesTo) {
    Engine::Node* game = StartSampleGame();
    ASSERT_NE(game, nullptr);
    Engine::Node* title = game->Find("Title");
    ASSERT_NE(title, nullptr);
    auto* text = title->GetComponent<Engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "示例游戏");  // the start-up language

    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: language fr"); })) << ::testing::PrintToString(Info());
    const std::vector<std::string> info = Info();
    const auto en = std::find(info.begin(), info.end(), "SampleGame: language en: the title shows \"The sample game\"");
    const auto fr = std::find(info.begin(), info.end(), "SampleGame: language fr: the title shows \"Le jeu d'exemple\"");
    ASSERT_NE(en, info.end()) << ::testing::PrintToString(info);
    ASSERT_NE(fr, info.end());
    EXPECT_LT(en, fr);
    EXPECT_EQ(text->text(), "Le jeu d'exemple");
    EXPECT_EQ(LumoLocalization::Localization::GetLocalizationType(), "fr");
}

// The game's canvas drawn at two frames: in English with the panel sliding in, then in French
// with the panel higher up; both side by side in one picture under the build folder.
TEST_F(StartupRoad, TheSampleGamesCanvasDrawsTheTitleInTwoLanguagesAndThePanelMoving) {
    constexpr int W = 400, H = 600;
    Engine::Screen::SetResolution(W, H);
    Engine::Node* game = StartSampleGame();
    ASSERT_NE(game, nullptr);
    auto* canvas = game->GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    Engine::UIRenderer renderer;
    const Engine::Color32 background{20, 20, 28, 255};
    Engine::PixelImage english, french;
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: language en"); }));
    Testing::StepFrames(5);
    renderer.Render(*canvas, english, background);
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: language fr"); }));
    Testing::StepFrames(5);
    renderer.Render(*canvas, french, background);

    // The title's rect (320 x 40 at 140 above the centre) holds glyph pixels in both, and the
    // two languages' glyphs differ.
    auto lit = [](const Engine::PixelImage& image, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += image.At(x, y).r > 128 && image.At(x, y).b > 128 ? 1 : 0;
        return count;
    };
    const int tx0 = W / 2 - 160, tx1 = W / 2 + 160, ty0 = H / 2 + 120, ty1 = H / 2 + 160;
    EXPECT_GT(lit(english, tx0, ty0, tx1, ty1), 50);
    EXPECT_GT(lit(french, tx0, ty0, tx1, ty1), 50);
    int differing = 0;
    for (int y = ty0; y < ty1; ++y)
        for (int x = tx0; x < tx1; ++x) differing += english.At(x, y).r != french.At(x, y).r ? 1 : 0;
    EXPECT_GT(differing, 50);

    // The panel's top edge (its blue, over the black background) rose between the frames.
    auto panelTop = [&](const Engine::PixelImage& image) {
        for (int y = ty0 - 1; y >= 0; --y)
            if (image.At(W / 2, y).b > 40 && image.At(W / 2, y).r < image.At(W / 2, y).b) return y;
        return -1;
    };
    const int before = panelTop(english), after = panelTop(french);
    EXPECT_GE(before, 0);
    EXPECT_GT(after, before);

    Engine::PixelImage both;
    both.Resize(2 * W, H, {});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            both.Set(x, y, english.At(x, y));
            both.Set(W + x, y, french.At(x, y));
        }
    ASSERT_TRUE(Engine::WritePng((Testing::PictureFolder() / "sample-game.png").string(), both).ok());
}

TEST_F(StartupRoad, DamagedLanguageAndVolumeEntriesOfRecord15AreReportedAndTheirDefaultsApply) {
    {
        Engine::KeyValueStore store((persistent.path() / Engine::KeyValueStore::FileName).string());
        store.SetString("15", R"({"_pairs2":{"list":[{"Key":"LocalizationPrefRecorder","Value":"5"},)"
                              R"({"Key":"AudioPrefAsset","Value":"\"loud\""}]}})");
    }
    ASSERT_TRUE(Start(kSample));
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: playing sound"); })) << ::testing::PrintToString(Errors());
    const std::string prefix = std::string(Corvane::Log::Prefix) + "Prefs Read Err: Key ";
    std::vector<std::string> errors;  // a module loaded again in this process adds its own lines
    for (const std::string& e : Errors())
        if (e.find("Prefs Read Err") != std::string::npos) errors.push_back(e);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(Errors());
    EXPECT_TRUE(errors[0].starts_with(prefix + "LocalizationPrefRecorder ")) << errors[0];
    EXPECT_TRUE(errors[1].starts_with(prefix + "AudioPrefAsset ")) << errors[1];
    EXPECT_EQ(LumoLocalization::Localization::GetLocalizationType(), "zh-cn");

    // The defaults were saved over the damaged entries.
    Engine::KeyValueStore::CloseDefault();
    Engine::KeyValueStore store((persistent.path() / Engine::KeyValueStore::FileName).string());
    const Engine::Json list = Engine::ParseJson(store.GetString("15"))["_pairs2"]["list"];
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["Value"], R"({"language":"zh-cn"})");
    EXPECT_EQ(list[1]["Value"], R"({"pairs":{"list":[{"Key":1,"Value":0.8}]},"MainVolume":1.0})");
}

TEST_F(StartupRoad, AnAssetSystemThatDoesNotInitialiseStopsTheStartUp) {
    Testing::TempFolder empty("startup-empty");
    fs::copy_file(START_SCENE_PATH, empty.path() / Player::StartSceneFile);  // no version or manifest files
    ASSERT_TRUE(Start(empty.str()));
    AOT::AOTGame* game = Bootstrap();
    ASSERT_NE(game, nullptr);
    // The asset system reports what it missed, then the start-up stops once.
    auto stops = [&] {
        std::vector<std::string> lines;
        for (const std::string& e : Errors())
            if (e.starts_with("Start-up stopped: ")) lines.push_back(e);
        return lines;
    };
    ASSERT_TRUE(StepUntil([&] { return !stops().empty(); })) << ::testing::PrintToString(Errors());
    EXPECT_EQ(stops(), std::vector<std::string>{"Start-up stopped: the asset system did not initialise:  can not load VersionCollection"});
    const size_t lines = Errors().size();
    Testing::StepFrames(5);
    EXPECT_EQ(game->prepareOperation, nullptr);
    EXPECT_EQ(Errors().size(), lines);  // the step is gone: nothing retried
    EXPECT_FALSE(InfoStartsWith("Load metadata "));
    EXPECT_EQ(Bootstrap(), game);
    EXPECT_EQ(Corvane::Game::Current(), game);
}

TEST_F(StartupRoad, AClipPathTheAssetSystemLacksIsDoneAtOnceWithNoClip) {
    ASSERT_TRUE(Start(kSample));
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith("SampleGame: playing sound"); }));
    AOT::AOTHelper::AOTLocalizationAudioPrefRecorder recorder;
    std::shared_ptr<Corvane::AudioEx::IAudioAssetContext> context = recorder.CreateContext("x");
    EXPECT_FALSE(context->isDone());
    context->Load("Assets/Project/Nowhere/none.wav");
    EXPECT_TRUE(context->isDone());
    EXPECT_EQ(context->GetClip(), nullptr);
}

// Each stage begins in the frame where the one before ended: from packaged files, the whole road
// to the game's code runs in the first frame. With the asset loop held, the first frame shows how
// far the step gets on its own: preparation starts in the frame in which initialisation is done.
TEST_F(StartupRoad, EachStageStartsInTheFrameInWhichThePreviousOneEnds) {
    ASSERT_TRUE(Start(kSample));
    Testing::StepFrame();
    EXPECT_TRUE(InfoStartsWith("Load metadata "));
    ASSERT_TRUE(StepUntil([&] { return InfoStartsWith(kTakeOver); }));  // nothing left in flight

    for (bool initialisedBefore : {false, true}) {
        SCOPED_TRACE(initialisedBefore);
        Fresh();
        if (initialisedBefore) {
            Engine::Application::streamingAssetsPath(kSample);
            LumoAsset::Assets::SetAssetsSetting(std::make_shared<AOT::AOTHelper::AOTAssetsSetting>());
            auto init = LumoAsset::Assets::InitAsync();
            ASSERT_TRUE(StepUntil([&] { return init->isDone(); }));
            ASSERT_FALSE(init->isErr()) << init->error();
        }
        ASSERT_TRUE(Start(kSample));
        AOT::AOTGame* game = Bootstrap();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(LumoAsset::AssetsLoop::existing(), nullptr);
        Engine::Node* loop = LumoAsset::AssetsLoop::existing()->node();
        loop->SetActive(false);
        Testing::StepFrame();  // the start-up step's first run
        ASSERT_NE(game->init, nullptr);
        EXPECT_EQ(game->init->isDone(), initialisedBefore);
        EXPECT_EQ(game->prepareOperation != nullptr, initialisedBefore);

        // Stopped part-way, the bootstrap is never called again, not even by the completions it
        // waited for; its loads finish and go.
        auto init = game->init;
        auto prepare = game->prepareOperation;
        Engine::Object::Destroy(game->node());
        loop->SetActive(true);
        ASSERT_TRUE(StepUntil([&] { return init->isDone() && (!prepare || prepare->isDone()); }));
        if (prepare) prepare->Release();
        EXPECT_FALSE(InfoStartsWith("Load metadata "));
    }
}

// Content of code assets only, packed by our packer; `game` names the game assembly's entry
// ("Raw", another kind, or none to leave it out).
std::string PackCodeOnly(const fs::path& root, const std::string& game) {
    const fs::path content = root / "content";
    const std::string dir = std::string(AOT::AOTDefine::ASBDir) + "/";
    Engine::Json bundles = Engine::Json::array();
    auto add = [&](const std::string& path, std::span<const uint8_t> bytes, const std::string& kind) {
        fs::create_directories((content / path).parent_path());
        std::ofstream(content / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Engine::Json asset = {{"path", path}, {"type", kind}, {"tags", Engine::Json::array({"HotAssembly"})}};
        bundles.push_back({{"name", "b" + std::to_string(bundles.size())}, {"raw", kind == "Raw"},
                           {"assets", Engine::Json::array({asset})}});
    };
    for (std::string_view name : AOT::MetadataAssemblyList) {
        const uint8_t payload[] = {1, 2, 3};
        add(dir + std::string(name) + ".bytes", Engine::EncodeMetadata(name, payload), "Raw");
    }
    const std::string code = "not a module";
    if (!game.empty()) add(dir + std::string(AOT::GameAssemblyFile), {(const uint8_t*)code.data(), code.size()}, game);
    Engine::Json description = {{"version", "1.0.0"},
                                {"packages", Engine::Json::array({{{"name", "base"}, {"bundles", bundles}}})}};
    std::ofstream(content / "content.json") << description.dump();

    CorvanePack::PackOptions options;
    options.contentFolder = content.string();
    options.serverFolder = (root / "server").string();
    options.packagedFolder = (root / "packaged").string();
    CorvanePack::Pack(options);
    fs::copy_file(START_SCENE_PATH, root / "packaged" / Player::StartSceneFile);
    return options.packagedFolder;
}

TEST_F(StartupRoad, AGameAssemblyThatIsMissingNotRawOrNoModuleStopsTheStartUp) {
    const std::string missing = "Start-up stopped: a code asset is missing or not raw: " + CodePath(AOT::GameAssemblyFile);
    const struct {
        std::string kind;  // of the game assembly's entry; empty: left out
        std::string error;  // the start of the one error line
    } cases[] = {{"", missing}, {"TextFile", missing}, {"Raw", "Start-up stopped: the game assembly did not load: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        Testing::TempFolder root("startup-content");
        ASSERT_TRUE(Start(PackCodeOnly(root.path(), c.kind)));
        ASSERT_TRUE(StepUntil([&] { return !Errors().empty(); })) << ::testing::PrintToString(Info());
        ASSERT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
        EXPECT_TRUE(Errors()[0].starts_with(c.error)) << Errors()[0];
        // The thirteen metadata loads ran, in list order, before the game assembly was tried.
        std::vector<std::string> lines;
        for (const Engine::ConsoleLine& line : console->Lines())
            if (line.text.starts_with("Load metadata ") || line.channel == Engine::ConsoleChannel::Error) lines.push_back(line.text);
        std::vector<std::string> expected = MetadataLines();
        expected.push_back(Errors()[0]);
        EXPECT_EQ(lines, expected);
        // No game was instantiated, the bootstrap stays, and the code assets were released.
        Testing::StepFrames(5);
        EXPECT_NE(Bootstrap(), nullptr);
        EXPECT_EQ(Corvane::Game::Current(), Bootstrap());
        EXPECT_EQ(LauncherChildren().size(), 1u);
        EXPECT_FALSE(LumoAsset::Assets::GetIsAssetLoaded(CodePath("AOT.dll.bytes")));
    }
}

TEST_F(StartupRoad, AGameThatDoesNotInstantiateIsAnErrorAndTheBootstrapStillGoes) {
    Testing::TempFolder copy("startup-no-template");
    fs::copy(kSample, copy.path(), fs::copy_options::recursive);
    const fs::path scene = copy.path() / Player::StartSceneFile;
    std::string text;
    {
        std::ifstream in(scene);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string guid = "sample-game-template";
    ASSERT_NE(text.find(guid), std::string::npos);
    text.replace(text.find(guid), guid.size(), "no-such-template");
    std::ofstream(scene, std::ios::trunc) << text;

    ASSERT_TRUE(Start(copy.str()));
    const std::string error = "Start-up: the game did not instantiate: could not load node from : none";
    ASSERT_TRUE(StepUntil([&] {
        std::vector<std::string> errors = Errors();
        return std::find(errors.begin(), errors.end(), error) != errors.end();
    })) << ::testing::PrintToString(Errors());
    EXPECT_TRUE(InfoStartsWith("Load metadata CoreRuntime.dll: "));
    Testing::StepFrame();  // the end-of-frame destroys
    EXPECT_EQ(Bootstrap(), nullptr);
    EXPECT_TRUE(LauncherChildren().empty());
}

TEST_F(StartupRoad, TamperedCodeIsNeverLoaded) {
    Testing::TempFolder copy("startup-tampered");
    fs::copy(kSample, copy.path(), fs::copy_options::recursive);
    const fs::path code = copy.path() / "Android" / "hot_gamescripts_dll_bytes.bytes";
    {
        std::fstream file(code, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('\x5a');
    }
    ASSERT_TRUE(Start(copy.str()));
    ASSERT_TRUE(StepUntil([&] {
        for (const std::string& e : Errors())
            if (e.starts_with("Start-up stopped: the code assets were not prepared: ")) return true;
        return false;
    })) << ::testing::PrintToString(Errors());
    EXPECT_FALSE(InfoStartsWith("Load metadata "));
    EXPECT_FALSE(Engine::IsMetadataLoaded("AOT.dll"));
    EXPECT_NE(Bootstrap(), nullptr);
}

// Code is never loaded unchecked: a code asset whose bundle entry in the manifest has no length
// or no hash (so nothing was checked) stops the start-up before any of it is loaded.
TEST_F(StartupRoad, CodeWithoutALengthOrHashInTheManifestIsRefused) {
    const struct {
        const char* bundle;
        std::string asset;
        bool dropLength;
    } cases[] = {
        {"hot_gamescripts_dll_bytes", CodePath(AOT::GameAssemblyFile), true},
        {"hot_gamescripts_dll_bytes", CodePath(AOT::GameAssemblyFile), false},
        {"hot_aot_dll", CodePath("AOT.dll.bytes"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + (c.dropLength ? " length" : " hash"));
        Fresh();
        Testing::TempFolder copy("startup-unvouched");
        fs::copy(kSample, copy.path(), fs::copy_options::recursive);
        const fs::path file = copy.path() / "Android/manifest_base.buffer.bytes";
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        auto manifest = LumoAsset::AssetsHelper::ReadBufferObject<LumoAsset::ManifestData>(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        bool found = false;
        for (auto& bundle : manifest.bundles) {
            if (bundle->bundleName != c.bundle) continue;
            found = true;
            if (c.dropLength) bundle->length = 0;
            else bundle->hash.clear();
        }
        ASSERT_TRUE(found);
        std::vector<uint8_t> written = LumoAsset::AssetsHelper::WriteBufferObject(manifest).TakeBytes();
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));

        ASSERT_TRUE(Start(copy.str()));
        ASSERT_TRUE(StepUntil([&] { return !Errors().empty(); })) << ::testing::PrintToString(Info());
        EXPECT_EQ(Errors(), std::vector<std::string>{"Start-up stopped: a code asset has no length or hash in the manifest: " +
                                                     c.asset});
        EXPECT_EQ(InfoStartsWith("Load metadata AOT.dll"), c.asset != CodePath("AOT.dll.bytes"));
        EXPECT_TRUE(Engine::Application::quitRequested());
        EXPECT_EQ(Engine::Application::exitCode(), 1);
        Testing::StepFrames(3);
        EXPECT_NE(Bootstrap(), nullptr);
    }
}

TEST(Player, RunsTheSampleHeadlessForABoundedNumberOfFrames) {
    Testing::TempFolder persistent("player-persistent");
    const std::string command = std::string(PLAYER_PATH) + " --data " + kSample + " --persistent " + persistent.str() +
                                " --frames 90 --headless 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    const size_t lastMetadata = output.find("Load metadata CoreRuntime.dll: OK\n");
    ASSERT_NE(lastMetadata, std::string::npos) << output;
    EXPECT_GT(output.find(std::string(kTakeOver)), lastMetadata) << output;
    EXPECT_NE(output.find("SampleGame: 第 3 帧"), std::string::npos) << output;
}

// The player run as a process: its exit status and how long it took. A run that does not end
// within ten seconds is stopped (status 124).
struct PlayerRun {
    int status = -1;
    std::string output;
    std::chrono::steady_clock::duration took{};
};

PlayerRun RunPlayer(const std::string& args) {
    PlayerRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(("timeout -k 2 10 " + std::string(PLAYER_PATH) + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.took = std::chrono::steady_clock::now() - start;
    return run;
}

// 0 for a run that ends as asked, 1 when the start-up stops (after that frame, also with
// --frames 0), 2 for a bad command line. Damaged folders end at once, never in a wait.
TEST(Player, ExitStatus) {
    Testing::TempFolder persistent("player-persistent"), root("player-status");
    const std::string codeOnly = PackCodeOnly(root.path() / "code", "Raw");  // its module does not load
    const fs::path fifoScene = root.path() / "fifo-scene", fifoManifest = root.path() / "fifo-manifest",
                   noTemplate = root.path() / "no-template", notAFolder = root.path() / "file";
    fs::create_directories(fifoScene);
    ASSERT_EQ(::mkfifo((fifoScene / Player::StartSceneFile).c_str(), 0600), 0);
    fs::copy(kSample, fifoManifest, fs::copy_options::recursive);
    fs::remove(fifoManifest / "Android/manifest_base.buffer.bytes");
    ASSERT_EQ(::mkfifo((fifoManifest / "Android/manifest_base.buffer.bytes").c_str(), 0600), 0);
    fs::copy(kSample, noTemplate, fs::copy_options::recursive);
    {
        std::ifstream in(noTemplate / Player::StartSceneFile);
        std::string text(std::istreambuf_iterator<char>(in), {});
        text.replace(text.find("sample-game-template"), 20, "no-such-template");
        std::ofstream(noTemplate / Player::StartSceneFile, std::ios::trunc) << text;
    }
    std::ofstream(notAFolder) << "x";
    const std::string p = " --persistent " + persistent.str() + " --headless";

    const struct {
        const char* what;
        std::string args;
        int status;
        std::string output;  // a part of the output
    } cases[] = {
        {"clean run", "--data " + kSample + p + " --frames 30", 0, "SampleGame: "},
        {"help", "--help", 0, "usage: corvane_player"},
        {"unknown argument", "--fast", 2, "usage: corvane_player"},
        {"empty --data", "--data ''" + p, 2, "bad argument: --data"},
        {"empty --persistent", "--data " + kSample + " --persistent '' --headless", 2, "bad argument: --persistent"},
        {"stopped start-up", "--data " + codeOnly + p + " --frames 0", 1, "Start-up stopped: the game assembly did not load"},
        {"game that does not instantiate", "--data " + noTemplate.string() + p + " --frames 0", 1,
         "Start-up: the game did not instantiate"},
        {"failed preference store", "--data " + kSample + " --persistent " + notAFolder.string() + " --headless --frames 0", 1,
         "Cannot create Not a directory: "},
        {"FIFO start scene", "--data " + fifoScene.string() + p, 1, "Not a regular file"},
        {"FIFO manifest", "--data " + fifoManifest.string() + p + " --frames 0", 1,
         "Start-up stopped: the asset system did not initialise"},
    };
    for (const auto& c : cases) {
        const PlayerRun run = RunPlayer(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.what << "\n" << run.output;
        EXPECT_LT(run.took, std::chrono::seconds(5)) << c.what;
    }
}

TEST(Player, RefusesBadArguments) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--frames", "-1"}, {"--frames"}, {"--target", ""}, {"--fast"}}) {
        std::string error;
        EXPECT_FALSE(Player::ParseOptions(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    std::optional<Player::Options> options =
        Player::ParseOptions({"--data", "d", "--persistent", "p", "--target", "iOS", "--frames", "7", "--headless"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dataFolder, "d");
    EXPECT_EQ(options->persistentFolder, "p");
    EXPECT_EQ(options->buildTarget, "iOS");
    EXPECT_EQ(options->frames, 7);
    EXPECT_TRUE(options->headless);
}

}  // namespace
