// Modules: a Game's module registry. Registered modules sit in one priority queue; update
// modules are ticked once per frame in the queue's storage order (the smallest priority
// first, the rest in heap order), and the registry disposes them all, highest priority value
// first, when the game is disabled. The registry owns every module it created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Module.h"
#include "core/PriorityQueue.h"

namespace Corvane {

class Modules {
public:
    using ModuleList = std::vector<Module*>;  // registered modules of one type, in registration order
    // A type's live list, shared: it stays readable after the registry is disposed or
    // destroyed, and is empty from then on.
    using ModuleCollection = std::shared_ptr<const ModuleList>;

    Modules();
    ~Modules();
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;

    // ---- creation; a module whose name is taken comes back awake but unregistered
    // A type known by the type registry: none when it cannot be created (see
    // Module::CreateInstance).
    Module* CreateModule(const Engine::TypeInfo& type, std::string_view name = Module::defaultName, int priority = 0);
    template <class T>
    T* CreateModule(std::string_view name = Module::defaultName, int priority = 0) {
        return static_cast<T*>(Bind(Module::CreateInstance<T>(name, priority)));
    }

    // ---- lookup; an empty name stands for the class name without namespace
    // The registered modules of exactly that type; none when none was ever registered.
    ModuleCollection FindModules(const Engine::TypeInfo& type) const;
    template <class T>
    ModuleCollection FindModules() const {
        return Collection(typeid(T));
    }
    Module* FindModule(const Engine::TypeInfo& type, std::string_view name = Module::defaultName) const;
    template <class T>
    T* FindModule(std::string_view name = Module::defaultName) const {
        return static_cast<T*>(Find(typeid(T), name.empty() ? std::string_view(Engine::TypeName::SimpleOf<T>()) : name));
    }
    // Found, else created.
    Module* GetModule(const Engine::TypeInfo& type, std::string_view name = Module::defaultName, int priority = 0);
    template <class T>
    T* GetModule(std::string_view name = Module::defaultName, int priority = 0) {
        if (T* found = FindModule<T>(name)) return found;
        return CreateModule<T>(name, priority);
    }

    // ---- framework
    void Update();   // the per-frame tick
    void Dispose();  // unregisters and disposes every module; the registry stays empty

    int QueueCapacity() const { return _queue.capacity(); }

private:
    // Takes ownership and registers; none for none.
    Module* Bind(std::unique_ptr<Module> module);
    ModuleCollection Collection(std::type_index type) const;
    Module* Find(std::type_index type, std::string_view name) const;
    bool Register(Module* module);
    void UnRegister(Module* module);
    void RebuildUpdateList();
    void DropLists();

    std::unordered_map<std::type_index, std::shared_ptr<ModuleList>> _dic;
    PriorityQueue<Module, int> _queue;
    std::vector<UpdateModule*> _updateModules;
    std::vector<std::unique_ptr<Module>> owned_;
    std::vector<Module*> disposeStack_;
    std::uint64_t tick_ = 0;
    bool listRebuilt_ = false;
    bool disposed_ = false;
};

}  // namespace Corvane
