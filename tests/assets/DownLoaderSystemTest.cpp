// The download system's rules, frame by frame, over a scripted web backend.
#include <gtest/gtest.h>

#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "assets/DownLoaderSystem.h"
#include "engine/core/Console.h"
#include "tests/assets/DownloadFixture.h"

namespace {

using namespace LumoAsset;
using namespace DownloadTesting;
using Testing::StepFrame;
using Testing::StepFrames;

// Drives the download system frame by frame against a scripted backend, so that each test decides
// when and how a request ends. A test asks for a download, steps a frame to get its request sent,
// answers the recorded Call and steps again to let the download see the answer. A Call is shared
// between the backend's list and its request, so its flags stay readable after the request is
// destroyed. The cap on running downloads and the backend are state of the whole system, which
// SetUp sets anew before a test begins.
class DownLoaderSystemTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        DownLoaderSystem::SetBackend(&web);
        DownLoader::RequestCountAtSameTime = 30;
    }
    // With the default of no retries one failure ends the download, so a test that wants a re-send
    // must pass a count.
    std::shared_ptr<BytesDownLoader> Bytes(const std::string& url, int32_t retry = 0) {
        return DownLoaderSystem::Bytes(url, 30, retry);
    }

    FakeBackend web;
};

TEST_F(DownLoaderSystemTest, OneAddressSharesOneDownloadAndReusesItsBytes) {
    auto first = Bytes("a");
    auto second = Bytes("a");
    EXPECT_EQ(first, second);
    EXPECT_TRUE(web.calls.empty());  // the request goes out on the next update

    StepFrame();
    ASSERT_EQ(web.Of("a").size(), 1u);
    EXPECT_TRUE(web.Last("a")->sent);
    EXPECT_EQ(web.Last("a")->timeout, 30);
    EXPECT_FALSE(first->isDone());
    // FakeRequest reports 0.25 until its call succeeds, so this value shows that progress is taken
    // from the request.
    EXPECT_FLOAT_EQ(first->progress(), 0.25f);

    web.Last("a")->Succeed("payload");
    StepFrame();
    ASSERT_TRUE(first->isDone());
    EXPECT_FALSE(first->isErr());
    EXPECT_EQ(std::string(first->data.begin(), first->data.end()), "payload");
    EXPECT_FALSE(web.Last("a")->alive);  // disposed once done

    auto third = Bytes("a");
    EXPECT_EQ(third, first);
    EXPECT_TRUE(third->isDone());
    // Idle frames give a wrong second request the chance to appear before the calls are counted.
    StepFrames(3);
    EXPECT_EQ(web.Of("a").size(), 1u);
    EXPECT_EQ(DownLoaderSystem::count(), 0);
}

TEST_F(DownLoaderSystemTest, AFailedDownloadIsReplacedByTheNextRequest) {
    auto failed = Bytes("a");
    StepFrame();
    web.Last("a")->Fail(Result::ProtocolError, "HTTP/1.1 404 Not Found");
    StepFrame();
    ASSERT_TRUE(failed->isDone());
    // The download's error is the request's message, a colon and the address.
    EXPECT_EQ(failed->error(), "HTTP/1.1 404 Not Found:a");

    auto fresh = Bytes("a");
    // Only a failed result is passed over here: the last line of the test shows that the
    // successful replacement is shared again.
    EXPECT_NE(fresh, failed);
    StepFrame();
    EXPECT_EQ(web.Of("a").size(), 2u);
    web.Last("a")->Succeed("ok");
    StepFrame();
    EXPECT_FALSE(fresh->isErr());
    EXPECT_EQ(Bytes("a"), fresh);
}

TEST_F(DownLoaderSystemTest, WithACapOfOneDownloadsRunInTheOrderMade) {
    DownLoader::RequestCountAtSameTime = 1;
    auto a = Bytes("a"), b = Bytes("b"), c = Bytes("c");
    // A slot is taken when the download is made, before any frame runs, so a counts as running and
    // b and c as waiting.
    EXPECT_EQ(DownLoaderSystem::count(), 1);
    EXPECT_EQ(DownLoaderSystem::waiting(), 2u);

    // While a is unanswered it keeps the only slot, however many frames pass.
    StepFrames(2);
    ASSERT_EQ(web.calls.size(), 1u);
    EXPECT_EQ(web.calls[0]->url, "a");

    web.Last("a")->Succeed();
    StepFrame();  // a ends and b takes its slot and sends in the same update
    EXPECT_TRUE(a->isDone());
    ASSERT_EQ(web.calls.size(), 2u);
    EXPECT_EQ(web.calls[1]->url, "b");
    EXPECT_TRUE(web.calls[1]->sent);

    web.Last("b")->Fail(Result::ConnectionError, "refused");  // fails for good: retry 0
    StepFrame();
    EXPECT_TRUE(b->isErr());
    ASSERT_EQ(web.calls.size(), 3u);
    EXPECT_EQ(web.calls[2]->url, "c");
    EXPECT_EQ(DownLoaderSystem::waiting(), 0u);
}

