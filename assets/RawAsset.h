// The handle of a raw-file asset: the unscrambled bytes of its raw bundle.
#pragma once

#include "assets/AssetHandle.h"
#include "assets/RawObject.h"

namespace LumoAsset {

class RawAsset : public AssetHandle {
public:
    using AssetHandle::AssetHandle;

    // None until done and after a failure; the bytes are valid while the handle is held.
    const RawObject* GetAsset() const { return isDone() && has_ ? &value_ : nullptr; }
    float progress() const override;  // 1 when done, else the bundle's

protected:
    virtual void SetResult(const RawObject* value);
    void InternalLoad() override;

private:
    RawObject value_;
    bool has_ = false;
};

}  // namespace LumoAsset
