#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetsHelper.h"
#include "assets/AssetsSetting.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "tests/assets/AssetDataFixture.h"
#include "tests/common/TempFolder.h"

using namespace LumoAsset;

namespace {

using AssetsHelperTest = AssetDataTesting::PackageTest;

// Overrides nothing, so each value read through it is the base class's default.
struct DefaultSetting : AssetsSetting {};

// Replaces the base address alone; the joining of the parts stays the inherited one. The test only
// compares strings and sends no request.
struct BaseSetting : AssetsSetting {
    std::string GetBaseUrl() override { return "http://127.0.0.1:9"; }
};

// Remembers the platform on construction and puts it back on destruction, however the scope is
// left. It has to be created before the first change, or it would save the changed value.
class PlatformGuard {
public:
    PlatformGuard() : saved_(Engine::Application::platform()) {}
    ~PlatformGuard() { Engine::Application::platform(saved_); }

private:
    std::string saved_;
};

// Sizes round up to a power of two, with 32 as the least: 0 gives 32 and 33 gives 64. A caller
// therefore gets more bytes than it asked for and must keep its own length.
TEST_F(AssetsHelperTest, ByteArraysArePowersOfTwoAndReused) {
    EXPECT_EQ(AssetsHelper::AllocateByteArray(0).size(), 32u);
    EXPECT_EQ(AssetsHelper::AllocateByteArray(32).size(), 32u);
    EXPECT_EQ(AssetsHelper::AllocateByteArray(33).size(), 64u);

    std::vector<uint8_t> a = AssetsHelper::AllocateByteArray(64);
    // A mark that must be gone when the array comes back from the pool.
    a[5] = 9;
    const uint8_t* storage = a.data();
    AssetsHelper::RecycleByteArray(std::move(a));
    // 40 rounds up to 64, which is the size just recycled, so the same storage returns, zeroed
    // over its full length.
    std::vector<uint8_t> b = AssetsHelper::AllocateByteArray(40);
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b, std::vector<uint8_t>(64, 0));

    // 100 is not a power of two, so this array is not handed out again: the next request for 100
    // gets a different one of 128.
    std::vector<uint8_t> odd(100, 1);
    const uint8_t* oddStorage = odd.data();
    AssetsHelper::RecycleByteArray(std::move(odd));
    std::vector<uint8_t> c = AssetsHelper::AllocateByteArray(100);
    EXPECT_EQ(c.size(), 128u);
    EXPECT_NE(c.data(), oddStorage);
}

TEST_F(AssetsHelperTest, ActionQueuesAreReused) {
    ActionQueue* q = AssetsHelper::AllocateActionQueue();
    // Taken while the first is still out, so it has to be another object; only a recycled queue
    // may be handed out twice.
    ActionQueue* other = AssetsHelper::AllocateActionQueue();
    EXPECT_NE(q, other);
    AssetsHelper::RecycleActionQueue(q);
    EXPECT_EQ(AssetsHelper::AllocateActionQueue(), q);
}

TEST_F(AssetsHelperTest, AddressesAndBuildTarget) {
    PlatformGuard guard;
    DefaultSetting defaults;
    Engine::Application::platform("Android");
    EXPECT_EQ(AssetsHelper::buildTarget(), "Android");
    // The default base address adds nothing, which leaves the path with a leading slash.
    EXPECT_EQ(defaults.GetUrlByBundleName(AssetsHelper::buildTarget(), "1.0", "a"), "/Android/1.0/a");
    // Without a version its segment is dropped together with its slash.
    EXPECT_EQ(defaults.GetUrlByBundleName(AssetsHelper::buildTarget(), "remoteversion.buffer"),
              "/Android/remoteversion.buffer");
    BaseSetting based;
    EXPECT_EQ(based.GetUrlByBundleName("iOS", "2", "b.bundle"), "http://127.0.0.1:9/iOS/2/b.bundle");

    for (const char* known : {"OSX", "Windows", "iOS", "WebGL"}) {
        Engine::Application::platform(known);
        EXPECT_EQ(AssetsHelper::buildTarget(), known);
    }
    // A platform with no build target gives an empty string and no error. The address keeps the
    // slash of the empty segment, hence the double slash at its start.
    Engine::Application::platform("Linux");
    EXPECT_EQ(AssetsHelper::buildTarget(), "");
    EXPECT_EQ(defaults.GetUrlByBundleName(AssetsHelper::buildTarget(), "1.0", "a"), "//1.0/a");
    EXPECT_EQ(AssetsHelper::StreamBundlePath(), Engine::Application::streamingAssetsPath() + "/");
}

TEST_F(AssetsHelperTest, SettingDefaults) {
    DefaultSetting s;
    EXPECT_FALSE(s.CheckVersionByVersionCollection());
    EXPECT_FALSE(s.GetCachesDownloadedBundles());
    EXPECT_TRUE(s.GetSaveBytesWhenPlaying());
    EXPECT_TRUE(s.GetBundleAlwaysFromWebRequest());
    EXPECT_EQ(s.GetWebRequestRetryCount(), 3);
    EXPECT_EQ(s.GetWebRequestTimeout(), 30);
    EXPECT_EQ(s.GetWebRequestCountAtSameTime(), 30);
    EXPECT_TRUE(s.NeedCopyStreamBundles());
    EXPECT_EQ(s.GetStreamingFileUrl("a/b"), "a/b");
    EXPECT_FALSE(s.GetFuzzySearch());
    EXPECT_EQ(s.GetFileNameSearchType(), FileNameSearchType::FileName);
    // The largest value leaves loading with no practical time limit per update.
    EXPECT_EQ(s.GetLoadingMaxTimeSlice(), INT64_MAX);
    EXPECT_TRUE(s.GetAutoUnloadBundle());
    // No asset life by default, so users of this value must expect null.
    EXPECT_EQ(s.GetAssetLife(), nullptr);
}

