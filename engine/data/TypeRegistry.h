// TypeRegistry.h - run-time descriptions of the types that authored data names: a stable
// name, a base type, a factory, serialized fields in declared order, after-load / before-save
// hooks, and methods that events bind by name.
//
// Sections: methods - type descriptions (FieldInfo, TypeInfo) - the registry - the builder
// (TypeBuilder) - registration at load time (ENGINE_TYPE).
//
//     ENGINE_TYPE(AOTDefine, DataAsset) {
//         type.Field("logType", &AOTDefine::logType)
//             .Field("PrefCompress", &AOTDefine::PrefCompress);
//     }
//
// A field's default is the value the type's constructor gives it: a load leaves fields that
// the JSON lacks as constructed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Json.h"

namespace Engine {

class WriteContext;
class ReadContext;
template <class T, class Enable>
struct JsonTraits;

// ---- methods ----
// A bindable method takes no argument or one string, int or float, given when it is bound; an
// event method takes the arguments of the event that raises it.
enum class ArgKind { None, String, Int, Float, Event };
using MethodArg = std::variant<std::monostate, std::string, int32_t, float>;

class MethodInfo {
public:
    const std::string& Name() const { return name_; }
    ArgKind Arg() const { return arg_; }
    // Calls the method on target. False (nothing called) when target is not of the method's
    // type or arg does not hold the method's argument kind.
    bool Invoke(Object& target, const MethodArg& arg = {}) const;

    // An event method: whether it takes exactly the arguments A..., and the call with them.
    // False (nothing called) when target is not of the method's type or the arguments differ.
    template <class... A>
    bool Takes() const { return arg_ == ArgKind::Event && signature_ == std::type_index(typeid(void(A...))); }
    template <class... A>
    bool Call(Object& target, const A&... args) const {
        if (!Takes<A...>()) return false;
        const std::tuple<const A&...> packed(args...);
        return call_(target, &packed);
    }

private:
    template <class T, class B>
    friend class TypeBuilder;
    std::string name_;
    ArgKind arg_ = ArgKind::None;
    std::function<bool(Object&, const MethodArg&)> invoke_;
    std::type_index signature_ = std::type_index(typeid(void));
    std::function<bool(Object&, const void* packed)> call_;  // packed: std::tuple<const A&...>
};

// ---- type descriptions ----
// Field accessors take the instance as a pointer to the describing type itself.
struct FieldInfo {
    std::string name;
    std::function<void(const void* self, Json& out, WriteContext&)> write;
    std::function<void(void* self, const Json& in, ReadContext&)> read;
};

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    std::type_index CppType() const { return cppType_; }
    const TypeInfo* Base() const;  // none for a root type or a base nobody registered
    bool IsA(const TypeInfo& other) const;  // this type or one of its bases
    bool IsObject() const { return toObject_ != nullptr; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }  // own fields, declared order

    // Own methods first, then the bases'. None when no type in the chain has it.
    const MethodInfo* FindMethod(std::string_view name) const;

    // A new instance owned by the caller. None for abstract and non-object types.
    std::unique_ptr<Object> Create() const;
    bool CanCreate() const { return factory_ != nullptr && toObject_ != nullptr; }
    // A new instance of a type of any kind that has a public parameterless constructor, as a
    // pointer to the described type; none for other types. The caller owns it and frees it as
    // the type it knows (see ToAncestor).
    void* CreateRaw() const { return factory_ ? factory_() : nullptr; }
    bool CanCreateRaw() const { return factory_ != nullptr; }
    // self, an instance of this type, viewed as the registered type `ancestor` of its chain;
    // none when ancestor is not in the chain.
    void* ToAncestor(void* self, const TypeInfo& ancestor) const;

    // Views between an instance and its object / base parts; none when obj is not this type.
    void* Cast(Object& obj) const { return fromObject_ ? fromObject_(&obj) : nullptr; }
    const void* Cast(const Object& obj) const { return Cast(const_cast<Object&>(obj)); }
    Object* ToObject(void* self) const { return toObject_ ? toObject_(self) : nullptr; }
    void* ToBase(void* self) const { return toBase_ ? toBase_(self) : self; }

