// Version comparison against the server layout on a loopback server: content packed as 1.0.0,
// then changed and packed as 2.0.0 ("more" changed, "code" gone, "fresh" new), compared with
// local manifests or local files, with and without saving, and with failing or broken manifests.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/FileData.h"
#include "assets/VersionCompareOperation.h"
#include "tests/assets/RegistryFixture.h"
#include "tests/common/LoopbackServer.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;

// kContent as 2.0.0, with "fresh" in place of "code".
std::string Content2() {
    std::string s = kContent;
    // Replaces the first match only. A text that is not found fails the test, so an edit of
    // kContent that no longer fits these literals is noticed here and not as an odd comparison
    // result later.
    auto replace = [&s](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace(R"("version": "1.0.0")", R"("version": "2.0.0")");
    // The line break and the indentation are part of the searched text and must match kContent
    // exactly. The brackets that close the package are not part of it and stay in place.
    replace(R"({"name": "code", "raw": true, "encode": 3, "assets": [
        {"path": "Assets/Project/HotAssembly/AOT.dll.bytes", "type": "Raw", "tags": ["HotAssembly"]}]})",
            R"({"name": "fresh", "assets": [{"path": "Assets/Text/e.txt", "type": "TextFile"}]})");
    return s;
}

using Names = std::vector<std::string>;

// Keeps the order of the list, so the tests that compare with it check the order as well as the
// names.
Names NamesOf(const std::vector<std::shared_ptr<BundleData>>& list) {
    Names out;
    for (const auto& b : list) out.push_back(b->bundleName);
    return out;
}

class VersionCompareTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();  // packs 1.0.0
        // This rewrites c.txt with its 1.0.0 text, so the longer text has to be put after it. That
        // change is what makes "more" differ in hash and length.
        WriteContent(content.path(), Content2());
        Put(content.path() / "Assets/Text/c.txt", "text c, longer in 2.0.0");
        Put(content.path() / "Assets/Text/e.txt", "text e");
        Pack();
        setting->packaged = false;
        setting->base = http.Url("");
        // Both versions are served under their path below the server folder: "Android/2.0.0/ui"
        // becomes "/Android/2.0.0/ui". The bytes are read now, so a test that wants other content
        // must call Serve again for that path.
        for (const auto& e : fs::recursive_directory_iterator(server.path()))
            if (e.is_regular_file())
                http.Serve("/" + fs::relative(e.path(), server.path()).generic_string(), ReadText(e.path()));
        // Installed directly, without Init: the comparison gets its version data and packages from
        // the test and needs no initialised registry.
        AssetsInternal::SetAssetsSetting(setting);
    }
    // Reads the packer's output from disk and not through the server, so it adds nothing to the
    // hit counts and leaves the local folder alone.
    VersionData Version(const std::string& v = "2.0.0") {
        const std::string bytes = ReadText(server / "Android" / v / "localversion.buffer");
        return AssetsHelper::ReadBufferObject<VersionData>(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // The version data is that of 2.0.0 whatever `pkgs` holds, so packages the version does not
    // know can be put into the walk. The operation is returned after it has ended, with its lists
    // and error ready to check.
    std::shared_ptr<VersionCompareOperation> Run(VersionCompareType type, std::vector<PackageData> pkgs) {
        auto op = Assets::CompareVersion(Version(), std::move(pkgs), type);
        EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
        return op;
    }
    std::shared_ptr<VersionCompareOperation> Run(VersionCompareType type) { return Run(type, Version().pkgs); }
    // The name alone is enough here: it decides which "manifest_<name>.buffer" is requested.
    static PackageData Pkg(std::string name) {
        PackageData p;
        p.name = std::move(name);
        return p;
    }
    // A local manifest as the server has it for version `v`.
    void LocalManifest(const std::string& pkg, const std::string& v) {
        const std::string name = "manifest_" + pkg + ".buffer";
        Put(LocalDir() + "/" + name, ReadText(server / "Android" / v / name));
    }
    // `local` is a path below the local folder and may differ from the bundle's name; `v` selects
    // which version's bytes are stored there.
    void LocalBundle(const std::string& local, const std::string& bundle, const std::string& v = "2.0.0") {
        Put(LocalDir() + "/" + local, ReadText(server / "Android" / v / bundle));
    }
    // `save` is already true by default, so `alwaysWeb` is what makes the difference: while it is
    // true, the comparison writes nothing.
    void SaveOn() {
        setting->alwaysWeb = false;
        setting->save = true;
    }
    // Counts requests for a file of 2.0.0; a result of 0 shows that the walk never got that far.
    int Hits(const std::string& file) { return http.Hits("/Android/2.0.0/" + file); }

    ::EngineTest::LoopbackServer http;
};

TEST_F(VersionCompareTest, ManifestComparisonByLocalManifest) {
    struct Case {
        const char* what;
        std::string localBase, localExtra;  // version of the local manifest, "" for none
        Names add, change, del;
    };
    // In the last case "shared" and "ui" are the same in both versions and appear in no list, and
    // "extra" adds nothing because its local manifest is already 2.0.0.
    const std::vector<Case> cases = {
        {"no local manifests: every remote bundle is added", "", "", {"shared", "ui", "more", "fresh", "extra"}, {}, {}},
        {"same version: nothing for that package, bundle files or not", "2.0.0", "", {"extra"}, {}, {}},
        {"another version: by name, then by hash and length", "1.0.0", "2.0.0", {"fresh"}, {"more"}, {"code"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manifest left from the case before would count as a local version, so each case starts
        // with an empty folder.
        fs::remove_all(LocalDir());
        fs::create_directories(LocalDir());
        if (!c.localBase.empty()) LocalManifest("base", c.localBase);
        if (!c.localExtra.empty()) LocalManifest("extra", c.localExtra);
        auto op = Run(VersionCompareType::Manifest);
        EXPECT_FALSE(op->isErr()) << op->error();
        EXPECT_EQ(op->progress(), 1.f);
        EXPECT_EQ(NamesOf(op->add), c.add);
        EXPECT_EQ(NamesOf(op->change), c.change);
        EXPECT_EQ(op->delete_, c.del);
        // The default settings write nothing.
        EXPECT_FALSE(fs::exists(LocalDir() + "/localversion.buffer"));
        EXPECT_EQ(fs::exists(LocalDir() + "/manifest_base.buffer"), !c.localBase.empty());
    }
}

TEST_F(VersionCompareTest, RepeatedRecordsAppearOnce) {
    // With no local manifest each bundle of "base" is an addition, so handling the second record
    // like the first would list the same four names twice.
    auto op = Run(VersionCompareType::Manifest, {Pkg("base"), Pkg("base")});
    EXPECT_EQ(NamesOf(op->add), (Names{"shared", "ui", "more", "fresh"}));
}

// Local files: the 2.0.0 "shared", "more" of 1.0.0 (another length), "ui" in a subfolder with
// one byte changed (same length), a stray bundle, version files and manifests.
TEST_F(VersionCompareTest, FileComparisonByLengthAndByHash) {
    // Equal to the server's file in length and hash, so neither comparison may list it.
    LocalBundle("shared", "shared");
    LocalBundle("more", "more", "1.0.0");
    std::string ui = ReadText(server / "Android/2.0.0/ui");
    // Flipping the lowest bit of the last byte keeps the length, so only the hash comparison can
    // find this change.
    ui.back() = char(ui.back() ^ 1);
    // Files pair with bundles by file name, so the copy in "sub" still counts as "ui" and is not
    // taken for a stray file.
    Put(LocalDir() + "/sub/ui", ui);
    Put(LocalDir() + "/b.bundle", "stray");
    Put(LocalDir() + "/manifest_main.buffer", "m");
    Put(LocalDir() + "/localversion.buffer", "v");
    Put(LocalDir() + "/remoteversion.buffer", "r");
    Put(LocalDir() + "/StreamBundleList.buffer.bytes", "s");

    struct Case {
        VersionCompareType type;
        Names change;
    };
    // The changes come in the order of the server's manifest, hence "ui" before "more", although
    // "more" was stored first.
    for (const Case& c : {Case{VersionCompareType::FileLength, {"more"}}, Case{VersionCompareType::FileHash, {"ui", "more"}}}) {
        SCOPED_TRACE(int(c.type));
        auto op = Run(c.type);
        EXPECT_FALSE(op->isErr()) << op->error();
        EXPECT_EQ(NamesOf(op->change), c.change);
        EXPECT_EQ(NamesOf(op->add), (Names{"fresh", "extra"}));
        Names del = op->delete_;
        // The order in which a folder lists its files is unspecified, so the names are sorted
        // before the check.
        std::sort(del.begin(), del.end());
        // The manifests, "localversion.buffer" and "StreamBundleList.buffer.bytes" are passed
        // over, while "remoteversion.buffer" is listed for deletion like a stray bundle.
        EXPECT_EQ(del, (Names{"b.bundle", "remoteversion.buffer"}));
    }
}

TEST_F(VersionCompareTest, SaveFlagWritesTheManifestsAndTheVersion) {
    SaveOn();
    LocalManifest("base", "1.0.0");
    auto op = Run(VersionCompareType::Manifest);
    ASSERT_FALSE(op->isErr()) << op->error();
    // Shows that the comparison used the local 1.0.0 manifest before it was overwritten: against
    // the saved 2.0.0 one, nothing would have changed.
    EXPECT_EQ(NamesOf(op->change), (Names{"more"}));
    for (const char* name : {"manifest_base.buffer", "manifest_extra.buffer", "localversion.buffer"})
        EXPECT_EQ(ReadText(LocalDir() + "/" + name), ReadText(server / "Android/2.0.0" / name)) << name;
}

// base, then a package whose manifest fails or is refused, then extra: the walk ends at the
// second, the first's results stay, extra is never fetched and the version file is not written.
TEST_F(VersionCompareTest, AFailingPackageEndsTheWalk) {
    http.Serve("/Android/2.0.0/manifest_broken.buffer", "not a manifest");
    http.Serve("/Android/2.0.0/manifest_gone.buffer", "", 404);
    struct Case {
        const char* what;
        std::string second;
        std::string error;  // its start
    };
    const std::vector<Case> cases = {
        {"fetch fails", "gone", "HTTP/1.1 404"},
        {"fetched manifest does not decode", "broken", "ManifestData broken:" + http.Url("/Android/2.0.0/manifest_broken.buffer")},
        {"name leaves the local folder", "x/../../up", "Bad package name: x/../../up"},
    };
    // With saving on, a missing version file means that the walk ended early, not that the
    // settings forbid writing.
    SaveOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(LocalDir());
        fs::create_directories(LocalDir());
        auto op = Run(VersionCompareType::Manifest, {Pkg("base"), Pkg(c.second), Pkg("extra")});
        EXPECT_TRUE(op->isErr());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the rest of the message is left open.
        EXPECT_EQ(op->error().rfind(c.error, 0), 0u) << op->error();
        EXPECT_EQ(NamesOf(op->add), (Names{"shared", "ui", "more", "fresh"}));
        // "base" was finished before the failure, so its manifest is already saved. The version
        // file is missing all the same, so the folder does not pass for a complete 2.0.0.
        EXPECT_TRUE(fs::exists(LocalDir() + "/manifest_base.buffer"));
        EXPECT_FALSE(fs::exists(LocalDir() + "/localversion.buffer"));
        EXPECT_EQ(Hits("manifest_extra.buffer"), 0);
    }
}

TEST_F(VersionCompareTest, BrokenLocalManifestEndsWithAnError) {
    SaveOn();
    Put(LocalDir() + "/manifest_base.buffer", "broken");
    auto op = Run(VersionCompareType::Manifest);
    // The message carries the local path here, where a manifest that came from the server is
    // reported with its URL.
    EXPECT_EQ(op->error(), "ManifestData broken:" + LocalDir() + "/manifest_base.buffer");
    // The manifest of "base" on the server is intact, yet without a readable local one none of its
    // bundles is taken as new.
    EXPECT_TRUE(op->add.empty());
    EXPECT_FALSE(fs::exists(LocalDir() + "/localversion.buffer"));
    EXPECT_EQ(Hits("manifest_extra.buffer"), 0);
}

// Nothing fetched: every list is empty, also with local files that a comparison would delete.
TEST_F(VersionCompareTest, NothingFetchedGivesEmptyLists) {
    http.Serve("/Android/2.0.0/manifest_gone.buffer", "", 404);
    // The file comparisons would normally list this file for deletion. With no manifest to compare
    // with, each local file would look like a stray one, so the list has to stay empty.
    Put(LocalDir() + "/b.bundle", "stray");
    struct Case {
        const char* what;
        std::vector<PackageData> pkgs;
        bool err;
    };
    // An empty package list is a normal end without an error. In the second case "base" could be
    // fetched, but the walk has already ended at "gone".
    const std::vector<Case> cases = {{"no packages", {}, false}, {"first fetch fails", {Pkg("gone"), Pkg("base")}, true}};
    for (const Case& c : cases)
        for (auto type : {VersionCompareType::Manifest, VersionCompareType::FileLength, VersionCompareType::FileHash}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(type)));
            auto op = Run(type, c.pkgs);
            EXPECT_EQ(op->isErr(), c.err);
            EXPECT_TRUE(op->add.empty());
            EXPECT_TRUE(op->change.empty());
            EXPECT_TRUE(op->delete_.empty());
        }
}

