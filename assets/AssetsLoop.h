// The asset loop: a component on the persistent node "Assets" that, once per frame, advances the
// downloads, then runs the steps of the loop operations that have begun, then marks itself busy
// when that update took at least the settings' time slice (milliseconds; by default never).
// Asset loads that start while it is busy wait for an update in which it is not.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace LumoAsset {

class LoopOperation;

class AssetsLoop : public Engine::Component {
public:
    AssetsLoop();

    // None while the host is not playing; otherwise the loop, made on first use (and again
    // after its node was destroyed: steps registered on the old one are lost).
    static AssetsLoop* instance();
    static AssetsLoop* existing();  // the loop if there is one; never makes one

    bool isBusy() const;

protected:
    void Update() override;

private:
    friend class LoopOperation;

    int64_t Milliseconds() const;
    void AddStep(LoopOperation* op);
    void RemoveStep(LoopOperation* op);   // one copy
    void ForgetSteps(LoopOperation* op);  // every copy, also in the walk under way

    std::vector<LoopOperation*> update;  // one entry per begun step, in order added
    std::vector<LoopOperation*> walk_;   // the steps present when this update's walk began
    std::chrono::steady_clock::time_point _watch;
    int64_t _frameTime = 0;
    bool _busy = false;
};

}  // namespace LumoAsset
