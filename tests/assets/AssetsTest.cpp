// The facade end to end over packed content: initialisation from the packaged layout through file
// addresses and from the server layout on a loopback server, typed loads and kind checks,
// queries, collections, preparation, references, instantiation with bridges, and initialisation
// against damaged files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/FileStreams.h"
#include "engine/io/Files.h"

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Node.h"
#include "tests/assets/RegistryFixture.h"
#include "tests/common/LoopbackServer.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;

class AssetsTest : public RegistryTest {};

// ---- initialisation and the mode

TEST_F(AssetsTest, ModeStatesAndRepeatedInitialisation) {
    EXPECT_FALSE(Assets::Initialized());
    EXPECT_TRUE(Assets::GetAllAssetPaths().empty());  // asked early: empty, no failure
    Assets::SetAssetsSetting(setting);
    auto op = Assets::InitAsync();
    EXPECT_FALSE(Assets::Initialized());
    EXPECT_EQ(Assets::InitAsync("9.9.9"), op);  // kept, whatever the arguments
    ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
    EXPECT_TRUE(Assets::Initialized());
    EXPECT_EQ(AssetsInternal::GetVersion(), "1.0.0");

    Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));
    Done(Assets::LoadAssetAsync("Assets/Text/c.txt"));
    DownLoader::ClearQueue();  // finished byte downloads would answer the new run at once
    Engine::ConsoleCapture console;
    auto again = Assets::InitAsync({}, false, true);
    EXPECT_NE(again, op);
    EXPECT_FALSE(Assets::Initialized());
    EXPECT_EQ(AssetsInternal::GetVersion(), "");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Info).at(0), "Assets : Still exist 2 bundles when init again");
    ASSERT_TRUE(RunUntil([&] { return again->isDone(); }));
    EXPECT_TRUE(Assets::Initialized());
}

// A write into the local folder killed before it ended leaves a temporary file; initialising
// the asset system removes it and touches nothing else there.
TEST_F(AssetsTest, InitialisationRemovesTemporariesOfKilledWrites) {
    fs::create_directories(LocalDir());
    Put(LocalDir() + "/.keep.tmp.x", "mine");
    Put(LocalDir() + "/shared", "mine");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Engine::FileWriter w;
        _exit(w.Open(LocalDir() + "/more") && w.Write(std::vector<uint8_t>(100, 1)) ? 0 : 2);  // killed: no Commit
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(Engine::Files::List(LocalDir()).size(), 3u);
    Init();
    EXPECT_EQ(Engine::Files::List(LocalDir()), (std::vector<std::string>{".keep.tmp.x", "shared"}));
}

