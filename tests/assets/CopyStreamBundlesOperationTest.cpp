// The packaged-bundle copy over our packer's packaged layout, read through file addresses: when
// it copies (no local list, another version, a broken local list), what it writes, how the
// ".bytes" names map to local paths, and what a missing file or a broken packaged list leaves.
#include <gtest/gtest.h>

#include "assets/CopyStreamBundlesOperation.h"
#include "tests/assets/RegistryFixture.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;

// The local names of the packaged files of kContent.
const std::vector<std::string> kCopied = {"shared", "ui", "more", "code", "manifest_base.buffer", "extra",
                                          "manifest_extra.buffer", "localversion.buffer"};

class CopyStreamBundlesTest : public RegistryTest {
protected:
    // Makes the packaged folder stand for the platform's streaming assets, which is where the copy
    // takes its source files from.
    void SetUp() override {
        RegistryTest::SetUp();
        Engine::Application::streamingAssetsPath(packaged.str());
        AssetsInternal::SetAssetsSetting(setting);
    }
    // Returns the operation whether it failed or not, so each test judges isErr() itself.
    std::shared_ptr<Operation> Run() {
        auto op = Assets::CopyToSandBox();
        EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
        DownLoader::ClearQueue();  // the next run reads the lists afresh
        return op;
    }
    std::string Packaged(const std::string& name) const { return packaged.str() + "/Android/" + name; }
    std::string Local(const std::string& name) const { return LocalDir() + "/" + name; }
    // The list keeps its ".bytes" in the local folder, unlike the files it names.
    std::string LocalList() const { return Local("StreamBundleList.buffer.bytes"); }
    // The span points into the local string, so decoding has to happen before this function
    // returns.
    static StreamBundlesData List(const std::string& file) {
        const std::string bytes = ReadText(file);
        return AssetsHelper::ReadBufferObject<StreamBundlesData>(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // A version of nullopt writes a list without one, which is not the same case as a version that
    // differs.
    static void WriteList(const std::string& file, std::vector<std::string> names, std::optional<std::string> version) {
        StreamBundlesData list;
        list.fileNames = std::move(names);
        list.version = std::move(version);
        BufferWriter w = AssetsHelper::WriteBufferObject(list);
        // length() bounds the text, so only the written part of the buffer reaches the file.
        Put(file, std::string_view(reinterpret_cast<const char*>(w.data().data()), size_t(w.length())));
    }
    void ExpectAllCopied() {
        for (const std::string& name : kCopied)
            EXPECT_EQ(ReadText(Local(name)), ReadText(Packaged(name + ".bytes"))) << name;
    }
};

TEST_F(CopyStreamBundlesTest, CopyOffIsDoneAtOnceAndWritesNothing) {
    class Off : public TestSetting {
        bool NeedCopyStreamBundles() override { return false; }
    };
    AssetsInternal::SetAssetsSetting(std::make_shared<Off>());
    auto op = Assets::CopyToSandBox();
    // Checked without stepping a frame: with copying off, the operation is already complete when
    // it is returned.
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->isErr());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(fs::is_empty(LocalDir()));
}

TEST_F(CopyStreamBundlesTest, CopiesWhenTheLocalListIsMissingOrOfAnotherVersion) {
    struct Case {
        const char* what;
        std::function<void()> before;
        bool copies;
    };
    // The order matters. The first case copies and leaves a local list of version 1.0.0, and that
    // list is what makes the second case find the same version.
    const std::vector<Case> cases = {
        {"no local list", [] {}, true},
        {"same version", [] {}, false},
        {"another version", [this] { WriteList(LocalList(), {}, "0.9.0"); }, true},
        {"a local list that does not decode", [this] { Put(LocalList(), "\x05"); }, true},
        {"a local list without a version", [this] { WriteList(LocalList(), {}, std::nullopt); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // The copy decision looks at the list and not at the files: with the same version, this
        // one stays missing.
        fs::remove(Local("more"));  // a copy brings it back
        auto op = Run();
        EXPECT_FALSE(op->isErr()) << op->error();
        EXPECT_EQ(fs::exists(Local("more")), c.copies);
        if (c.copies) ExpectAllCopied();
        // Holds with or without a copy, so each case hands the next one a valid local list.
        EXPECT_EQ(ReadText(LocalList()), ReadText(Packaged("StreamBundleList.buffer.bytes")));
        EXPECT_EQ(List(LocalList()).version, "1.0.0");
    }
}

// ".bytes" leaves the packaged names only: the local folder's own path keeps it.
TEST_F(CopyStreamBundlesTest, BytesLeavesThePackagedNamesOnly) {
    Testing::TempFolder src{"copy-src"};
    // The folder name contains ".bytes" on purpose: stripping it from the full path instead of the
    // packaged name would send the files to another folder.
    const std::string dest = persistent.str() + "/Local.bytes/DLC";
    Put(src.path() / "a.bundle.bytes", "A");
    Put(src.path() / "x.bytes/b.bundle.bytes", "B");
    // In "x.bytes/b.bundle.bytes" both occurrences go, the one in the folder part too, which gives
    // x/b.bundle.
    WriteList(src.str() + "/StreamBundleList.buffer.bytes", {"a.bundle.bytes", "x.bytes/b.bundle.bytes"}, "1");
    auto op = CopyStreamBundlesOperation::Start(src.str(), dest);
    ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
    EXPECT_FALSE(op->isErr()) << op->error();
    EXPECT_EQ(ReadText(dest + "/a.bundle"), "A");
    EXPECT_EQ(ReadText(dest + "/x/b.bundle"), "B");
    EXPECT_EQ(List(dest + "/StreamBundleList.buffer.bytes").fileNames.size(), 2u);
}

TEST_F(CopyStreamBundlesTest, AFailedCopyWritesNoListAndTheNextRunCopiesAgain) {
    const std::string kept = persistent.str() + "/more.kept";
    // Moves one packaged file away while the list still names it, so exactly that copy fails.
    fs::rename(Packaged("more.bytes"), kept);
    auto op = Run();
    EXPECT_TRUE(op->isErr());
    EXPECT_NE(op->error().find("more.bytes"), std::string::npos) << op->error();
    EXPECT_EQ(ReadText(Local("shared")), ReadText(Packaged("shared.bytes")));  // the others went on
    // The local list marks a complete copy. Were it written after a failure, the next run would
    // find the same version and never fetch the missing file.
    EXPECT_FALSE(fs::exists(LocalList()));

    fs::rename(kept, Packaged("more.bytes"));
    op = Run();
    EXPECT_FALSE(op->isErr()) << op->error();
    ExpectAllCopied();
    EXPECT_TRUE(fs::exists(LocalList()));
}

// A name that would leave the local folder is refused at once; the others are copied.
TEST_F(CopyStreamBundlesTest, ARefusedNameIsAnError) {
    // The good name comes first and the bad one second; the refusal fails the operation but does
    // not stop the copy of shared.
    WriteList(Packaged("StreamBundleList.buffer.bytes"), {"shared.bytes", "../evil.bytes"}, "1.0.0");
    auto op = Run();
    EXPECT_EQ(op->error(), "Bad file name: ../evil.bytes");
    EXPECT_TRUE(fs::exists(Local("shared")));
    EXPECT_FALSE(fs::exists(persistent.str() + "/evil"));
    // As with a failed copy, the missing list makes the next run try again.
    EXPECT_FALSE(fs::exists(LocalList()));
}

TEST_F(CopyStreamBundlesTest, PackagedListMissingBrokenOrEmpty) {
    struct Case {
        const char* what;
        std::function<void()> make;
        // Every string ends with "", so for the row without an error it is the isErr() check that
        // decides.
        std::string errorEnd;  // "" for no error
        bool written;
    };
    const std::string file = Packaged("StreamBundleList.buffer.bytes");
    // Each step changes the same packaged list, and the later ones write it anew after the first
    // has removed it.
    const std::vector<Case> cases = {
        {"missing", [&] { fs::remove(file); }, ":" + file, false},
        {"does not decode", [&] { Put(file, "\x09\x00"); }, "StreamBundleList broken:" + file, false},
        {"without files", [&] { WriteList(file, {}, "2.0.0"); }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a local list a copy is due, and a list found afterwards must come from this run.
        fs::remove(LocalList());
        c.make();
        auto op = Run();
        EXPECT_EQ(op->isErr(), !c.errorEnd.empty()) << op->error();
        EXPECT_TRUE(op->error().ends_with(c.errorEnd)) << op->error();
        // A list that names no files is still a successful copy, so it is written and its version
        // is kept.
        EXPECT_EQ(fs::exists(LocalList()), c.written);
        EXPECT_FALSE(fs::exists(Local("shared")));
    }
}

}  // namespace
