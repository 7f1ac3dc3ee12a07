// A hot-update module for the module registry's tests: module types that the test program
// knows only by their registered names.
#include "core/Log.h"
#include "core/Module.h"
#include "engine/hotupdate/ModuleEntry.h"

namespace Shop {

using Corvane::Module;
using Corvane::ModulePriority;
using Corvane::UpdateModule;

class ShopModule : public UpdateModule {
protected:
    void Awake() override { Corvane::Log::FL("Shop awake " + name()); }
    void OnUpdate() override { Corvane::Log::FL("Shop tick " + name()); }
    void OnDispose() override { Corvane::Log::FL("Shop dispose " + name()); }
    ModulePriority OnGetDefaultPriority() override { return 200; }
};

// No parameterless constructor.
class PricedModule : public Module {
public:
    explicit PricedModule(int price) : price_(price) {}

protected:
    void Awake() override {}
    void OnDispose() override {}

private:
    int price_;
};

struct ShopSettings {
    int level = 1;
};

ENGINE_TYPE(ShopModule, UpdateModule) {}
ENGINE_TYPE(PricedModule, Module) {}
ENGINE_TYPE(ShopSettings, void) { type.Field("level", &ShopSettings::level); }

}  // namespace Shop

extern "C" void CorvaneModuleMain(Engine::ModuleContext&) {}
