#include "startup/AOTAsyncOperation.h"

#include <utility>

namespace AOT {

void AOTAsyncOperation::SetComplete() {
    isDone_ = true;
    // Called from a local copy, so a handler that replaces `completed` cannot free itself
    // while it runs; whatever it set is cleared with the rest.
    if (std::function<void()> handler = std::exchange(completed, nullptr)) handler();
    completed = nullptr;
}

}  // namespace AOT
