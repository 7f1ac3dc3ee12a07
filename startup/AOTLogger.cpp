#include "startup/AOTLogger.h"

#include "engine/core/Console.h"

namespace AOT {

using Engine::Console;

void AOTHelper::AOTLogger::Log(std::string_view messages, std::span<const Corvane::FormatArg> paras) {
    Console::Info(messages, paras);
}

void AOTHelper::AOTLogger::Warn(std::string_view messages, std::span<const Corvane::FormatArg> paras) {
    Console::Warning(messages, paras);
}

void AOTHelper::AOTLogger::Error(std::string_view messages, std::span<const Corvane::FormatArg> paras) {
    Console::Error(messages, paras);
}

void AOTHelper::AOTLogger::Exception(const std::exception& ex) { Console::Exception(ex.what()); }

}  // namespace AOT
