/*
 * Runs per-frame work from the engine's Update callback and measures how long it took. Registered
 * operations sit in update as raw pointers, and each frame walks a copy in walk_, so a step may
 * add or remove entries while running. Both lists borrow their pointers, so ForgetSteps has to run
 * before a registered operation is destroyed.
 */
#include "assets/AssetsLoop.h"

#include <algorithm>

#include "assets/AssetsInternal.h"
#include "assets/Operation.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace LumoAsset {

namespace {
Engine::Ref<AssetsLoop> _instance;
}

AssetsLoop::AssetsLoop() : _watch(std::chrono::steady_clock::now()) {}

AssetsLoop* AssetsLoop::existing() { return _instance.Get(); }

AssetsLoop* AssetsLoop::instance() {
    if (!Engine::Application::isPlaying()) return nullptr;
    if (AssetsLoop* loop = _instance.Get()) return loop;
    Engine::Node* node = Engine::Node::Create("Assets");
    Engine::Node::DontDestroyOnLoad(node);
    AssetsLoop* loop = node->AddComponent<AssetsLoop>();
    _instance = loop;
    return loop;
}

bool AssetsLoop::isBusy() const { return Engine::Application::isPlaying() && _busy; }

int64_t AssetsLoop::Milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _watch).count();
}

void AssetsLoop::Update() {
    _frameTime = Milliseconds();
    AssetsInternal::UpdateDownloads();
    // Steps added or removed meanwhile take effect from the next update.
    walk_.assign(update.begin(), update.end());
    // ForgetSteps nulls slots in walk_ instead of erasing them, so the index and size stay valid
    // here and the null test skips forgotten operations.
    for (size_t i = 0; i < walk_.size(); ++i)
        if (LoopOperation* op = walk_[i]) op->OnUpdate();
    walk_.clear();
    // With a slice of 10, an update that starts at 1000 and ends at 1012 sets the flag; one ending
    // at 1009 clears it.
    _busy = Milliseconds() - _frameTime >= AssetsInternal::GetLoadingMaxTimeSlice();
}

void AssetsLoop::AddStep(LoopOperation* op) { update.push_back(op); }

// Leaves walk_ alone, so an operation removed during a walk can still be run once more in that
// walk.
void AssetsLoop::RemoveStep(LoopOperation* op) {
    auto it = std::find(update.begin(), update.end(), op);
    if (it != update.end()) update.erase(it);
}

void AssetsLoop::ForgetSteps(LoopOperation* op) {
    std::erase(update, op);
    std::replace(walk_.begin(), walk_.end(), op, static_cast<LoopOperation*>(nullptr));
}

}  // namespace LumoAsset
