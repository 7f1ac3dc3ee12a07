// Bundles from the local folder and from a loopback server: every scramble code and source,
// raw bytes, the manifest check, saving, dependencies and unloading while a load is under way.
#include <gtest/gtest.h>

#include "assets/AssetsInternal.h"
#include "assets/Bundle.h"
#include "assets/DownLoaderSystem.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/io/Files.h"
#include "tests/assets/DownloadFixture.h"
#include "tests/common/LoopbackServer.h"

namespace {

using namespace LumoAsset;
using namespace DownloadTesting;
using LoadType = Bundle::BundleLoadType;

// Finishes only when a test calls InvokeComplete(), which lets the test decide when a dependency
// ends relative to the bundle waiting for it.
struct ManualOperation : Operation {
    float progress() const override { return 0; }
};

class BundleTest : public DownloadTest {
protected:
    // The base address has to be the server's before a bundle is loaded. Tests keep changing
    // setting after Install(), alwaysWeb for example, and rely on later loads seeing the change.
    void SetUp() override {
        DownloadTest::SetUp();
        setting->base = server.Url("");
        Install();
    }

    // Starts the load before returning, so a caller gets a bundle whose source is already chosen
    // and which may already be done.
    std::shared_ptr<Bundle> Load(const BuiltBundle& b, bool async, std::shared_ptr<Operation> dep = nullptr) {
        BundleLoadArgs args(b.data, async, AssetsInternal::GetEncrypt(b.data.enCode));
        // A bundle completes only after its dependence, so a missing one is replaced by the empty
        // operation, which holds nothing up.
        args.dependence = dep ? dep : Operation::empty();
        auto bundle = std::make_shared<Bundle>(args);
        bundle->LoadAsync();
        return bundle;
    }
    std::string LocalPath(const std::string& name) { return AssetsInternal::GetLocalSaveDir() + "/" + name; }
    // Writes the stored form, scrambled where the code asks for it, as a download would have saved
    // it. A failed ASSERT leaves only this helper, not the test that called it.
    void WriteLocal(const BuiltBundle& b) {
        ASSERT_TRUE(Engine::Files::WriteAll(LocalPath(b.data.bundleName), b.stored));
    }
    // The cast gives null for a missing asset or one of another type, and the empty string then
    // fails the comparison with the payload.
    static std::string Text(Bundle& b) {
        auto* t = dynamic_cast<Engine::TextAsset*>(b.LoadAsset("Assets/" + b.bundleName + ".txt", "TextAsset"));
        return t ? std::string(t->text()) : std::string();
    }
    // The marker keeps a missing raw object apart from one that holds no bytes.
    static std::string RawText(const Bundle& b) {
        const RawObject* raw = b.rawObject();
        return raw ? std::string(raw->bytes.begin(), raw->bytes.end()) : std::string("<none>");
    }

