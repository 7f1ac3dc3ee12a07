/*
 * Holds the process-wide switches and sink, and forwards a line only when its gate is open. Public
 * lines hand their arguments over unformatted; framework lines arrive as one prefixed text with an
 * empty argument list.
 */
#include "core/Log.h"

#include <string>

namespace Corvane {
namespace {

std::shared_ptr<ILogger> sink;

// The result is a temporary that dies once the sink call returns, so a sink that stores the text
// must copy it.
std::string Prefixed(std::string_view message) {
    std::string text;
    text.reserve(Log::Prefix.size() + message.size());
    text.append(Log::Prefix).append(message);
    return text;
}

// The sink may replace itself while it writes; the call keeps it alive until it returns.
std::shared_ptr<ILogger> Keep() { return sink; }

}  // namespace

bool Log::enable = true;
bool Log::enable_F = true;
bool Log::enable_L = true;
bool Log::enable_W = true;
bool Log::enable_E = true;

const std::shared_ptr<ILogger>& Log::logger() { return sink; }
void Log::logger(std::shared_ptr<ILogger> value) { sink = std::move(value); }

void Log::Reset() {
    enable = enable_F = enable_L = enable_W = enable_E = true;
    sink.reset();
}

void Log::L(std::string_view message, std::span<const FormatArg> paras) {
    if (enable && enable_L && sink) Keep()->Log(message, paras);
}

void Log::W(std::string_view message, std::span<const FormatArg> paras) {
    if (enable && enable_W && sink) Keep()->Warn(message, paras);
}

void Log::E(std::string_view message, std::span<const FormatArg> paras) {
    if (enable && enable_E && sink) Keep()->Error(message, paras);
}

// The condition is passed on even when true: judging it is left to the sink.
void Log::A(bool condition, std::string_view messages, std::span<const FormatArg> paras) {
    if (sink) Keep()->Assert(condition, messages, paras);
}

void Log::Exception(const std::exception& ex) {
    if (sink) Keep()->Exception(ex);
}

// The master switch has no say here: with enable false and enable_F true the line still reaches
// the sink.
void Log::FL(std::string_view message) {
    if (enable_F && sink) Keep()->Log(Prefixed(message), {});
}

void Log::FW(std::string_view message) {
    if (enable_F && sink) Keep()->Warn(Prefixed(message), {});
}

void Log::FE(std::string_view message) {
    if (sink) Keep()->Error(Prefixed(message), {});
}

}  // namespace Corvane
