// AOTAsyncOperation: the smallest completion object for game code's requests: a done flag
// and one handler called when it completes.
#pragma once

#include <functional>

namespace AOT {

class AOTAsyncOperation {
public:
    virtual ~AOTAsyncOperation() = default;

    std::function<void()> completed;  // called once by SetComplete, then cleared; none at start

    bool isDone() const { return isDone_; }
    // isDone becomes true, then `completed` runs once and is cleared. A handler set after
    // completion is never called.
    void SetComplete();

private:
    bool isDone_ = false;
};

}  // namespace AOT
