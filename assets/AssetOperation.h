// The reference-counted operation base that bundles and asset handles share.
#pragma once

#include <chrono>
#include <cstdint>

#include "assets/Operation.h"

namespace LumoAsset {

class IAsset {
public:
    virtual ~IAsset() = default;
    virtual int32_t refCount() const = 0;
    virtual void UnLoad() = 0;
    virtual void LoadAsync() = 0;
    virtual void Retain() = 0;
    virtual int32_t Release() = 0;  // the new count
};

class AssetOperation : public Operation, public IAsset {
public:
    // When loading started; nothing in the package reads it.
    std::chrono::system_clock::time_point time;

    int32_t refCount() const override { return _ref; }
    void UnLoad() override { OnUnLoad(); }
    void LoadAsync() override {
        time = std::chrono::system_clock::now();
        OnLoad();
    }
    void Retain() override { ++_ref; }
    int32_t Release() override { return --_ref; }  // no lower bound

    virtual bool async() const = 0;

protected:
    virtual void OnUnLoad() = 0;
    virtual void OnLoad() = 0;

private:
    int32_t _ref = 0;
};

}  // namespace LumoAsset
