// A reference to an asset from authored data, by identifier. Its path resolves through the
// manifest once the asset system is initialised; read earlier it is "" and resolves later.
// AssetReference<> asks for the base object type; AssetReference<T> for T. Stored as {"guid": ...}.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "assets/ObjectTypeName.h"
#include "engine/core/Node.h"
#include "engine/data/JsonCodec.h"

namespace LumoAsset {

class Asset;
class SubAsset;
class RawAsset;
class SceneAsset;
class InstantiateObjectOperation;

template <class T = Engine::Object>
class AssetReference;

template <>
class AssetReference<Engine::Object> {
public:
    AssetReference() = default;
    explicit AssetReference(std::string guid) : guid(std::move(guid)) {}
    virtual ~AssetReference() = default;

    std::string guid;

    virtual std::string_view type() const { return ObjectTypeName<Engine::Object>(); }
    const std::string& path();

    // The facade's loads of `path` (the plain loads ask for the base object type).
    std::shared_ptr<Asset> LoadAsset();
    std::shared_ptr<Asset> LoadAssetAsync();
    std::shared_ptr<SubAsset> LoadSubAsset();
    std::shared_ptr<SubAsset> LoadSubAssetAsync();
    std::shared_ptr<RawAsset> LoadRawAsset();
    std::shared_ptr<RawAsset> LoadRawAssetAsync();
    std::shared_ptr<SceneAsset> LoadSceneAsset();
    std::shared_ptr<SceneAsset> LoadSceneAssetAsync();
    void Release();
    std::shared_ptr<InstantiateObjectOperation> Instantiate(Engine::Node* parent = nullptr);

private:
    std::string _path;
    bool set = false;
};

template <class T>
class AssetReference : public AssetReference<Engine::Object> {
public:
    using AssetReference<Engine::Object>::AssetReference;
    std::string_view type() const override { return ObjectTypeName<T>(); }
};

}  // namespace LumoAsset

namespace Engine {

template <class T>
struct JsonTraits<T, std::enable_if_t<std::is_base_of_v<LumoAsset::AssetReference<Object>, T>>> {
    static void Write(const T& value, Json& out, WriteContext&) {
        out = Json::object();
        out["guid"] = value.guid;
    }
    static void Read(const Json& in, T& value, ReadContext&) {
        if (!in.is_object()) detail::ThrowKind("an object", in);
        if (auto it = in.find("guid"); it != in.end()) {
            if (!it->is_string()) detail::ThrowKind("a string", *it);
            value.guid = it->get<std::string>();
        }
    }
};

}  // namespace Engine
