// The contract between the engine and a hot-update module. A module is a shared object that
// links the engine's shared libraries (one copy of every static in the process) and defines
//
//     extern "C" void CorvaneModuleMain(Engine::ModuleContext& context) {
//         context.RegisterTypes(&RegisterMyTypes);
//     }
//
// Types described with ENGINE_TYPE in the module are registered when it is loaded, before the
// entry function runs; RegisterTypes serves types described in code.
#pragma once

#include "engine/data/TypeRegistry.h"

namespace Engine {

class ModuleContext {
public:
    // Runs `registrar` now and again after every TypeRegistry::Reset, as ENGINE_TYPE does.
    bool RegisterTypes(void (*registrar)()) { return TypeRegistry::AddRegistrar(registrar); }
};

using ModuleMain = void (*)(ModuleContext&);
inline constexpr const char* kModuleEntryName = "CorvaneModuleMain";

}  // namespace Engine

extern "C" void CorvaneModuleMain(Engine::ModuleContext& context);
