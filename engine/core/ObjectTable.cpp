/*
 * Gives each object a slot and a generation that together identify it, and carries out its
 * destruction. The constructor takes a slot, reusing the last one freed; MarkDestroyed or the
 * destructor, whichever comes first, gives it back and moves the generation on, so older handles
 * stop matching. Lookups in Object.h read the table through two globals that Acquire keeps
 * current.
 */
#include "engine/core/ObjectTable.h"

#include <vector>

#include "engine/core/Host.h"
#include "engine/core/Object.h"

namespace Engine {
namespace {

using Slot = detail::ObjectSlot;

struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: a zeroed handle never resolves
    std::vector<uint32_t> freeSlots;
    int nextInstanceId = 1;
};

// Function-local so that objects made during static initialisation find it ready.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

detail::ObjectSlot* detail::objectSlots = nullptr;
uint32_t detail::objectSlotCount = 0;

namespace ObjectTable {

uint32_t Acquire(Object* obj) {
    auto& slots = table().slots;
    auto& freeSlots = table().freeSlots;
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    // emplace_back can move the storage, and ResolveObject would then read freed memory through
    // the old pointer.
    detail::objectSlots = slots.data();
    detail::objectSlotCount = uint32_t(slots.size());
    slots[index].obj = obj;
    return index;
}

uint32_t Generation(uint32_t index) { return table().slots[index].generation; }

void Release(uint32_t index) {
    Slot& s = table().slots[index];
    s.obj = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 means none in a handle
    table().freeSlots.push_back(index);
}

uint32_t SlotCount() { return uint32_t(table().slots.size()); }

Object* At(uint32_t index) {
    const auto& slots = table().slots;
    return index < slots.size() ? slots[index].obj : nullptr;
}

}  // namespace ObjectTable

// ---- Object

Object::Object() : instanceId_(table().nextInstanceId++) {
    slot_ = ObjectTable::Acquire(this);
    generation_ = ObjectTable::Generation(slot_);
}

Object::Object(std::string name) : Object() { name_ = std::move(name); }

Object::~Object() {
    // A marked object has already given up its slot; a second release would list the index twice
    // in freeSlots and let two objects share it.
    if (!destroyed_) ObjectTable::Release(slot_);
}

void Object::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    ObjectTable::Release(slot_);
    if (engineOwned_) Host::QueueFree(this);
}

void Object::Destroy(Object* obj) {
    if (obj == nullptr || obj->destroyed_) return;
    // Marking comes first, so a callback that destroys obj again returns at the check above.
    obj->MarkDestroyed();
    obj->OnDestroyRequested();
}

}  // namespace Engine
