// Log.h - the framework's static log front: five switches and one replaceable sink.
//
// Sections: the sink contract (ILogger) - switches and sink - public lines - framework lines.
//
// Log writes nothing itself: each call checks its gate and makes at most one call on the sink,
// passing the text and arguments on unchanged. Without a sink every call is dropped.
//
//   L / W / E       enable and enable_L / enable_W / enable_E, and a sink
//   FL / FW         enable_F and a sink; text = Prefix + message, no arguments
//   FE              a sink; text = Prefix + message, no arguments
//   Exception / A   a sink
#pragma once

#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/core/Format.h"

namespace Corvane {

using Engine::FormatArg;

// ---- the sink contract ----
// messages is a composite format string filled from paras (see engine/core/Format.h).
class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Log(std::string_view messages, std::span<const FormatArg> paras) = 0;
    virtual void Warn(std::string_view messages, std::span<const FormatArg> paras) = 0;
    virtual void Error(std::string_view messages, std::span<const FormatArg> paras) = 0;
    virtual void Exception(const std::exception& ex) = 0;
    virtual void Assert(bool condition, std::string_view messages, std::span<const FormatArg> paras) = 0;
};

template <class... A>
concept FormatArgs = (std::is_constructible_v<FormatArg, const A&> && ...);

class Log {
public:
    // ---- switches and sink
    static bool enable;    // master switch of L, W and E
    static bool enable_F;  // FL and FW
    static bool enable_L;
    static bool enable_W;
    static bool enable_E;

    static const std::shared_ptr<ILogger>& logger();
    static void logger(std::shared_ptr<ILogger> value);

    static constexpr std::string_view Prefix = "<color=#00F1FF>Corvane--></color>";

    static void Reset();  // every switch on, no sink

    // ---- public lines
    static void L(std::string_view message, std::span<const FormatArg> paras);
    static void W(std::string_view message, std::span<const FormatArg> paras);
    static void E(std::string_view message, std::span<const FormatArg> paras);
    static void A(bool condition, std::string_view messages, std::span<const FormatArg> paras);
    static void Exception(const std::exception& ex);

    template <class... P>
        requires FormatArgs<P...>
    static void L(std::string_view message, const P&... paras) {
        const FormatArg list[sizeof...(P) + 1] = {FormatArg(paras)...};
        L(message, std::span<const FormatArg>(list, sizeof...(P)));
    }
    template <class... P>
        requires FormatArgs<P...>
    static void W(std::string_view message, const P&... paras) {
        const FormatArg list[sizeof...(P) + 1] = {FormatArg(paras)...};
        W(message, std::span<const FormatArg>(list, sizeof...(P)));
    }
    template <class... P>
        requires FormatArgs<P...>
    static void E(std::string_view message, const P&... paras) {
        const FormatArg list[sizeof...(P) + 1] = {FormatArg(paras)...};
        E(message, std::span<const FormatArg>(list, sizeof...(P)));
    }
    template <class... P>
        requires FormatArgs<P...>
    static void A(bool condition, std::string_view messages, const P&... paras) {
        const FormatArg list[sizeof...(P) + 1] = {FormatArg(paras)...};
        A(condition, messages, std::span<const FormatArg>(list, sizeof...(P)));
    }

    // ---- framework lines: for the framework's own code, with the message already formatted
    static void FL(std::string_view message);
    static void FW(std::string_view message);
    static void FE(std::string_view message);
};

}  // namespace Corvane
