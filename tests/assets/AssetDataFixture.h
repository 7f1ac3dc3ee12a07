// Shared setup of the data-side asset tests: a clean engine on the manual clock, the package's
// global state reset, and helpers to build and inspect byte buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/Operation.h"
#include "tests/common/EngineFixture.h"

namespace AssetDataTesting {

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

inline std::vector<uint8_t> Written(const LumoAsset::BufferWriter& w) {
    return std::vector<uint8_t>(w.data().begin(), w.data().end());
}

inline void ResetPackage() {
    LumoAsset::AssetsHelper::Reset();
    LumoAsset::AssetsInternal::Reset();
    LumoAsset::Operation::ResetShared();
}

// Package state only, for tests that need no frames.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPackage(); }
    void TearDown() override { ResetPackage(); }
};

class AssetDataTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        Testing::EngineTest::SetUp();
        ResetPackage();
    }
    void TearDown() override {
        Testing::EngineTest::TearDown();
        ResetPackage();
    }
};

}  // namespace AssetDataTesting
