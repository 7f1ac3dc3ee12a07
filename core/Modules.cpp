/*
 * Keeps registered modules in structures with separate jobs: the owning vector holds their memory
 * until the registry is destroyed, the type map serves lookups, the queue orders disposal, and a
 * flat list drives the tick. Creation passes through Bind and Register to fill them, and the flat
 * list is rebuilt from the queue when an update module joins. Dispose empties all but the owning
 * vector, so module pointers already handed out stay valid.
 */
#include "core/Modules.h"

#include "core/Log.h"
#include "engine/data/TypeRegistry.h"

namespace Corvane {
namespace {

std::string Describe(const Module& module) {
    return Engine::TypeName::Full(typeid(module)) + "  Name " + module.name();
}

}  // namespace

Modules::Modules() : _queue(256) {}

Modules::~Modules() { DropLists(); }

// Collections handed out may outlive the registry and the modules they list.
void Modules::DropLists() {
    for (auto& entry : _dic) entry.second->clear();
    _dic.clear();
}

Module* Modules::Bind(std::unique_ptr<Module> module) {
    Module* raw = module.get();
    if (raw == nullptr) return nullptr;
    // Ownership is taken before registration, so a module refused for a duplicate name still lives
    // as long as the registry and the returned pointer stays usable.
    owned_.push_back(std::move(module));
    if (Register(raw)) raw->binded(true);
    return raw;
}

Module* Modules::CreateModule(const Engine::TypeInfo& type, std::string_view name, int priority) {
    return Bind(Module::CreateInstance(type, name, priority));
}

Modules::ModuleCollection Modules::Collection(std::type_index type) const {
    auto it = _dic.find(type);
    return it == _dic.end() ? nullptr : it->second;
}

Modules::ModuleCollection Modules::FindModules(const Engine::TypeInfo& type) const {
    return Collection(type.CppType());
}

Module* Modules::FindModule(const Engine::TypeInfo& type, std::string_view name) const {
    if (!name.empty()) return Find(type.CppType(), name);
    return Find(type.CppType(), Engine::TypeName::Simple(type.CppType()));
}

Module* Modules::GetModule(const Engine::TypeInfo& type, std::string_view name, int priority) {
    if (Module* found = FindModule(type, name)) return found;
    return CreateModule(type, name, priority);
}

Module* Modules::Find(std::type_index type, std::string_view name) const {
    auto it = _dic.find(type);
    if (it == _dic.end()) return nullptr;
    for (Module* m : *it->second)
        if (m->name() == name) return m;
    return nullptr;
}

bool Modules::Register(Module* module) {
    // The key is the dynamic type, so a lookup by a base class does not find derived modules.
    std::shared_ptr<ModuleList>& list = _dic[typeid(*module)];
    if (!list) list = std::make_shared<ModuleList>();
    ModuleList& named = *list;
    for (Module* m : named) {
        if (m->name() == module->name()) {
            Log::FE("Have Bind Module | Type " + Describe(*module));
            return false;
        }
    }
    named.push_back(module);
    if (_queue.count() == _queue.capacity()) _queue.Resize(_queue.count() * 2);
    _queue.Enqueue(module, module->priority());
    if (dynamic_cast<UpdateModule*>(module) != nullptr) RebuildUpdateList();
    return true;
}

void Modules::UnRegister(Module* module) {
    if (!module->binded()) return;
    module->binded(false);
    auto it = _dic.find(typeid(*module));
    if (it == _dic.end()) {
        Log::FE("01,Have Not Bind Module | Type " + Describe(*module));
    } else {
        ModuleList& named = *it->second;
        bool found = false;
        for (auto m = named.begin(); m != named.end(); ++m) {
            if (*m == module) {
                named.erase(m);
                found = true;
                break;
            }
        }
        if (!found) Log::FE("02,Have Not Bind Module | Type " + Describe(*module));
    }
    if (_queue.Contains(module)) {
        _queue.Remove(module);
        if (dynamic_cast<UpdateModule*>(module) != nullptr) RebuildUpdateList();
    }
}

void Modules::RebuildUpdateList() {
    _updateModules.clear();
    for (Module* m : _queue)
        if (auto* u = dynamic_cast<UpdateModule*>(m)) _updateModules.push_back(u);
    listRebuilt_ = true;
}

void Modules::Update() {
    // A registration during the tick rebuilds the list; the walk then starts over and skips
    // the modules this tick already ran, so none runs twice and none is passed over.
    ++tick_;
    listRebuilt_ = false;
    // Disposing the registry from a module's update clears this list, so the size test then ends
    // the walk.
    for (std::size_t i = 0; i < _updateModules.size();) {
        UpdateModule* m = _updateModules[i];
        if (m->tickedIn_ != tick_) {
            // Marked before it runs, so a restart caused by its own registration skips it. With A
            // and B listed, if A registers C and the list becomes C, A, B, the walk restarts, runs
            // C, skips A and runs B.
            m->tickedIn_ = tick_;
            m->Update();
        }
        if (listRebuilt_) {
            listRebuilt_ = false;
            i = 0;
        } else {
            ++i;
        }
    }
}

void Modules::Dispose() {
    if (disposed_) return;
    // Set before the loop so that a nested call from a module's OnDispose returns at once.
    disposed_ = true;
    disposeStack_.clear();
    // Dequeue yields the smallest value first and the stack reverses that: 900, 1000, 1100 are
    // disposed as 1100, 1000, 900.
    for (int n = _queue.count(); n > 0; --n) disposeStack_.push_back(_queue.Dequeue());
    while (!disposeStack_.empty()) {
        Module* m = disposeStack_.back();
        disposeStack_.pop_back();
        // Unregistered first, so the module can't be looked up while its OnDispose runs, though
        // those still on the stack can.
        UnRegister(m);
        m->Dispose();
    }
    _updateModules.clear();
    _queue.Clear();
    DropLists();
}

}  // namespace Corvane
