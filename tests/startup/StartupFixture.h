// StartupTest: a clean process state around every start-up test (engine, log, preferences,
// localization, asset system, loaded metadata), on the manual clock, with the console captured,
// a temporary persistent folder and a null audio output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/Operation.h"
#include "core/Launcher.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/hotupdate/Metadata.h"
#include "engine/io/KeyValueStore.h"
#include "engine/ui/Screen.h"
#include "localization/Localization.h"
#include "startup/AOTDefine.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/TempFolder.h"

namespace Testing {

inline void ResetStartupState() {
    Engine::Host::Reset();
    Engine::AssetBundle::Reset();
    Engine::AudioDevice::Close();
    Engine::KeyValueStore::CloseDefault();
    Engine::ResetLoadedMetadata();
    Corvane::Log::Reset();
    Corvane::Prefs::Reset();
    Corvane::Launcher::ResetEvents();
    LumoLocalization::Localization::Reset();
    LumoAsset::Assets::Reset();
    LumoAsset::AssetsInternal::Reset();
    LumoAsset::AssetsHelper::Reset();
    LumoAsset::Operation::ResetShared();
    AOT::AOTDefine::G.Reset();
    Engine::Screen::Reset();
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Fresh();
    }
    // A clean state again, inside a test that walks a table of cases.
    void Fresh() {
        console.reset();
        ResetStartupState();
        Engine::Time::UseManualClock(true);
        Engine::Application::persistentDataPath(persistent.str());
        console.emplace();
    }
    void TearDown() override {
        console.reset();
        ResetStartupState();
    }

    std::vector<std::string> Info() const { return console->Texts(Engine::ConsoleChannel::Info); }
    std::vector<std::string> Errors() const { return console->Texts(Engine::ConsoleChannel::Error); }

    TempFolder persistent{"startup-persistent"};
    std::optional<Engine::ConsoleCapture> console;
};

}  // namespace Testing