// A dependency that leads back to a bundle being made (here: a manifest changed in memory after
// its checks) is not followed: loading never re-enters a bundle it is already loading.
TEST_F(AssetsTest, BundleLoadingNeverReentersABundleItIsMaking) {
    Init();
    AssetsInternal::GetBundleData("shared")->dependence.push_back("more");
    Engine::ConsoleCapture console;
    auto c = Done(Assets::LoadAssetAsync<Engine::TextAsset>("Assets/Text/c.txt"));
    ASSERT_FALSE(c->isErr()) << c->error();
    EXPECT_EQ(c->GetAsset<Engine::TextAsset>()->text(), "text c");
    const std::vector<std::string> errors = console.Texts(Engine::ConsoleChannel::Error);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Assets : Bundle depends on itself: more"), errors.end())
        << ::testing::PrintToString(errors);
    Assets::Release(c);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

// Every download that lands in the local folder, or is used as a bundle, is checked against the
// manifest's length and hash: a damaged or overlong body is an error, is not kept for reuse, and
// leaves a good local file alone; once the server is healthy, the next load succeeds.
TEST_F(AssetsTest, DownloadsThatFailTheManifestCheckAreNotKept) {
    ::EngineTest::LoopbackServer http;
    for (const auto& e : fs::recursive_directory_iterator(server.path()))
        if (e.is_regular_file())
            http.Serve("/" + fs::relative(e.path(), server.path()).generic_string(), ReadText(e.path()));
    setting->packaged = false;
    setting->caches = false;
    setting->base = http.Url("");
    ASSERT_FALSE(Init()->isErr());
    const std::string folder = "/Android/1.0.0/";
    const std::string goodMore = ReadText(server.path() / "Android/1.0.0/more");
    Put(LocalDir() + "/more", goodMore);  // a good local file, which a failed download must keep

    using Load = std::function<std::shared_ptr<Operation>()>;
    const Load raw = [] { return Assets::LoadRawAssetAsync("Assets/Project/HotAssembly/AOT.dll.bytes"); };
    const Load plain = [] { return Assets::LoadAssetAsync<Engine::TextAsset>("Assets/Text/a.txt"); };
    const Load file = [] { return Assets::DownLoadBundleFile("1.0.0", "more"); };
    auto damaged = [](std::string body) {
        body[body.size() / 2] ^= 0x5A;
        return body;
    };
    auto longer = [](std::string body) { return body + "tail"; };
    const struct {
        const char* what;
        std::string bundle;
        Load load;
        std::function<std::string(std::string)> corrupt;
        std::string error;  // a part of the failed load's error
    } cases[] = {
        {"bytes, damaged", "code", raw, damaged, "Bundle hash is not the manifest's"},
        {"bytes, longer", "code", raw, longer, "is not the manifest's"},  // the body was cut off
        {"bundle, damaged", "shared", plain, damaged, "Can not Load Bundle shared"},
        {"bundle, longer", "shared", plain, longer, "Can not Load Bundle shared"},
        {"file, damaged", "more", file, damaged, "Bundle hash is not the manifest's"},
        {"file, longer", "more", file, longer, "Response body is longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownLoader::ClearQueue();  // a good byte download of an earlier case would be handed out again
        const std::string good = ReadText(server.path() / ("Android/1.0.0/" + c.bundle));
        http.Serve(folder + c.bundle, c.corrupt(good));
        std::shared_ptr<Operation> failed = c.load();
        ASSERT_TRUE(RunUntil([&] { return failed->isDone(); }));
        EXPECT_TRUE(failed->isErr());
        EXPECT_NE(failed->error().find(c.error), std::string::npos) << failed->error();
        EXPECT_EQ(ReadText(LocalDir() + "/more"), goodMore);
        if (auto h = std::dynamic_pointer_cast<AssetHandle>(failed)) Assets::Release(h);

        http.Serve(folder + c.bundle, good);
        std::shared_ptr<Operation> next = c.load();
        ASSERT_TRUE(RunUntil([&] { return next->isDone(); }));
        EXPECT_FALSE(next->isErr()) << next->error();
        if (auto h = std::dynamic_pointer_cast<AssetHandle>(next)) Assets::Release(h);
        EXPECT_EQ(ReadText(LocalDir() + "/more"), goodMore);
    }
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

// A local bundle file that fails its check is deleted and fetched again, not a dead end.
TEST_F(AssetsTest, ALocalFileThatFailsItsCheckIsFetchedAgain) {
    setting->alwaysWeb = false;
    ASSERT_FALSE(Init()->isErr());
    for (const char* bundle : {"shared", "code"}) {
        SCOPED_TRACE(bundle);
        std::string bytes = ReadText(packaged / "Android" / (std::string(bundle) + ".bytes"));
        bytes[bytes.size() / 2] ^= 0x5A;
        Put(LocalDir() + "/" + bundle, bytes);
    }
    auto a = Done(Assets::LoadAssetAsync<Engine::TextAsset>("Assets/Text/a.txt"));
    ASSERT_FALSE(a->isErr()) << a->error();
    EXPECT_EQ(a->GetAsset<Engine::TextAsset>()->text(), "text a");
    auto code = Done(Assets::LoadRawAssetAsync("Assets/Project/HotAssembly/AOT.dll.bytes"));
    ASSERT_FALSE(code->isErr()) << code->error();
    ASSERT_NE(code->GetAsset(), nullptr);
    EXPECT_EQ(std::string(code->GetAsset()->bytes.begin(), code->GetAsset()->bytes.end()), "aot module bytes");
    // The fetched raw bytes were saved again, now whole.
    EXPECT_EQ(ReadText(LocalDir() + "/code"), ReadText(packaged / "Android/code.bytes"));
    Assets::Release(a);
    Assets::Release(code);
}

TEST_F(AssetsTest, RepeatedInitialisationSweepsUnreferencedBundlesFirst) {
    setting->autoUnload = false;
    Init();
    Assets::Release(Done(Assets::LoadAssetAsync("Assets/Text/c.txt")));
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 2);
    Engine::ConsoleCapture console;
    Assets::InitAsync({}, false, true);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Info).at(0), "Assets : Still exist 0 bundles when init again");
}