    ::EngineTest::LoopbackServer server;
};

// Every scramble code, compression, source and sync flag: the loaded bundle holds the payload.
TEST_F(BundleTest, LoadsEveryCodeFromEitherSource) {
    const std::string payload = Payload(20000);  // several stream blocks
    // Gives each of the 24 combinations its own name, so no file or response of an earlier round
    // can serve a later one.
    int n = 0;
    for (int32_t code : {0, 1, 3})
        for (CompressType compress : {CompressType::LZ4, CompressType::LZMA})
            for (bool web : {true, false})
                for (bool async : {false, true}) {
                    const std::string name = "b" + std::to_string(n++);
                    SCOPED_TRACE(name + " code " + std::to_string(code) + (compress == CompressType::LZMA ? " LZMA" : " LZ4") +
                                 (web ? " web" : " file") + (async ? " async" : " sync"));
                    BuiltBundle built = BuildBundle(name, code, payload, false, compress);
                    setting->alwaysWeb = web;
                    // Only the expected source gets the bundle, so a load that turned to the other
                    // one would find nothing.
                    if (web) server.Serve("/" + name, built.storedText());
                    else WriteLocal(built);

                    auto b = Load(built, async);
                    EXPECT_EQ(b->type, web ? LoadType::FromRequest : LoadType::FromFile);
                    // A request needs later frames to deliver its bytes, so a web load counts as
                    // async even when a sync load was asked for.
                    EXPECT_EQ(b->async(), async || web);
                    // Only a sync load from a file finishes inside LoadAsync() itself.
                    if (!web && !async) {
                        EXPECT_TRUE(b->isDone());  // no dependency to wait for
                    }
                    ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
                    EXPECT_FALSE(b->isErr()) << b->error();
                    ASSERT_TRUE(b->value);
                    EXPECT_EQ(Text(*b), payload);
                    EXPECT_EQ(b->length(), built.data.length);
                    // Unloading in each round is what lets the check after the loops expect that
                    // no bundle is left loaded.
                    b->UnLoad();
                    EXPECT_FALSE(b->value);
                }
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleTest, ForcedWebRequestsIgnoreTheLocalFile) {
    BuiltBundle built = BuildBundle("forced", 1, "from the server");
    // Same name but different text, so the text read at the end tells which source was used.
    BuiltBundle local = BuildBundle("forced", 1, "from the file");
    WriteLocal(local);
    server.Serve("/forced", built.storedText());
    auto b = Load(built, false);
    EXPECT_EQ(b->type, LoadType::FromRequest);
    // Asking for a sync load does not make the download block; the result comes in later frames.
    EXPECT_FALSE(b->isDone());
    ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
    EXPECT_EQ(Text(*b), "from the server");
    EXPECT_EQ(server.Hits("/forced"), 1);
}

TEST_F(BundleTest, RawBundlesHandOnExactlyTheirPlainBytes) {
    const std::string payload = Payload(1000);
    for (int32_t code : {0, 1, 3})
        for (bool web : {true, false}) {
            const std::string name = "raw" + std::to_string(code) + (web ? "w" : "f");
            SCOPED_TRACE(name);
            BuiltBundle built = BuildBundle(name, code, payload, true);
            setting->alwaysWeb = web;
            if (web) server.Serve("/" + name, built.storedText());
            else WriteLocal(built);
            auto b = Load(built, false);
            ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
            EXPECT_FALSE(b->isErr()) << b->error();
            // A raw bundle is never opened as a platform bundle: value stays empty and the bytes
            // are in rawObject().
            EXPECT_FALSE(b->value);
            EXPECT_EQ(RawText(*b), payload);  // no bytes of the offset prefix left at the end
            ASSERT_NE(b->rawObject(), nullptr);
            // The path is the local save path even when the bytes came from the web.
            EXPECT_EQ(b->rawObject()->rawPath, LocalPath(name));
        }
}

TEST_F(BundleTest, AMissingLocalFileIsDownloadedSavedScrambledAndLoadedFromFileNextTime) {
    setting->alwaysWeb = false;
    // With caches on, a downloaded bundle is also written to the local folder.
    setting->caches = true;
    BuiltBundle built = BuildBundle("kept", 1, Payload(5000));
    server.Serve("/kept", built.storedText());
    // The local file is preferred here but does not exist yet, so the load falls back to a
    // request.
    auto first = Load(built, false);
    EXPECT_EQ(first->type, LoadType::FromRequest);
    ASSERT_TRUE(RunUntil([&] { return first->isDone(); }));
    ASSERT_FALSE(first->isErr()) << first->error();
    Engine::ReadResult saved = Engine::Files::ReadAll(LocalPath("kept"));
    ASSERT_TRUE(saved);
    // The file keeps the scrambled bytes as served, so the next load can treat it like any other
    // stored bundle and undo the scramble itself.
    EXPECT_EQ(saved.bytes, built.stored);
    first->UnLoad();

    auto second = Load(built, false);
    EXPECT_EQ(second->type, LoadType::FromFile);
    ASSERT_TRUE(RunUntil([&] { return second->isDone(); }));
    EXPECT_EQ(Text(*second), Payload(5000));
    // Still one hit: the second load took the saved file without asking the server.
    EXPECT_EQ(server.Hits("/kept"), 1);
}

// Code 0 goes through the platform's own bundle download, and its cache answers the second load.
// That is why the server sees one request for two loads.
TEST_F(BundleTest, PlainBundlesComeFromTheBundleCacheOnceKept) {
    setting->caches = true;
    BuiltBundle built = BuildBundle("cached", 0, "cached text");
    server.Serve("/cached", built.storedText());
    auto first = Load(built, false);
    ASSERT_TRUE(RunUntil([&] { return first->isDone(); }));
    ASSERT_FALSE(first->isErr()) << first->error();
    first->UnLoad();
    auto second = Load(built, false);
    ASSERT_TRUE(RunUntil([&] { return second->isDone(); }));
    EXPECT_EQ(Text(*second), "cached text");
    EXPECT_EQ(server.Hits("/cached"), 1);
}

// Bytes that do not match the manifest's length and MD5 are neither used nor saved.
TEST_F(BundleTest, BytesThatFailTheManifestCheckAreRefused) {
    setting->alwaysWeb = false;
    setting->caches = true;
    // local puts the changed bytes in the local folder instead of on the server. shorter also
    // drops the last byte, so the length is wrong as well as the hash.
    struct Case {
        std::string name;
        int32_t code;
        bool raw;
        bool local;
        bool shorter;
    };
    const Case cases[] = {
        {"t1", 1, false, false, false}, {"t0", 0, false, false, false}, {"t3", 3, false, false, true},
        {"traw", 1, true, false, false}, {"tfile", 0, false, true, false}, {"tfile3", 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuiltBundle built = BuildBundle(c.name, c.code, Payload(3000), c.raw);
        std::vector<uint8_t> tampered = built.stored;
        // XOR with a non-zero value always changes the byte, so the length stays right and only
        // the hash can tell the difference.
        tampered[tampered.size() / 2] ^= 0x5A;
        if (c.shorter) tampered.pop_back();
        if (c.local) {
            ASSERT_TRUE(Engine::Files::WriteAll(LocalPath(c.name), tampered));
        } else {
            server.Serve("/" + c.name, std::string(tampered.begin(), tampered.end()));
        }
        auto b = Load(built, false);
        ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
        EXPECT_FALSE(b->value);
        EXPECT_EQ(b->rawObject(), nullptr);
        // A raw bundle reports the hash mismatch itself, with more text after the prefix. The
        // others end with the general load error whatever the cause was.
        if (c.raw) {
            EXPECT_TRUE(b->error().starts_with("Bundle hash is not the manifest's")) << b->error();
        } else {
            EXPECT_EQ(b->error(), "Can not Load Bundle " + c.name);
        }
        // Skipped for local cases, where the test wrote the file itself.
        if (!c.local) {
            EXPECT_FALSE(Engine::Files::Exists(LocalPath(c.name)));
        }
    }
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleTest, AFailedDownloadEndsWithTheBundlesOwnError) {
    // Without retries the first failure is final; nothing is served for either address.
    setting->retry = 0;
    auto plain = Load(BuildBundle("gone", 1, "x"), false);
    auto raw = Load(BuildBundle("goneraw", 1, "x", true), false);
    ASSERT_TRUE(RunUntil([&] { return plain->isDone() && raw->isDone(); }));
    EXPECT_EQ(plain->error(), "Can not Load Bundle gone");
    // The raw bundle passes on the download's error, which ends with the address, while the other
    // one puts its own message in its place.
    EXPECT_TRUE(raw->error().ends_with(":" + server.Url("/goneraw"))) << raw->error();
}

TEST_F(BundleTest, ABundleCompletesOnlyAfterItsDependenceAndKeepsItsOwnResult) {
    setting->alwaysWeb = false;
    BuiltBundle built = BuildBundle("child", 0, "child text");
    WriteLocal(built);
    auto dep = std::make_shared<ManualOperation>();
    auto b = Load(built, false, dep);
    // The bundle opened from its file at once, so these frames would complete it if it did not
    // wait for dep.
    Testing::StepFrames(3);
    EXPECT_FALSE(b->isDone());  // its own bundle is ready
    // The failure must not spread: the bundle waits for dep to end but does not take over its
    // error.
    dep->SetErr("the dependency failed");
    // Completes the bundle within this call, as no frame is stepped before the check.
    dep->InvokeComplete();
    EXPECT_TRUE(b->isDone());
    EXPECT_FALSE(b->isErr());
    EXPECT_EQ(Text(*b), "child text");
}

// Unloading stops a load at any stage; whatever arrives later is unloaded, nothing completes.
TEST_F(BundleTest, UnloadingWhileLoadingLeavesNothingBehind) {
    // A platform bundle download in flight.
    BuiltBundle plain = BuildBundle("held", 0, "held text");
    server.Hold("/held", plain.storedText());
    auto downloading = Load(plain, false);
    // Waits until the request has reached the server, so that the unload really falls in the
    // middle of the transfer.
    ASSERT_TRUE(RunUntil([&] { return server.Held("/held") == 1; }));
    downloading->UnLoad();
    server.Release("/held");
    // After the release the abandoned download still has to run out and give up its slot.
    ASSERT_TRUE(RunUntil([&] { return DownLoaderSystem::count() == 0; }));

    // A load from memory in flight after the bytes arrived.
    BuiltBundle scrambled = BuildBundle("mem", 1, "memory text");
    server.Serve("/mem", scrambled.storedText());
    auto opening = Load(scrambled, false);
    // No download left means the bytes have arrived, yet the bundle is not done because the open
    // from memory is still running.
    ASSERT_TRUE(RunUntil([&] { return DownLoaderSystem::count() == 0; }));
    EXPECT_FALSE(opening->isDone());
    // The bytes make up the first half of the progress, so at least 0.5 shows that the load has
    // reached the open.
    EXPECT_GE(opening->progress(), 0.5f);
    opening->UnLoad();

    // A stream open queued for a later frame.
    setting->alwaysWeb = false;
    BuiltBundle streamed = BuildBundle("stream", 0, "stream text", false, CompressType::LZMA);
    WriteLocal(streamed);
    auto streaming = Load(streamed, true);
    streaming->UnLoad();

    // Gives late results time to arrive; each must be unloaded on arrival without completing its
    // bundle.
    RunFrames(5);
    EXPECT_FALSE(downloading->isDone());
    EXPECT_FALSE(opening->isDone());
    EXPECT_FALSE(streaming->isDone());
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());

    // The same names load again afterwards.
    auto again = Load(plain, false);
    ASSERT_TRUE(RunUntil([&] { return again->isDone(); }));
    EXPECT_EQ(Text(*again), "held text");
}

// Progress over a scripted backend whose running requests report 0.25: bytes count for the first
// half and the open for the second; a platform bundle download is the whole of it.
TEST_F(BundleTest, ProgressFollowsTheDownloadThenTheOpen) {
    // SetBackend() takes its address, so it has to outlive the requests. Being declared before the
    // bundles, it is destroyed after them.
    FakeBackend web;
    DownLoaderSystem::SetBackend(&web);
    setting->base = "fake";
    BuiltBundle scrambled = BuildBundle("pbytes", 1, "bytes text");
    BuiltBundle plain = BuildBundle("pplain", 0, "plain text");
    auto bytes = Load(scrambled, false);
    auto down = Load(plain, false);
    EXPECT_FLOAT_EQ(bytes->progress(), 0.f);  // queued, no request yet
    Testing::StepFrame();
    // A request at 0.25 counts for half of a load from bytes, 0.25 * 0.5 = 0.125, and in full for
    // the platform download on the next line.
    EXPECT_FLOAT_EQ(bytes->progress(), 0.125f);
    EXPECT_FLOAT_EQ(down->progress(), 0.25f);

    web.Last("fake/pbytes")->Succeed(scrambled.storedText());
    Testing::StepFrame();  // the bytes arrive and the open from memory is queued
    ASSERT_FALSE(bytes->isDone());
    EXPECT_FLOAT_EQ(bytes->progress(), 0.5f);
    ASSERT_TRUE(RunUntil([&] { return bytes->isDone(); }));
    EXPECT_FLOAT_EQ(bytes->progress(), 1.f);
    EXPECT_EQ(Text(*bytes), "bytes text");

    // A platform download hands over an opened bundle and not bytes, so the test builds one from
    // the plain form and sets it before Succeed().
    web.Last("fake/pplain")->bundle = Engine::AssetBundle::LoadFromMemory(plain.plain);
    web.Last("fake/pplain")->Succeed();
    Testing::StepFrame();
    ASSERT_TRUE(down->isDone());
    EXPECT_FLOAT_EQ(down->progress(), 1.f);
    EXPECT_EQ(Text(*down), "plain text");
}

// A save larger than one write chunk spans updates; unloading meanwhile must not let the pooled
// buffer be zeroed or handed out under the write.
TEST_F(BundleTest, UnloadingDuringASaveStillSavesTheWholeStoredFile) {
    setting->alwaysWeb = false;
    setting->caches = true;
    // 3 << 20 is 3,145,728 bytes, enough for the save to take several updates.
    BuiltBundle built = BuildBundle("big", 1, Payload(3 << 20));
    server.Serve("/big", built.storedText());
    auto b = Load(built, false);
    // The download has ended here, and what keeps the bundle from being done is the write to disk.
    ASSERT_TRUE(RunUntil([&] { return DownLoaderSystem::count() == 0; }));
    ASSERT_FALSE(b->isDone());  // the save is under way
    b->UnLoad();
    // The recycled array, if any, taken by someone else and overwritten.
    std::vector<uint8_t> other = AssetsHelper::AllocateByteArray(int64_t(built.stored.size()));
    std::fill(other.begin(), other.end(), uint8_t(0xEE));
    RunFrames(10);

    Engine::ReadResult saved = Engine::Files::ReadAll(LocalPath("big"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.bytes == built.stored);
    // The save runs to its end, but the unloaded bundle still never completes.
    EXPECT_FALSE(b->isDone());

    auto again = Load(built, false);
    EXPECT_EQ(again->type, LoadType::FromFile);
    ASSERT_TRUE(RunUntil([&] { return again->isDone(); }));
    EXPECT_FALSE(again->isErr()) << again->error();
    EXPECT_EQ(server.Hits("/big"), 1);
}

TEST_F(BundleTest, ABundleNameNeverMakesAPathOutsideTheLocalFolder) {
    setting->alwaysWeb = false;
    setting->caches = true;
    // The dot segments are resolved in the request address, so the server sees /escape, while as a
    // file name the same text would climb out of the folder.
    BuiltBundle built = BuildBundle("../escape", 1, "outside");
    server.Serve("/escape", built.storedText());
    auto b = Load(built, false);
    // An empty path means there is no local place to read from or save to, so the bundle can only
    // come from the server.
    EXPECT_EQ(b->path(), "");
    ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
    EXPECT_FALSE(Engine::Files::Exists(dir.str() + "/escape"));
    EXPECT_TRUE(Engine::Files::List(AssetsInternal::GetLocalSaveDir()).empty());
}

}  // namespace
