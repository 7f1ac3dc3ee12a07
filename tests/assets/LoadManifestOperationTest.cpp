// Initialisation against the server layout on a loopback server: which version is used, what is
// read locally and what is fetched, the log lines, progress, partial failures, saving order, and
// damaged or hostile files that must end the operation with an error.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/LoadManifestOperation.h"
#include "assets/NormalAssetsMode.h"
#include "tests/assets/RegistryFixture.h"
#include "tests/common/LoopbackServer.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;
using Engine::ConsoleChannel;

// Takes a copy, so the caller's record can be encoded without needing to be an lvalue. The string
// is built from pointer and length, not from a terminator, so zero bytes inside the encoding
// survive.
template <class T>
std::string Encoded(T record) {
    BufferWriter w = AssetsHelper::WriteBufferObject(record);
    return std::string(reinterpret_cast<const char*>(w.data().data()), size_t(w.length()));
}

class LoadManifestTest : public RegistryTest {
protected:
    // The base SetUp comes first, because the lines after it change the inherited setting and read
    // the inherited server folder.
    void SetUp() override {
        RegistryTest::SetUp();
        setting->packaged = false;
        setting->base = http.Url("");
        ServeServerFolder();
    }
    // Every file of the server layout at its relative path.
    void ServeServerFolder() {
        // generic_string gives forward slashes on any platform, so a file such as
        // Android/1.0.0/localversion.buffer is always served at
        // /Android/1.0.0/localversion.buffer.
        for (const auto& e : fs::recursive_directory_iterator(server.path()))
            if (e.is_regular_file())
                http.Serve("/" + fs::relative(e.path(), server.path()).generic_string(), ReadText(e.path()));
    }
    // Replaces the served version list. An empty vector still gives a well-formed record, which is
    // a different case from a body that does not decode.
    void ServeVersions(std::vector<std::string> versions) {
        VersionCollectionData list;
        list.versions = std::move(versions);
        http.Serve("/Android/remoteversion.buffer", Encoded(list));
    }
    // Installs the setting, starts the operation and pumps until it is done. Only completion is
    // checked here, so a failed operation is returned as well and the caller must look at isErr.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<LoadManifestOperation> Run(std::string version = {}, bool ignoreLocal = false, GetPkgs pkgs = {}) {
        AssetsInternal::SetAssetsSetting(setting);
        auto op = LoadManifestOperation::Start({}, std::move(version), ignoreLocal, false, FileNameSearchType::FileName,
                                               std::move(pkgs));
        EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
        return op;
    }
    // Runs once with saving on and requests not forced, so the local folder holds version 1.0.0.
    void SaveLocal() {
        // Stays off after this helper returns, so the later runs of the same test can read the
        // saved files.
        setting->alwaysWeb = false;
        auto op = Run();
        ASSERT_FALSE(op->isErr()) << op->error();
        ASSERT_TRUE(fs::exists(LocalDir() + "/localversion.buffer"));
        DownLoader::ClearQueue();
    }
    // A running total over the whole test. A test that makes several runs takes the count before a
    // run and compares the difference; a test with a single run can compare the total, because
    // each test gets a new fixture and so a new server.
    int Hits(const std::string& file, const std::string& version = "1.0.0") {
        return http.Hits("/Android/" + version + "/" + file);
    }
    int ListHits() { return http.Hits("/Android/remoteversion.buffer"); }
    static std::vector<std::string> Infos(const Engine::ConsoleCapture& c) { return c.Texts(ConsoleChannel::Info); }
    // Matches a whole info line, with the prefix added here. A line that merely contains the text
    // does not count.
    static bool Logged(const Engine::ConsoleCapture& c, const std::string& line) {
        auto infos = Infos(c);
        return std::find(infos.begin(), infos.end(), "Assets : " + line) != infos.end();
    }

    ::EngineTest::LoopbackServer http;
};

