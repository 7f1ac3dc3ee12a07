// The start-up's sink for Log: every line goes to the platform console; assertions are ignored.
#pragma once

#include "core/Log.h"
#include "startup/AOTHelper.h"

namespace AOT {

class AOTHelper::AOTLogger : public Corvane::ILogger {
public:
    // Composite format strings filled from paras, on the console's info / warning / error channel.
    void Log(std::string_view messages, std::span<const Corvane::FormatArg> paras) override;
    void Warn(std::string_view messages, std::span<const Corvane::FormatArg> paras) override;
    void Error(std::string_view messages, std::span<const Corvane::FormatArg> paras) override;
    void Exception(const std::exception& ex) override;  // the exception channel
    void Assert(bool, std::string_view, std::span<const Corvane::FormatArg>) override {}
};

}  // namespace AOT
