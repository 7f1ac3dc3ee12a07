// JsonCodec.h - registered types to JSON and back: fields in declared order (base fields
// first), missing fields keep their constructed value, unknown fields are ignored.
//
// Sections: local ids (WriteContext, ReadContext) - field kinds (JsonTraits) - objects.
//
// Field kinds: bool, integers, float, double, std::string, enums (as their integer), Vector2/3/4,
// Color, Rect, AnimationCurve, std::vector of any kind, registered structs (by value), AssetRef,
// Ref<T>, and std::shared_ptr<T> of a registered class with subclasses.
// A std::shared_ptr<T> is written as {"type": "<registered name>", "data": {...fields...}} of
// the instance's own registered type, or null; a read makes the named type, which must be T or
// derive from it, and fills it (a list of them loads each element as its own subclass).
// A Ref<T> is written as the local id of a node or component of the same file (0 is none); it
// also reads {"asset": "<path>"}, an asset object that the read context's resolver finds by
// path and T's registered name (none without a resolver or for a path it does not find).
// Another kind can be added by specialising JsonTraits<T> with Write and Read as below.
//
// Hooks: before a write the nearest before-save hook of the instance's type chain runs; after
// a read has filled every field the nearest after-load hook runs, once. Nested structs run
// theirs as they are read, before their owner's.
//
// Errors: JsonError (Json.h) with the field path. A failed read may leave the target partly
// filled; read into a fresh instance when that matters.
//
// Depth: objects nest (through shared pointers, lists, structs) up to MaxNesting levels below
// the one a read or write starts with; a deeper one, or a graph that holds itself, is a
// JsonError. The thread's call stack is no limit below that (engine/core/StackGrowth.h).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Json.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

// ---- local ids ----
// Objects of the file being written carry positive ids. An object outside the file is
// written as 0 (none), unless the context keeps externals: it then gets a negative id that
// names its place in the externals list, for an in-process copy that must keep pointing at it.
class WriteContext {
public:
    void Assign(const Object& obj, int64_t id) { ids_[&obj] = id; }
    void KeepExternals(std::vector<Ref<Object>>* externals) { externals_ = externals; }
    int64_t IdOf(const Object* obj);

private:
    std::unordered_map<const Object*, int64_t> ids_;
    std::vector<Ref<Object>>* externals_ = nullptr;
};

// Finds an asset object by path and registered type name; none when there is no such asset.
using AssetResolver = std::function<Object*(std::string_view path, std::string_view type)>;

class ReadContext {
public:
    // JsonError when id is not positive or already taken.
    void Add(int64_t id, Object& obj);
    void UseExternals(const std::vector<Ref<Object>>* externals) { externals_ = externals; }
    // None for 0 and for an external that is gone; JsonError for an id the file lacks.
    Object* Resolve(int64_t id) const;

    void UseAssets(AssetResolver assets) { assets_ = std::move(assets); }
    // None without a resolver, for an empty path, or for an asset the resolver lacks.
    Object* ResolveAsset(std::string_view path, std::string_view type) const;

private:
    std::unordered_map<int64_t, Object*> objects_;
    const std::vector<Ref<Object>>* externals_ = nullptr;
    AssetResolver assets_;
};

// ---- objects (type-erased) ----
constexpr size_t MaxNesting = 10000;  // levels of objects inside the first
// self points at an instance of type. Errors carry the path below the object.
Json WriteObject(const void* self, const TypeInfo& type, WriteContext& ctx);
void ReadObject(const Json& in, void* self, const TypeInfo& type, ReadContext& ctx);

// The registered type of a value of static type T: the dynamic type for engine objects.
// JsonError when it is not registered.
const TypeInfo& RequireType(const std::type_info& type);

// ---- field kinds ----
namespace detail {
[[noreturn]] void ThrowKind(std::string_view expected, const Json& got);
int64_t ReadInteger(const Json& in, int64_t min, int64_t max);
uint64_t ReadUnsigned(const Json& in, uint64_t max);
double ReadNumber(const Json& in);
float ReadFloat(const Json& in);  // JsonError for a finite number beyond float's range
Json FloatToJson(float value);  // the shortest text that reads back as the same float
Json DoubleToJson(double value);
// The object a Ref field of static type `type` names: a local id, or {"asset": path}. JsonError
// for any other form.
Object* ReadReference(const Json& in, const std::type_info& type, ReadContext& ctx);
}  // namespace detail

