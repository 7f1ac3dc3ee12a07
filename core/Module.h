// Modules of a Game: named, prioritised services created on demand by type and name.
// ModulePriority values are ascending (smaller first); a creation's priority argument is an
// offset from the module's default (OnGetDefaultPriority, 1000 unless overridden).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/PriorityQueue.h"
#include "engine/core/TypeName.h"

namespace Engine {
class TypeInfo;
}

namespace Corvane {

class Modules;

struct ModulePriority {
    static constexpr int Custom = 1000;

    constexpr ModulePriority(int v = 0) : _value(v) {}
    constexpr operator int() const { return _value; }
    static constexpr ModulePriority FromValue(int v) { return ModulePriority(v); }

    constexpr int value() const { return _value; }
    constexpr void value(int v) { _value = v; }

    friend constexpr ModulePriority operator+(ModulePriority a, ModulePriority b) { return a._value + b._value; }
    friend constexpr ModulePriority operator-(ModulePriority a, ModulePriority b) { return a._value - b._value; }

private:
    int _value;
};

class Module : public IPriorityQueueNode<int> {
public:
    static constexpr std::string_view defaultName = "default";

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() override = default;

    // ---- creation: a new awake module; an empty name stands for the class name without
    // namespace
    // Of a type known by the type registry (a hot-loaded module's types are): none, with
    // "Type: {0} Non Public Ctor With 0 para Not Find" logged, when the type cannot be created
    // without arguments or is not a Module.
    static std::unique_ptr<Module> CreateInstance(const Engine::TypeInfo& type, std::string_view name = defaultName,
                                                  int priority = 0);
    template <class T>
    static std::unique_ptr<T> CreateInstance(std::string_view name = defaultName, int priority = 0) {
        static_assert(std::is_base_of_v<Module, T>, "modules derive from Module");
        std::unique_ptr<T> module(new T());
        module->Setup(name, priority);
        return module;
    }

    const std::string& name() const { return name_; }
    int priority() const override { return _priority; }
    std::int32_t position() const override { return position_; }
    std::int64_t insertPosition() const override { return insertPosition_; }

    // Runs OnDispose once; the module stays registered.
    void Dispose();

protected:
    Module() = default;

    bool disposed() const { return _disposed; }

    virtual ModulePriority OnGetDefaultPriority() { return ModulePriority::Custom; }
    virtual void Awake() = 0;
    virtual void OnDispose() = 0;

private:
    friend class Modules;

    void Setup(std::string_view name, int priority);
    bool binded() const { return _binded; }
    void binded(bool value) { _binded = value; }

    // ---- written by the priority queue only
    void priority(int value) override { _priority = value; }
    void position(std::int32_t value) override { position_ = value; }
    void insertPosition(std::int64_t value) override { insertPosition_ = value; }

    std::string name_;
    bool _disposed = false;
    bool _binded = false;
    int _priority = 0;
    std::int32_t position_ = 0;
    std::int64_t insertPosition_ = 0;
};

class UpdateModule : public Module {
public:
    // Runs OnUpdate unless the module is disposed.
    void Update() {
        if (!disposed()) OnUpdate();
    }

protected:
    virtual void OnUpdate() = 0;

private:
    friend class Modules;
    std::uint64_t tickedIn_ = 0;  // the registry tick that last ran it
};

}  // namespace Corvane
