/*
 * Checks which log calls reach the installed sink and with what text. The log's switches and sink
 * are global, so the fixture resets them before and after each test. One helper writes a line of
 * every kind in a fixed order, and the tests compare what the recording sink received. The last
 * test puts the engine console behind the log to show where the formatting happens.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Console.h"

namespace Corvane {
namespace {

// Records each sink call as "<op>:<text>|<formatted arguments>".
class Recorder : public ILogger {
public:
    std::vector<std::string> calls;

    void Log(std::string_view m, std::span<const FormatArg> p) override { Add("Log", m, p); }
    void Warn(std::string_view m, std::span<const FormatArg> p) override { Add("Warn", m, p); }
    void Error(std::string_view m, std::span<const FormatArg> p) override { Add("Error", m, p); }
    void Exception(const std::exception& ex) override { calls.push_back(std::string("Exception:") + ex.what()); }
    void Assert(bool c, std::string_view m, std::span<const FormatArg> p) override {
        Add(c ? "Assert(true)" : "Assert(false)", m, p);
    }

private:
    void Add(const char* op, std::string_view m, std::span<const FormatArg> p) {
        std::string line = std::string(op) + ":" + std::string(m) + "|";
        // The space goes in before each argument, so one argument 1 gives "Log:l {0}| 1", and a
        // call without arguments ends at the bar.
        for (const FormatArg& a : p) a.AppendTo(line += ' ', {});
        calls.push_back(line);
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Reset();
        Log::logger(sink);
    }
    void TearDown() override { Log::Reset(); }

    // The order of these calls is the order in which the tests list their expected lines, so a new
    // call here needs an entry there.
    void WriteEveryKind() {
        Log::L("l {0}", 1);
        Log::W("w {0}", 2);
        Log::E("e {0}", 3);
        Log::FL("fl");
        Log::FW("fw");
        Log::FE("fe");
        Log::Exception(std::runtime_error("ex"));
        Log::A(false, "a {0}", 4);
    }

    // Held by the fixture as well as by the log, so the recorded calls can still be read after the
    // log has dropped its sink.
    std::shared_ptr<Recorder> sink = std::make_shared<Recorder>();
};

const std::string P(Log::Prefix);

TEST_F(LogTest, EachOperationMakesOneSinkCallWithItsTextUnchanged) {
    WriteEveryKind();
    EXPECT_EQ(sink->calls, (std::vector<std::string>{
                               "Log:l {0}| 1", "Warn:w {0}| 2", "Error:e {0}| 3", "Log:" + P + "fl|",
                               "Warn:" + P + "fw|", "Error:" + P + "fe|", "Exception:ex", "Assert(false):a {0}| 4"}));
    EXPECT_EQ(P, "<color=#00F1FF>Corvane--></color>");
}

// The master switch stops the plain lines but not the framework's own. The framework switch stops
// only FL and FW. FE, Exception and A pass in every case, even with all switches off.
TEST_F(LogTest, SwitchesGateOnlyTheirOwnLines) {
    struct Case {
        const char* name;
        bool enable, enable_F, enable_L, enable_W, enable_E;
        // Given as beginnings of the recorded lines, in writing order. "Log:l" is the plain line
        // and "Log:" with the prefix is the framework's.
        std::vector<std::string> kept;  // operations that still reach the sink
    };
    const std::vector<Case> cases = {
        {"master off", false, true, true, true, true, {"Log:" + P, "Warn:" + P, "Error:" + P, "Exception", "Assert"}},
        {"framework off", true, false, true, true, true, {"Log:l", "Warn:w", "Error:e", "Error:" + P, "Exception", "Assert"}},
        {"info off", true, true, false, true, true,
         {"Warn:w", "Error:e", "Log:" + P, "Warn:" + P, "Error:" + P, "Exception", "Assert"}},
        {"warn off", true, true, true, false, true,
         {"Log:l", "Error:e", "Log:" + P, "Warn:" + P, "Error:" + P, "Exception", "Assert"}},
        {"error off", true, true, true, true, false,
         {"Log:l", "Warn:w", "Log:" + P, "Warn:" + P, "Error:" + P, "Exception", "Assert"}},
        {"all off", false, false, false, false, false, {"Error:" + P, "Exception", "Assert"}},
    };
    for (const Case& c : cases) {
        sink->calls.clear();
        // All five are set in each round, so no case inherits a switch from the one before.
        Log::enable = c.enable;
        Log::enable_F = c.enable_F;
        Log::enable_L = c.enable_L;
        Log::enable_W = c.enable_W;
        Log::enable_E = c.enable_E;
        WriteEveryKind();
        // Stops the test on a wrong count, as the loop below reads the calls by the index of the
        // expected ones.
        ASSERT_EQ(sink->calls.size(), c.kept.size()) << c.name;
        for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_TRUE(sink->calls[i].starts_with(c.kept[i])) << c.name << ": " << sink->calls[i];
    }
}

TEST_F(LogTest, WithoutSinkEveryCallIsDropped) {
    Log::logger(nullptr);
    EXPECT_NO_THROW(WriteEveryKind());
    EXPECT_TRUE(sink->calls.empty());
}

TEST_F(LogTest, ResetTurnsEverySwitchOnAndDropsTheSink) {
    // Everything is switched off first, so the checks below can only pass through the reset.
    Log::enable = Log::enable_F = Log::enable_L = Log::enable_W = Log::enable_E = false;
    Log::Reset();
    EXPECT_TRUE(Log::enable && Log::enable_F && Log::enable_L && Log::enable_W && Log::enable_E);
    EXPECT_EQ(Log::logger(), nullptr);
}

// The log must keep the sink alive for the length of the call: the sink reads its own member after
// the log has let go of it. The second line finds no sink, so the count stays at 1.
TEST_F(LogTest, SinkMayReplaceItselfWhileWriting) {
    struct SelfRemoving : ILogger {
        // Points at a counter in the test, which can still be read once the sink is gone.
        int* calls;
        explicit SelfRemoving(int* c) : calls(c) {}
        void Log(std::string_view, std::span<const FormatArg>) override {
            Corvane::Log::logger(nullptr);  // drops the last owner while this call runs
            ++*calls;
        }
        void Warn(std::string_view, std::span<const FormatArg>) override {}
        void Error(std::string_view, std::span<const FormatArg>) override {}
        void Exception(const std::exception&) override {}
        void Assert(bool, std::string_view, std::span<const FormatArg>) override {}
    };
    int calls = 0;
    Log::logger(std::make_shared<SelfRemoving>(&calls));
    Log::L("once");
    Log::L("dropped");
    EXPECT_EQ(calls, 1);
}

// A console sink like the one the start-up installs: lines and arguments pass through the log
// unchanged and are formatted by the console.
class ConsoleSink : public ILogger {
public:
    void Log(std::string_view m, std::span<const FormatArg> p) override { Engine::Console::Info(m, p); }
    void Warn(std::string_view m, std::span<const FormatArg> p) override { Engine::Console::Warning(m, p); }
    void Error(std::string_view m, std::span<const FormatArg> p) override { Engine::Console::Error(m, p); }
    void Exception(const std::exception& ex) override { Engine::Console::Exception(ex.what()); }
    void Assert(bool, std::string_view, std::span<const FormatArg>) override {}
};

// Without arguments the text is not treated as a format, so {0} stays as written. With arguments
// it is formatted, and a placeholder that has no argument, such as {2} with one given, yields the
// raw text followed by a note instead of an exception.
TEST_F(LogTest, ThroughTheConsoleBracesWithoutArgumentsAndBadFormatsNeverThrow) {
    Log::logger(std::make_shared<ConsoleSink>());
    // Collects the console's lines from here on, so it has to exist before the first write.
    Engine::ConsoleCapture console;
    Log::FE("Set Err: Exist Game::Table<{0}>");
    Log::L("{0} of {1}", 3, "four");
    EXPECT_NO_THROW(Log::W("{2} missing", 1));
    ASSERT_EQ(console.Lines().size(), 3u);
    EXPECT_EQ(console.Lines()[0].text, P + "Set Err: Exist Game::Table<{0}>");
    EXPECT_EQ(console.Lines()[1].text, "3 of four");
    EXPECT_TRUE(console.Lines()[2].text.starts_with("{2} missing [invalid format")) << console.Lines()[2].text;
}

}  // namespace
}  // namespace Corvane
