// Fixtures of the framework tests: a log sink that records the framework's error lines, and
// an engine fixture that also resets the framework's global state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Launcher.h"
#include "core/Log.h"
#include "tests/common/EngineFixture.h"

namespace Testing {

class LogCapture : public Corvane::ILogger {
public:
    std::vector<std::string> errors;
    std::vector<std::string> infos;

    void Log(std::string_view m, std::span<const Corvane::FormatArg>) override { infos.emplace_back(m); }
    void Warn(std::string_view m, std::span<const Corvane::FormatArg>) override { infos.emplace_back(m); }
    void Error(std::string_view m, std::span<const Corvane::FormatArg>) override { errors.emplace_back(m); }
    void Exception(const std::exception& ex) override { errors.emplace_back(ex.what()); }
    void Assert(bool, std::string_view, std::span<const Corvane::FormatArg>) override {}

    // The framework's lines without their colour prefix.
    std::vector<std::string> FrameworkErrors() const {
        std::vector<std::string> out;
        for (const std::string& e : errors)
            if (e.starts_with(Corvane::Log::Prefix)) out.push_back(e.substr(Corvane::Log::Prefix.size()));
        return out;
    }

    static std::shared_ptr<LogCapture> Install() {
        auto sink = std::make_shared<LogCapture>();
        Corvane::Log::logger(sink);
        return sink;
    }
};

class FrameworkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Corvane::Launcher::ResetEvents();
        Corvane::Log::Reset();
        log = LogCapture::Install();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Corvane::Launcher::ResetEvents();
        Corvane::Log::Reset();
    }

    std::shared_ptr<LogCapture> log;
};

}  // namespace Testing
