/*
 * Turns a registry type into a live module in two steps: raw construction, then Setup, which fixes
 * name and priority before calling Awake.
 */
#include "core/Module.h"

#include <typeinfo>

#include "core/Log.h"
#include "engine/data/TypeRegistry.h"

namespace Corvane {

// Known to the type registry, so that a module type registered by a hot-loaded module names
// them as its bases.
ENGINE_TYPE(Module, void) {}
ENGINE_TYPE(UpdateModule, Module) {}

std::unique_ptr<Module> Module::CreateInstance(const Engine::TypeInfo& type, std::string_view name, int priority) {
    const Engine::TypeInfo* moduleType = Engine::TypeRegistry::Of<Module>();
    void* made = moduleType != nullptr && type.IsA(*moduleType) ? type.CreateRaw() : nullptr;
    if (made == nullptr) {
        Log::FE(Engine::Format("Type: {0} Non Public Ctor With 0 para Not Find", Engine::TypeName::Full(type.CppType())));
        return nullptr;
    }
    // A void pointer carries no type, so ToAncestor must first yield the address of the Module
    // part.
    std::unique_ptr<Module> module(static_cast<Module*>(type.ToAncestor(made, *moduleType)));
    module->Setup(name, priority);
    return module;
}

// Runs after construction because the virtual calls and typeid need the finished object. A
// priority of -10 on the default 1000 stores 990.
void Module::Setup(std::string_view name, int priority) {
    _binded = false;
    name_ = name.empty() ? Engine::TypeName::Simple(typeid(*this)) : std::string(name);
    _priority = priority + OnGetDefaultPriority().value();
    Awake();
}

void Module::Dispose() {
    if (_disposed) return;
    OnDispose();
    _disposed = true;
}

}  // namespace Corvane