TEST_F(VersionCompareTest, MissingLocalFolderListsNoFiles) {
    // A missing folder counts as one without files, so the comparison goes on and adds each bundle
    // of the server.
    fs::remove_all(LocalDir());
    EXPECT_TRUE(VersionCompareOperation::GetLocalBundles().empty());
    auto op = Run(VersionCompareType::FileHash);
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_EQ(NamesOf(op->add), (Names{"shared", "ui", "more", "fresh", "extra"}));
}

// A manifest of the server layout with one bundle renamed.
std::string Renamed(const fs::path& file, const std::string& from, const std::string& to) {
    const std::string bytes = ReadText(file);
    auto m = AssetsHelper::ReadBufferObject<ManifestData>(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // The list holds shared pointers, so the record itself is renamed even through a const
    // reference. Writing it back gives a manifest that still decodes, so a refusal can only come
    // from the name. If `from` is not found, the content stays as it was.
    for (const auto& b : m.bundles)
        if (b->bundleName == from) b->bundleName = to;
    std::vector<uint8_t> out = AssetsHelper::WriteBufferObject(m).TakeBytes();
    return std::string(out.begin(), out.end());
}

// `add` and `change` hold records while `delete_` holds plain names, so the first two are turned
// into names before counting.
bool Lists(const VersionCompareOperation& op, const std::string& name) {
    const Names add = NamesOf(op.add), change = NamesOf(op.change);
    return std::count(add.begin(), add.end(), name) + std::count(change.begin(), change.end(), name) +
               std::count(op.delete_.begin(), op.delete_.end(), name) >
           0;
}

// A bundle name that would leave the local folder, from the server's manifest ("fresh", new in
// 2.0.0, renamed) or from a local manifest saved earlier ("code", gone in 2.0.0, renamed), ends
// the walk with an error and is never listed; a refused server manifest is not saved.
TEST_F(VersionCompareTest, ANameThatWouldLeaveTheLocalFolderIsAnError) {
    // Not all of these lead out of the folder: "a//b" and "a/./b" would stay inside but are
    // refused too. The name with a zero byte needs its length of 3, or it would end after "a".
    const std::vector<std::string> names = {"../../outside/victim", "/abs/victim", "a\\..\\victim",
                                            std::string("a\0b", 3), "a//b", "", "a/./b"};
    struct Source {
        const char* what;
        // True puts the renamed manifest on the server; false puts it in the local folder, with
        // the server's manifest intact.
        bool server;
        VersionCompareType type;
    };
    const Source sources[] = {{"server, by manifest", true, VersionCompareType::Manifest},
                              {"server, by file hash", true, VersionCompareType::FileHash},
                              {"saved local manifest", false, VersionCompareType::Manifest}};
    // Kept because the server cases replace the served manifest; the local cases that follow put
    // these bytes back.
    const std::string remote = ReadText(server / "Android/2.0.0/manifest_base.buffer");
    SaveOn();
    for (const Source& s : sources)
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(s.what) + " [" + name + "]");
            fs::remove_all(LocalDir());
            fs::create_directories(LocalDir());
            if (s.server) {
                http.Serve("/Android/2.0.0/manifest_base.buffer", Renamed(server / "Android/2.0.0/manifest_base.buffer", "fresh", name));
            } else {
                http.Serve("/Android/2.0.0/manifest_base.buffer", remote);
                Put(LocalDir() + "/manifest_base.buffer", Renamed(server / "Android/1.0.0/manifest_base.buffer", "code", name));
            }
            auto op = Run(s.type, {Pkg("base"), Pkg("extra")});
            // Both sides are std::string, so the name is compared in full, also past an embedded
            // zero byte.
            EXPECT_EQ(op->error(), "Bad file name: " + name);
            EXPECT_FALSE(Lists(*op, name));
            // A refused server manifest leaves no file behind, while in the local case the file
            // put there by the test is still present.
            EXPECT_EQ(fs::exists(LocalDir() + "/manifest_base.buffer"), !s.server);
            EXPECT_FALSE(fs::exists(LocalDir() + "/localversion.buffer"));
            EXPECT_EQ(Hits("manifest_extra.buffer"), 0);
            // The next pass serves other bytes under the same address, so nothing queued for this
            // one may be carried over.
            DownLoader::ClearQueue();
        }
}

