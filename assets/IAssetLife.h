// Life policies: observers of the registry's two maps, told when an asset handle or a bundle is
// made, retained, released and unloaded. IAssetLife<> marks every policy; IAssetLife<T> (T is
// AssetHandle or Bundle) hears the events of one map. Events come on the main thread, from
// inside the registry's own calls, so a policy may load and release from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace LumoAsset {

template <class T = void>
class IAssetLife;

template <>
class IAssetLife<void> {
public:
    virtual ~IAssetLife() = default;
};

template <class T>
class IAssetLife : public virtual IAssetLife<void> {
public:
    // A new entry was made and its loading started; `path` is the asset path or bundle name.
    virtual void OnAssetCreate(std::string_view path, const std::shared_ptr<T>& asset) = 0;
    virtual void OnAssetRetain(const std::shared_ptr<T>& asset, int32_t count) = 0;   // the new count
    virtual void OnAssetRelease(const std::shared_ptr<T>& asset, int32_t count) = 0;  // the new count
    // The entry was unloaded and is out of its map.
    virtual void OnAssetUnload(std::string_view path, const std::shared_ptr<T>& asset) = 0;
};

}  // namespace LumoAsset