TEST_F(AssetsTest, FailedInitialisationStillCountsAsInitialised) {
    fs::remove(packaged / "Android/remoteversion.buffer.bytes");
    auto op = Init();
    EXPECT_TRUE(op->isErr());
    EXPECT_TRUE(Assets::Initialized());
    EXPECT_EQ(Assets::LoadAsset("Assets/Text/a.txt"), nullptr);
}

// A regular file where the local folder goes: the operations that fill the folder end with the
// cause, at once, and leave the file alone.
TEST_F(AssetsTest, ALocalFolderThatCannotBeMadeEndsTheOperationWithItsCause) {
    PackageData base;
    base.name = "base";
    VersionData version;
    version.version = "1.0.0";
    version.pkgs = {base};
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<Operation>()>>> cases = {
        {"CopyToSandBox", [] { return Assets::CopyToSandBox(); }},
        {"CompareVersion", [&] { return Assets::CompareVersion(version, version.pkgs, VersionCompareType::Manifest); }},
    };
    for (const auto& [what, start] : cases) {
        SCOPED_TRACE(what);
        ResetAll();
        Engine::Application::streamingAssetsPath(packaged.str());
        Assets::SetAssetsSetting(setting);
        Put(LocalDir(), "not a folder");
        std::shared_ptr<Operation> op;
        EXPECT_NO_THROW(op = start());
        if (op == nullptr) continue;
        EXPECT_TRUE(op->isDone());
        EXPECT_EQ(op->error(), "Not a directory: " + LocalDir());
        EXPECT_EQ(ReadText(LocalDir()), "not a folder");
    }
}

// ---- end to end

// The packaged layout read through file addresses, as the start-up settings read it: prepare the
// code assets, read them, release them, instantiate the template, destroy it, watch the
// bundles unload.
TEST_F(AssetsTest, PackagedLayoutFromStartToUnload) {
    auto op = Init();
    ASSERT_FALSE(op->isErr()) << op->error();
    auto group = Assets::PrepareAssetsByTag("HotAssembly");
    ASSERT_TRUE(RunUntil([&] { return group->isDone(); }));
    EXPECT_FALSE(group->isErr());
    auto raw = std::dynamic_pointer_cast<RawAsset>(group->FindAsset("Assets/Project/HotAssembly/AOT.dll.bytes"));
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(raw->GetAsset(), nullptr);
    EXPECT_EQ(raw->GetAsset()->bytes.size(), std::string("aot module bytes").size());
    group->Release();
    group->Release();  // nothing more
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Project/HotAssembly/AOT.dll.bytes"));

    AssetReference<Engine::Template> ref("g-main");
    auto inst = ref.Instantiate();
    ASSERT_TRUE(RunUntil([&] { return inst->isDone(); }));
    ASSERT_FALSE(inst->isErr()) << inst->error();
    ASSERT_NE(inst->node(), nullptr);
    EXPECT_EQ(inst->node()->name(), "Main");
    EXPECT_EQ(AssetsInternal::GetLoadedBundleNames(), (std::vector<std::string>{"shared", "ui"}));
    inst->Destroy();
    EXPECT_EQ(Assets::GetBridgeCount(), 0u);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_FALSE(fs::exists(LocalDir() + "/ui"));  // the save flag is off while requests are forced
}