// A chain of downloads, each made by the completion of the one before (as the manifest loading
// does), sends each link in the update where the previous one ended.
TEST_F(DownLoaderSystemTest, ADownloadMadeByACompletionSendsInTheSameUpdate) {
    std::shared_ptr<BytesDownLoader> second, third;
    auto first = Bytes("first");
    // The callbacks run inside StepFrame and write to the locals above by reference, so those must
    // outlive the downloads' completions.
    first->AddCompleted([&](Operation&) {
        second = Bytes("second");
        second->AddCompleted([&](Operation&) { third = Bytes("third"); });
    });
    StepFrame();
    web.Last("first")->Succeed();
    StepFrame();
    ASSERT_NE(web.Last("second"), nullptr);
    EXPECT_TRUE(web.Last("second")->sent);
    // The second download was sent in this update but has no answer yet, so its own completion has
    // not run.
    EXPECT_EQ(third, nullptr);

    web.Last("second")->Succeed();
    StepFrame();
    ASSERT_NE(web.Last("third"), nullptr);
    EXPECT_TRUE(web.Last("third")->sent);
    EXPECT_EQ(web.calls.size(), 3u);
}

TEST_F(DownLoaderSystemTest, ConnectionAndProtocolErrorsAreResentOncePerUpdate) {
    for (Result kind : {Result::ConnectionError, Result::ProtocolError}) {
        const std::string url = kind == Result::ConnectionError ? "conn" : "proto";
        // Three retries allow four requests in all: the first and three re-sends.
        auto down = Bytes(url, 3);
        StepFrame();
        // A failed attempt takes two frames, one to drop the request and one to send the next. The
        // call is therefore held in a local, whose alive flag can be read after the drop.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            ASSERT_EQ(web.Of(url).size(), size_t(attempt));
            auto call = web.Last(url);
            EXPECT_TRUE(call->sent);
            call->Fail(kind, "boom");
            StepFrame();  // seen failed: dropped (or, the 4th time, the end)
            EXPECT_FALSE(call->alive);
            if (attempt < 4) {
                EXPECT_FALSE(down->isDone());
                StepFrame();  // the re-send
            }
        }
        ASSERT_TRUE(down->isDone()) << url;
        EXPECT_EQ(down->error(), "boom:" + url);
        // Two more frames would show a fifth request if the retry count were overrun.
        StepFrames(2);
        EXPECT_EQ(web.Of(url).size(), 4u);
    }
}

// Which results end a download with an error, and which are re-sent.
TEST_F(DownLoaderSystemTest, ResultKindsDecideErrorAndResend) {
    struct Case {
        const char* kind;
        Result result;
        bool error;
        size_t requests;  // with retry 1
    };
    const Case cases[] = {
        {"bytes", Result::Success, false, 1},
        {"bytes", Result::DataProcessingError, false, 1},
        {"bytes", Result::ConnectionError, true, 2},
        {"file", Result::Success, false, 1},
        {"file", Result::DataProcessingError, true, 1},  // a file that cannot be written is an error
        {"file", Result::ProtocolError, true, 2},
    };
    // Each case gets its own address, u0 to u5, because byte downloads of one address would share
    // a download and mix their request counts.
    int n = 0;
    for (const Case& c : cases) {
        const std::string url = "u" + std::to_string(n++);
        std::shared_ptr<DownLoader> down;
        if (std::string(c.kind) == "bytes") down = DownLoaderSystem::Bytes(url, 30, 1);
        else down = DownLoaderSystem::File(url, dir.str() + "/f", 30, 1);
        // The longest case needs four frames: send, see the failure, re-send, see the second
        // failure. The limit of six keeps a download that never ends from hanging the test.
        for (int i = 0; i < 6 && !down->isDone(); ++i) {
            StepFrame();
            // The alive and InProgress checks answer each request once. After a failure the last
            // call is still the dropped one for a frame, and it must not be answered again.
            if (auto call = web.Last(url); call && call->alive && call->result == Result::InProgress)
                call->Fail(c.result, "why");
        }
        ASSERT_TRUE(down->isDone()) << url;
        EXPECT_EQ(down->isErr(), c.error) << url;
        if (c.error) {
            EXPECT_EQ(down->error(), "why:" + url);
        }
        EXPECT_EQ(web.Of(url).size(), c.requests) << url;
    }
}

