// ValueContainer: the game's small dependency-injection store.
// Instances are kept by the type they were registered or requested under; a requested type
// can be mapped to an implementation that is created on first request and then injected.
// Values derive from IValue; objects that take injection implement IInjectAble and list their
// marked fields in InjectFields.
#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace Corvane {

// The root of everything a container holds.
class IValue {
public:
    virtual ~IValue() = default;
};

class ValueContainer;

// Hands a container's values to the marked fields of one object.
class Injection {
public:
    // Sets the field to the container's value for F, or to none when F is neither registered
    // nor mapped or the value is not an F. Only assignable pointer fields can be marked.
    template <class F>
    void operator()(std::shared_ptr<F>& field);
    template <class F>
    void operator()(const std::shared_ptr<F>& field) = delete;

private:
    friend class ValueContainer;
    explicit Injection(ValueContainer& c) : container_(c) {}
    ValueContainer& container_;
};

// Marker of objects that take injection. A class lists its own marked fields and calls its
// base's InjectFields for the inherited ones:
//   void InjectFields(Injection& inject) override { Base::InjectFields(inject); inject(shop); }
class IInjectAble {
public:
    virtual ~IInjectAble() = default;
    virtual void InjectFields(Injection& inject) {}
};

class ValueContainer {
public:
    // ---- registration ----
    // Maps a requested type to the implementation created on its first request.
    template <class Requested, class Implementation>
    void RegisterType() {
        static_assert(std::is_base_of_v<Requested, Implementation>, "the implementation must derive from the requested type");
        static_assert(std::is_base_of_v<IValue, Implementation>, "container values derive from IValue");
        static_assert(std::is_default_constructible_v<Implementation>, "the implementation needs a parameterless constructor");
        typeMap_[typeid(Requested)] = [] () -> std::shared_ptr<IValue> { return std::make_shared<Implementation>(); };
    }

    // Stores the instance under the type, replacing an earlier one; returns the instance.
    std::shared_ptr<IValue> RegisterInstance(std::type_index type, std::shared_ptr<IValue> instance) {
        values_[type] = instance;
        return instance;
    }

    // ---- lookup ----
    // The instance under the type, else a new mapped implementation (stored, then injected),
    // else none.
    std::shared_ptr<IValue> Get(std::type_index type);

    // Sets the marked fields of an injectable object; anything else is left alone.
    template <class T>
    void Inject(T* obj) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* target = dynamic_cast<IInjectAble*>(obj)) InjectInto(*target);
        }
    }

    // Drops every instance and mapping.
    void Clear() {
        values_.clear();
        typeMap_.clear();
    }

private:
    using Factory = std::shared_ptr<IValue> (*)();
    void InjectInto(IInjectAble& target) {
        Injection inject(*this);
        target.InjectFields(inject);
    }

    std::unordered_map<std::type_index, std::shared_ptr<IValue>> values_;
    std::unordered_map<std::type_index, Factory> typeMap_;
};

template <class F>
void Injection::operator()(std::shared_ptr<F>& field) {
    static_assert(std::is_base_of_v<IValue, F>, "injected fields hold container values");
    field = std::dynamic_pointer_cast<F>(container_.Get(typeid(F)));
}

inline std::shared_ptr<IValue> ValueContainer::Get(std::type_index type) {
    if (auto it = values_.find(type); it != values_.end()) return it->second;
    auto mapped = typeMap_.find(type);
    if (mapped == typeMap_.end()) return nullptr;
    std::shared_ptr<IValue> created = mapped->second();
    // Stored before injection, so two types that inject each other resolve to one pair.
    values_[type] = created;
    Inject(created.get());
    return created;
}

}  // namespace Corvane