TEST_F(AssetsTest, ServerLayoutOverLoopback) {
    ::EngineTest::LoopbackServer http;
    for (const auto& e : fs::recursive_directory_iterator(server.path()))
        if (e.is_regular_file())
            http.Serve("/" + fs::relative(e.path(), server.path()).generic_string(), ReadText(e.path()));
    setting->packaged = false;
    setting->base = http.Url("");
    auto op = Init();
    ASSERT_FALSE(op->isErr()) << op->error();
    auto d = Done(Assets::LoadAssetAsync<Engine::TextAsset>("Assets/Extra/d.txt"));
    EXPECT_EQ(d->GetAsset<Engine::TextAsset>()->text(), "text d");
    auto m = Done(Assets::LoadAssetAsync<Engine::Template>("Assets/UI/Main.prefab"));
    EXPECT_EQ(http.Hits("/Android/1.0.0/shared"), 1);
    EXPECT_EQ(http.Hits("/Android/1.0.0/ui"), 1);
    Assets::Release(d);
    Assets::Release(m);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// The bytes of one length-prefixed text of a stored file (the buffer format's strings).
std::string Stored(std::string_view text) {
    std::string out{char(text.size() & 0xFF), char(text.size() >> 8)};
    return out.append(text);
}

// Replaces the one stored text `from` of a packed file with `to`.
void ReplaceStored(const fs::path& file, std::string_view from, std::string_view to) {
    std::string bytes = ReadText(file);
    const size_t at = bytes.find(Stored(from));
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(bytes.find(Stored(from), at + 1), std::string::npos) << from;
    bytes.replace(at, Stored(from).size(), Stored(to));
    Put(file, bytes);
}

// Damaged files end in clear errors, never a crash or a hang.
TEST_F(AssetsTest, DamagedFilesEndWithClearErrors) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* path;     // loaded after initialisation; none: the initialisation fails
        std::string error;    // a part of the error
    };
    const fs::path dir = packaged / "Android";
    setting->caches = false;  // a cached copy under the manifest's hash would be served instead
    const std::vector<Case> cases = {
        {"truncated manifest",
         [&] { fs::resize_file(dir / "manifest_base.buffer.bytes", fs::file_size(dir / "manifest_base.buffer.bytes") / 2); },
         nullptr, "ManifestData broken:"},
        {"missing bundle", [&] { fs::remove(dir / "more.bytes"); }, "Assets/Text/c.txt", "Can not Load Bundle more"},
        {"bundle with a wrong hash",
         [&] {
             std::string bytes = ReadText(dir / "shared.bytes");
             bytes[bytes.size() / 2] ^= 0x5A;
             Put(dir / "shared.bytes", bytes);
         },
         "Assets/Text/a.txt", "Can not Load Bundle shared"},
        {"raw bundle with a wrong hash",
         [&] {
             std::string bytes = ReadText(dir / "code.bytes");
             bytes.back() ^= 0x01;
             Put(dir / "code.bytes", bytes);
         },
         "Assets/Project/HotAssembly/AOT.dll.bytes", "Bundle hash is not the manifest's"},
        // "more" depends on "shared"; named "shared" too, it is a bundle that depends on itself.
        {"same-name dependency", [&] { ReplaceStored(dir / "manifest_base.buffer.bytes", "more", "shared"); }, nullptr,
         "ManifestData broken:"},
        // Its file is put beside the packaged folder, where the name would lead.
        {"bundle name leaving the folder",
         [&] {
             ReplaceStored(dir / "manifest_base.buffer.bytes", "more", "../more");
             fs::copy_file(dir / "more.bytes", packaged / "more.bytes");
         },
         "Assets/Text/c.txt", "Can not Load Bundle ../more"},
        {"version name leaving the folder",
         [&] { ReplaceStored(dir / "localversion.buffer.bytes", "1.0.0", "../1.0.0"); }, nullptr,
         "Bad version name: ../1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        Engine::AssetBundle::Reset();
        fs::remove(packaged / "more.bytes");
        Pack();
        c.damage();
        auto op = Init();
        if (c.path == nullptr) {
            EXPECT_TRUE(op->isErr());
            EXPECT_NE(op->error().find(c.error), std::string::npos) << op->error();
            continue;
        }
        ASSERT_FALSE(op->isErr()) << op->error();
        auto h = Done(AssetsInternal::LoadAsset(c.path, false, true, "Object"));
        EXPECT_TRUE(h->isErr());
        EXPECT_NE(h->error().find(c.error), std::string::npos) << h->error();
        Assets::Release(h);
        EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    }
}

// ---- loads and queries

TEST_F(AssetsTest, KindMismatchAnswersNoneButCounts) {
    Init();
    EXPECT_EQ(Assets::LoadRawAsset("Assets/Text/a.txt"), nullptr);
    EXPECT_TRUE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));
    Assets::Release("Assets/Text/a.txt");
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));

    auto sub = Assets::LoadSubAssetAsync("Assets/UI/icon.png");
    EXPECT_EQ(Assets::LoadAsset("Assets/UI/icon.png"), sub);  // a SubAsset passes as an Asset
}

