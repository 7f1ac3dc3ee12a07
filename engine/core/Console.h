// Console.h - the platform console: info, warning, error and exception channels.
//
// Sections: channels and sinks - writing - capture for tests (ConsoleCapture).
//
// A line with arguments is composite-formatted (Format.h). A line without arguments is written
// as it stands, braces and all. A text that is not a valid format is written as it stands with
// the reason appended, so logging never throws.
// The default sink writes info lines to stdout and the other channels to stderr.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"

namespace Engine {

// ---- channels and sinks ----
enum class ConsoleChannel { Info, Warning, Error, Exception };

// A sink receives every finished line; user is the pointer given with it.
using ConsoleSink = void (*)(void* user, ConsoleChannel channel, std::string_view text);

class Console {
public:
    // ---- writing
    static void Info(std::string_view text) { Write(ConsoleChannel::Info, text); }
    static void Warning(std::string_view text) { Write(ConsoleChannel::Warning, text); }
    static void Error(std::string_view text) { Write(ConsoleChannel::Error, text); }
    static void Exception(std::string_view text) { Write(ConsoleChannel::Exception, text); }

    static void Info(std::string_view format, std::span<const FormatArg> args) {
        Write(ConsoleChannel::Info, format, args);
    }
    static void Warning(std::string_view format, std::span<const FormatArg> args) {
        Write(ConsoleChannel::Warning, format, args);
    }
    static void Error(std::string_view format, std::span<const FormatArg> args) {
        Write(ConsoleChannel::Error, format, args);
    }

    template <class A, class... More>
        requires(std::is_constructible_v<FormatArg, const A&> &&
                 (std::is_constructible_v<FormatArg, const More&> && ...))
    static void Info(std::string_view format, const A& arg, const More&... more) {
        const FormatArg list[] = {FormatArg(arg), FormatArg(more)...};
        Write(ConsoleChannel::Info, format, list);
    }
    template <class A, class... More>
        requires(std::is_constructible_v<FormatArg, const A&> &&
                 (std::is_constructible_v<FormatArg, const More&> && ...))
    static void Warning(std::string_view format, const A& arg, const More&... more) {
        const FormatArg list[] = {FormatArg(arg), FormatArg(more)...};
        Write(ConsoleChannel::Warning, format, list);
    }
    template <class A, class... More>
        requires(std::is_constructible_v<FormatArg, const A&> &&
                 (std::is_constructible_v<FormatArg, const More&> && ...))
    static void Error(std::string_view format, const A& arg, const More&... more) {
        const FormatArg list[] = {FormatArg(arg), FormatArg(more)...};
        Write(ConsoleChannel::Error, format, list);
    }

    static void Write(ConsoleChannel channel, std::string_view text);
    static void Write(ConsoleChannel channel, std::string_view format, std::span<const FormatArg> args);

    // ---- sinks
    static void SetSink(ConsoleSink sink, void* user);  // a null sink restores the default
    static ConsoleSink Sink();
    static void* SinkUser();
    static void Reset();  // the default sink again
};

// ---- capture for tests ----
struct ConsoleLine {
    ConsoleChannel channel;
    std::string text;
    bool operator==(const ConsoleLine&) const = default;
};

// Records every line while it lives; the sink it replaced comes back when it goes.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<ConsoleLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts(ConsoleChannel channel) const;  // the texts of one channel
    void Clear() { lines_.clear(); }

private:
    static void Record(void* user, ConsoleChannel channel, std::string_view text);
    std::vector<ConsoleLine> lines_;
    ConsoleSink previous_;
    void* previousUser_;
};

}  // namespace Engine
