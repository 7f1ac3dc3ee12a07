// Posts for game code against a loopback server that notes the frame each request arrived in.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Launcher.h"
#include "engine/core/Task.h"
#include "engine/data/TypeRegistry.h"
#include "startup/AOTDefine.h"
#include "startup/AOTHelper.h"
#include "startup/ResVersion.h"
#include "startup/SDKAsyncOperationAwaiter.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/NestedText.h"

namespace {

using AOT::AOTHelper;
using AOT::HttpPost;
using Loopback = ::EngineTest::LoopbackServer;

struct Arrival {
    // The test's frame number at the moment the handler ran, not at the moment the client sent the
    // request.
    int frame;
    std::string body;
    httplib::Headers headers;
};

// Answers the n-th request with statuses[n] (the last one once they run out) and `body`, or
// "reply n" when it is empty.
class FrameServer {
public:
    // The handler is registered before the port is opened, and the port is bound before the thread
    // starts, so Url() is valid once construction ends. The wait until the server is running lets
    // the destructor's stop() find a loop to end. The list of statuses must not be empty, since
    // the handler indexes its last entry.
    explicit FrameServer(std::vector<int> statuses, std::string body = "")
        : statuses_(std::move(statuses)), body_(std::move(body)) {
        server_.set_keep_alive_max_count(1);
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test reads the lists. Both lists grow
            // under one lock, so paths_[i] belongs to arrivals_[i].
            std::lock_guard<std::mutex> lock(mutex_);
            int n = int(arrivals_.size());
            arrivals_.push_back({frame.load(), req.body, req.headers});
            paths_.push_back(req.path);
            // With {500, 503, 200} the requests get 500, 503, 200 and then 200 again; with {500}
            // every request gets 500.
            res.status = statuses_[std::min<size_t>(n, statuses_.size() - 1)];
            res.set_content(body_.empty() ? "reply " + std::to_string(n + 1) : body_, "text/plain");
        });
        // The system picks a free port, so several of these servers can run side by side.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FrameServer() {
        // stop() makes listen_after_bind return, which lets join() finish. Both must happen before
        // the members go, because the handler uses the mutex and the lists, and destroying a
        // joinable std::thread ends the process.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path = "/post") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy, so the caller can walk it without the lock while requests still come in.
    std::vector<Arrival> Arrivals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

    // Atomic because the test thread writes it while server threads read it.
    std::atomic<int> frame{0};  // set by the test before each frame

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::vector<int> statuses_;
    std::string body_;
    std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::vector<std::string> paths_;
};

class HttpPostTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Corvane::Launcher::ResetEvents();
        ASSERT_NE(Corvane::Launcher::Instance(), nullptr);
    }
    void TearDown() override {
        Corvane::Launcher::ResetEvents();
        // The configuration is global. Left set, it would keep the gate test from seeing the error
        // for a missing one.
        AOT::AOTDefine::G.Reset();
        EngineTest::TearDown();
    }
    // Frames until `done` holds (each with a little wall time for the network), at most `limit`.
    template <class Done>
    int RunUntil(FrameServer* server, Done done, int limit = 500) {
        // Counting starts at 1 in each call, so frame numbers can be compared only within one
        // call. The condition is tested before each frame: one that already holds gives 0, and one
        // that never holds runs exactly `limit` frames.
        int frames = 0;
        while (!done() && frames < limit) {
            // Set before the step, so a request sent during this frame cannot be noted with the
            // number of the frame before.
            if (server) server->frame = ++frames;
            else ++frames;
            Testing::StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
};

TEST_F(HttpPostTest, AttemptsSucceedOrFailAsTheServerAnswers) {
    const struct {
        const char* name;
        std::vector<int> statuses;
        int requests;
        bool succeed;
        const char* text;  // none: unset
    } cases[] = {
        {"success at once", {200}, 1, true, "reply 1"},
        {"fail, fail, succeed", {500, 503, 200}, 3, true, "reply 3"},
        {"always fail", {500}, 3, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameServer server(c.statuses);
        int calls = 0;
        std::shared_ptr<HttpPost> post = AOTHelper::PostWithoutBaseUrl(server.Url(), std::nullopt);
        post->completed = [&] { ++calls; };
        EXPECT_FALSE(post->isDone());
        RunUntil(&server, [&] { return post->isDone(); });
        ASSERT_TRUE(post->isDone());
        RunUntil(&server, [] { return false; }, 20);  // nothing more is sent after the end
        std::vector<Arrival> arrivals = server.Arrivals();
        ASSERT_EQ(int(arrivals.size()), c.requests);
        // A strictly greater frame number means that a retry waits for a later frame instead of
        // following at once in the same one.
        for (size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_GT(arrivals[i].frame, arrivals[i - 1].frame) << "attempt " << i + 1;
        EXPECT_EQ(post->succeed(), c.succeed);
        EXPECT_EQ(calls, 1);
        if (c.text) {
            EXPECT_EQ(post->text(), c.text);
            EXPECT_FALSE(post->error().has_value());
        } else {
            EXPECT_FALSE(post->text().has_value());
            ASSERT_TRUE(post->error().has_value());
            // The failure keeps the status of the answer, so the caller can tell why the post
            // failed.
            EXPECT_NE(post->error()->find("500"), std::string::npos) << *post->error();
        }
    }
}

TEST_F(HttpPostTest, FieldsTravelAsHeadersOverAnEmptyFormBody) {
    FrameServer server({200});
    HttpPost::FormFields fields = {{"token", "abc"}, {"Account", "42"}};
    auto post = AOTHelper::PostWithoutBaseUrl(server.Url(), fields);
    // A post without fields serves as the control: the field names must be absent from its
    // headers.
    auto bare = AOTHelper::PostWithoutBaseUrl(server.Url("/bare"), std::nullopt);
    RunUntil(&server, [&] { return post->isDone() && bare->isDone(); });
    ASSERT_TRUE(post->succeed() && bare->succeed());
    std::vector<Arrival> arrivals = server.Arrivals();
    std::vector<std::string> paths = server.Paths();
    ASSERT_EQ(arrivals.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Arrival& a = arrivals[i];
        EXPECT_EQ(a.body, "");
        // httplib compares header names without regard to case, so the lookup does not depend on
        // how the client spells them.
        auto type = a.headers.find("Content-Type");
        ASSERT_NE(type, a.headers.end());
        EXPECT_EQ(type->second, "application/x-www-form-urlencoded");
        // Both posts are in flight together and may arrive in either order, so the path decides
        // which expectations apply.
        bool withFields = paths[i] == "/post";
        for (const auto& [name, value] : fields) {
            auto h = a.headers.find(name);
            if (withFields) {
                ASSERT_NE(h, a.headers.end()) << name;
                EXPECT_EQ(h->second, value);
            } else {
                EXPECT_EQ(h, a.headers.end()) << name;
            }
        }
    }
}

TEST_F(HttpPostTest, ARefusedHeaderFailsEveryAttemptWithTheRefusal) {
    FrameServer server({200});
    // The space makes the header name invalid. The refusal comes before anything is sent, so no
    // network delay enters and the frame count can be exact.
    auto post = AOTHelper::PostWithoutBaseUrl(server.Url(), HttpPost::FormFields{{"bad name", "x"}});
    int frames = RunUntil(&server, [&] { return post->isDone(); });
    EXPECT_EQ(frames, 3);  // one attempt per frame
    EXPECT_FALSE(post->succeed());
    EXPECT_EQ(post->error(), "Invalid request header: bad name");
    EXPECT_TRUE(server.Arrivals().empty());
}

TEST_F(HttpPostTest, PostGoesToTheGateAddress) {
    FrameServer server({200});
    // No configuration is published yet, so there is no gate address; this throws at the call
    // rather than giving a post that fails later.
    EXPECT_THROW(AOTHelper::Post("login", std::nullopt), std::logic_error);
    Engine::Ref<AOT::AOTDefine> define = Engine::Object::Create<AOT::AOTDefine>();
    // The gate address has no trailing slash and the path no leading one; Post must put one
    // between them, giving /gate/v1/login.
    define->GateUrl = server.Url("/gate");
    AOT::AOTDefine::G = define;
    auto post = AOTHelper::Post("v1/login", std::nullopt);
    EXPECT_EQ(post->url(), server.Url("/gate/v1/login"));
    RunUntil(&server, [&] { return post->isDone(); });
    EXPECT_TRUE(post->succeed());
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/gate/v1/login"});
}

TEST_F(HttpPostTest, APostDroppedByItsCallerStillFinishes) {
    FrameServer server({500, 200});
    bool completed = false;
    // Observes the post without keeping it alive, so it shows whether something other than the
    // test still owns it.
    std::weak_ptr<HttpPost> watch;
    {
        auto post = AOTHelper::PostWithoutBaseUrl(server.Url(), std::nullopt);
        post->completed = [&] { completed = true; };
        watch = post;
        // Stops once the first request, answered with 500, has arrived. The retry needs a later
        // frame, so the post is certainly unfinished when the block drops it.
        RunUntil(&server, [&] { return !server.Arrivals().empty(); });
    }
    EXPECT_FALSE(watch.expired());
    RunUntil(&server, [&] { return completed; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(server.Arrivals().size(), 2u);
    EXPECT_TRUE(watch.expired());  // freed once it finished
}

// Takes the pointer by value, so the suspended coroutine holds a reference to the post of its own.
// `seen` is a plain pointer and must outlive the coroutine. The body starts running at the call,
// which is why awaiting a finished post records its text before the call returns.
Engine::Task AwaitPost(std::shared_ptr<HttpPost> post, std::vector<std::string>* seen) {
    std::shared_ptr<HttpPost> result = co_await post;
    seen->push_back(result->text().value_or("none"));
}

TEST_F(HttpPostTest, AwaitResumesOnceOnCompletionOrAtOnceWhenDone) {
    FrameServer server({200});
    std::vector<std::string> seen;
    auto post = AOTHelper::PostWithoutBaseUrl(server.Url(), std::nullopt);
    bool handler = false;
    post->completed = [&] { handler = true; };  // kept: the awaiter chains after it
    AwaitPost(post, &seen);
    // A second await on the same post must not displace the first: both are resumed, giving two
    // entries.
    AwaitPost(post, &seen);
    EXPECT_TRUE(seen.empty());
    // Asking for the result before the post is done is an error, not a wait.
    EXPECT_THROW(AOTHelper::GetAwaiter(post)->GetResult(), std::logic_error);
    RunUntil(&server, [&] { return post->isDone(); });
    EXPECT_TRUE(handler);
    EXPECT_EQ(seen, (std::vector<std::string>{"reply 1", "reply 1"}));
    AwaitPost(post, &seen);  // already done: at once
    EXPECT_EQ(seen.size(), 3u);
    // A null post is refused when the awaiter is made, before anything could suspend on it.
    EXPECT_THROW(AOTHelper::GetAwaiter(std::shared_ptr<HttpPost>()), std::invalid_argument);
}

TEST_F(HttpPostTest, ObjectFromJsonText) {
    FrameServer good({200}, R"({"url": "http://cdn/a", "version": "1.0.3"})");
    // Valid JSON whose url is a number where ResVersion holds text, so decoding fails on the type.
    FrameServer bad({200}, R"({"url": 5})");
    // With no body given the server answers "reply 1", which is not JSON at all. The post still
    // succeeds; only the decoding gives null.
    FrameServer notJson({200});
    auto post = AOTHelper::PostWithoutBaseUrl(good.Url(), std::nullopt);
    auto wrong = AOTHelper::PostWithoutBaseUrl(bad.Url(), std::nullopt);
    auto text = AOTHelper::PostWithoutBaseUrl(notJson.Url(), std::nullopt);
    EXPECT_EQ(post->GetObjFromJson<AOT::ResVersion>(), nullptr);  // no text yet
    // Three servers are in use and none of their frame numbers matter, so no server is passed.
    RunUntil(nullptr, [&] { return post->isDone() && wrong->isDone() && text->isDone(); });
    std::unique_ptr<AOT::ResVersion> v = post->GetObjFromJson<AOT::ResVersion>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->url, "http://cdn/a");
    EXPECT_EQ(v->version, "1.0.3");
    EXPECT_EQ(wrong->GetObjFromJson<AOT::ResVersion>(), nullptr);
    EXPECT_EQ(text->GetObjFromJson<AOT::ResVersion>(), nullptr);
}

// An answer over the limit fails each of the three attempts, whether its length is announced or
// it streams without end; one of exactly the limit arrives whole as the text.
TEST_F(HttpPostTest, AnAnswerOverTheLimitFailsTheAttempt) {
    Loopback server;
    const std::string limit(size_t(HttpPost::maxLength), 'x');
    // 64 << 20 is 67108864, the number that the error text below quotes.
    EXPECT_EQ(limit.size(), size_t(64) << 20);
    // One byte over, so together with /exact it pins the limit to the byte.
    server.Serve("/over", limit + "y");
    server.Flood("/endless");
    server.Serve("/exact", limit);
    for (const char* path : {"/over", "/endless"}) {
        SCOPED_TRACE(path);
        auto post = AOTHelper::PostWithoutBaseUrl(server.Url(path), std::nullopt);
        RunUntil(nullptr, [&] { return post->isDone(); });
        ASSERT_TRUE(post->isDone());
        EXPECT_FALSE(post->succeed());
        EXPECT_FALSE(post->text().has_value());
        EXPECT_EQ(post->error(), "Response body is longer than 67108864 bytes: " + server.Url(path));
        // Going over the limit is retried like any other failed attempt, so the server is asked
        // three times.
        EXPECT_EQ(server.Hits(path), 3);
    }
    auto exact = AOTHelper::PostWithoutBaseUrl(server.Url("/exact"), std::nullopt);
    RunUntil(nullptr, [&] { return exact->isDone(); });
    ASSERT_TRUE(exact->succeed()) << exact->error().value_or("");
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 64 MiB.
    EXPECT_TRUE(exact->text() == limit);
}

// The fields travel as headers (here a session token): a 302 within the gate's origin arrives as a
// POST with them; one to another port fails the attempt, and that server sees no request.
TEST_F(HttpPostTest, RedirectsStayWithinTheOriginOfThePost) {
    Loopback gate;
    // Same host, but its own port, and that is enough to make it another origin.
    Loopback other;
    gate.Redirect("/same", "/moved");
    gate.Serve("/moved", "moved here");
    gate.Redirect("/away", other.Url("/steal"));
    other.Serve("/steal", "stolen");
    const HttpPost::FormFields fields = {{"token", "session-1"}};
    auto same = AOTHelper::PostWithoutBaseUrl(gate.Url("/same"), fields);
    auto away = AOTHelper::PostWithoutBaseUrl(gate.Url("/away"), fields);
    RunUntil(nullptr, [&] { return same->isDone() && away->isDone(); });

    ASSERT_TRUE(same->succeed()) << same->error().value_or("");
    EXPECT_EQ(same->text(), "moved here");
    const ::EngineTest::SeenRequest seen = gate.LastRequest("/moved");
    // Many clients turn a POST into a GET after a 302; here the method must survive along with the
    // header.
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.Header("token"), "session-1");

    EXPECT_FALSE(away->succeed());
    EXPECT_FALSE(away->text().has_value());
    EXPECT_EQ(away->error(), "Redirect to another origin refused: " + other.Url("/steal"));
    // The refusal fails the attempt, not the whole post, so the gate is asked three times and the
    // other server never.
    EXPECT_EQ(gate.Hits("/away"), 3);
    EXPECT_EQ(other.Hits("/steal"), 0);
}

// A game type that nests through itself, its nested part first.
struct Reward {
    virtual ~Reward() = default;
    // Each level owns the next, so dropping the outermost frees the chain with one nested
    // destructor call per level.
    std::shared_ptr<Reward> bonus;
    std::string item;
};
// Registered under the name that the nested objects carry as their "type", and with the same field
// names as the text.
ENGINE_TYPE(Reward, void) { type.Field("bonus", &Reward::bonus).Field("item", &Reward::item); }

// The outermost object is written as bare fields, while each nested one is wrapped in "type" and
// "data". One level gives {"bonus":{"type":"Reward","data":{"bonus":null,"item":"x"}},"item":"x"}.
// A level adds 46 characters, so 30,000 of them make about 1.38 million.
std::string RewardText(size_t levels) {
    return R"({"bonus":)" + Testing::Nested(levels, R"({"type":"Reward","data":{"bonus":)", "null", R"(,"item":"x"}})") +
           R"(,"item":"x"})";
}

// An answer of 1.3 MB nested 30,000 levels gives none, as any text that does not decode does;
// 10,000 levels decode.
TEST_F(HttpPostTest, DeepAnswersDecodeToTheBoundAndGiveNonePastIt) {
    FrameServer deep({200}, RewardText(30000));
    FrameServer bound({200}, RewardText(10000));
    auto tooDeep = AOTHelper::PostWithoutBaseUrl(deep.Url(), std::nullopt);
    auto atBound = AOTHelper::PostWithoutBaseUrl(bound.Url(), std::nullopt);
    RunUntil(nullptr, [&] { return tooDeep->isDone() && atBound->isDone(); });
    // Both transfers succeed, so the null below comes from the decoding and not from the network.
    ASSERT_TRUE(tooDeep->succeed() && atBound->succeed());
    EXPECT_EQ(tooDeep->GetObjFromJson<Reward>(), nullptr);
    std::unique_ptr<Reward> reward = atBound->GetObjFromJson<Reward>();
    ASSERT_NE(reward, nullptr);
    size_t levels = 0;
    // Counting starts at the first bonus, leaving out the outermost object, so the result equals
    // the argument of RewardText. As "item" follows "bonus" in the text, finding it shows that
    // reading went on correctly after each nested part.
    for (const Reward* r = reward->bonus.get(); r != nullptr; r = r->bonus.get(), ++levels) EXPECT_EQ(r->item, "x");
    EXPECT_EQ(levels, 10000u);
}

}  // namespace
