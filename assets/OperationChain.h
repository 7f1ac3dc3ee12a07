// Runs a step once an operation is done: at once when it already is, else inside its completion.
#pragma once

#include <memory>
#include <utility>

#include "assets/Operation.h"

namespace LumoAsset {

template <class Op, class F>
void WhenDone(const std::shared_ptr<Op>& op, F then) {
    if (op->isDone())
        then();
    else
        op->AddCompleted([then = std::move(then)](Operation&) mutable { then(); });
}

}  // namespace LumoAsset
