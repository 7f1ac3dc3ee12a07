/*
 * Checks reading and writing of files through AssetsHelper, whose operations move data in chunks
 * of 1 MiB. The first chunk moves inside the call, so small files are done when it returns, while
 * larger asynchronous ones go on as frames are stepped. Put and Get reach the disk with plain
 * streams, which keeps the expected contents independent of the code under test. Tests work in a
 * temporary folder of their own, but the loop that advances the operations is shared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "assets/AssetsHelper.h"
#include "assets/FileOperations.h"
#include "assets/VersionData.h"
#include "tests/assets/AssetDataFixture.h"
#include "tests/common/TempFolder.h"

using namespace LumoAsset;
using Testing::StepFrame;

namespace {

using FileOperations = AssetDataTesting::AssetDataTest;

// The tests rely on this being the chunk size: 3 MiB must show progress of 1/3 and 2/3 before it
// is done.
constexpr size_t MiB = 1048576;

// Equal sizes give equal bytes, so a test can rebuild the expected content instead of keeping it.
// The shifted term adds one every 2048 bytes, without which the values would repeat every 256:
// byte 256 is 0 like byte 0, but byte 2048 is 1.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + (i >> 11));
    return v;
}

// Existing content is truncated, and the temporary stream closes at the end of the statement, so
// the bytes can be read back at once.
void Put(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so tests that must tell missing from empty
// ask the file system.
std::vector<uint8_t> Get(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Steps frames until done, recording the progress seen before each step.
template <class Op>
std::vector<float> RunToCompletion(const std::shared_ptr<Op>& op, int maxFrames = 20) {
    std::vector<float> seen;
    for (int i = 0; i < maxFrames && !op->isDone(); ++i) {
        // A value that holds for several frames is stored once, so the result lists the steps of
        // progress and not the number of frames.
        if (seen.empty() || seen.back() != op->progress()) seen.push_back(op->progress());
        StepFrame();
    }
    // Running out of frames is not reported, so callers check isDone themselves. The final
    // progress is not in the list either, as the loop ends once the operation is done.
    return seen;
}

TEST_F(FileOperations, AsyncReadMovesOneChunkPerWait) {
    Testing::TempFolder dir;
    const std::vector<uint8_t> content = Pattern(3 * MiB);
    Put(dir / "big", content);

    auto op = AssetsHelper::ReadFile((dir / "big").string(), true);
    EXPECT_FALSE(op->isDone());
    const std::vector<float> seen = RunToCompletion(op);
    ASSERT_TRUE(op->isDone());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 1.f / 3);
    EXPECT_FLOAT_EQ(seen[1], 2.f / 3);
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_FALSE(op->isErr());
    EXPECT_EQ(op->bytes, content);
}

TEST_F(FileOperations, ReadsThatFitOneChunkAreDoneAtOnce) {
    Testing::TempFolder dir;
    struct Case {
        const char* name;
        size_t size;
        bool async;
        // A finished read can still report 0, as the empty and the synchronous case do, so only
        // isDone tells the end.
        float progress;
    };
    const Case cases[] = {
        {"async, exactly one chunk", MiB, true, 1.f},
        {"async, empty", 0, true, 0.f},
        {"sync, three chunks", 3 * MiB, false, 0.f},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> content = Pattern(c.size);
        Put(dir / "f", content);
        auto op = AssetsHelper::ReadFile((dir / "f").string(), c.async);
        EXPECT_TRUE(op->isDone()) << c.name;
        EXPECT_EQ(op->progress(), c.progress) << c.name;
        EXPECT_EQ(op->bytes, content) << c.name;
    }
}

TEST_F(FileOperations, ARefusedReadCompletesWithAnError) {
    Testing::TempFolder dir;
    for (bool async : {false, true}) {
        auto op = AssetsHelper::ReadFile((dir / "missing").string(), async);
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->isErr());
        // A failed read offers no bytes, in both modes, and ends within the call.
        EXPECT_TRUE(op->bytes.empty());
    }
}

TEST_F(FileOperations, WriteReplacesTheWholeFile) {
    Testing::TempFolder dir;
    Put(dir / "f", Pattern(20));
    const std::vector<uint8_t> ten = Pattern(30);
    // Offset 5 and length 10 select bytes 5 to 14 of the thirty.
    auto op = AssetsHelper::WriteFile(ten, (dir / "f").string(), 5, 10);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->isErr());
    // The old file had 20 bytes, so a write that did not truncate would leave a tail and fail this
    // comparison.
    EXPECT_EQ(Get(dir / "f"), std::vector<uint8_t>(ten.begin() + 5, ten.begin() + 15));

    auto empty = AssetsHelper::WriteFile(std::span<const uint8_t>(), (dir / "new").string(), 0, 0);
    EXPECT_TRUE(empty->isDone());
    EXPECT_EQ(empty->progress(), 1.f);
    EXPECT_TRUE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new"), 0u);

    // The range would end at 35, past the 30 bytes given, and is refused before a file is created.
    auto outside = AssetsHelper::WriteFile(ten, (dir / "g").string(), 25, 10);
    EXPECT_TRUE(outside->isDone());
    EXPECT_TRUE(outside->isErr());
    EXPECT_FALSE(std::filesystem::exists(dir / "g"));
}

TEST_F(FileOperations, ChunkedWriteAppearsOnlyWhenComplete) {
    Testing::TempFolder dir;
    const std::vector<uint8_t> old = Pattern(100);
    Put(dir / "f", old);
    const std::vector<uint8_t> content = Pattern(3 * MiB);

    auto op = AssetsHelper::WriteFile(content, (dir / "f").string(), 0, int64_t(content.size()));
    EXPECT_FLOAT_EQ(op->progress(), 1.f / 3);
    StepFrame();
    StepFrame();
    // Two frames bring in the second chunk but not the third, which leaves the write unfinished
    // for the next check.
    EXPECT_FLOAT_EQ(op->progress(), 2.f / 3);
    EXPECT_EQ(Get(dir / "f"), old);  // a write stopped here leaves the old file

    RunToCompletion(op);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->isErr());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_EQ(Get(dir / "f"), content);
    EXPECT_EQ(AssetsHelper::GetDirectoryFiles(dir.str()).size(), 1u);  // no temporary left behind
}

TEST_F(FileOperations, AnAbandonedWriteLeavesNoTrace) {
    Testing::TempFolder dir;
    Put(dir / "f", Pattern(10));
    {
        auto op = AssetsHelper::WriteFile(Pattern(2 * MiB), (dir / "f").string());
        // The write must still be pending when its handle goes: one chunk was written in the call,
        // and this frame does not complete the second.
        StepFrame();
    }
    // The loop goes away with the frames that would have finished it.
    Engine::Host::Reset();
    Operation::ResetShared();
    EXPECT_EQ(Get(dir / "f"), Pattern(10));
    // The list must hold the target alone, so a leftover temporary file would show. The expected
    // path is converted first because the listing returns paths in that form.
    EXPECT_EQ(AssetsHelper::GetDirectoryFiles(dir.str()), std::vector<std::string>{AssetsHelper::ToRegularPath((dir / "f").string())});
}

TEST_F(FileOperations, ADroppedWriteStillFinishes) {
    Testing::TempFolder dir;
    // The returned handle is dropped at once, so the write can finish only if something else keeps
    // the operation alive across the frames.
    AssetsHelper::WriteFile(Pattern(2 * MiB), (dir / "f").string());
    for (int i = 0; i < 4; ++i) StepFrame();
    EXPECT_EQ(Get(dir / "f"), Pattern(2 * MiB));
}

TEST_F(FileOperations, WriteIntoAMissingFolderFails) {
    Testing::TempFolder dir;
    // The folder is not created on demand, and the failure is known when the call returns.
    auto op = AssetsHelper::WriteFile(Pattern(4), (dir / "no" / "f").string());
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->isErr());
}

TEST_F(FileOperations, RecordsRoundTripThroughFiles) {
    Testing::TempFolder dir;
    VersionData v;
    v.version = "3.1";
    v.pkgs.resize(1);
    v.pkgs[0].name = "base";
    const std::string path = (dir / "localversion.buffer").string();
    auto op = AssetsHelper::WriteBufferObject(v, path);
    ASSERT_TRUE(op->isDone());
    // The file must hold exactly what the in-memory form of the same record gives, so both ways of
    // writing stay interchangeable.
    EXPECT_EQ(Get(path), AssetDataTesting::Written(AssetsHelper::WriteBufferObject(v)));
    auto read = AssetsHelper::ReadFile(path, false);
    const VersionData back = AssetsHelper::ReadBufferObject<VersionData>(read->bytes);
    EXPECT_EQ(back.version, "3.1");
    EXPECT_EQ(back.pkgs.at(0).name, "base");
}

}  // namespace
