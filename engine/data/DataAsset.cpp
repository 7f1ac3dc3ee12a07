/*
 * Builds data assets from stored JSON and writes them back. Loading finds the registered type by
 * name, creates an instance and lets ReadObject fill its fields; saving looks up the dynamic type
 * and emits the same two members.
 */
#include "engine/data/DataAsset.h"

#include "engine/data/JsonCodec.h"

namespace Engine {

ENGINE_TYPE(DataAsset, Object) {}

std::unique_ptr<DataAsset> DataAsset::Load(const Json& stored, const AssetResolver& assets) {
    if (!stored.is_object()) detail::ThrowKind("a data asset object", stored);
    auto typeName = stored.find("type");
    if (typeName == stored.end()) throw JsonError("", "missing \"type\"");
    if (!typeName->is_string()) {
        try {
            detail::ThrowKind("a string", *typeName);
        } catch (const JsonError& e) {
            throw e.Within("type");
        }
    }
    const std::string& name = typeName->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) throw JsonError("", "unknown type " + name);
    std::unique_ptr<Object> made = type->Create();
    // The object stays owned by made until this check passes, so a throw here still frees it.
    if (dynamic_cast<DataAsset*>(made.get()) == nullptr) throw JsonError("", "type " + name + " is not a data asset");
    std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
    auto data = stored.find("data");
    static const Json empty = Json::object();
    // No local ids are registered here, so a Ref field holding a number other than 0 fails.
    ReadContext ctx;
    ctx.UseAssets(assets);
    try {
        // Missing data reads as an empty object, which keeps the constructed values yet still runs
        // the after-load hook.
        ReadObject(data != stored.end() ? *data : empty, type->Cast(*asset), *type, ctx);
    } catch (const JsonError& e) {
        throw e.Within(name);
    }
    return asset;
}

std::unique_ptr<DataAsset> DataAsset::Parse(std::string_view text, const AssetResolver& assets) {
    return Load(ParseJson(text), assets);
}

Json DataAsset::Save() const {
    const TypeInfo& type = RequireType(typeid(*this));
    Json out = Json::object();
    out["type"] = type.Name();
    out["data"] = ToJson(*this);
    return out;
}

}  // namespace Engine