TEST_F(DownLoaderSystemTest, FileDownloadsAreNeverShared) {
    auto one = DownLoaderSystem::File("f", dir.str() + "/x", 30, 0);
    auto two = DownLoaderSystem::File("f", dir.str() + "/x", 30, 0);
    // Address and path are equal here, so nothing but the kind of download keeps the two apart.
    EXPECT_NE(one, two);
    StepFrame();
    ASSERT_EQ(web.Of("f").size(), 2u);
    EXPECT_EQ(web.calls[0]->path, dir.str() + "/x");
}

class BundleReuseTest : public DownLoaderSystemTest {
protected:
    // A loaded platform bundle for a fake answer.
    Engine::AssetBundle* Loaded(const std::string& name) {
        BuiltBundle b = BuildBundle(name, 0, "x");
        return Engine::AssetBundle::LoadFromMemory(b.plain);
    }
    std::shared_ptr<BundleDownLoader> Down(const std::string& url, uint32_t crc, bool cache = true) {
        // Only address, check value and cache flag vary between calls. The hash is constant, so it
        // cannot be what separates two downloads.
        return DownLoaderSystem::Bundle(url, cache, crc, Engine::Hash128::Parse(hash), {}, 30, 0);
    }
    const std::string hash = "00112233445566778899aabbccddeeff";
};

TEST_F(BundleReuseTest, SameArgumentsShareADownloadOthersMakeTheirOwn) {
    auto a = Down("b", 1);
    EXPECT_EQ(Down("b", 1), a);
    auto otherCrc = Down("b", 2);
    EXPECT_NE(otherCrc, a);
    // The check value is the same as for a, so the cache flag alone makes this a different
    // download.
    auto noCache = Down("b", 1, false);
    EXPECT_NE(noCache, a);
    EXPECT_EQ(Down("b", 2), otherCrc);  // the different one stayed

    StepFrame();
    auto calls = web.Of("b");
    // Five asks gave three requests, as two of them were answered with a download already there.
    ASSERT_EQ(calls.size(), 3u);
    // Stepped newest first: noCache, otherCrc, a.
    EXPECT_EQ(calls[0]->crc, 0u);  // no check value without the cache
    EXPECT_FALSE(calls[0]->cache);
    EXPECT_EQ(calls[1]->crc, 2u);
    EXPECT_EQ(calls[2]->crc, 1u);
    EXPECT_TRUE(calls[2]->cache);
}

TEST_F(BundleReuseTest, AnUnloadedBundleIsFetchedAgain) {
    auto a = Down("b", 1);
    StepFrame();
    // The bundle is put in place before the answer, since the download looks for it in the frame
    // where it sees success.
    web.Last("b")->bundle = Loaded("b");
    web.Last("b")->Succeed();
    StepFrame();
    ASSERT_TRUE(a->bundle);
    EXPECT_EQ(Down("b", 1), a);  // done with its bundle alive: reused

    // The download itself is still done without error, but its bundle is gone. Reusing it would
    // hand the caller a result with nothing to load from.
    a->bundle->Unload(true);
    auto again = Down("b", 1);
    EXPECT_NE(again, a);
    StepFrame();
    EXPECT_EQ(web.Of("b").size(), 2u);
}

TEST_F(BundleReuseTest, ABundleArrivingAfterEveryWaiterGaveUpIsUnloaded) {
    auto a = Down("b", 1);
    a->AddWaiter();
    StepFrame();
    // The only waiter leaves while the request is running, and the request still goes on to its
    // answer.
    a->GiveUp();
    web.Last("b")->bundle = Loaded("b");
    web.Last("b")->Succeed();
    StepFrame();
    EXPECT_TRUE(a->isDone());
    EXPECT_FALSE(a->bundle);
    // The download must also unload what it refuses to keep, or the bundle would stay loaded with
    // no owner.
    EXPECT_EQ(Engine::AssetBundle::FindLoaded("b"), nullptr);
}