    // Hooks of this type only; the codec calls the nearest one in the chain (see JsonCodec.h).
    bool HasAfterLoad() const { return static_cast<bool>(afterLoad_); }
    bool HasBeforeSave() const { return static_cast<bool>(beforeSave_); }
    void AfterLoad(void* self) const { afterLoad_(self); }
    void BeforeSave(const void* self) const { beforeSave_(self); }

private:
    template <class T, class B>
    friend class TypeBuilder;
    TypeInfo(std::string name, std::type_index type, std::type_index base)
        : name_(std::move(name)), cppType_(type), baseType_(base) {}

    std::string name_;
    std::type_index cppType_;
    std::type_index baseType_;  // typeid(void) for a root type
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    void* (*factory_)() = nullptr;
    void* (*fromObject_)(Object*) = nullptr;
    Object* (*toObject_)(void*) = nullptr;
    void* (*toBase_)(void*) = nullptr;
    std::function<void(void*)> afterLoad_;
    std::function<void(const void*)> beforeSave_;
};

// ---- the registry ----
// One process-wide table, shared by the player and every loaded module. Pointers to entries
// stay valid until the entry is removed or the registry is reset.
class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);  // O(1); none when unknown
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() { return Find(std::type_index(typeid(T))); }
    // The registered dynamic type of obj; none when its exact class is not registered.
    static const TypeInfo* OfObject(const Object& obj) { return Find(std::type_index(typeid(obj))); }

    // Adds a finished description. False (and a console error) when its name or C++ type is
    // already registered; the existing entry stays.
    static bool Add(std::unique_ptr<TypeInfo> info);
    static bool Remove(std::string_view name);
    // Advanced by every Add, Remove and Reset: what was looked up under another generation may
    // have gone.
    static uint64_t Generation();

    // Runs fn now and again after every Reset: registrations made at load time, by the
    // program or by a loaded module, survive a reset; the rest are dropped.
    static bool AddRegistrar(void (*fn)());
    static void Reset();
};

// ---- the builder ----
// Describes T (deriving from Base, or void for a root type) and adds it to the registry
// when the builder goes out of scope.
template <class T, class Base = void>
class TypeBuilder {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>, "Base must be a base of T");

public:
    explicit TypeBuilder(std::string name);
    ~TypeBuilder() { TypeRegistry::Add(std::move(info_)); }
    TypeBuilder(const TypeBuilder&) = delete;
    TypeBuilder& operator=(const TypeBuilder&) = delete;

    // A serialized field, written in the order of the Field calls.
    template <class C, class F>
    TypeBuilder& Field(std::string name, F C::*member);

    // Called once the codec has filled every field of a loaded instance.
    template <class C>
    TypeBuilder& AfterLoad(void (C::*hook)());
    // Called before the codec writes an instance.
    template <class C>
    TypeBuilder& BeforeSave(void (C::*hook)() const);

    // A method that events bind by name: void(), void(string), void(int) or void(float).
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)());
    template <class C, class A>
    TypeBuilder& Method(std::string name, void (C::*method)(A));
    // A method that events raising the arguments A... call: void(A...), each by value or const&.
    template <class C, class... A>
    TypeBuilder& EventMethod(std::string name, void (C::*method)(A...));

private:
    std::unique_ptr<TypeInfo> info_;
};

