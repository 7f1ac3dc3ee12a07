/*
 * Checks the manifest record through its whole life: writing, reading back, refusing broken data,
 * merging packages and answering lookups. Small builders make bundles, assets and manifests in
 * memory, and Encode and Decode take them through the byte form. Stored writes the same fields by
 * hand for layouts the encoder would refuse or not choose, so its field order must stay in step
 * with the order spelled out in StoredLayoutFieldByField. The merge tests add packages one after
 * another to a manifest that starts empty, and lookups are made only after Prepare has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "assets/AssetsHelper.h"
#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"
#include "assets/ManifestData.h"
#include "engine/core/Console.h"
#include "tests/assets/AssetDataFixture.h"

using namespace LumoAsset;
using AssetDataTesting::Written;

namespace {

using ManifestRecords = AssetDataTesting::PackageTest;

using AssetPtr = ManifestData::AssetPtr;
using BundlePtr = ManifestData::BundlePtr;

// Sets the name and dependencies and leaves the other fields at their defaults. Dependencies are
// names here; they become indexes in the stored form.
BundlePtr Bundle(std::string name, std::vector<std::string> deps = {}) {
    auto b = std::make_shared<BundleData>();
    b->bundleName = std::move(name);
    b->dependence = std::move(deps);
    return b;
}

AssetPtr Asset(std::string path, std::string bundle, std::vector<std::string> tags = {}, std::string guid = {}) {
    auto a = std::make_shared<AssetData>();
    // Must run before path and bundle are moved from below. The default joins both, for example
    // "guid:p@x", so the same path in two bundles gets two different identifiers, while the same
    // path and bundle give the same one.
    a->guid = guid.empty() ? "guid:" + path + "@" + bundle : std::move(guid);
    a->path = std::move(path);
    a->bundle = Bundle(std::move(bundle));  // a record of that name; the manifest matches by name
    a->type = AssetType::TextFile;
    for (const std::string& t : tags) a->AddTag(t);
    return a;
}

ManifestData Manifest(std::vector<BundlePtr> bundles, std::vector<AssetPtr> assets, std::string version = "1") {
    ManifestData m;
    m.version = std::move(version);
    m.bundles = std::move(bundles);
    m.assets = std::move(assets);
    return m;
}

std::vector<uint8_t> Encode(ManifestData& m) { return Written(AssetsHelper::WriteBufferObject(m)); }

ManifestData Decode(const std::vector<uint8_t>& bytes) { return AssetsHelper::ReadBufferObject<ManifestData>(bytes); }

// Copies the views into strings so that they compare with a plain list. The manifest that owns the
// text must still be alive at the call.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

std::vector<std::string> Paths(const std::vector<AssetPtr>& assets) {
    std::vector<std::string> out;
    for (const AssetPtr& a : assets) out.push_back(a->path);
    return out;
}

// Writes a stored manifest field by field, so tests can break any position.
struct Stored {
    // One asset as stored. dirs and dots are indexes into segs: dirs name the folders, joined by
    // slashes, and dots name the pieces of the file name, joined by dots.
    struct A {
        int32_t bundle;
        std::vector<int32_t> dirs, dots;
        std::string guid;
    };
    // One bundle as stored. deps are positions in the bundle list, not names. The fields not kept
    // here are written as constants by Bytes.
    struct B {
        std::string name;
        std::vector<int32_t> deps;
    };
    // Each tag with the positions of its assets in the asset list.
    std::vector<std::pair<std::string, std::vector<int32_t>>> tags;
    std::vector<A> assets;
    std::vector<B> bundles;
    std::vector<std::string> segs;

    // Writes version, tags, assets, bundles and path pieces, in that order. Nothing is checked, so
    // a negative or too large index reaches the decoder exactly as the test set it.
    std::vector<uint8_t> Bytes() const {
        BufferWriter w(64);
        w.WriteUTF8("v");
        w.WriteUInt16(uint16_t(tags.size()));
        for (const auto& [tag, idx] : tags) {
            w.WriteUTF8(tag);
            // Tags and dependencies use the List call, while the path pieces below use the Array
            // call. StoredLayoutFieldByField makes the same distinction, and the two must agree.
            w.WriteInt32List(idx);
        }
        w.WriteUInt16(uint16_t(assets.size()));
        for (const A& a : assets) {
            w.WriteInt32(a.bundle);
            w.WriteUInt16(uint16_t(AssetType::Raw));
            w.WriteInt32Array(a.dirs);
            w.WriteInt32Array(a.dots);
            w.WriteUTF8(a.guid);
        }
        w.WriteUInt16(uint16_t(bundles.size()));
        for (const B& b : bundles) {
            // The constants stand, in order, for raw, enCode and length; after the dependencies
            // and the name come hash, compress, bundleHash and bundleCrc.
            w.WriteBool(false);
            w.WriteInt32(0);
            w.WriteInt64(0);
            w.WriteInt32List(b.deps);
            w.WriteUTF8(b.name);
            w.WriteUTF8("");
            w.WriteByte(0);
            w.WriteUTF8("");
            w.WriteUInt32(0);
        }
        w.WriteUTF8List(segs);
        return Written(w);
    }
};

// The valid starting point that the tests then alter. Asset g0 is pieces 0 and 1, 2, so
// "Assets/x.png" in b0; g1 is "Assets/y.png" in b1. Bundle b0 depends on b1, and the tag t is on
// both assets.
Stored ValidStored() {
    Stored s;
    s.segs = {"Assets", "x", "png", "y"};
    s.bundles = {{"b0", {1}}, {"b1", {}}};
    s.assets = {{0, {0}, {1, 2}, "g0"}, {1, {0}, {3, 2}, "g1"}};
    s.tags = {{"t", {0, 1}}};
    return s;
}

// ---- stored form

TEST_F(ManifestRecords, StoredLayoutFieldByField) {
    // The bundle fields get values other than their defaults, so a field that is dropped or
    // written in the wrong place changes the bytes.
    auto b = Bundle("b");
    b->raw = true;
    b->enCode = 3;
    b->length = 10;
    b->hash = "h";
    b->compress = CompressType::LZ4;
    b->bundleHash = "bh";
    b->bundleCrc = 7;
    auto a = Asset("Assets/UI/icon.png", "b", {"t"}, "g1");
    a->type = AssetType::Sprite;
    ManifestData m = Manifest({b}, {a});

    BufferWriter expected(16);
    expected.WriteUTF8("1");
    expected.WriteUInt16(1);  // tags
    expected.WriteUTF8("t");
    expected.WriteInt32List(std::vector<int32_t>{0});
    expected.WriteUInt16(1);  // assets
    expected.WriteInt32(0);
    // The number stored for AssetType::Sprite. Like the 1 written for LZ4 further down, it is part
    // of the stored form, so renumbering either enum breaks this test.
    expected.WriteUInt16(3);
    // Indexes into the piece table at the end: 0 and 1 are the folders "Assets" and "UI", and 2
    // and 3 below are "icon" and "png". Pieces are numbered in the order they are first met.
    expected.WriteInt32Array(std::vector<int32_t>{0, 1});
    expected.WriteInt32Array(std::vector<int32_t>{2, 3});
    expected.WriteUTF8("g1");
    expected.WriteUInt16(1);  // bundles
    expected.WriteBool(true);
    expected.WriteInt32(3);
    expected.WriteInt64(10);
    expected.WriteInt32List({});
    expected.WriteUTF8("b");
    expected.WriteUTF8("h");
    expected.WriteByte(1);
    expected.WriteUTF8("bh");
    expected.WriteUInt32(7);
    expected.WriteUTF8List(std::vector<std::string>{"Assets", "UI", "icon", "png"});
    EXPECT_EQ(Encode(m), Written(expected));

    // A second asset in the same folder adds only its new piece.
    m.assets.push_back(Asset("Assets/UI/bg.png", "b"));
    const std::vector<uint8_t> two = Encode(m);
    const ManifestData back = Decode(two);
    EXPECT_EQ(Paths(back.assets), (std::vector<std::string>{"Assets/UI/icon.png", "Assets/UI/bg.png"}));
    BufferWriter segs(8);
    segs.WriteUTF8List(std::vector<std::string>{"Assets", "UI", "icon", "png", "bg"});
    // The piece table is the last thing written, so the end of the bytes, cut to the length of the
    // expected table, must equal it.
    EXPECT_EQ(std::vector<uint8_t>(two.end() - segs.length(), two.end()), Written(segs));

    const BundleData& rb = *back.bundles[0];
    EXPECT_TRUE(rb.raw);
    EXPECT_EQ(rb.enCode, 3);
    EXPECT_EQ(rb.length, 10);
    EXPECT_EQ(rb.compress, CompressType::LZ4);
    EXPECT_EQ(rb.bundleHash, "bh");
    EXPECT_EQ(rb.bundleCrc, 7u);
    EXPECT_EQ(back.assets[0]->type, AssetType::Sprite);
    EXPECT_EQ(back.assets[0]->guid, "g1");
}

TEST_F(ManifestRecords, UnusualPathsRoundTrip) {
    // Each path strains the splitting at slashes and dots: no folder and no dot, an empty piece
    // between two dots, several dots, an empty file name after the last slash, an empty piece
    // before the first dot, and folders without an extension. Empty pieces must be kept, or "a..b"
    // would come back as "a.b".
    const std::vector<std::string> paths = {"readme", "a..b", "dir/x.tar.gz", "trailing/", ".hidden", "d/e/f"};
    std::vector<AssetPtr> assets;
    for (const std::string& p : paths) assets.push_back(Asset(p, "b"));
    ManifestData m = Manifest({Bundle("b")}, assets);
    EXPECT_EQ(Paths(Decode(Encode(m)).assets), paths);
}

TEST_F(ManifestRecords, DecodingFillsBundleAssetsAndTags) {
    // The stored form keeps tags as lists of asset indexes and gives each asset only a bundle
    // index. The asset list of a bundle and the tags of an asset are therefore filled in while
    // decoding, and the checks below look at both.
    ManifestData m = Manifest({Bundle("b0"), Bundle("b1", {"b0"}), Bundle("empty")},
                              {Asset("p0", "b1", {"t"}), Asset("p1", "b0"), Asset("p2", "b1", {"t", "u"})});
    // Held by pointer so that the manifest can be destroyed in the middle of the test while one of
    // its assets is kept.
    auto back = std::make_unique<ManifestData>(Decode(Encode(m)));
    EXPECT_EQ(back->bundles[1]->assets.items(), (std::vector<std::string>{"p0", "p2"}));
    EXPECT_EQ(back->bundles[1]->dependence, std::vector<std::string>{"b0"});
    // A bundle that no asset refers to is kept, with an empty list.
    EXPECT_TRUE(back->bundles[2]->assets.empty());
    EXPECT_EQ(back->assets[0]->tags, std::vector<std::string>{"t"});
    EXPECT_TRUE(back->assets[1]->tags.empty());
    EXPECT_EQ(back->assets[2]->tags, (std::vector<std::string>{"t", "u"}));
    EXPECT_EQ(back->assets[0]->bundle, back->bundles[1]);  // the manifest's own record
    // An asset kept past its manifest still reaches its bundle.
    const AssetPtr kept = back->assets[1];
    back.reset();
    EXPECT_EQ(kept->bundleName(), "b0");
}

TEST_F(ManifestRecords, ReadingThenWritingGivesTheSameBytes) {
    // The piece table is in an order our encoder would not choose and holds an unused piece.
    Stored s = ValidStored();
    s.segs = {"png", "unused", "y", "Assets", "x"};
    // The indexes follow the reordered table: 3, 4, 0 give "Assets/x.png" and 3, 2, 0 give
    // "Assets/y.png".
    s.assets = {{0, {3}, {4, 0}, "g0"}, {1, {3}, {2, 0}, "g1"}};
    const std::vector<uint8_t> original = s.Bytes();
    ManifestData m = Decode(original);
    EXPECT_EQ(Paths(m.assets), (std::vector<std::string>{"Assets/x.png", "Assets/y.png"}));
    // The bytes can match only if the table that was read is used again. One rebuilt from the
    // paths would begin with "Assets" and lose "unused".
    EXPECT_EQ(Encode(m), original);
    EXPECT_EQ(Encode(m), original);  // twice: nothing accumulates
}

TEST_F(ManifestRecords, EveryTruncationFailsCleanly) {
    ManifestData m = Manifest({Bundle("b0"), Bundle("b1", {"b0"})},
                              {Asset("Assets/A/x.png", "b0", {"t"}), Asset("Assets/B/y.bytes", "b1", {"t", "u"})});
    const std::vector<uint8_t> full = Encode(m);
    AssetsHelper::err_Enable = false;  // one line per prefix otherwise
    // Tries each length from empty to one byte short. The piece list comes last and is needed, so
    // even the longest prefix has to fail, and with the same exception type as the others.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + n);
        EXPECT_THROW(Decode(prefix), std::out_of_range) << "prefix of " << n << " bytes";
    }
    EXPECT_NO_THROW(Decode(full));
    // Bytes after the piece list are not an error. The record ends where its last field ends, and
    // the rest is ignored.
    std::vector<uint8_t> extra = full;
    extra.insert(extra.end(), {1, 2, 3});
    EXPECT_EQ(Paths(Decode(extra).assets), Paths(m.assets));
}

TEST_F(ManifestRecords, DecodingRejectsBrokenInvariants) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because none of the lambdas captures anything.
        void (*breakIt)(Stored&);
        // An index outside its table gives out_of_range. Indexes that are valid but describe
        // something not allowed, such as a repeated identifier or a dependency on itself, give
        // invalid_argument.
        bool outOfRange;  // else invalid_argument
    };
    // The valid record has two bundles, two assets and four pieces, so 2, 2 and 4 are the first
    // indexes past each end. Bundle b0 already depends on b1, so letting b1 depend on b0 is all it
    // takes to close a cycle.
    const Case cases[] = {
        {"bundle index -1", [](Stored& s) { s.assets[0].bundle = -1; }, true},
        {"bundle index past the end", [](Stored& s) { s.assets[1].bundle = 2; }, true},
        {"dependency past the end", [](Stored& s) { s.bundles[1].deps = {5}; }, true},
        {"dependency -1", [](Stored& s) { s.bundles[0].deps = {-1}; }, true},
        {"path piece past the end", [](Stored& s) { s.assets[0].dots = {1, 4}; }, true},
        {"directory piece -1", [](Stored& s) { s.assets[1].dirs = {-1}; }, true},
        {"tagged asset past the end", [](Stored& s) { s.tags[0].second = {0, 2}; }, true},
        {"duplicate identifier", [](Stored& s) { s.assets[1].guid = "g0"; }, false},
        {"two empty identifiers", [](Stored& s) { s.assets[0].guid = s.assets[1].guid = ""; }, false},
        {"self dependency", [](Stored& s) { s.bundles[1].deps = {1}; }, false},
        {"dependency cycle", [](Stored& s) { s.bundles[1].deps = {0}; }, false},
        // Dependencies resolve by name: a bundle on another of its own name depends on itself.
        {"same-name dependency",
         [](Stored& s) {
             s.bundles[1].name = s.bundles[0].name;
             s.bundles[1].deps = {0};
         },
         false},
    };
    // The unaltered record must decode first; otherwise the cases below could throw for a reason
    // that has nothing to do with their change.
    EXPECT_NO_THROW(Decode(ValidStored().Bytes()));
    for (const Case& c : cases) {
        // A new copy for each case, so that the changes do not add up.
        Stored s = ValidStored();
        c.breakIt(s);
        const std::vector<uint8_t> bytes = s.Bytes();
        if (c.outOfRange)
            EXPECT_THROW(Decode(bytes), std::out_of_range) << c.name;
        else
            EXPECT_THROW(Decode(bytes), std::invalid_argument) << c.name;
    }
}

// What decoding would refuse is never written.
TEST_F(ManifestRecords, EncodingAMissingBundleOrACycleFailsWritingNothing) {
    ManifestData assetMissing = Manifest({Bundle("b")}, {Asset("p", "nope")});
    ManifestData depMissing = Manifest({Bundle("b", {"nope"})}, {Asset("p", "b")});
    // The second bundle means to depend on the first, but both are called "b", so by name it
    // depends on itself.
    ManifestData sameName = Manifest({Bundle("b"), Bundle("b", {"b"})}, {Asset("p", "b")});
    ManifestData cycle = Manifest({Bundle("a", {"b"}), Bundle("b", {"a"})}, {Asset("p", "b")});
    // Goes through pointers, since an initializer list of manifests would copy them.
    for (ManifestData* m : {&assetMissing, &depMissing, &sameName, &cycle}) {
        BufferWriter w(8);
        // Calls WriteData on a writer the test owns, so the writer can still be inspected after
        // the exception. A length of 0 means that all checks come before the first byte, also for
        // faults that sit late in the manifest.
        EXPECT_THROW(m->WriteData(w), std::invalid_argument);
        EXPECT_EQ(w.length(), 0);
    }
}

// ---- tags and merge

TEST_F(ManifestRecords, TagsInFirstMetOrder) {
    // p0 brings "b" and then "a", and p2 adds "c", so the order is b, a, c and not alphabetical.
    // An asset without tags, like p1, adds nothing.
    const std::vector<AssetPtr> assets = {Asset("p0", "b", {"b", "a"}), Asset("p1", "b"), Asset("p2", "b", {"a", "c"})};
    const std::vector<TagData> tags = ManifestData::GetTags(assets);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].tag, "b");
    EXPECT_EQ(tags[1].tag, "a");
    EXPECT_EQ(tags[2].tag, "c");
    EXPECT_EQ(tags[1].assets, (std::vector<std::string>{"p0", "p2"}));
    EXPECT_EQ(tags[0].assets, std::vector<std::string>{"p0"});
}

TEST_F(ManifestRecords, MergePrecedence) {
    struct Case {
        std::vector<std::string> prefer;
        const char* winner;
    };
    // Both packages hold the path "p", first in bundle x and then in y. With no preference the
    // first stays, and preferring y lets the later record displace it. When both are preferred the
    // first stays again, as a preferred record is not displaced.
    const Case cases[] = {{{}, "x"}, {{"y"}, "y"}, {{"x", "y"}, "x"}, {{"x"}, "x"}};
    for (const Case& c : cases) {
        // The packages are built anew in each round, because merging shares the bundle records and
        // does not copy them.
        ManifestData p1 = Manifest({Bundle("x")}, {Asset("p", "x")}, "v1");
        ManifestData p2 = Manifest({Bundle("y")}, {Asset("p", "y")}, "v2");
        ManifestData merged;
        ManifestData::Merge(p1, merged, c.prefer);
        ManifestData::Merge(p2, merged, c.prefer);
        ASSERT_EQ(merged.assets.size(), 1u);
        EXPECT_EQ(merged.assets[0]->bundleName(), c.winner) << "prefer size " << c.prefer.size();
        // The bundle that lost the path stays in the merged list.
        EXPECT_EQ(merged.bundles.size(), 2u);
        // The merged version is that of the package merged last.
        EXPECT_EQ(merged.version, "v2");
    }
}

TEST_F(ManifestRecords, MergeKeepsFirstBundleAndOnePathPerDuplicate) {
    auto z1 = Bundle("z");
    z1->hash = "first";
    auto z2 = Bundle("z");
    z2->hash = "second";
    ManifestData p1 = Manifest({z1}, {Asset("a", "z")});
    // Covers two kinds of duplicate at once: "b" is repeated inside this package and must be added
    // once, while "a" already came from the first package and keeps its bundle z.
    ManifestData p2 = Manifest({z2, Bundle("w")}, {Asset("b", "w"), Asset("b", "w"), Asset("a", "w")});
    ManifestData merged;
    ManifestData::Merge(p1, merged, {});
    ManifestData::Merge(p2, merged, {});
    ASSERT_EQ(merged.bundles.size(), 2u);
    EXPECT_EQ(merged.bundles[0], z1);  // the record itself, not a copy
    EXPECT_EQ(Paths(merged.assets), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(merged.assets[0]->bundleName(), "z");
}

// Many packages merged one after another, against a plain model of the rules: the first bundle
// of a name wins, the first record of a path wins unless a preferred bundle displaces it. The
// merged indexes grow across the merges, so every later package must still see the earlier ones.
TEST_F(ManifestRecords, MergeOfManyPackagesFollowsTheRules) {
    // Bundles b3 and b5 come back every seven packages, so preferred records arrive both before
    // and after ordinary ones for the same path.
    const std::vector<std::string> prefer = {"b3", "b5"};
    ManifestData merged;
    std::vector<std::string> bundleOrder, pathOrder;
    std::map<std::string, AssetPtr> winner;
    for (int p = 0; p < 40; ++p) {
        // One name shared by every seventh package and one used by this package alone. The assets
        // below alternate between the two.
        std::vector<BundlePtr> bundles = {Bundle("b" + std::to_string(p % 7)), Bundle("own" + std::to_string(p))};
        std::vector<AssetPtr> assets;
        // Steps of 7 below 400 keep the 30 paths within one package distinct, while different
        // packages overlap. For example, package 7 starts with p91, which package 0 already had at
        // j = 13.
        for (int j = 0; j < 30; ++j)
            assets.push_back(Asset("Assets/p" + std::to_string((p * 13 + j * 7) % 400) + ".txt",
                                   bundles[size_t(j % 2)]->bundleName, {}, "g" + std::to_string(p) + "-" + std::to_string(j)));
        for (const BundlePtr& b : bundles)
            if (std::find(bundleOrder.begin(), bundleOrder.end(), b->bundleName) == bundleOrder.end())
                bundleOrder.push_back(b->bundleName);
        auto preferred = [&](const AssetPtr& a) {
            return std::find(prefer.begin(), prefer.end(), a->bundleName()) != prefer.end();
        };
        // The model of the path rule. try_emplace adds only the first record of a path, and only
        // then does the path join the order, so a preferred record that displaces another takes
        // over its position.
        for (const AssetPtr& a : assets) {
            auto [it, added] = winner.try_emplace(a->path, a);
            if (added) pathOrder.push_back(a->path);
            else if (preferred(a) && !preferred(it->second)) it->second = a;
        }
        // Moves the lists away, so the model has to be updated before this. The winners stay valid
        // because they share the asset records.
        ManifestData pkg = Manifest(std::move(bundles), std::move(assets));
        ManifestData::Merge(pkg, merged, prefer);
    }
    std::vector<std::string> names;
    for (const BundlePtr& b : merged.bundles) names.push_back(b->bundleName);
    EXPECT_EQ(names, bundleOrder);
    ASSERT_EQ(Paths(merged.assets), pathOrder);
    merged.Prepare(true, FileNameSearchType::FileNameWithoutExtension);
    for (const std::string& path : pathOrder) {
        // Compares the record itself, not just its content, so the merge must have kept the asset
        // that the model chose.
        EXPECT_EQ(merged.GetAssetData(path), winner[path]) << path;
        ASSERT_NE(merged.GUIDToAssetPath(winner[path]->guid), nullptr);
        EXPECT_EQ(*merged.GUIDToAssetPath(winner[path]->guid), path);
        // Cuts the four characters of ".txt", which gives the key of the fuzzy search.
        EXPECT_EQ(merged.GetFuzzyAssetData(path.substr(0, path.size() - 4)), winner[path]);
        // Cuts "Assets/" (7 characters) and ".txt" (4), hence the 11: "Assets/p91.txt" has 14
        // characters and leaves "p91".
        ASSERT_NE(merged.GetAssetsByAssetName(path.substr(7, path.size() - 11)), nullptr) << path;
    }
    EXPECT_EQ(Strings(merged.allPaths()), pathOrder);
    EXPECT_EQ(merged.allBundle(), bundleOrder);
    for (const std::string& name : bundleOrder) {  // long lists: each path once, in manifest order
        std::vector<std::string> expected;
        for (const std::string& path : pathOrder)
            if (winner[path]->bundleName() == name) expected.push_back(path);
        const std::vector<std::string>* listed = merged.GetAssets(name);
        // A bundle can lose all its paths to others. GetAssets then returns null, which is taken
        // here as an empty list.
        EXPECT_EQ(listed ? *listed : std::vector<std::string>{}, expected) << name;
    }
}

// ---- preparation and lookups

TEST_F(ManifestRecords, PreparedLookups) {
    ManifestData m = Manifest({Bundle("b0"), Bundle("b1"), Bundle("idle")},
                              {Asset("Assets/A/x.png", "b0", {"t"}), Asset("Assets/B/x.jpg", "b1", {"u", "t"}),
                               Asset("top.txt", "b1", {}, "g-top")});
    // The first argument turns the fuzzy search on or off, and the second chooses the key under
    // which GetAssetsByAssetName files each path.
    m.Prepare(false, FileNameSearchType::FileName);

    ASSERT_NE(m.GetAssetData("Assets/B/x.jpg"), nullptr);
    EXPECT_EQ(m.GetAssetData("Assets/B/x.jpg")->bundleName(), "b1");
    EXPECT_EQ(m.GetAssetData("Assets/B/x"), nullptr);
    EXPECT_EQ(m.GetFuzzyAssetData("Assets/B/x"), nullptr);  // fuzzy search is off
    ASSERT_NE(m.GUIDToAssetPath("g-top"), nullptr);
    EXPECT_EQ(*m.GUIDToAssetPath("g-top"), "top.txt");
    EXPECT_EQ(m.GUIDToAssetPath("nope"), nullptr);
    EXPECT_EQ(m.GetBundleData("b1"), m.bundles[1]);
    EXPECT_EQ(m.GetBundleData("b9"), nullptr);
    ASSERT_NE(m.GetAssets("b1"), nullptr);
    EXPECT_EQ(*m.GetAssets("b1"), (std::vector<std::string>{"Assets/B/x.jpg", "top.txt"}));
    // A known bundle without assets gives null, the same as an unknown name on the next line. To
    // tell the two apart, ask GetBundleData.
    EXPECT_EQ(m.GetAssets("idle"), nullptr);
    EXPECT_EQ(m.GetAssets("b9"), nullptr);
    ASSERT_NE(m.GetTagAssetPaths("t"), nullptr);
    EXPECT_EQ(*m.GetTagAssetPaths("t"), (std::vector<std::string>{"Assets/A/x.png", "Assets/B/x.jpg"}));
    EXPECT_EQ(m.GetTagAssetPaths("nope"), nullptr);
    EXPECT_EQ(Strings(m.allPaths()), (std::vector<std::string>{"Assets/A/x.png", "Assets/B/x.jpg", "top.txt"}));
    EXPECT_EQ(m.allTags(), (std::vector<std::string>{"t", "u"}));
    EXPECT_EQ(m.allBundle(), (std::vector<std::string>{"b0", "b1", "idle"}));
}

TEST_F(ManifestRecords, FileNameKeys) {
    // Each search type gets a new manifest, so that no prepared manifest is prepared again with
    // other keys.
    auto make = [] {
        return Manifest({Bundle("b")}, {Asset("Assets/A/x.png", "b"), Asset("Assets/A/x.jpg", "b"), Asset("y", "b")});
    };
    ManifestData withExt = make();
    withExt.Prepare(false, FileNameSearchType::FileName);
    EXPECT_EQ(withExt.GetAssetsByAssetName("x"), nullptr);
    ASSERT_NE(withExt.GetAssetsByAssetName("x.png"), nullptr);
    EXPECT_EQ(Strings(*withExt.GetAssetsByAssetName("x.png")), std::vector<std::string>{"Assets/A/x.png"});

    ManifestData noExt = make();
    noExt.Prepare(false, FileNameSearchType::FileNameWithoutExtension);
    ASSERT_NE(noExt.GetAssetsByAssetName("x"), nullptr);
    // Without the extension both files share the key "x", and both are listed, in manifest order.
    EXPECT_EQ(Strings(*noExt.GetAssetsByAssetName("x")), (std::vector<std::string>{"Assets/A/x.png", "Assets/A/x.jpg"}));
    ASSERT_NE(noExt.GetAssetsByAssetName("y"), nullptr);

    ManifestData other = make();
    // A value other than the two used above. All three assets then end up under the empty name, so
    // none of them is lost.
    other.Prepare(false, FileNameSearchType(7));
    ASSERT_NE(other.GetAssetsByAssetName(""), nullptr);
    EXPECT_EQ(other.GetAssetsByAssetName("")->size(), 3u);
}

TEST_F(ManifestRecords, FuzzyKeysKeepTheFirstAndLogDuplicates) {
    Engine::ConsoleCapture console;
    // The first two assets share the fuzzy key "Assets/A/x", "solo.txt" has no folder at all, and
    // the last one is written with back slashes.
    ManifestData m = Manifest({Bundle("b")}, {Asset("Assets/A/x.png", "b"), Asset("Assets/A/x.jpg", "b"),
                                              Asset("solo.txt", "b"), Asset("Assets\\W\\z.png", "b")});
    m.Prepare(true, FileNameSearchType::FileName);
    // The whole error list is compared, so the single clash must be logged once and the other
    // assets must log nothing.
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              std::vector<std::string>{"Assets : fuzzy search:  same name asset in directory : Assets/A  name x "});
    ASSERT_NE(m.GetFuzzyAssetData("Assets/A/x"), nullptr);
    EXPECT_EQ(m.GetFuzzyAssetData("Assets/A/x")->path, "Assets/A/x.png");
    ASSERT_NE(m.GetFuzzyAssetData("solo"), nullptr);
    ASSERT_NE(m.GetFuzzyAssetData("Assets/W/z"), nullptr);  // back slashes count as folders here
    // Only the key is turned to forward slashes. The path in the record stays as it was given.
    EXPECT_EQ(m.GetFuzzyAssetData("Assets/W/z")->path, "Assets\\W\\z.png");
    // The asset that lost the fuzzy key is still found by its full path.
    EXPECT_NE(m.GetAssetData("Assets/A/x.jpg"), nullptr);
}

}  // namespace
