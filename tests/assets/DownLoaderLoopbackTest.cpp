// The download system over real libcurl against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "assets/DownLoaderSystem.h"
#include "tests/assets/DownloadFixture.h"
#include "tests/common/LoopbackServer.h"

namespace {

using namespace LumoAsset;
using namespace DownloadTesting;

class DownLoaderLoopbackTest : public DownloadTest {
protected:
    // The server's address becomes the base before Install(), so these downloads travel over a
    // real connection.
    void SetUp() override {
        DownloadTest::SetUp();
        setting->base = server.Url("");
        Install();
    }
    bool AllDone(const std::vector<std::shared_ptr<BytesDownLoader>>& downs) {
        for (const auto& d : downs)
            if (!d->isDone()) return false;
        return true;
    }

    ::EngineTest::LoopbackServer server;
};

TEST_F(DownLoaderLoopbackTest, ThirtyRunAtOnceAndTheOldestWaitingStartsNext) {
    ASSERT_TRUE(server.running());
    std::vector<std::shared_ptr<BytesDownLoader>> downs;
    // Held responses keep all 30 requests open, so no slot comes free until the test releases one.
    for (int i = 0; i < 30; ++i) {
        server.Hold("/h" + std::to_string(i), "held " + std::to_string(i));
        downs.push_back(AssetsInternal::DownloadBytes(server.Url("/h" + std::to_string(i))));
    }
    server.Hold("/late1", "first waiting");
    server.Hold("/late2", "second waiting");
    auto late1 = AssetsInternal::DownloadBytes(server.Url("/late1"));
    auto late2 = AssetsInternal::DownloadBytes(server.Url("/late2"));
    // Checked before any frame runs: a request takes its slot or joins the queue as soon as it is
    // made.
    EXPECT_EQ(DownLoaderSystem::count(), 30);
    EXPECT_EQ(DownLoaderSystem::waiting(), 2u);

    auto held = [&] {
        int n = 0;
        for (int i = 0; i < 30; ++i) n += server.Held("/h" + std::to_string(i));
        return n;
    };
    // Waits until the server holds all 30, which proves that they are open at the same time and
    // not merely counted.
    ASSERT_TRUE(RunUntil([&] { return held() == 30; }));
    // Leaves time for a waiting request to start too early, which the hit counts would show.
    RunFrames(20);
    EXPECT_EQ(server.Hits("/late1"), 0);
    EXPECT_EQ(server.Hits("/late2"), 0);

    // Frees exactly one slot. late1 was queued before late2 and must take it, which brings the
    // count back from 29 to 30.
    server.Release("/h7");
    ASSERT_TRUE(RunUntil([&] { return downs[7]->isDone(); }));
    ASSERT_TRUE(RunUntil([&] { return server.Held("/late1") == 1; }));
    RunFrames(10);
    EXPECT_EQ(server.Hits("/late2"), 0);
    EXPECT_EQ(DownLoaderSystem::count(), 30);

    for (int i = 0; i < 30; ++i) server.Release("/h" + std::to_string(i));
    server.Release("/late1");
    server.Release("/late2");
    downs.push_back(late1);
    downs.push_back(late2);
    ASSERT_TRUE(RunUntil([&] { return AllDone(downs); }));
    for (const auto& d : downs) EXPECT_FALSE(d->isErr()) << d->error();
    EXPECT_EQ(std::string(late2->data.begin(), late2->data.end()), "second waiting");
    EXPECT_EQ(DownLoaderSystem::count(), 0);
}

TEST_F(DownLoaderLoopbackTest, ADroppedConnectionIsResentThreeTimes) {
    server.Drop("/drop");
    auto down = AssetsInternal::DownloadBytes(server.Url("/drop"));
    ASSERT_TRUE(RunUntil([&] { return down->isDone(); }));
    // One first attempt plus three more make four hits.
    EXPECT_EQ(server.Hits("/drop"), 4);
    ASSERT_TRUE(down->isErr());
    const std::string suffix = ":" + server.Url("/drop");
    EXPECT_TRUE(down->error().ends_with(suffix)) << down->error();
    // Being longer than the suffix means that a reason stands before the address.
    EXPECT_GT(down->error().size(), suffix.size());
}

TEST_F(DownLoaderLoopbackTest, AHangingRequestEndsAtTheTimeOut) {
    setting->timeout = 1;
    // With retries, each attempt would wait for its own time-out, and both the duration and the
    // hit count would be higher.
    setting->retry = 0;
    server.Hang("/hang");
    const auto start = std::chrono::steady_clock::now();
    auto down = AssetsInternal::DownloadBytes(server.Url("/hang"));
    ASSERT_TRUE(RunUntil([&] { return down->isDone(); }));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound sits a little under the one-second limit to allow for timer slack; the upper
    // one shows that the request did not simply hang on.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(down->isErr());
    EXPECT_EQ(server.Hits("/hang"), 1);
}

TEST_F(DownLoaderLoopbackTest, AHundredRequestsForOneAddressReachTheServerOnce) {
    const std::string body = Payload(50000);
    server.Serve("/one", body);
    std::vector<std::shared_ptr<BytesDownLoader>> downs;
    for (int i = 0; i < 100; ++i) downs.push_back(AssetsInternal::DownloadBytes(server.Url("/one")));
    // These are the same object and not equal copies: a request for an address already known
    // returns the existing downloader.
    for (const auto& d : downs) EXPECT_EQ(d, downs[0]);
    ASSERT_TRUE(RunUntil([&] { return AllDone(downs); }));
    EXPECT_EQ(std::string(downs[0]->data.begin(), downs[0]->data.end()), body);
    // This holds after completion too, so a later caller gets the finished data without another
    // request.
    EXPECT_EQ(AssetsInternal::DownloadBytes(server.Url("/one")), downs[0]);
    RunFrames(5);
    EXPECT_EQ(server.Hits("/one"), 1);
}

TEST_F(DownLoaderLoopbackTest, AFileThatCannotBeWrittenIsAnError) {
    server.Serve("/f", "file body");
    // The temporary stream closes at the end of the statement, so a regular file is in place where
    // the first download needs a folder.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    // Both downloads use one address but different targets, and the failure of one must not affect
    // the other.
    auto blocked = AssetsInternal::DownLoadFile(server.Url("/f"), (dir / "blocker" / "x").string());
    auto written = AssetsInternal::DownLoadFile(server.Url("/f"), (dir / "out" / "x").string());
    ASSERT_TRUE(RunUntil([&] { return blocked->isDone() && written->isDone(); }));
    EXPECT_TRUE(blocked->isErr());
    EXPECT_TRUE(blocked->error().ends_with(":" + server.Url("/f"))) << blocked->error();
    EXPECT_FALSE(written->isErr()) << written->error();
    // The test never creates the out folder, so the download has to make it.
    std::ifstream in(dir / "out" / "x");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file body");
}

}  // namespace
