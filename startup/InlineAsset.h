// InlineAsset<T>: a field naming a data asset that is authored inside the same file, as the
// start scene holds its configuration and text table. Reading the field makes the asset an
// engine-owned object, so it outlives the component that named it (as editor assets outlive
// the objects that reference them); Host::Reset frees it.
//
// Stored form: the data asset's own {"type": "<T's registered name>", "data": {...}}, or null.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonCodec.h"

namespace AOT {

template <class T>
class InlineAsset {
public:
    T* Get() const { return ref_.Get(); }  // none when unset or destroyed
    T* operator->() const { return ref_.Get(); }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    const Engine::Ref<T>& ref() const { return ref_; }
    void Set(T* asset) { ref_ = Engine::Ref<T>(asset); }

private:
    Engine::Ref<T> ref_;
};

}  // namespace AOT

namespace Engine {

template <class T>
struct JsonTraits<AOT::InlineAsset<T>, void> {
    static void Write(const AOT::InlineAsset<T>& value, Json& out, WriteContext& ctx) {
        const T* asset = value.Get();
        if (asset == nullptr) {
            out = nullptr;
            return;
        }
        out = Json::object();
        out["type"] = RequireType(typeid(T)).Name();
        out["data"] = ToJson(*asset, ctx);
    }

    static void Read(const Json& in, AOT::InlineAsset<T>& value, ReadContext&) {
        if (in.is_null()) {
            value.Set(nullptr);
            return;
        }
        if (!in.is_object()) detail::ThrowKind("a data asset object", in);
        const std::string& name = RequireType(typeid(T)).Name();
        auto type = in.find("type");
        if (type == in.end() || !type->is_string() || type->template get_ref<const std::string&>() != name)
            throw JsonError("type", "expected the data asset type " + name);
        static const Json empty = Json::object();
        auto data = in.find("data");
        T* asset = Object::Create<T>();
        try {
            ReadContext own;  // a data asset references nothing of the file around it
            FromJson(data != in.end() ? *data : empty, *asset, own);
        } catch (...) {
            Object::Destroy(asset);
            throw;
        }
        value.Set(asset);
    }
};

}  // namespace Engine
