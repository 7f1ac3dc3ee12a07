// Component: behaviour attached to a Node, with the engine's life-cycle callbacks.
//
// Life cycle (all on the main thread, each callback behind an exception barrier that
// reports to Console::Exception and carries on):
//   Awake      once, when the component is added to a node that is active in the
//              hierarchy, or later when its node first becomes active;
//   OnEnable   after Awake and whenever it becomes enabled and active again;
//   Start      once, in the update phase before its first Update (Host::Frame);
//   FixedUpdate / Update / LateUpdate   per frame phase, only while active and enabled;
//   OnDisable  when it stops being active and enabled (also before destruction);
//   OnDestroy  on destruction, when Awake has run;
//   OnApplicationFocus / OnApplicationPause   broadcast by Host to active, enabled components.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/core/Object.h"

namespace Engine {

class Node;

class Component : public Object {
public:
    // ---- owner and state
    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void enabled(bool value);  // runs OnEnable / OnDisable when it changes while the node is active
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;  // first component of type T (or derived) on the same node

    // A kind of which a node holds at most one component: Node::AddComponent refuses a second
    // component of the same kind. None: any number may be added.
    virtual const std::type_info* OnePerNodeKind() const { return nullptr; }
    // Adds to node, before this component, the components it needs there and node lacks.
    virtual void AddRequiredComponents(Node& /*node*/) {}

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    void OnDestroyRequested() override;

private:
    friend class Node;
    friend class Host;

    // Callback runners: each catches and reports exceptions.
    void RunAwake();
    void RunEnable();
    void RunDisable();
    void RunStart();

    Node* node_ = nullptr;
    uint32_t registryIndex_ = 0;  // position in Host's update list
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableSent_ = false;  // OnEnable ran without a matching OnDisable
};

}  // namespace Engine

#include "engine/core/Node.h"
