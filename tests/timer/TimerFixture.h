// TimerTest: a clean engine on the manual clock with the console captured, a log the timers
// write to (each line prefixed with the frame it was written in), and counters of the facade's
// allocate and recycle events.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "tests/common/EngineFixture.h"
#include "timer/TickTimerContext.h"
#include "timer/TimeEx.h"

namespace Testing {

class TimerTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        LumoTimer::TimeEx::onContextAllocate.Add(LumoTimer::TimeEx::ContextEvent::Bind<&TimerTest::Allocated>(this));
        LumoTimer::TimeEx::onContextRecycle.Add(LumoTimer::TimeEx::ContextEvent::Bind<&TimerTest::Recycled>(this));
    }
    void TearDown() override {
        EngineTest::TearDown();
        LumoTimer::TimeEx::onContextAllocate.Clear();
        LumoTimer::TimeEx::onContextRecycle.Clear();
    }

    // A clean engine again inside one test (a case of a table): frames count from 0 again.
    void Restart() {
        Engine::Host::Reset();
        Engine::Time::UseManualClock(true);
        log.clear();
    }

    // Frames are numbered from 1: the first Step runs frame 1.
    void Step(double seconds = 1) { StepFrame(seconds); }
    void Steps(int count, double seconds = 1) { StepFrames(count, seconds); }
    int frame() const { return Engine::Time::frameCount(); }

    void Note(const std::string& what) { log.push_back(std::to_string(frame()) + " " + what); }
    void Note(const std::string& what, float time) {
        log.push_back(std::to_string(frame()) + " " + what + "@" + Engine::Format("{0}", time));
    }
    // A timer callback that notes its name and time.
    LumoTimer::TimerAction Noting(std::string name) {
        return [this, name = std::move(name)](float time, float) { Note(name, time); };
    }
    LumoTimer::ContextAction NotingEnd(std::string name) {
        return [this, name = std::move(name)](LumoTimer::ITimerContext) { Note(name); };
    }

    // Starts long delays until no delay context is idle, so the next one recycled is the next
    // one handed out (the pools live as long as the process).
    void DrainTickPool() {
        auto& pool = LumoTimer::TimerPool<LumoTimer::TickTimerContext>::Of();
        for (std::size_t n = pool.idleCount(); n > 0; --n) LumoTimer::TimeEx::Delay(1e6f);
    }

    Engine::ConsoleCapture console;
    std::vector<std::string> log;
    int allocated = 0;
    int recycled = 0;

private:
    void Allocated(LumoTimer::ITimerContext) { ++allocated; }
    void Recycled(LumoTimer::ITimerContext) { ++recycled; }
};

}  // namespace Testing