// ---- registration at load time ----
// ENGINE_TYPE(T, Base) { type.Field(...)...; } at namespace scope in a .cpp file: T is
// registered under the name "T" when the library or module is loaded, and again after
// every TypeRegistry::Reset. Write T as it is named where the macro stands (unqualified).
#define ENGINE_TYPE(T, Base) ENGINE_TYPE_AT_(T, Base, __COUNTER__)
#define ENGINE_TYPE_AT_(T, Base, n) ENGINE_TYPE_IMPL_(T, Base, n)
#define ENGINE_TYPE_IMPL_(T, Base, n)                                                      \
    static void engine_describe_##n(::Engine::TypeBuilder<T, Base>& type);                 \
    [[maybe_unused]] static const bool engine_registered_##n =                             \
        ::Engine::TypeRegistry::AddRegistrar([] {                                           \
            ::Engine::TypeBuilder<T, Base> builder(#T);                                     \
            engine_describe_##n(builder);                                                   \
        });                                                                                 \
    static void engine_describe_##n([[maybe_unused]] ::Engine::TypeBuilder<T, Base>& type)

// ---- builder templates ----

template <class T, class Base>
TypeBuilder<T, Base>::TypeBuilder(std::string name)
    : info_(new TypeInfo(std::move(name), std::type_index(typeid(T)), std::type_index(typeid(Base)))) {
    if constexpr (std::is_base_of_v<Object, T>) {
        info_->fromObject_ = [](Object* obj) -> void* { return dynamic_cast<T*>(obj); };
        info_->toObject_ = [](void* self) -> Object* { return static_cast<T*>(self); };
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info_->factory_ = []() -> void* { return new T(); };
    if constexpr (!std::is_void_v<Base>)
        info_->toBase_ = [](void* self) -> void* { return static_cast<Base*>(static_cast<T*>(self)); };
}

template <class T, class Base>
template <class C, class F>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::Field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of T");
    static_assert(!std::is_function_v<F>, "Field takes a data member; use Method for functions");
    info_->fields_.push_back(FieldInfo{
        std::move(name),
        [member](const void* self, Json& out, WriteContext& ctx) {
            JsonTraits<F, void>::Write(static_cast<const T*>(self)->*member, out, ctx);
        },
        [member](void* self, const Json& in, ReadContext& ctx) {
            JsonTraits<F, void>::Read(in, static_cast<T*>(self)->*member, ctx);
        }});
    return *this;
}

template <class T, class Base>
template <class C>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::AfterLoad(void (C::*hook)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_->afterLoad_ = [hook](void* self) { (static_cast<T*>(self)->*hook)(); };
    return *this;
}

template <class T, class Base>
template <class C>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::BeforeSave(void (C::*hook)() const) {
    static_assert(std::is_base_of_v<C, T>);
    info_->beforeSave_ = [hook](const void* self) { (static_cast<const T*>(self)->*hook)(); };
    return *this;
}

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, int> || std::is_same_v<D, int32_t>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else
        static_assert(sizeof(A) == 0, "a bindable method takes a string, an int or a float");
}
template <class A>
using StoredArg = std::conditional_t<ArgKindOf<A>() == ArgKind::String, std::string,
                                     std::conditional_t<ArgKindOf<A>() == ArgKind::Int, int32_t, float>>;
}  // namespace detail

template <class T, class Base>
template <class C>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::Method(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Object, T>, "bindable methods belong to engine objects");
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name_ = std::move(name);
    m.arg_ = ArgKind::None;
    m.invoke_ = [method](Object& target, const MethodArg& arg) {
        T* self = dynamic_cast<T*>(&target);
        if (self == nullptr || !std::holds_alternative<std::monostate>(arg)) return false;
        (self->*method)();
        return true;
    };
    info_->methods_.push_back(std::move(m));
    return *this;
}

template <class T, class Base>
template <class C, class A>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::Method(std::string name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<Object, T>, "bindable methods belong to engine objects");
    static_assert(std::is_base_of_v<C, T>);
    using Arg = detail::StoredArg<A>;
    MethodInfo m;
    m.name_ = std::move(name);
    m.arg_ = detail::ArgKindOf<A>();
    m.invoke_ = [method](Object& target, const MethodArg& arg) {
        T* self = dynamic_cast<T*>(&target);
        const Arg* value = std::get_if<Arg>(&arg);
        if (self == nullptr || value == nullptr) return false;
        (self->*method)(*value);
        return true;
    };
    info_->methods_.push_back(std::move(m));
    return *this;
}

template <class T, class Base>
template <class C, class... A>
TypeBuilder<T, Base>& TypeBuilder<T, Base>::EventMethod(std::string name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<Object, T>, "event methods belong to engine objects");
    static_assert(std::is_base_of_v<C, T>);
    using Packed = std::tuple<const std::remove_cvref_t<A>&...>;
    MethodInfo m;
    m.name_ = std::move(name);
    m.arg_ = ArgKind::Event;
    m.invoke_ = [](Object&, const MethodArg&) { return false; };
    m.signature_ = std::type_index(typeid(void(std::remove_cvref_t<A>...)));
    m.call_ = [method](Object& target, const void* packed) {
        T* self = dynamic_cast<T*>(&target);
        if (self == nullptr) return false;
        std::apply([self, method](const auto&... a) { (self->*method)(a...); }, *static_cast<const Packed*>(packed));
        return true;
    };
    info_->methods_.push_back(std::move(m));
    return *this;
}

inline bool MethodInfo::Invoke(Object& target, const MethodArg& arg) const { return invoke_(target, arg); }

}  // namespace Engine

#include "engine/data/JsonCodec.h"