TEST_F(AssetsTest, PathQueries) {
    Init();
    EXPECT_EQ(Assets::GetUniqueAssetPathByTag("Text"), "");  // two carry it
    EXPECT_EQ(Assets::GetUniqueAssetPathByTag("One"), "Assets/Text/c.txt");
    EXPECT_EQ(Assets::GetAssetPath()->size(), Assets::GetAllAssetPaths().size());
    auto none = Assets::GetAssetPath([](const AssetData&) { return false; });
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(Assets::GetUniqueAssetPath([](const AssetData& d) { return d.type == AssetType::Raw; }),
              "Assets/Project/HotAssembly/AOT.dll.bytes");
    EXPECT_EQ(*Assets::GetAssetTags("Assets/Extra/d.txt"), std::vector<std::string>{"Extra"});
    EXPECT_EQ(Assets::GetRawAssetLocalPath("Assets/Project/HotAssembly/AOT.dll.bytes"), LocalDir() + "/code");
    EXPECT_EQ(Assets::GetRawAssetUrlOrPath("Assets/Project/HotAssembly/AOT.dll.bytes"),
              packaged.str() + "/Android/code.bytes");  // requests forced: the address
    EXPECT_EQ(*AssetsInternal::GUIDToAssetPath("g-a"), "Assets/Text/a.txt");
}

TEST_F(AssetsTest, GetAssetPathOfAnEmptyManifestIsNoneOnlyWithAFilter) {
    VersionData empty;
    empty.version = "1.0.0";
    BufferWriter w = AssetsHelper::WriteBufferObject(empty);
    Put(packaged / "Android/localversion.buffer.bytes",
        std::string(reinterpret_cast<const char*>(w.data().data()), size_t(w.length())));
    Init();
    EXPECT_FALSE(Assets::GetAssetPath([](const AssetData&) { return true; }).has_value());
    ASSERT_TRUE(Assets::GetAssetPath().has_value());  // without a filter: the list, as it is
    EXPECT_TRUE(Assets::GetAssetPath()->empty());
    EXPECT_EQ(Assets::GetUniqueAssetPath(), "");
}

// A handle released to 0 is gone; releasing it again must not take the reference of the newer
// handle of its path.
TEST_F(AssetsTest, AStaleHandleReleasedAgainLeavesTheNewerOne) {
    Init();
    const std::string p = "Assets/Text/a.txt";
    auto old = Done(Assets::LoadAssetAsync(p));
    Assets::Release(old);
    auto fresh = Done(Assets::LoadAssetAsync(p));
    ASSERT_NE(fresh, old);
    Assets::Release(old);
    EXPECT_EQ(HandleCount(p), 1);
    EXPECT_EQ(BundleCount("shared"), 1);
    Assets::Release(fresh);
    EXPECT_FALSE(Assets::GetIsAssetLoaded(p));
}

// ---- collections, preparation, references

TEST_F(AssetsTest, CollectionsReleaseEachHandleOnce) {
    Init();
    Assets::ClearAssetCollection("none");  // nothing
    auto c = Assets::GetAssetCollection("ui");
    EXPECT_EQ(Assets::GetAssetCollection("ui"), c);
    auto a = Assets::LoadAssetAsync("Assets/Text/a.txt");
    EXPECT_TRUE(c->Add(a));
    Engine::ConsoleCapture console;
    EXPECT_FALSE(c->Add(a));
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error).at(0),
              "Assets : ready exist handle with path-->Assets/Text/a.txt");
    int creates = 0;
    auto load = [&] {
        ++creates;
        return std::static_pointer_cast<AssetHandle>(Assets::LoadAssetAsync("Assets/Text/b.txt"));
    };
    auto b = c->Get("Assets/Text/b.txt", load);
    EXPECT_EQ(c->Get("Assets/Text/b.txt", load), b);
    EXPECT_EQ(creates, 1);
    Assets::LoadAsset("Assets/Text/b.txt");  // a reference of the caller's own
    Assets::ClearAssetCollection("ui");
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));
    EXPECT_EQ(HandleCount("Assets/Text/b.txt"), 1);
    EXPECT_EQ(Assets::FindAssetCollection("ui"), nullptr);
    EXPECT_EQ(Assets::GetAssetCollection("other"), c);  // the pooled, now empty, collection

    auto full = AssetCollection::Get();
    full->Add(Assets::LoadAssetAsync("Assets/Text/c.txt"));
    console.Clear();
    AssetCollection::Set(full);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error).at(0), "Assets : AssetCollection is Not Empty");
    EXPECT_NE(AssetCollection::Get(), full);
}

