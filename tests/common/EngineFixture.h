// EngineTest: a fixture that starts and ends every test with a clean engine
// (Host::Reset) on the manual clock, and steps frames of exact length.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace Testing {

// A copy of a node list (children or roots), to compare or to keep across changes.
inline std::vector<Engine::Node*> NodeVector(std::span<Engine::Node* const> nodes) {
    return {nodes.begin(), nodes.end()};
}

// Advances the manual clock by seconds and runs one frame.
inline void StepFrame(double seconds = 0.016) {
    Engine::Time::AdvanceClock(seconds);
    Engine::Host::Frame();
}

inline void StepFrames(int count, double seconds = 0.016) {
    for (int i = 0; i < count; ++i) StepFrame(seconds);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Host::Reset();
        Engine::Time::UseManualClock(true);
    }
    void TearDown() override { Engine::Host::Reset(); }
};

}  // namespace Testing
