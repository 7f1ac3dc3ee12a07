/*
 * Checks the path of a console line from the call, through formatting, to whichever sink is set.
 * Console keeps one sink for the whole process, so tests either replace it with ConsoleCapture or
 * SetSink, or capture the standard streams to see the default one. The fixture resets it around
 * each test.
 */
#include "engine/core/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine {
namespace {

using C = ConsoleChannel;

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { Console::Reset(); }
    // A sink may hold a pointer to a test's local variable, so it must be dropped before another
    // test writes.
    void TearDown() override { Console::Reset(); }
};

TEST_F(ConsoleTest, CaptureRecordsChannelAndText) {
    ConsoleCapture capture;
    Console::Info("one");
    Console::Warning("two {0}", 2);
    Console::Error("{0}+{1}={2}", 1, 1.5, "2.5");
    Console::Exception("boom");
    const std::vector<ConsoleLine> expected = {
        {C::Info, "one"}, {C::Warning, "two 2"}, {C::Error, "1+1.5=2.5"}, {C::Exception, "boom"}};
    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_EQ(capture.Texts(C::Error), std::vector<std::string>{"1+1.5=2.5"});
}

TEST_F(ConsoleTest, TextWithoutArgumentsIsWrittenAsItStands) {
    ConsoleCapture capture;
    Console::Info("{not a format} }{");
    // Given to the formatter, {0} with no arguments would be an error; an empty span has to count
    // as no arguments and skip formatting.
    Console::Error("{0}", std::span<const FormatArg>());
    EXPECT_EQ(capture.Texts(C::Info), std::vector<std::string>{"{not a format} }{"});
    EXPECT_EQ(capture.Texts(C::Error), std::vector<std::string>{"{0}"});
}

TEST_F(ConsoleTest, InvalidFormatIsWrittenWithItsReasonInsteadOfThrowing) {
    ConsoleCapture capture;
    // One argument means that only index 0 exists, so {1} is out of range.
    EXPECT_NO_THROW(Console::Warning("value {1}", 5));
    ASSERT_EQ(capture.Lines().size(), 1u);
    const ConsoleLine& line = capture.Lines()[0];
    EXPECT_EQ(line.channel, C::Warning);
    // The original format comes first and the reason follows in brackets. Only the start is
    // compared, which leaves the wording of the reason free.
    EXPECT_TRUE(line.text.starts_with("value {1} [invalid format: ")) << line.text;
}

// A sink that writes again while its line is out must not see its text clobbered.
TEST_F(ConsoleTest, SinkMayWriteWhileALineIsOut) {
    struct Echo {
        std::vector<std::string> seen;
        static void Sink(void* user, ConsoleChannel channel, std::string_view text) {
            auto* self = static_cast<Echo*>(user);
            self->seen.emplace_back(text);
            // Only Info is echoed. The nested Warning comes back into this sink, and echoing it
            // too would recurse without end.
            if (channel == ConsoleChannel::Info) Console::Warning("echo of {0}", text);
            self->seen.emplace_back(text);
        }
    } echo;
    Console::SetSink(Echo::Sink, &echo);
    Console::Info("line {0}", 1);
    EXPECT_EQ(echo.seen, (std::vector<std::string>{"line 1", "echo of line 1", "echo of line 1", "line 1"}));
}

TEST_F(ConsoleTest, CapturesNestAndRestoreTheSinkTheyReplaced) {
    ConsoleCapture outer;
    {
        ConsoleCapture inner;
        Console::Info("inner");
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    // Reaches outer only if the destructor of inner has put the earlier sink back.
    Console::Info("outer");
    EXPECT_EQ(outer.Texts(C::Info), std::vector<std::string>{"outer"});
}

TEST_F(ConsoleTest, DefaultSinkPrintsInfoToStdoutAndTheRestToStderr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Console::Info("to out {0}", 1);
    Console::Warning("w");
    Console::Error("e");
    Console::Exception("x");
    // Both captures end before the first check, so that a failure message is not swallowed by
    // them.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "to out 1\n");
    EXPECT_EQ(err, "w\ne\nx\n");
}

TEST_F(ConsoleTest, ResetRestoresTheDefaultSink) {
    int calls = 0;
    // A lambda without captures converts to a plain function pointer, so its state travels through
    // the user pointer.
    Console::SetSink([](void* user, ConsoleChannel, std::string_view) { ++*static_cast<int*>(user); }, &calls);
    Console::Info("a");
    Console::Reset();
    testing::internal::CaptureStdout();
    Console::Info("b");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "b\n");
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Engine