// A path spelled otherwise than the manifest's (back slashes, no extension with fuzzy search)
// misses the collection until its load names the handle: that load's extra reference is
// dropped, the stored handle is answered, and one Clear unloads it.
TEST_F(AssetsTest, CollectionGetOfAnotherSpellingCostsNoReference) {
    setting->fuzzy = true;
    Init();
    for (const char* spelling : {"Assets/Text/a", "Assets\\Text\\a.txt"}) {
        SCOPED_TRACE(spelling);
        auto c = Assets::GetAssetCollection("spellings");
        auto load = [&] { return std::static_pointer_cast<AssetHandle>(Assets::LoadAssetAsync(spelling)); };
        auto first = c->Get(spelling, load);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c->Get(spelling, load), first);
        EXPECT_EQ(c->Get(spelling, load), first);
        EXPECT_EQ(HandleCount("Assets/Text/a.txt"), 1);
        Assets::ClearAssetCollection("spellings");
        EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));
        EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    }
}

TEST_F(AssetsTest, PreparationWithAnUnknownPathCompletesWithItsError) {
    Init();
    const std::vector<std::string> paths = {"Assets/Text/a.txt", "Assets/None.txt", "Assets/Text/b.txt"};
    auto group = Assets::PrepareAssets(&paths);
    ASSERT_TRUE(RunUntil([&] { return group->isDone(); }));
    EXPECT_EQ(group->error(), "Not Found Asset: Assets/None.txt");
    EXPECT_EQ(group->count(), 3);
    EXPECT_EQ(group->assets().at(1), nullptr);
    EXPECT_NE(group->FindAsset("Assets/Text/b.txt"), nullptr);
    EXPECT_EQ(group->FindAsset("Assets/None.txt"), nullptr);
    group->Release();
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);

    auto empty = Assets::PrepareAssets(nullptr);
    EXPECT_TRUE(empty->isDone());
    EXPECT_FLOAT_EQ(empty->progress(), 1.f);
}

TEST_F(AssetsTest, ReferenceResolvesOnceInitialised) {
    AssetReference<> ref("g-a");
    EXPECT_EQ(ref.path(), "");
    Init();
    EXPECT_EQ(ref.path(), "Assets/Text/a.txt");
    EXPECT_EQ(ref.type(), "Object");
    EXPECT_EQ(AssetReference<Engine::Template>().type(), "Template");

    auto h = Done(ref.LoadAssetAsync());
    EXPECT_NE(h->GetAsset<Engine::TextAsset>(), nullptr);
    ref.Release();
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));
}

// ---- instantiation and bridges

TEST_F(AssetsTest, EachBridgeHoldsItsOwnReference) {
    Init();
    auto handle = Done(Assets::LoadAssetAsync<Engine::Template>("Assets/UI/Main.prefab"));
    auto one = Assets::InstantiateAsync(handle);
    auto two = Assets::InstantiateAsync(handle);
    ASSERT_TRUE(one->isDone() && two->isDone());
    ASSERT_NE(one->node(), nullptr);
    ASSERT_NE(two->node(), nullptr);
    EXPECT_NE(one->node(), two->node());
    EXPECT_EQ(HandleCount("Assets/UI/Main.prefab"), 3);
    Assets::Release(handle);  // the caller's own

    Assets::ReleaseUselessBridges();  // all alive: nothing
    EXPECT_EQ(Assets::GetBridgeCount(), 2u);
    Engine::Node* other = Engine::Node::Create("other");
    Assets::ReleaseBridge(other);  // no bridge: nothing
    EXPECT_EQ(Assets::GetBridgeCount(), 2u);

    Engine::Object::Destroy(one->node());  // destroyed outside the facade
    Assets::ReleaseUselessBridges();
    EXPECT_EQ(HandleCount("Assets/UI/Main.prefab"), 1);
    EXPECT_NE(Engine::AssetBundle::FindLoaded("ui"), nullptr);
    two->Destroy();
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/UI/Main.prefab"));
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

TEST_F(AssetsTest, FailedInstantiationMakesNoBridge) {
    Init();
    auto op = Assets::InstantiateAsync("Assets/Text/a.txt");  // a text, not a template
    ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
    EXPECT_TRUE(op->isErr());
    EXPECT_EQ(op->error(), "could not load node from : Assets/Text/a.txt");
    EXPECT_EQ(op->node(), nullptr);
    EXPECT_EQ(Assets::GetBridgeCount(), 0u);
    EXPECT_TRUE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));  // the caller releases
    Assets::Release("Assets/Text/a.txt");
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

}  // namespace
