/*
 * Wraps an engine bundle request as an operation and reuses the wrappers through a pool. Request
 * attaches the engine request and waits; on completion the waiters run, then the request is
 * detached and the wrapper pooled. Results are therefore readable only until the completion
 * handlers return.
 */
#include "assets/AssetRequest.h"

namespace LumoAsset {

namespace {

const std::vector<Engine::Object*> kNoObjects;

std::deque<std::shared_ptr<RuntimeAssetRequest>>& cache() {
    static auto* idle = new std::deque<std::shared_ptr<RuntimeAssetRequest>>();
    return *idle;
}

}  // namespace

std::shared_ptr<RuntimeAssetRequest> RuntimeAssetRequest::Request(std::shared_ptr<Engine::AssetBundleRequest> request) {
    std::shared_ptr<RuntimeAssetRequest> op;
    if (!cache().empty()) {
        op = std::move(cache().front());
        cache().pop_front();
        // A pooled wrapper has completed once already, so its done state is cleared before it
        // waits again.
        op->ResetIsDone();
    } else {
        op = std::make_shared<RuntimeAssetRequest>();
    }
    op->request = std::move(request);
    op->Wait();
    return op;
}

size_t RuntimeAssetRequest::PooledCount() { return cache().size(); }
void RuntimeAssetRequest::ResetPool() { cache().clear(); }

void RuntimeAssetRequest::Wait() {
    // With no engine request the wrapper completes at once, gives no objects and is not pooled.
    if (request == nullptr) {
        InvokeComplete();
        return;
    }
    std::weak_ptr<RuntimeAssetRequest> weak = std::static_pointer_cast<RuntimeAssetRequest>(shared_from_this());
    request->OnCompleted([weak] {
        std::shared_ptr<RuntimeAssetRequest> self = weak.lock();
        if (self == nullptr) return;
        self->InvokeComplete();  // waiters read the result here, while the request is attached
        self->request.reset();
        // Pooled last, so a waiter that starts another load cannot be handed this wrapper while it
        // is still completing.
        cache().push_back(std::move(self));
    });
}

float RuntimeAssetRequest::progress() const { return request != nullptr ? request->progress() : 0.f; }

Engine::Object* RuntimeAssetRequest::asset() const {
    return request != nullptr && request->isDone() ? request->asset() : nullptr;
}

const std::vector<Engine::Object*>& RuntimeAssetRequest::allAssets() const {
    return request != nullptr && request->isDone() ? request->allAssets() : kNoObjects;
}

}  // namespace LumoAsset
