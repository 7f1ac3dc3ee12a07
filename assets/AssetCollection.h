// Named sets of handles released together: each handle in a collection stands for one reference
// that Clear releases. Idle collections are pooled.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assets/AssetHandle.h"
#include "assets/StringMap.h"

namespace LumoAsset {

class IAssetCollection {
public:
    virtual ~IAssetCollection() = default;
    virtual bool Add(std::shared_ptr<AssetHandle> handle) = 0;
    virtual std::shared_ptr<AssetHandle> Get(std::string_view path,
                                             const std::function<std::shared_ptr<AssetHandle>()>& create) = 0;
    virtual std::shared_ptr<AssetHandle> Find(std::string_view path) const = 0;
    virtual void Clear() = 0;
};

class AssetCollection : public IAssetCollection {
public:
    static std::shared_ptr<AssetCollection> Get();  // an idle one, or a new one
    // Pools an empty collection; one that still holds handles is logged
    // ("AssetCollection is Not Empty") and not pooled.
    static void Set(std::shared_ptr<AssetCollection> collection);
    static void ResetPool();  // tests

    // False, with "ready exist handle with path-->" + path logged, when the path is present.
    bool Add(std::shared_ptr<AssetHandle> handle) override;
    // The stored handle, or the one `create` returns, added. A handle already stored under
    // another spelling of the path is answered with create's reference released. None when
    // `create` is empty or gives none.
    std::shared_ptr<AssetHandle> Get(std::string_view path,
                                     const std::function<std::shared_ptr<AssetHandle>()>& create) override;
    std::shared_ptr<AssetHandle> Find(std::string_view path) const override;
    void Clear() override;  // releases every handle once, then empties
    size_t size() const { return map.size(); }

private:
    StringMap<std::shared_ptr<AssetHandle>> map;
};

}  // namespace LumoAsset