// ---- the record comparisons on their own

std::shared_ptr<BundleData> Record(std::string name, std::string hash, int64_t length) {
    // Fills the three fields the comparison tests use; the others keep their defaults.
    auto b = std::make_shared<BundleData>();
    b->bundleName = std::move(name);
    b->hash = std::move(hash);
    b->length = length;
    return b;
}

TEST(RecordCompare, BundleRecordsPairByNameAndDifferByHashOrLength) {
    // "v" is last here and second in `src` but otherwise equal, so it must not show up: records
    // pair by name, not by position. "y" differs only in length and "w" only in hash, and either
    // is enough for a change.
    const std::vector<std::shared_ptr<BundleData>> old = {Record("x", "h", 1), Record("y", "h", 1), Record("w", "h", 1),
                                                          Record("v", "h", 1)};
    const std::vector<std::shared_ptr<BundleData>> src = {Record("z", "h", 1), Record("v", "h", 1), Record("y", "h", 2),
                                                          Record("w", "other", 1)};
    // `add` starts with an entry that must be gone afterwards: Compare replaces the contents of
    // its output lists and does not append to them.
    std::vector<std::shared_ptr<BundleData>> change, del, add = {Record("stale", "", 0)};
    BundleData::Compare(old, src, change, del, add);
    EXPECT_EQ(NamesOf(change), (Names{"y", "w"}));
    EXPECT_EQ(NamesOf(del), (Names{"x"}));
    EXPECT_EQ(NamesOf(add), (Names{"z"}));
}