TEST_F(LoadManifestTest, ForcedRequestsFetchTheNewestOfTheListAndWriteNothing) {
    ServeVersions({"0.9.0", "1.0.0"});
    Engine::ConsoleCapture console;
    auto op = Run();
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_EQ(op->GetVersion(), "1.0.0");
    // The options line has to be the very first info line. The next two may stand anywhere, since
    // Logged searches the whole capture.
    EXPECT_EQ(Infos(console).front(),
              "Assets : LoadManifest AlwaysFromWebRequest:True  download:True ignoreLocalVersion:False");
    // No version was passed, so the message shows nothing between "target version:" and "not
    // exist".
    EXPECT_TRUE(Logged(console, "target version: not exist ,so newest:1.0.0"));
    EXPECT_TRUE(Logged(console, "init by version 1.0.0"));
    EXPECT_EQ(ListHits(), 1);
    // With the list above, the whole initialisation costs four requests: the list, the version
    // data and one manifest for each of the two packages.
    EXPECT_EQ(Hits("localversion.buffer"), 1);
    EXPECT_EQ(Hits("manifest_base.buffer"), 1);
    EXPECT_EQ(Hits("manifest_extra.buffer"), 1);
    ASSERT_NE(op->manifest(), nullptr);
    // This asset belongs to the extra package, so finding it shows that the second manifest was
    // merged too and not just downloaded.
    EXPECT_NE(op->manifest()->GetAssetData("Assets/Extra/d.txt"), nullptr);
    EXPECT_FALSE(fs::exists(LocalDir() + "/localversion.buffer"));
    EXPECT_FALSE(fs::exists(LocalDir() + "/manifest_base.buffer"));
}

