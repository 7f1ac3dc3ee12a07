/*
 * Keeps one process-wide table of type descriptions, reachable by name and by C++ type, and walks
 * base chains through it. A description stores its base only as a C++ type, so each step up is a
 * fresh lookup and a chain ends early at an unregistered base. Add, Remove and Reset advance a
 * generation number, which tells holders of a cached pointer, such as SerializableEvent, to look
 * it up again.
 */
#include "engine/data/TypeRegistry.h"

#include "engine/core/Console.h"

#include <unordered_map>

namespace Engine {

namespace {
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

struct Table {
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>, NameHash, std::equal_to<>> byName;
    // Borrowed pointers to the descriptions byName owns, so both maps must gain and lose an entry
    // together.
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::vector<void (*)()> registrars;
    uint64_t generation = 0;
};

// Constructed on first use: registrations run from static initialisers in any order.
Table& table() {
    static Table t;
    return t;
}
}  // namespace

// ---- TypeInfo ----

const TypeInfo* TypeInfo::Base() const {
    return baseType_ == std::type_index(typeid(void)) ? nullptr : TypeRegistry::Find(baseType_);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Comparing addresses is enough because Add admits one entry per C++ type.
    for (const TypeInfo* t = this; t != nullptr; t = t->Base())
        if (t == &other) return true;
    return false;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->Base())
        for (const MethodInfo& m : t->methods_)
            if (m.Name() == name) return &m;
    return nullptr;
}

std::unique_ptr<Object> TypeInfo::Create() const {
    return CanCreate() ? std::unique_ptr<Object>(toObject_(factory_())) : nullptr;
}

void* TypeInfo::ToAncestor(void* self, const TypeInfo& ancestor) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->Base()) {
        if (t == &ancestor) return self;
        // Adjusted at each step, since a base part may sit at another address under multiple
        // inheritance.
        self = t->ToBase(self);
    }
    return nullptr;
}

// ---- TypeRegistry ----

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& byName = table().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& byType = table().byType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

bool TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Table& t = table();
    if (t.byName.count(info->Name()) != 0 || t.byType.count(info->CppType()) != 0) {
        // Registration runs from static initialisers and module loads: report, do not throw.
        Console::Error("Type already registered: " + info->Name());
        return false;
    }
    ++t.generation;
    TypeInfo* raw = info.get();
    t.byType.emplace(raw->CppType(), raw);
    t.byName.emplace(raw->Name(), std::move(info));
    return true;
}

bool TypeRegistry::Remove(std::string_view name) {
    Table& t = table();
    auto it = t.byName.find(name);
    if (it == t.byName.end()) return false;
    ++t.generation;
    // Must go first: it reads the C++ type from the description that the next erase frees.
    t.byType.erase(it->second->CppType());
    t.byName.erase(it);
    return true;
}

bool TypeRegistry::AddRegistrar(void (*fn)()) {
    table().registrars.push_back(fn);
    fn();
    return true;
}

uint64_t TypeRegistry::Generation() { return table().generation; }

void TypeRegistry::Reset() {
    Table& t = table();
    ++t.generation;
    t.byType.clear();
    t.byName.clear();
    // Runs in the order of registration and builds new descriptions, so pointers taken before the
    // reset are dead.
    for (auto fn : t.registrars) fn();
}

}  // namespace Engine
