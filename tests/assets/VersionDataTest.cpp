/*
 * Checks how the version records are laid out in bytes, read back and searched. Records go through
 * AssetsHelper::WriteBufferObject and ReadBufferObject; strings and lists are both stored as a
 * two-byte count, low byte first, followed by their content. Data that ends too early throws
 * std::out_of_range, except that a StreamBundlesData may lack its version. The lookup tests work
 * on records built in memory and pin down which match wins and in what order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "assets/AssetsHelper.h"
#include "assets/VersionData.h"
#include "engine/core/Console.h"
#include "tests/assets/AssetDataFixture.h"

using namespace LumoAsset;
using AssetDataTesting::Bytes;
using AssetDataTesting::Written;

namespace {

using VersionRecords = AssetDataTesting::PackageTest;

// Leaves description unset, which is stored as an empty string.
PackageData Pkg(std::string name, std::vector<std::string> tags) {
    PackageData p;
    p.name = std::move(name);
    p.tags = std::move(tags);
    return p;
}

TEST_F(VersionRecords, StoredBytes) {
    VersionData v;
    v.version = "1.0.2";
    // Five characters of version follow their count, and the last two zeros are the count of an
    // empty package list.
    EXPECT_EQ(Written(AssetsHelper::WriteBufferObject(v)), Bytes({5, 0, '1', '.', '0', '.', '2', 0, 0}));

    PackageData p = Pkg("base", {"a"});
    // The fields are stored as name, description, tags: the 0, 0 after "base" is the empty
    // description, then comes one tag of one character.
    EXPECT_EQ(Written(AssetsHelper::WriteBufferObject(p)),
              Bytes({4, 0, 'b', 'a', 's', 'e', 0, 0, 1, 0, 1, 0, 'a'}));
    EXPECT_EQ(p.manifestFileName(), "manifest_base.buffer");

    StreamBundlesData s;
    s.fileNames = {"x"};
    s.version = "1";
    EXPECT_EQ(Written(AssetsHelper::WriteBufferObject(s)), Bytes({1, 0, 1, 0, 'x', 1, 0, '1'}));

    VersionCollectionData c;
    c.versions = {"1.0", "1.1"};
    EXPECT_EQ(Written(AssetsHelper::WriteBufferObject(c)), Bytes({2, 0, 3, 0, '1', '.', '0', 3, 0, '1', '.', '1'}));
}

TEST_F(VersionRecords, RoundTripKeepsPackagesInOrder) {
    VersionData v;
    v.version = "2.0";
    v.pkgs = {Pkg("base", {"core"}), Pkg("dlc", {})};
    // Set on the second package only, so a description read into the wrong package or field would
    // show.
    v.pkgs[1].description = "extra";
    const BufferWriter w = AssetsHelper::WriteBufferObject(v);
    const VersionData back = AssetsHelper::ReadBufferObject<VersionData>(w.data());
    EXPECT_EQ(back.version, "2.0");
    ASSERT_EQ(back.pkgs.size(), 2u);
    EXPECT_EQ(back.pkgs[0].name, "base");
    EXPECT_EQ(back.pkgs[0].tags, std::vector<std::string>{"core"});
    EXPECT_EQ(back.pkgs[1].description, "extra");
    EXPECT_TRUE(back.pkgs[1].tags.empty());
}

TEST_F(VersionRecords, StreamBundleListWithoutVersion) {
    Engine::ConsoleCapture console;
    // One name of one character, and the data ends just where the count of the version string
    // would begin.
    const std::vector<uint8_t> noVersion = Bytes({1, 0, 1, 0, 'x'});
    const StreamBundlesData s = AssetsHelper::ReadBufferObject<StreamBundlesData>(noVersion);
    EXPECT_EQ(s.fileNames, std::vector<std::string>{"x"});
    EXPECT_FALSE(s.version.has_value());
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              std::vector<std::string>{"Assets : IndexOutOfRangeException"});

    // Every other record decodes strictly.
    const std::vector<uint8_t> cut = Bytes({5, 0, '1', '.', '0', '.', '2', 0});
    // These are the nine bytes of version "1.0.2" without the last, so the package count has only
    // one of its two bytes.
    EXPECT_THROW(AssetsHelper::ReadBufferObject<VersionData>(cut), std::out_of_range);
}

TEST_F(VersionRecords, FindPkgs) {
    VersionData v;
    v.pkgs = {Pkg("p1", {"a"}), Pkg("p2", {"c"}), Pkg("p3", {"b", "a"}), Pkg("p1", {"b"})};
    EXPECT_TRUE(v.FindPkgs({}).empty());

    const std::vector<std::string> ab = {"a", "b"};
    std::vector<std::string> names;
    for (const PackageData& p : v.FindPkgs(ab)) names.push_back(p.name);
    // One shared tag is enough. "p3" carries both tags but appears once, "p2" has neither, and the
    // two packages named "p1" both stay, in list order.
    EXPECT_EQ(names, (std::vector<std::string>{"p1", "p3", "p1"}));

    ASSERT_NE(v.FindPkg("p1"), nullptr);
    EXPECT_EQ(v.FindPkg("p1")->tags, std::vector<std::string>{"a"});  // the first match
    EXPECT_EQ(v.FindPkg("P1"), nullptr);                               // case-sensitive
}

TEST_F(VersionRecords, VersionListOrderDecides) {
    VersionCollectionData c;
    c.versions = {"1.0", "2.0", "2.0"};
    ASSERT_NE(c.FindVersion("2.0"), nullptr);
    EXPECT_EQ(*c.FindVersion("2.0"), "2.0");
    c.versions = {"1.0"};
    EXPECT_EQ(c.FindVersion("2.0"), nullptr);

    c.versions = {"1.0", "1.1"};
    EXPECT_EQ(c.NewestVersion(), "1.1");
    c.versions = {"1.1", "1.0"};
    // The newest version is the last entry, not the highest number, so whoever writes the list
    // must append in order.
    EXPECT_EQ(c.NewestVersion(), "1.0");

    const VersionCollectionData copy = c.DeepCopy();
    c.versions.push_back("3.0");
    EXPECT_EQ(copy.versions.size(), 2u);

    c.versions.clear();
    // An empty list has no last entry, and the call throws instead of returning an empty string.
    EXPECT_THROW(c.NewestVersion(), std::out_of_range);
}

// Cuts the stored record at each length from zero up to one byte short and expects every prefix to
// throw; the full bytes must then read, which shows that the cuts alone caused the failures.
template <class T>
void ExpectEveryTruncationFails(T& record) {
    const std::vector<uint8_t> full = Written(AssetsHelper::WriteBufferObject(record));
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + n);
        EXPECT_THROW(AssetsHelper::ReadBufferObject<T>(prefix), std::out_of_range) << n << " of " << full.size();
    }
    EXPECT_NO_THROW(AssetsHelper::ReadBufferObject<T>(full));
}

TEST_F(VersionRecords, EveryTruncationFailsCleanly) {
    AssetsHelper::err_Enable = false;
    VersionData v;
    v.version = "1.2.3";
    v.pkgs = {Pkg("base", {"a", "b"}), Pkg("dlc", {"c"})};
    ExpectEveryTruncationFails(v);
    VersionCollectionData c;
    c.versions = {"1.0", "1.1", "2.0"};
    ExpectEveryTruncationFails(c);

    // The bundle list fails inside its names and reads without a version after them.
    StreamBundlesData s;
    s.fileNames = {"a.bundle", "b/c.bundle"};
    s.version = "7";
    const std::vector<uint8_t> full = Written(AssetsHelper::WriteBufferObject(s));
    // The version "7" takes three bytes, two for its count and one character. The names take 2 +
    // 10 + 12 = 24 of the 27 bytes, so prefixes up to 23 bytes throw, while 24, 25 and 26 give
    // both names and no version.
    const size_t namesEnd = full.size() - 3;
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + n);
        if (n < namesEnd) {
            EXPECT_THROW(AssetsHelper::ReadBufferObject<StreamBundlesData>(prefix), std::out_of_range) << n;
        } else {
            const StreamBundlesData back = AssetsHelper::ReadBufferObject<StreamBundlesData>(prefix);
            EXPECT_EQ(back.fileNames, s.fileNames) << n;
            EXPECT_FALSE(back.version.has_value()) << n;
        }
    }
}

}  // namespace
