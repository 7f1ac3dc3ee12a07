#include "core/Module.h"

#include <typeinfo>

namespace Corvane {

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
