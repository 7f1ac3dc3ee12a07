/*
 * Binds a view to a scene node, resolves its nodes and templates, and keeps the links between
 * parent and child views. SetNode is the entry point: it clears the previous binding, stores the
 * new node with its context and canvas group, then runs InitComponents, which can therefore use
 * the lookups. ClearFields is the reverse path and runs down through the child views. Children are
 * held by shared pointers and parents by weak ones, so a view must already be owned by a
 * shared_ptr when SetParent runs.
 */
#include "ui/NodeView.h"

#include "core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/Format.h"

namespace Corvane::UI {

NodeView::~NodeView() {
    Events::DisposeEvents(this);
    UIEventHelper::DisposeUIEvents(this);
}

// ---- binding ----
bool NodeView::SetNode(Engine::Node* target) {
    if (!Engine::IsAlive(target)) {
        Log::FE(Engine::Format("{0}-->  Can not SetNode With Null Node", Engine::TypeName::Full(typeid(*this))));
        return false;
    }
    // Rebinding the bound node is a no-op, but ClearFields resets node_, so after a clear the same
    // node can be bound again.
    if (node_.Get() == target) return false;
    // Must come before node_ is assigned: ClearFields ends by resetting node_ and would unbind the
    // new node.
    ClearFields();
    node_ = target;
    transform_ = target;
    Engine::Component* ctx = nullptr;
    for (Engine::Component* c : target->components())
        if (dynamic_cast<IScriptCreatorContext*>(c) != nullptr) {
            ctx = c;
            break;
        }
    context_ = ctx;
    _canvasGroup = target->GetComponent<Engine::CanvasGroup>();
    InitComponents();
    return true;
}

// The context is stored as a component reference and cast on each call, so a destroyed component
// gives none instead of a dangling interface pointer.
IScriptCreatorContext* NodeView::context() const { return dynamic_cast<IScriptCreatorContext*>(context_.Get()); }

// ---- lookups ----
Engine::Node* NodeView::GetTransform(std::string_view path) {
    Engine::Node* own = transform_.Get();
    Engine::Node* result = path.empty() || own == nullptr ? own : own->Find(path);
    if (result == nullptr)
        Log::FE(Engine::Format("{0}-->  GetTransform result is Null! path-->{1}", Engine::TypeName::Full(typeid(*this)),
                               path));
    return result;
}

Engine::Node* NodeView::FindTemplate(std::string_view name) {
    if (!_templatesName) _templatesName = std::make_unique<std::unordered_map<std::string, Engine::Ref<Engine::Node>>>();
    auto cached = _templatesName->find(std::string(name));
    // A cached reference whose node is gone tests false; the search below then runs again and
    // overwrites the entry.
    if (cached != _templatesName->end() && cached->second) return cached->second.Get();
    IScriptCreatorContext* ctx = context();
    if (ctx != nullptr)
        for (const Engine::Ref<Engine::Node>& t : ctx->GetTemplates())
            if (Engine::Node* n = t.Get(); n != nullptr && n->name() == name) {
                (*_templatesName)[std::string(name)] = n;
                return n;
            }
    // Without a live context the miss names the bound node.
    std::string owner;
    if (ctx != nullptr) owner = ctx->name();
    else if (Engine::Node* n = node_.Get()) owner = n->name();
    Log::FE("Not Find Template with Name " + std::string(name) + " in " + owner);
    return nullptr;
}

void NodeView::SetActive(bool active) {
    // With a canvas group the node's active flag is left alone: false only makes it transparent
    // and deaf to input.
    if (Engine::CanvasGroup* group = _canvasGroup.Get()) {
        group->interactable(active);
        group->blocksRaycasts(active);
        group->alpha(active ? 1.f : 0.f);
    } else if (Engine::Node* n = node_.Get()) {
        n->SetActive(active);
    }
}

// ---- the view tree ----
NodeView* NodeView::root() const {
    if (!node_) return nullptr;
    if (parent_.expired()) return const_cast<NodeView*>(this);
    return _root.lock().get();
}

void NodeView::SetParent(NodeView* target) {
    std::shared_ptr<NodeView> current = parent_.lock();
    if (target != nullptr && target == current.get()) {
        // The same parent: back into its list when a clear emptied it.
        if (!listed_) target->children_.push_back(shared_from_this());
        listed_ = true;
        return;
    }
    // Walks from target up to its top before anything changes. With A over B over C,
    // A.SetParent(C) visits C, B, then A and is refused, leaving the tree intact.
    for (NodeView* at = target; at != nullptr; at = at->parent())
        if (at == this) {
            Log::FE("SetParent   Parent Can Not Be Self Or Child");
            return;
        }
    std::shared_ptr<NodeView> self = shared_from_this();  // leaving the old list may drop the last owner
    if (current) {
        auto& list = current->children_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                list.erase(it);
                break;
            }
        listed_ = false;
    }
    if (target == nullptr) {
        Log::FE("SetParent   Parent Can Not Be Null");
        return;
    }
    target->children_.push_back(self);
    listed_ = true;
    parent_ = target->weak_from_this();
    NodeView* top = target;
    while (NodeView* up = top->parent()) top = up;
    _root = top->weak_from_this();
}

// ---- clearing ----
void NodeView::ClearFields() {
    OnClearFields();
    // The index, the size read on each pass and the owning copy keep this loop valid if a child's
    // hook changes the list.
    for (size_t i = 0; i < children_.size(); ++i) {
        std::shared_ptr<NodeView> child = children_[i];
        child->ClearFields();
    }
    // parent_ stays set in the children, so a later SetParent with this same view relists them
    // through listed_.
    for (const std::shared_ptr<NodeView>& child : children_) child->listed_ = false;
    children_.clear();
    Events::DisposeEvents(this);
    UIEventHelper::DisposeUIEvents(this);
    ClearWidgetPools();
    node_.Reset();
}

void NodeView::ClearWidgetPools() {
    if (widgetPools) {
        // A pool's Clear can reach this view again (an item's hook); walk a copy.
        auto pools = std::move(*widgetPools);
        // A moved-from map has unspecified contents; clearing makes it empty before any pool runs.
        widgetPools->clear();
        for (auto& [key, pool] : pools) pool->Clear();
    }
    if (_templatesName) _templatesName->clear();
}

bool NodeView::IsInOwnTree(const Engine::Node* n) const {
    const Engine::Node* own = transform_.Get();
    for (; n != nullptr && own != nullptr; n = n->parent())
        if (n == own) return true;
    return false;
}

}  // namespace Corvane::UI
