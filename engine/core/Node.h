// Node: a scene node with a name, a parent, ordered children, an active flag and
// components. Nodes without a parent are scene roots; a root kept across scene
// loads (DontDestroyOnLoad) survives Host::LoadScene.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NodeList.h"
#include "engine/core/Object.h"

namespace Engine {

enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) { return HideFlags(uint32_t(a) | uint32_t(b)); }
constexpr HideFlags operator&(HideFlags a, HideFlags b) { return HideFlags(uint32_t(a) & uint32_t(b)); }

class Node : public Object {
public:
    // ---- creation
    // A new active node, appended as the last child of parent (or as the last scene root).
    static Node* Create(std::string name, Node* parent = nullptr);

    // ---- hierarchy
    Node* parent() const { return parent_; }
    // Moves this node to be the last child of parent (null: the last scene root).
    // Refused (returns false) for a destroyed node or parent, or a parent inside this node's subtree.
    bool SetParent(Node* parent);
    Node* root();
    size_t childCount() const { return children_.size(); }
    Node* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    std::span<Node* const> children() const { return children_.view(); }  // valid until the children change
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to [0, count-1]
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Descendant by path "a/b/c", each segment a direct child's name (first match in order).
    Node* Find(std::string_view path) const;
    // First active node named like the path's first segment anywhere in the scene
    // (roots in order, depth first), then the rest of the path among its children.
    static Node* FindActive(std::string_view path);

    // ---- scene roots and scene loads
    static std::span<Node* const> Roots();  // every scene root in order, valid until the roots change
    static void DontDestroyOnLoad(Object* target);  // keeps target's root node (a component's node's root)
    bool keptAcrossLoads() const;                   // true when this node's root is kept

    // ---- activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);  // runs Awake / OnEnable / OnDisable across the subtree on a change

    HideFlags hideFlags() const { return hideFlags_; }
    void hideFlags(HideFlags value) { hideFlags_ = value; }

    // ---- components
    template <class T>
    T* AddComponent();
    // Takes ownership of a component made elsewhere (a type registry's factory). Null on a destroyed
    // node, and with a console error when the node already holds a component of its one-per-node kind.
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;  // first of type T or derived, in order added
    template <class T>
    void GetComponents(std::vector<T*>& out) const;  // appends every match
    template <class T>
    std::vector<T*> GetComponents() const;
    const std::vector<Component*>& components() const { return components_; }

    ~Node() override;

protected:
    explicit Node(std::string name);
    void OnDestroyRequested() override;

private:
    friend class Component;
    friend class Host;
    friend class Object;

    void Detach();                       // out of parent's children or the root list
    void Attach(Node* parent);           // appended last
    NodeList& siblings() const;          // parent's children or the root list
    void UpdateActive(bool parentActive, std::vector<Component*>& changed);
    void RemoveComponent(Component* component);
    static void ResetScene();            // Host::Reset: forget every root

    Node* parent_ = nullptr;
    NodeList children_;
    std::vector<Component*> components_;
    HideFlags hideFlags_ = HideFlags::None;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool kept_ = false;  // meaningful on roots
};

// ---- templates

template <class T>
T* Node::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a component type");
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
}

template <class T>
T* Node::GetComponent() const {
    for (Component* c : components_)
        if (T* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
void Node::GetComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return node_ != nullptr ? node_->GetComponent<T>() : nullptr;
}

}  // namespace Engine