TEST_F(DownLoaderSystemTest, ClearQueueAbortsAndCompletesWhatItDrops) {
    DownLoader::RequestCountAtSameTime = 1;
    auto running = Bytes("a");
    auto queued = Bytes("b");
    StepFrame();
    auto call = web.Last("a");
    int completions = 0;
    running->AddCompleted([&](Operation&) { ++completions; });
    queued->AddCompleted([&](Operation&) { ++completions; });

    DownLoader::ClearQueue();
    // Both completions run inside ClearQueue, with no frame stepped, so code waiting on a dropped
    // download is not left hanging.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(call->aborted);
    EXPECT_EQ(running->error(), "Request aborted:a");
    // The queued download never had a request to abort, yet it ends with the same message as the
    // running one.
    EXPECT_EQ(queued->error(), "Request aborted:b");
    EXPECT_EQ(DownLoaderSystem::count(), 0);

    auto fresh = Bytes("a");
    EXPECT_NE(fresh, running);
    StepFrame();
    EXPECT_EQ(web.Of("a").size(), 2u);
    // The dropped entry must not come back when a slot is free again.
    EXPECT_EQ(web.Of("b").size(), 0u);
}

TEST_F(DownLoaderSystemTest, ClearQueueInsideACompletionStopsTheUpdateCleanly) {
    auto a = Bytes("a"), b = Bytes("b");
    StepFrame();
    // The clear happens in the middle of the system's own walk over its downloads, which must not
    // go on with entries that were removed.
    a->AddCompleted([](Operation&) { DownLoader::ClearQueue(); });
    web.Last("a")->Succeed();
    web.Last("b")->Succeed();
    StepFrame();  // b (newest) ends first; a's completion then clears everything
    EXPECT_FALSE(a->isErr());
    // b had already ended when the clear ran, so it keeps its success and is not turned into an
    // abort.
    EXPECT_FALSE(b->isErr());
    EXPECT_EQ(DownLoaderSystem::count(), 0);
    StepFrames(2);
    EXPECT_EQ(web.calls.size(), 2u);
}

TEST_F(DownLoaderSystemTest, SettingsGiveTheCapTimeoutAndResends) {
    DownLoader::RequestCountAtSameTime = 0;
    AssetsInternal::Reset();
    // The backend is given again after the reset, so that requests made from here on are still
    // recorded in web.
    DownLoaderSystem::SetBackend(&web);
    auto before = AssetsInternal::DownloadBytes("early");
    StepFrames(2);
    EXPECT_TRUE(web.calls.empty());  // no settings: a cap of 0, nothing runs
    EXPECT_EQ(DownLoaderSystem::waiting(), 1u);

    setting->timeout = 12;
    setting->retry = 2;
    setting->cap = 5;
    Install();
    // Installing the settings copies their cap into the static value at once, without waiting for
    // a frame.
    EXPECT_EQ(DownLoader::RequestCountAtSameTime, 5);
    auto down = AssetsInternal::DownloadBytes("x");
    EXPECT_EQ(down->timeout(), 12);
    // Timeout and retry count come from the settings, as DownloadBytes is given only the address.
    EXPECT_EQ(down->retry, 2);
    StepFrame();
    ASSERT_EQ(web.Of("x").size(), 1u);
    EXPECT_EQ(web.Last("x")->timeout, 12);
}

TEST_F(DownLoaderSystemTest, BundleFileNamesNeverLeaveTheLocalFolder) {
    Install();
    for (const char* bad : {"../evil", "/etc/passwd", "a\\b", ""}) {
        auto down = AssetsInternal::DownLoadBundleFile("1.0", bad);
        // A refused name completes in the call itself, so a caller must check for the end before
        // it waits for one.
        EXPECT_TRUE(down->isDone()) << bad;
        EXPECT_TRUE(down->isErr()) << bad;
    }
    // Only a bundle of the manifest, whose length and hash the bytes can be checked against.
    auto unknown = AssetsInternal::DownLoadBundleFile("1.0", "ui");
    EXPECT_TRUE(unknown->isDone());
    EXPECT_EQ(unknown->error(), "Not Found Bundle: ui");
    StepFrame();
    // The frame would have sent anything that was queued, so an empty list shows that refusal
    // comes before any request.
    EXPECT_TRUE(web.calls.empty());
}

}  // namespace
