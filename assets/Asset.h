// Object handles: Asset holds one loaded object; SubAsset holds an object with all its
// sub-objects. The objects belong to the bundle and are valid while the handle is held.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "assets/AssetHandle.h"
#include "assets/AssetRequest.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace LumoAsset {

class Asset : public AssetHandle {
public:
    using AssetHandle::AssetHandle;

    Engine::Object* value() const { return _value.Get(); }
    // The value as T once done; none before, and none when the value is not a T.
    template <class T>
    T* GetAsset() const {
        return isDone() ? dynamic_cast<T*>(value()) : nullptr;
    }
    Engine::Object* GetAsset() const { return isDone() ? value() : nullptr; }
    // The value's run-time type once done without error and with a value; else none.
    const std::type_info* GetAssetType() const;

    // 1 when done; sync: the bundle's; async: 0.5 x the bundle's, then 0.5 + 0.5 x the request's.
    float progress() const override;

protected:
    virtual void SetResult(Engine::Object* value);
    void InternalLoad() override;
    virtual std::shared_ptr<AssetRequest> LoadAsync(const std::string& path, const std::string& type);
    virtual void OnLoadAsyncEnd(AssetRequest& request) {}
    virtual Engine::Object* LoadSync(const std::string& path, const std::string& type);

    std::shared_ptr<AssetRequest> loadOp;  // the request in flight; dropped when it completes

private:
    Engine::Ref<Engine::Object> _value;
};

class SubAsset : public Asset {
public:
    using Asset::Asset;

    // The object with its sub-objects once done without error; empty otherwise.
    const std::vector<Engine::Object*>& allAssets() const;
    // The objects of allAssets that are T, in order; empty unless done without error.
    template <class T>
    std::vector<T*> GetSubAssets() const {
        std::vector<T*> out;
        for (Engine::Object* obj : allAssets())
            if (T* t = dynamic_cast<T*>(obj)) out.push_back(t);
        return out;
    }
    // The first object of allAssets named `name`, as T (none when it is not a T).
    template <class T>
    T* GetSubAsset(std::string_view name) const {
        for (Engine::Object* obj : allAssets())
            if (obj != nullptr && obj->name() == name) return dynamic_cast<T*>(obj);
        return nullptr;
    }

protected:
    std::shared_ptr<AssetRequest> LoadAsync(const std::string& path, const std::string& type) override;
    void OnLoadAsyncEnd(AssetRequest& request) override { assets = request.allAssets(); }
    Engine::Object* LoadSync(const std::string& path, const std::string& type) override;

private:
    std::vector<Engine::Object*> assets;
};

}  // namespace LumoAsset
