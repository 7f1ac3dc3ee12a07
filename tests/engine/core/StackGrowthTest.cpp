#include "engine/core/StackGrowth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace Engine {
namespace {

// One level of a recursion that takes 4 KiB of stack per level: 20,000 levels need 80 MB, ten
// times the main thread's stack.
size_t Descend(size_t level, size_t depth, size_t throwAt) {
    volatile char frame[4096];
    std::memset(const_cast<char*>(frame), int(level), sizeof frame);
    if (level == throwAt) throw std::runtime_error("at " + std::to_string(level));
    size_t below = 0;
    if (level < depth) MaybeGrowStack([&] { below = Descend(level + 1, depth, throwAt); });
    return below + 1 + (frame[level % sizeof frame] == char(level) ? 0 : 1000000);
}

TEST(StackGrowth, RecursionGoesPastTheThreadsStackAndExceptionsComeBack) {
    for (int run = 0; run < 2; ++run) {  // segments are freed and made again
        EXPECT_EQ(Descend(0, 20000, size_t(-1)), 20001u);
        try {
            Descend(0, 20000, 19000);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "at 19000");
        }
    }
    EXPECT_TRUE(StackHasRoom(StackRedZone));  // back on the thread's own stack

    size_t onThread = 0;
    std::thread([&] { onThread = Descend(0, 5000, size_t(-1)); }).join();
    EXPECT_EQ(onThread, 5001u);
}

}  // namespace
}  // namespace Engine