// A name met in two subfolders: a record differs when any file of that name does.
TEST(RecordCompare, FilesPairByNameInAnySubfolder) {
    auto file = [](std::string path, int64_t length, std::string hash) {
        FileData f;
        // The name has to be taken before `path` is moved from on the next line.
        f.name = AssetsHelper::GetFileName(path);
        f.path = std::move(path);
        f.length = length;
        f.hash = std::move(hash);
        return f;
    };
    // The record "a" has length 12 and hash "h". By length "d/a" differs (10), by hash "d/e/a"
    // does ("g"), so each comparison finds a different file, and "a" is listed once in both.
    const std::vector<FileData> old = {file("d/a", 10, "h"), file("d/e/a", 12, "g"), file("b", 5, "h"),
                                       file("gone", 1, "h")};
    const std::vector<std::shared_ptr<BundleData>> src = {Record("a", "h", 12), Record("b", "h", 5), Record("c", "h", 1)};
    std::vector<std::shared_ptr<BundleData>> change, add;
    std::vector<FileData> del;
    FileData::Compare(old, src, FileData::FileCompareType::Length, change, del, add);
    EXPECT_EQ(NamesOf(change), (Names{"a"}));
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].path, "gone");
    EXPECT_EQ(NamesOf(add), (Names{"c"}));
    // Runs with the lists already filled by the first call; "a" still appears once, so they are
    // replaced here as well.
    FileData::Compare(old, src, FileData::FileCompareType::Hash, change, del, add);
    EXPECT_EQ(NamesOf(change), (Names{"a"}));
}

TEST(RecordCompare, CreateByFile) {
    Testing::TempFolder dir;
    Put(dir.path() / "x/f.bin", "hello");
    const FileData f = FileData::CreateByFile(dir.str() + "/x/f.bin");
    EXPECT_EQ(f.name, "f.bin");
    EXPECT_EQ(f.length, 5);
    EXPECT_EQ(f.hash, "5d41402abc4b2a76b9719d911017c592");
    // A missing file is not an error: the record comes back with length 0 and an empty hash.
    const FileData missing = FileData::CreateByFile(dir.str() + "/none");
    EXPECT_EQ(missing.length, 0);
    EXPECT_EQ(missing.hash, "");
}

}  // namespace
