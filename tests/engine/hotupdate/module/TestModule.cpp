// A small hot-update module for the loader's tests: one component type described in code and
// registered by the entry function, one data type registered at load time by ENGINE_TYPE.
#include <string>

#include "engine/core/Component.h"
#include "engine/hotupdate/ModuleEntry.h"

namespace {

class ModuleProbe : public Engine::Component {
public:
    std::string greeting = "from the module";
    int awakeCount = 0;

protected:
    void Awake() override { ++awakeCount; }
};

struct ModuleSettings {
    int level = 3;
};

void RegisterTypes() {
    Engine::TypeBuilder<ModuleProbe, Engine::Component>("ModuleProbe")
        .Field("greeting", &ModuleProbe::greeting)
        .Field("awakeCount", &ModuleProbe::awakeCount);
}

}  // namespace

ENGINE_TYPE(ModuleSettings, void) { type.Field("level", &ModuleSettings::level); }

extern "C" void CorvaneModuleMain(Engine::ModuleContext& context) { context.RegisterTypes(&RegisterTypes); }