// Registered structs by value (the default for class types).
template <class T, class Enable = void>
struct JsonTraits {
    static_assert(std::is_class_v<T> && !std::is_base_of_v<Object, T>,
                  "no JSON form for this field type; engine objects are referenced through Ref<T>");
    static void Write(const T& value, Json& out, WriteContext& ctx) {
        out = WriteObject(&value, RequireType(typeid(T)), ctx);
    }
    static void Read(const Json& in, T& value, ReadContext& ctx) {
        ReadObject(in, &value, RequireType(typeid(T)), ctx);
    }
};

template <>
struct JsonTraits<bool, void> {
    static void Write(bool value, Json& out, WriteContext&) { out = value; }
    static void Read(const Json& in, bool& value, ReadContext&) {
        if (!in.is_boolean()) detail::ThrowKind("a boolean", in);
        value = in.get<bool>();
    }
};

template <class T>
struct JsonTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Write(T value, Json& out, WriteContext&) { out = value; }
    static void Read(const Json& in, T& value, ReadContext&) {
        if constexpr (std::is_signed_v<T>)
            value = T(detail::ReadInteger(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else
            value = T(detail::ReadUnsigned(in, std::numeric_limits<T>::max()));
    }
};

template <class T>
struct JsonTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Write(T value, Json& out, WriteContext& ctx) { JsonTraits<U>::Write(U(value), out, ctx); }
    static void Read(const Json& in, T& value, ReadContext& ctx) {
        U raw{};
        JsonTraits<U>::Read(in, raw, ctx);
        value = T(raw);
    }
};

template <>
struct JsonTraits<float, void> {
    static void Write(float value, Json& out, WriteContext&) { out = detail::FloatToJson(value); }
    static void Read(const Json& in, float& value, ReadContext&) { value = detail::ReadFloat(in); }
};

template <>
struct JsonTraits<double, void> {
    static void Write(double value, Json& out, WriteContext&) { out = detail::DoubleToJson(value); }
    static void Read(const Json& in, double& value, ReadContext&) { value = detail::ReadNumber(in); }
};

template <>
struct JsonTraits<std::string, void> {
    static void Write(const std::string& value, Json& out, WriteContext&) { out = value; }
    static void Read(const Json& in, std::string& value, ReadContext&) {
        if (!in.is_string()) detail::ThrowKind("a string", in);
        value = in.get_ref<const std::string&>();
    }
};

template <class T, class A>
struct JsonTraits<std::vector<T, A>, void> {
    static void Write(const std::vector<T, A>& values, Json& out, WriteContext& ctx) {
        out = Json::array();
        for (size_t i = 0; i < values.size(); ++i) {
            Json item;
            if constexpr (std::is_same_v<T, bool>)
                JsonTraits<bool>::Write(bool(values[i]), item, ctx);
            else
                JsonTraits<T>::Write(values[i], item, ctx);
            out.push_back(std::move(item));
        }
    }
    static void Read(const Json& in, std::vector<T, A>& values, ReadContext& ctx) {
        if (!in.is_array()) detail::ThrowKind("an array", in);
        std::vector<T, A> result(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            try {
                if constexpr (std::is_same_v<T, bool>) {
                    bool item = false;
                    JsonTraits<bool>::Read(in[i], item, ctx);
                    result[i] = item;
                } else {
                    JsonTraits<T>::Read(in[i], result[i], ctx);
                }
            } catch (const JsonError& e) {
                throw e.Within("[" + std::to_string(i) + "]");
            }
        }
        values = std::move(result);
    }
};

// The registered type whose name a Ref<T> field's {"asset": path} asks the resolver for: T,
// unless specialised for an unregistered base (the registered kind that stands for it).
template <class T>
struct RefAssetType {
    using type = T;
};

template <class T>
struct JsonTraits<Ref<T>, void> {
    static void Write(const Ref<T>& ref, Json& out, WriteContext& ctx) { out = ctx.IdOf(ref.Get()); }
    static void Read(const Json& in, Ref<T>& ref, ReadContext& ctx) {
        Object* obj = detail::ReadReference(in, typeid(typename RefAssetType<T>::type), ctx);
        T* typed = dynamic_cast<T*>(obj);
        // An asset of another type is no asset of this one; an object of the file must fit.
        if (obj != nullptr && typed == nullptr && !in.is_object())
            throw JsonError("", "local id " + in.dump() + " is not of the field's type");
        ref = Ref<T>(typed);
    }
};