// With a local version 1.0.0 and requests not forced, the version choice by target and options.
TEST_F(LoadManifestTest, LocalVersionOrFetchByTargetAndOptions) {
    SaveLocal();
    // Only the version data is served for 2.0.0, and its bytes are those of 1.0.0. The record
    // inside still names 1.0.0, so the expected version shows that GetVersion follows the data and
    // not the requested folder.
    http.Serve("/Android/2.0.0/localversion.buffer", ReadText(server / "Android/1.0.0/localversion.buffer"));
    // Sums both folders, so one expected number covers a case whichever version it requests.
    auto versionHits = [&] { return Hits("localversion.buffer") + Hits("localversion.buffer", "2.0.0"); };
    struct Case {
        const char* what;
        std::string target;
        bool ignoreLocal, checkList;
        int listHits, versionHits;  // requests made by this run
        std::string logged;
        std::string version;
    };
    // The last two rows differ by checkList. Without it, target 2.0.0 is requested directly, with
    // no look at the list. With it, the list is read first, 3.0.0 is not in it, and the run falls
    // back to the newest, 1.0.0: one list request and one version request. All version data served
    // here names 1.0.0, so no case changes the local version for the next one.
    const std::vector<Case> cases = {
        {"no target: local, no request", "", false, false, 0, 0, "init by version 1.0.0", "1.0.0"},
        {"target equal to the local", "1.0.0", false, false, 0, 0, "init by version 1.0.0", "1.0.0"},
        {"ignoreLocalVersion without target", "", true, false, 1, 1, "target version: not exist ,so newest:1.0.0",
         "1.0.0"},
        {"another target: its data directly", "2.0.0", false, false, 0, 1, "Local version wrong local:1.0.0 target:2.0.0",
         "1.0.0"},
        {"another target checked against the list", "3.0.0", false, true, 1, 1,
         "target version:3.0.0 not exist ,so newest:1.0.0", "1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting object is shared by all cases, so this has to be set in each round, also
        // back to false.
        setting->checkList = c.checkList;
        // Counts taken before the run, because the totals already include SaveLocal and the
        // earlier cases.
        const int list0 = ListHits();
        const int v0 = versionHits();
        Engine::ConsoleCapture console;
        auto op = Run(c.target, c.ignoreLocal);
        EXPECT_FALSE(op->isErr()) << op->error();
        EXPECT_TRUE(Logged(console, c.logged));
        EXPECT_EQ(ListHits() - list0, c.listHits);
        EXPECT_EQ(versionHits() - v0, c.versionHits);
        EXPECT_EQ(op->GetVersion(), c.version);  // the data served for 2.0.0 names 1.0.0
        DownLoader::ClearQueue();
    }
}

TEST_F(LoadManifestTest, MissingLocalManifestIsFetched) {
    SaveLocal();
    fs::remove(LocalDir() + "/manifest_extra.buffer");
    // Both counts are taken after SaveLocal, which fetched each manifest itself. Only the removed
    // file may be requested again: base must not move and extra must grow by exactly one.
    const int base = Hits("manifest_base.buffer"), extra = Hits("manifest_extra.buffer");
    auto op = Run();
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_EQ(Hits("manifest_base.buffer"), base);
    EXPECT_EQ(Hits("manifest_extra.buffer"), extra + 1);
}

// Damaged local files are logged and fetched instead; a manifest of another version counts as
// damaged, so a stopped update never mixes versions.
TEST_F(LoadManifestTest, BrokenLocalFilesAreFetched) {
    SaveLocal();
    // Three bytes that are no version record. The file exists, so this takes the path for a
    // damaged file and not the one for a missing file.
    Put(LocalDir() + "/localversion.buffer", "abc");
    Engine::ConsoleCapture console;
    auto op = Run("1.0.0");
    EXPECT_FALSE(op->isErr()) << op->error();
    auto infos = Infos(console);
    auto at = std::find(infos.begin(), infos.end(), "Assets : Local version file broken  Let us download");
    ASSERT_NE(at, infos.end());
    // Nothing could be read from the damaged file, so the local version is empty in the mismatch
    // line, which must follow directly.
    EXPECT_EQ(*(at + 1), "Assets : Local version wrong local: target:1.0.0");

    std::string bytes = ReadText(LocalDir() + "/manifest_base.buffer");
    ManifestData local = AssetsHelper::ReadBufferObject<ManifestData>(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Changes the version and nothing else, so the file still decodes. The mismatch with 1.0.0 is
    // the sole reason to refuse it.
    local.version = "0.9.0";
    Put(LocalDir() + "/manifest_base.buffer", Encoded(local));
    const int fetched = Hits("manifest_base.buffer");
    // Drops the lines of the first run, so the search below sees those of the second run alone.
    console.Clear();
    op = Run();
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_TRUE(Logged(console, "Local ManifestData file broken base Let us download"));
    EXPECT_EQ(Hits("manifest_base.buffer"), fetched + 1);
    // Saved again, now of the right version.
    bytes = ReadText(LocalDir() + "/manifest_base.buffer");
    EXPECT_EQ(AssetsHelper::ReadBufferObject<ManifestData>(
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                  .version,
              "1.0.0");
}

TEST_F(LoadManifestTest, ProgressPerPackageAndPartialFailure) {
    VersionData v;
    v.version = "1.0.0";
    // Four packages give enough merges to see the steps of the progress. The two added names are
    // served with copies of the base and extra manifests.
    for (const char* name : {"base", "extra", "base2", "extra2"}) {
        PackageData p;
        p.name = name;
        v.pkgs.push_back(p);
    }
    http.Serve("/Android/1.0.0/localversion.buffer", Encoded(v));
    http.Serve("/Android/1.0.0/manifest_base2.buffer", ReadText(server / "Android/1.0.0/manifest_base.buffer"));
    http.Serve("/Android/1.0.0/manifest_extra2.buffer", ReadText(server / "Android/1.0.0/manifest_extra.buffer"));
    AssetsInternal::SetAssetsSetting(setting);
    // Started directly and not through Run, because the progress has to be read on every pump.
    auto op = LoadManifestOperation::Start({}, "1.0.0", false, false, FileNameSearchType::FileName, {});
    // Seeded with the value right after Start, which makes back() valid in the loop and records
    // the starting 0.1.
    std::vector<float> seen = {op->progress()};
    ASSERT_TRUE(RunUntil([&] {
        // Records changes only, so the result does not depend on how many pumps a download takes.
        if (op->progress() != seen.back()) seen.push_back(op->progress());
        return op->isDone();
    }));
    // The fourth merge's 0.875 is followed by completion in the same call, so 1 is read next.
    EXPECT_EQ(seen, (std::vector<float>{0.1f, 0.3f, 0.5f, 0.625f, 0.75f, 1.f}));

    // The second package fails: its download's error, the first package's content, prepared.
    http.Serve("/Android/1.0.0/manifest_extra.buffer", "gone", 404);
    DownLoader::ClearQueue();
    op = Run("1.0.0");
    EXPECT_TRUE(op->isErr());
    EXPECT_NE(op->error().find(":" + http.Url("/Android/1.0.0/manifest_extra.buffer")), std::string::npos) << op->error();
    // A failed package does not undo what came before it: the version is known, and the manifest
    // holds what the first package brought.
    EXPECT_EQ(op->GetVersion(), "1.0.0");
    ASSERT_NE(op->manifest(), nullptr);
    EXPECT_NE(op->manifest()->GetAssetData("Assets/Text/a.txt"), nullptr);
    // The extra2 package holds a copy of this asset, so its absence also shows that no later
    // package was merged after the failure.
    EXPECT_EQ(op->manifest()->GetAssetData("Assets/Extra/d.txt"), nullptr);
    EXPECT_EQ(Hits("manifest_base2.buffer"), 1);  // only from the first run
}

TEST_F(LoadManifestTest, PackageFilterPicksWhatIsLoaded) {
    // The filter receives the decoded version data and returns the packages to load. Here it keeps
    // the first, base, so extra must never be requested.
    auto op = Run("", false, [](const VersionData& v) { return std::vector<PackageData>{v.pkgs.front()}; });
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_EQ(Hits("manifest_base.buffer"), 1);
    EXPECT_EQ(Hits("manifest_extra.buffer"), 0);
}

TEST_F(LoadManifestTest, VersionDataIsSavedBeforeTheFirstManifestIsFetched) {
    // With forced requests nothing is written locally, so the saving order can be seen only with
    // them off.
    setting->alwaysWeb = false;
    http.Hold("/Android/1.0.0/manifest_base.buffer", ReadText(server / "Android/1.0.0/manifest_base.buffer"));
    AssetsInternal::SetAssetsSetting(setting);
    // Started directly, because Run would wait for an end that cannot come while the manifest is
    // held.
    auto op = LoadManifestOperation::Start({}, "", false, false, FileNameSearchType::FileName, {});
    // Once the request for the first manifest has reached the server, the operation is past the
    // version data but has no manifest yet. That is the moment at which the folder is inspected.
    ASSERT_TRUE(RunUntil([&] { return http.Held("/Android/1.0.0/manifest_base.buffer") == 1; }));
    // An update stopped here leaves the new version data next to older manifests. The version
    // check on local manifests, tested in BrokenLocalFilesAreFetched, is what catches that state.
    EXPECT_TRUE(fs::exists(LocalDir() + "/localversion.buffer"));
    EXPECT_FALSE(fs::exists(LocalDir() + "/manifest_base.buffer"));
    http.Release("/Android/1.0.0/manifest_base.buffer");
    ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_TRUE(fs::exists(LocalDir() + "/manifest_base.buffer"));
    EXPECT_TRUE(fs::exists(LocalDir() + "/manifest_extra.buffer"));
}

// An initialisation replaced by a repeated one keeps running; whichever ends first, every
// completion leaves the mode with the latest initialisation's version.
TEST_F(LoadManifestTest, ReplacedInitialisationLeavesTheLatestVersion) {
    SaveLocal();
    // The local files must remain those of 1.0.0, since the first half expects the newer
    // initialisation to find that version locally.
    setting->save = false;
    for (const char* v : {"2.0.0", "3.0.0"}) {
        // The records list no packages. The test looks at completion and at versions, not at
        // isErr.
        VersionData record;
        record.version = v;
        http.Hold("/Android/" + std::string(v) + "/localversion.buffer", Encoded(record));
    }
    auto held = [&](const char* v) {
        return RunUntil([&] { return http.Held("/Android/" + std::string(v) + "/localversion.buffer") == 1; });
    };
    auto release = [&](const char* v) { http.Release("/Android/" + std::string(v) + "/localversion.buffer", 1); };
    auto modeVersion = [] { return AssetsInternal::mode().version(); };

    // The older ends last: the newer, local one stays.
    auto older = Assets::InitAsync("2.0.0");
    // Waits until the older request is really pending, so the newer initialisation starts while
    // the older one is still running.
    ASSERT_TRUE(held("2.0.0"));
    auto newer = Assets::InitAsync("", false, true);
    ASSERT_TRUE(RunUntil([&] { return newer->isDone(); }));
    EXPECT_EQ(AssetsInternal::GetVersion(), "1.0.0");
    release("2.0.0");
    ASSERT_TRUE(RunUntil([&] { return older->isDone(); }));
    // The replaced operation still reports the version it loaded itself. Only the shared version
    // and the mode must ignore it.
    EXPECT_EQ(std::static_pointer_cast<LoadManifestOperation>(older)->GetVersion(), "2.0.0");
    EXPECT_EQ(AssetsInternal::GetVersion(), "1.0.0");
    EXPECT_EQ(modeVersion(), "1.0.0");

    // The older ends first, while the newer still runs: the mode reads the newer's.
    DownLoader::ClearQueue();
    older = Assets::InitAsync("2.0.0", false, true);
    ASSERT_TRUE(held("2.0.0"));
    newer = Assets::InitAsync("3.0.0", false, true);
    ASSERT_TRUE(held("3.0.0"));
    release("2.0.0");
    ASSERT_TRUE(RunUntil([&] { return older->isDone(); }));
    // The replaced operation is done, but the latest one is not, so the system as a whole must not
    // count as initialised yet.
    EXPECT_FALSE(Assets::Initialized());
    // Compared with whatever the newer operation reports at this moment, as its version data has
    // not arrived yet.
    EXPECT_EQ(modeVersion(), std::static_pointer_cast<LoadManifestOperation>(newer)->GetVersion());
    release("3.0.0");
    ASSERT_TRUE(RunUntil([&] { return newer->isDone(); }));
    EXPECT_EQ(AssetsInternal::GetVersion(), "3.0.0");
}

// Each of these ends the operation with a clear error instead of leaving it waiting.
TEST_F(LoadManifestTest, BadInputEndsWithAnError) {
    // The version is valid and the record decodes, so the package name is the only thing to
    // refuse.
    VersionData hostile;
    hostile.version = "1.0.0";
    PackageData up;
    up.name = "../../outside";
    hostile.pkgs.push_back(up);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        GetPkgs pkgs;
        std::string error;  // a part of the error
        // Tells how far the operation got. Failures in the list, the version data or the filter
        // leave no manifest; failures from the first package on leave a manifest object even
        // though the operation ends with an error.
        bool hasManifest;
    };
    const std::vector<Case> cases = {
        {"list not served", [&] { http.Serve("/Android/remoteversion.buffer", "", 404); }, {},
         " can not load VersionCollection", false},
        {"empty list", [&] { ServeVersions({}); }, {}, "VersionCollection has no version", false},
        {"list that does not decode", [&] { http.Serve("/Android/remoteversion.buffer", "\x05"); }, {},
         " can not load VersionCollection", false},
        {"version data that does not decode", [&] { http.Serve("/Android/1.0.0/localversion.buffer", "xy"); }, {},
         "can not download VersionData with 1.0.0", false},
        {"a filter that picks nothing", [] {}, [](const VersionData&) { return std::vector<PackageData>{}; },
         "no package to load", false},
        {"a manifest that does not decode", [&] { http.Serve("/Android/1.0.0/manifest_base.buffer", "\x01\x02\x03"); },
         {}, "ManifestData broken:", true},
        {"a package name that leaves the folder", [&] { http.Serve("/Android/1.0.0/localversion.buffer", Encoded(hostile)); },
         {}, "Bad package name: ../../outside", true},
        {"a version name that leaves the folder", [&] { ServeVersions({"../up"}); }, {},
         "can not download VersionData with ../up", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Serves the intact files again, which undoes the damage of the previous case. It must
        // come before arrange, or it would overwrite the damage of this one.
        ServeServerFolder();
        c.arrange();
        DownLoader::ClearQueue();
        auto op = Run("", false, c.pkgs);
        EXPECT_TRUE(op->isErr());
        EXPECT_NE(op->error().find(c.error), std::string::npos) << op->error();
        EXPECT_EQ(op->manifest() != nullptr, c.hasManifest);
    }
    EXPECT_FALSE(fs::exists(fs::path(LocalDir()).parent_path() / "outside"));
}

}  // namespace
