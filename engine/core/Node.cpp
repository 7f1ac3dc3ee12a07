/*
 * Keeps a tree of nodes, the activity of its subtrees and the components they hold. A linked node
 * sits in one NodeList, its parent's children or the root list, and siblings() picks which from
 * parent_. Changes of parent, activity or life first bring links and flags up to date over the
 * whole subtree while gathering the affected components, and only then run callbacks. Those
 * callbacks may change the tree again, so the activity loops check each component's state afresh
 * before calling it.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <utility>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Host.h"

namespace Engine {
namespace {

// Built on first use, so a node created during static initialization finds a ready list.
NodeList& roots() {
    static NodeList list;
    return list;
}

Node* ChildNamed(const Node* parent, std::string_view name) {
    for (Node* child : parent->children())
        if (child->name() == name) return child;
    return nullptr;
}

Node* FirstActiveNamed(Node* node, std::string_view name) {
    // An inactive node ends its branch: nothing below it can be active in the hierarchy.
    if (!node->activeInHierarchy()) return nullptr;
    if (node->name() == name) return node;
    for (Node* child : node->children())
        if (Node* found = FirstActiveNamed(child, name)) return found;
    return nullptr;
}

// Depth first, parents before children, with a stack of its own: a tree's depth is not bounded
// by the call stack.
void CollectSubtree(Node* node, std::vector<Node*>& out) {
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        const std::span<Node* const> children = n->children();
        // Pushed last to first so that the first child is popped first: children A, B come out as
        // node, A, A's subtree, B.
        for (size_t i = children.size(); i-- > 0;) stack.push_back(children[i]);
    }
}

}  // namespace

Node::Node(std::string name) : Object(std::move(name)) {}

Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
    Node* node = Object::Create<Node>(std::move(name));
    // A destroyed parent counts as none, so the new node becomes a scene root.
    if (parent != nullptr && parent->destroyed()) parent = nullptr;
    node->Attach(parent);
    node->activeInHierarchy_ = parent == nullptr || parent->activeInHierarchy_;
    return node;
}

// ---- hierarchy

void Node::Detach() {
    // siblings() reads parent_, so the list is fetched before parent_ is cleared. A node already
    // in no list is left as it is.
    NodeList& list = siblings();
    if (int at = list.IndexOf(this); at >= 0) list.Erase(size_t(at));
    parent_ = nullptr;
}

void Node::Attach(Node* parent) {
    parent_ = parent;
    siblings().PushBack(this);
}

NodeList& Node::siblings() const { return parent_ != nullptr ? parent_->children_ : roots(); }

Node* Node::root() {
    Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return n;
}

bool Node::SetParent(Node* parent) {
    if (destroyed() || (parent != nullptr && parent->destroyed())) return false;
    for (Node* p = parent; p != nullptr; p = p->parent_)
        if (p == this) return false;  // would make a cycle
    // The current parent counts as success and leaves the sibling order alone.
    if (parent == parent_) return true;

    // Read before Detach, while the old root can still be reached through parent_.
    bool wasKept = keptAcrossLoads();
    Detach();
    Attach(parent);
    // A node moved to the root stays with the scene (or kept set) it came from;
    // under a parent, its root's flag decides.
    kept_ = parent == nullptr && wasKept;

    std::vector<Component*> changed;
    bool wasActive = activeInHierarchy_;
    UpdateActive(parent == nullptr || parent->activeInHierarchy_, changed);
    for (Component* c : changed) {
        // An earlier callback in this loop may have destroyed this component. The pointer can
        // still be read, because engine-owned objects are freed only at the end of the frame.
        if (c->destroyed()) continue;
        if (wasActive) {
            if (!c->node_->activeInHierarchy_) c->RunDisable();
        } else if (c->node_->activeInHierarchy_) {
            c->RunAwake();
            // Awake may disable the component or deactivate its node, so both are tested after it.
            if (c->enabled_ && c->node_->activeInHierarchy_) c->RunEnable();
        }
    }
    return true;
}

int Node::GetSiblingIndex() const { return siblings().IndexOf(this); }

void Node::SetSiblingIndex(int index) {
    NodeList& list = siblings();
    int from = list.IndexOf(this);
    // A destroyed node is in no list. Past this test the list holds at least this node, so the
    // clamp's upper bound is not negative: of three siblings, index 9 gives 2 and -1 gives 0.
    if (from < 0) return;
    list.Move(size_t(from), size_t(std::clamp(index, 0, int(list.size()) - 1)));
}

void Node::SetAsLastSibling() { SetSiblingIndex(int(siblings().size()) - 1); }

Node* Node::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* current = this;
    while (true) {
        size_t slash = path.find('/');
        // For "a/b" the first pass looks up "a" and leaves "b"; the second finds no slash, so
        // substr takes the whole rest and the result is returned, found or not.
        Node* next = ChildNamed(current, path.substr(0, slash));
        if (next == nullptr || slash == std::string_view::npos) return next;
        current = next;
        path.remove_prefix(slash + 1);
    }
}

Node* Node::FindActive(std::string_view path) {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Node* r : Roots()) {
        Node* found = FirstActiveNamed(r, first);
        if (found == nullptr) continue;
        if (slash == std::string_view::npos) return found;
        Node* rest = found->Find(path.substr(slash + 1));
        // The first match of the first segment decides: when the rest fails below it, later nodes
        // of that name are not tried. Find also walks through inactive nodes, but testing the last
        // one is enough, since it is active only if its ancestors are.
        return rest != nullptr && rest->activeInHierarchy_ ? rest : nullptr;
    }
    return nullptr;
}

// ---- scene roots

std::span<Node* const> Node::Roots() { return roots().view(); }

void Node::DontDestroyOnLoad(Object* target) {
    Node* node = dynamic_cast<Node*>(target);
    if (node == nullptr)
        if (auto* c = dynamic_cast<Component*>(target)) node = c->node();
    if (node == nullptr || node->destroyed()) return;
    // Set on the root because keptAcrossLoads reads the flag there.
    node->root()->kept_ = true;
}

bool Node::keptAcrossLoads() const {
    const Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return n->kept_;
}

void Node::ResetScene() { roots().Clear(); }

// ---- activity

void Node::UpdateActive(bool parentActive, std::vector<Component*>& changed) {
    // Depth first with a stack of its own, parents before children. The stack keeps its
    // capacity across calls (no callback runs inside the walk), so a steady toggle allocates nothing.
    static std::vector<std::pair<Node*, bool>> stack;
    stack.clear();
    stack.emplace_back(this, parentActive);
    while (!stack.empty()) {
        auto [node, above] = stack.back();
        stack.pop_back();
        const bool now = above && node->activeSelf_;
        // An unchanged node shields its subtree, whose state depends on it and on their own flags.
        // Activating a node under an inactive parent thus gathers no components.
        if (now == node->activeInHierarchy_) continue;
        node->activeInHierarchy_ = now;
        changed.insert(changed.end(), node->components_.begin(), node->components_.end());
        for (size_t i = node->children_.size(); i-- > 0;) stack.emplace_back(node->children_[i], now);
    }
}

void Node::SetActive(bool value) {
    if (activeSelf_ == value || destroyed()) return;
    activeSelf_ = value;
    std::vector<Component*> changed;
    UpdateActive(parent_ == nullptr || parent_->activeInHierarchy_, changed);
    // Callbacks may change the hierarchy again: each one checks the state it finds.
    for (Component* c : changed) {
        if (c->destroyed()) continue;
        if (!value) {
            if (!c->node_->activeInHierarchy_) c->RunDisable();
        } else if (c->node_->activeInHierarchy_) {
            c->RunAwake();
            if (c->enabled_ && c->node_->activeInHierarchy_) c->RunEnable();
        }
    }
}

// ---- components

Component* Node::AddComponent(std::unique_ptr<Component> component) {
    // A refused component is freed by its unique_ptr on return.
    if (component == nullptr || destroyed()) return nullptr;
    if (const std::type_info* kind = component->OnePerNodeKind()) {
        for (Component* held : components_) {
            const std::type_info* heldKind = held->OnePerNodeKind();
            // Compares the type_info values, not their addresses, which may differ for one type. A
            // null kind sets no limit.
            if (heldKind != nullptr && *heldKind == *kind) {
                Console::Error("Node {0} holds one component of this kind already; the new one is not added", name());
                return nullptr;
            }
        }
    }
    // Runs before this component is listed, so components it adds to the node come earlier in
    // components_.
    component->AddRequiredComponents(*this);
    Component* c = component.release();
    c->AdoptByEngine();
    c->node_ = this;
    c->name(name());
    components_.push_back(c);
    Host::RegisterComponent(c);
    if (activeInHierarchy_) {
        c->RunAwake();
        if (c->enabled_ && activeInHierarchy_) c->RunEnable();
    }
    return c;
}

void Node::RemoveComponent(Component* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) components_.erase(it);
}

// ---- destruction

void Node::OnDestroyRequested() {
    // Taken out of the tree first, so callbacks searching from the roots no longer meet this
    // subtree.
    Detach();
    std::vector<Node*> nodes;
    CollectSubtree(this, nodes);
    std::vector<Component*> comps;
    for (Node* n : nodes) {
        // The whole subtree is marked before the first callback, so none of them sees a
        // half-destroyed tree through the flags.
        n->MarkDestroyed();
        for (Component* c : n->components_) {
            c->MarkDestroyed();
            Host::UnregisterComponent(c);
            comps.push_back(c);
        }
    }
    for (Component* c : comps) c->RunDisable();
    // Cleared after the disable pass, which still finds the old activity, and before OnDestroy,
    // which finds the nodes inactive.
    for (Node* n : nodes) n->activeInHierarchy_ = false;
    for (Component* c : comps)
        if (c->awoken_) Guarded([c] { c->OnDestroy(); });
    // Links are dropped last, so the callbacks above can still walk the subtree's children and
    // components.
    for (Node* n : nodes) {
        n->children_.Clear();
        n->components_.clear();
    }
}

}  // namespace Engine