namespace detail {
// The registered type that {"type": name} names, checked to be base or derived from it.
const TypeInfo& ReadSubclass(const Json& in, const TypeInfo& base);
}  // namespace detail

template <class T>
struct JsonTraits<std::shared_ptr<T>, void> {
    static_assert(!std::is_base_of_v<Object, T>, "engine objects are referenced through Ref<T>");
    static_assert(std::has_virtual_destructor_v<T>, "an instance is freed through T");

    static void Write(const std::shared_ptr<T>& value, Json& out, WriteContext& ctx) {
        if (!value) {
            out = nullptr;
            return;
        }
        const TypeInfo& type = RequireType(typeid(*value));
        out = Json::object();
        out["type"] = type.Name();
        // The most derived object is the instance of its registered type.
        out["data"] = WriteObject(dynamic_cast<const void*>(value.get()), type, ctx);
    }
    static void Read(const Json& in, std::shared_ptr<T>& value, ReadContext& ctx) {
        if (in.is_null()) {
            value.reset();
            return;
        }
        const TypeInfo& base = RequireType(typeid(T));
        const TypeInfo& type = detail::ReadSubclass(in, base);
        void* self = type.CreateRaw();
        std::shared_ptr<T> made(static_cast<T*>(type.ToAncestor(self, base)));
        if (auto data = in.find("data"); data != in.end()) {
            try {
                ReadObject(*data, self, type, ctx);
            } catch (const JsonError& e) {
                throw e.Within("data");
            }
        } else {
            ReadObject(Json::object(), self, type, ctx);
        }
        value = std::move(made);
    }
};

template <>
struct JsonTraits<AssetRef, void> {
    static void Write(const AssetRef& value, Json& out, WriteContext&);
    static void Read(const Json& in, AssetRef& value, ReadContext&);
};
template <>
struct JsonTraits<Vector2, void> {
    static void Write(const Vector2& value, Json& out, WriteContext&);
    static void Read(const Json& in, Vector2& value, ReadContext&);
};
template <>
struct JsonTraits<Vector3, void> {
    static void Write(const Vector3& value, Json& out, WriteContext&);
    static void Read(const Json& in, Vector3& value, ReadContext&);
};
template <>
struct JsonTraits<Vector4, void> {
    static void Write(const Vector4& value, Json& out, WriteContext&);
    static void Read(const Json& in, Vector4& value, ReadContext&);
};
template <>
struct JsonTraits<Color, void> {
    static void Write(const Color& value, Json& out, WriteContext&);
    static void Read(const Json& in, Color& value, ReadContext&);
};
template <>
struct JsonTraits<Rect, void> {
    static void Write(const Rect& value, Json& out, WriteContext&);
    static void Read(const Json& in, Rect& value, ReadContext&);
};
// {"keys": [{"time", "value", "inTangent", "outTangent"}...], "preWrapMode", "postWrapMode"}
template <>
struct JsonTraits<AnimationCurve, void> {
    static void Write(const AnimationCurve& value, Json& out, WriteContext&);
    static void Read(const Json& in, AnimationCurve& value, ReadContext&);
};

// ---- objects ----
// ToJson / FromJson of a registered struct or engine object; an error's path starts with the
// type's name ("AOTDefine.logType: ..."). Without a context, references resolve to none.
template <class T>
Json ToJson(const T& obj, WriteContext& ctx) {
    const TypeInfo& type = RequireType(typeid(obj));
    const void* self = &obj;
    if constexpr (std::is_base_of_v<Object, T>) self = type.Cast(static_cast<const Object&>(obj));
    try {
        return WriteObject(self, type, ctx);
    } catch (const JsonError& e) {
        throw e.Within(type.Name());
    }
}
template <class T>
Json ToJson(const T& obj) {
    WriteContext ctx;
    return ToJson(obj, ctx);
}

template <class T>
void FromJson(const Json& in, T& obj, ReadContext& ctx) {
    const TypeInfo& type = RequireType(typeid(obj));
    void* self = &obj;
    if constexpr (std::is_base_of_v<Object, T>) self = type.Cast(static_cast<Object&>(obj));
    try {
        ReadObject(in, self, type, ctx);
    } catch (const JsonError& e) {
        throw e.Within(type.Name());
    }
}
template <class T>
void FromJson(const Json& in, T& obj) {
    ReadContext ctx;
    FromJson(in, obj, ctx);
}

}  // namespace Engine