TEST_F(AssetsHelperTest, LogSwitches) {
    // Has to exist before the first log call, as the whole list of captured lines is compared.
    Engine::ConsoleCapture console;
    AssetsHelper::Log("i");
    AssetsHelper::LogWarning("w");
    // The text is not treated as a format, so the braces come out unchanged.
    AssetsHelper::LogError("x {0}");  // written as it stands
    AssetsHelper::log_Enable = AssetsHelper::warn_Enable = AssetsHelper::err_Enable = false;
    AssetsHelper::Log("i2");
    AssetsHelper::LogWarning("w2");
    AssetsHelper::LogError("e2");
    const std::vector<Engine::ConsoleLine> expected = {
        {Engine::ConsoleChannel::Info, "Assets : i"},
        {Engine::ConsoleChannel::Warning, "Assets : w"},
        {Engine::ConsoleChannel::Error, "Assets : x {0}"},
    };
    // Equality of the full list also shows that the three calls made after the switches went off
    // wrote nothing.
    EXPECT_EQ(console.Lines(), expected);
}

TEST_F(AssetsHelperTest, Hashes) {
    EXPECT_EQ(AssetsHelper::GetStringHash(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The MD5 digest in lower-case hex; the file with the same three bytes below must give the
    // same text.
    EXPECT_EQ(AssetsHelper::GetStringHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    Testing::TempFolder dir;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is hashed.
    std::ofstream(dir / "f", std::ios::binary) << "abc";
    EXPECT_EQ(AssetsHelper::GetFileHash((dir / "f").string()), "900150983cd24fb0d6963f7d28e17f72");
    // A file that can't be read yields an empty string, not an exception.
    EXPECT_EQ(AssetsHelper::GetFileHash((dir / "missing").string()), "");
}

TEST_F(AssetsHelperTest, PathHelpers) {
    EXPECT_EQ(AssetsHelper::ToRegularPath("a\\b/c"), "a/b/c");
    EXPECT_EQ(AssetsHelper::GetFileName("a/b/c.tar.gz"), "c.tar.gz");
    // Only the last extension is cut off.
    EXPECT_EQ(AssetsHelper::GetFileNameWithoutExtension("a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(AssetsHelper::GetFileNameWithoutExtension("noext"), "noext");
    EXPECT_EQ(AssetsHelper::GetDirectoryName("a/b/c"), "a/b");
    EXPECT_EQ(AssetsHelper::GetDirectoryName("c"), "");
    EXPECT_EQ(AssetsHelper::GetManifestFileName("base"), "manifest_base.buffer");

    EXPECT_EQ(AssetsHelper::CombinePath("/data/DLC", "sub/x.bundle"), "/data/DLC/sub/x.bundle");
    // Refused with nullopt: a rooted path, steps to a parent, a backslash, an empty path and an
    // empty segment.
    for (const char* unsafe : {"/etc/passwd", "../x", "a/../../x", "a\\x", "", "a//b"})
        EXPECT_EQ(AssetsHelper::CombinePath("/data/DLC", unsafe), std::nullopt) << unsafe;
    // The explicit length carries the zero byte into the view; built from the bare literal, the
    // view would end after "a" and the case would not be tested.
    EXPECT_EQ(AssetsHelper::CombinePath("/data/DLC", std::string_view("a\0b", 3)), std::nullopt);
}

TEST_F(AssetsHelperTest, FileHelpers) {
    Testing::TempFolder dir;
    const std::string nested = (dir / "x" / "y").string();
    EXPECT_EQ(AssetsHelper::CreateDirectory(nested), nested);
    EXPECT_EQ(AssetsHelper::CreateDirectory(nested), nested);  // already there
    std::ofstream(dir / "x" / "y" / "f", std::ios::binary) << "12345";
    std::ofstream(dir / "top", std::ios::binary) << "1";

    EXPECT_TRUE(AssetsHelper::ExistsFile((dir / "top").string()));
    EXPECT_FALSE(AssetsHelper::ExistsFile(nested));
    EXPECT_EQ(AssetsHelper::GetFileLength((dir / "x" / "y" / "f").string()), 5);
    EXPECT_EQ(AssetsHelper::GetFileLength((dir / "missing").string()), 0);

    std::vector<std::string> files = AssetsHelper::GetDirectoryFiles(dir.str());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir.str() + "/top", dir.str() + "/x/y/f"}));
    EXPECT_THROW(AssetsHelper::GetDirectoryFiles((dir / "missing").string()), std::filesystem::filesystem_error);
    try {
        AssetsHelper::CreateDirectory((dir / "top").string());
        ADD_FAILURE() << "a folder made where a file is";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), ("Not a directory: " + (dir / "top").string()).c_str());
    }
}

// A request for the base type is narrowed by the manifest's type, except for a texture, which
// stays "Object". A request for a specific type is kept even when the two disagree, as with
// "AudioClip" on a sprite.
TEST_F(AssetsHelperTest, PlatformTypesForTheBaseType) {
    EXPECT_EQ(AssetsHelper::GetAssetType(AssetType::Texture, "Object"), "Object");
    EXPECT_EQ(AssetsHelper::GetAssetType(AssetType::Sprite, "Object"), "Sprite");
    EXPECT_EQ(AssetsHelper::GetAssetType(AssetType::TextFile, "Object"), "TextAsset");
    EXPECT_EQ(AssetsHelper::GetAssetType(AssetType::Node, "Object"), "Template");
    EXPECT_EQ(AssetsHelper::GetAssetType(AssetType::Sprite, "AudioClip"), "AudioClip");
}

}  // namespace
