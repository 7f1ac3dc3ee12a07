// Engine objects: a name, an instance id and a destroyed flag, registered in the
// global slot table so that handles (Ref<T>) can test liveness.
//
// Ownership: objects made by the engine (Object::Create, Node::Create, AddComponent)
// are owned by the engine and freed at the end of the frame in which they are
// destroyed. An object made any other way (a member, a unique_ptr) is owned by its
// maker; Destroy then only marks it, so handles to it read as none.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Engine {

class Host;

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- identity
    const std::string& name() const { return name_; }
    void name(std::string value) { name_ = std::move(value); }
    int GetInstanceID() const { return instanceId_; }
    bool destroyed() const { return destroyed_; }

    // ---- creation and destruction
    template <class T, class... Args>
    static T* Create(Args&&... args);  // engine-owned; freed at the end of the frame it is destroyed in

    // Marks at once (every Ref reads none), runs the object's own destroy callbacks,
    // and frees an engine-owned object at the end of the frame. Null or already destroyed: nothing.
    static void Destroy(Object* obj);

    // ---- slot table position (used by Ref<T>)
    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return generation_; }

protected:
    Object();
    explicit Object(std::string name);

    // Called once by Destroy after the object is marked; overrides run their
    // callbacks and detach. The default does nothing.
    virtual void OnDestroyRequested() {}

    // Marks without callbacks and queues the free; used by Node for its subtree.
    void MarkDestroyed();

private:
    friend class Host;
    friend class Node;
    friend class Component;
    void AdoptByEngine() { engineOwned_ = true; }

    std::string name_;
    int instanceId_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyed_ = false;
    bool engineOwned_ = false;
};

// The global slot table's storage, read inline by handles; it moves when the table grows.
namespace detail {
struct ObjectSlot {
    Object* obj = nullptr;
    uint32_t generation = 1;
};
extern ObjectSlot* objectSlots;
extern uint32_t objectSlotCount;
}  // namespace detail

// Resolves a slot index and generation to the live object, or null. Never throws.
inline Object* ResolveObject(uint32_t index, uint32_t generation) noexcept {
    if (index >= detail::objectSlotCount) return nullptr;
    const detail::ObjectSlot& s = detail::objectSlots[index];
    return s.generation == generation ? s.obj : nullptr;
}

// True when obj is not null and not destroyed.
inline bool IsAlive(const Object* obj) { return obj != nullptr && !obj->destroyed(); }

template <class T, class... Args>
T* Object::Create(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    obj->AdoptByEngine();
    return obj;
}

}  // namespace Engine
