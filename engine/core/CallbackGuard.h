// Internal: the exception barrier around every engine callback. A callback that
// throws is reported on the console's exception channel and the caller carries on.
#pragma once

#include <exception>

#include "engine/core/Console.h"

namespace Engine {

template <class F>
void Guarded(F&& callback) noexcept {
    try {
        callback();
    } catch (const std::exception& e) {
        Console::Exception(e.what());
    } catch (...) {
        Console::Exception("Unknown exception");
    }
}

}  // namespace Engine
