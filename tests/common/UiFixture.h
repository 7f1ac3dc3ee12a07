// UiTest: a clean engine and screen per test (see UiNodes.h for the node helpers).
#pragma once

#include "engine/ui/Screen.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/UiNodes.h"

namespace Testing {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Screen::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Engine::Screen::Reset();
    }
};

}  // namespace Testing
