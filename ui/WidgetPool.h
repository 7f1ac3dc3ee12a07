// WidgetPool<T>: repeated items (rows, icons) made from a template node, recycling both the item
// views and their nodes, oldest idle first. Pool objects come from the process-wide
// StaticPool<WidgetPool<T>>; Clear hands one back, after which it must not be used.
// Included by NodeView.h, which declares the views' side (CreateWidgetPool, FindWidgetPool).
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/data/Template.h"
#include "engine/pool/Pool.h"
#include "ui/NodeView.h"
#include "ui/WidgetPoolTypes.h"

namespace Corvane::UI {

// The members of an idle queue, so a return is checked in constant time. An erased entry keeps
// its storage for the next insert: a steady get/set cycle allocates nothing.
template <class K>
class IdleSet {
public:
    bool Contains(const K& k) const { return set_.count(k) != 0; }
    void Insert(const K& k) {
        if (spare_.empty()) {
            set_.insert(k);
            return;
        }
        auto entry = std::move(spare_.back());
        spare_.pop_back();
        entry.value() = k;
        set_.insert(std::move(entry));
    }
    void Erase(const K& k) {
        if (auto entry = set_.extract(k)) spare_.push_back(std::move(entry));
    }
    void Clear() {
        set_.clear();
        spare_.clear();
    }

private:
    std::unordered_set<K> set_;
    std::vector<typename std::unordered_set<K>::node_type> spare_;
};

template <class T>
class WidgetPool final : public IWidgetPool, public Engine::Poolable, public std::enable_shared_from_this<WidgetPool<T>> {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    // A pool object from the static pool. inParent: the template lies in the view's own tree,
    // so it is deactivated and hidden, and its hide flags go to the items.
    static std::shared_ptr<WidgetPool> Allocate(NodeView* parentView, Engine::Node* templateNode, Engine::Node* parent,
                                                Factory createClass, bool inParent) {
        std::shared_ptr<WidgetPool> pool = StaticPool<WidgetPool>::Get();
        pool->parentView = parentView;
        if (inParent) {
            templateNode->SetActive(false);
            pool->_hideflag = templateNode->hideFlags();
            templateNode->hideFlags(Engine::HideFlags::HideInHierarchy);
        }
        pool->template_ = templateNode;
        pool->parent_ = parent;
        pool->createClass = std::move(createClass);
        return pool;
    }

    // The oldest idle item, or a new one, bound to a node under parent (none: the pool's
    // parent) that is the parent's last child; the pool's parent view becomes its parent.
    std::shared_ptr<T> Get(Engine::Node* parent = nullptr) {
        std::shared_ptr<T> view = classes.Empty() ? createClass() : PopIdleView();
        Engine::Node* n = GetNode(parent);
        if (n == nullptr) return view;
        if (Engine::Node* p = n->parent(); p != nullptr && p->GetChild(p->childCount() - 1) != n) n->SetAsLastSibling();
        if (parentView != nullptr) parentView->InitWidget(view, n);
        else view->SetNode(n);
        return view;
    }

    // Takes an item back; one that is idle already or has no node is ignored.
    void Set(const std::shared_ptr<T>& t) {
        if (t == nullptr || t->node() == nullptr || idleViews.Contains(t.get())) return;
        if (auto* widget = dynamic_cast<IPoolAbleWidget*>(t.get())) widget->OnSet();
        SetNode(t->node());
        classes.PushBack(t);
        idleViews.Insert(t.get());
        t->ClearFields();
    }

    // Drops the idle views, destroys the idle nodes and goes back to the static pool. Items
    // handed out are not touched; the template stays as Allocate left it.
    void Clear() override {
        classes.Clear();
        while (!pool.Empty()) Engine::Object::Destroy(pool.PopFront().Get());
        idleViews.Clear();
        idleNodes.Clear();
        parentView = nullptr;
        createClass = nullptr;
        StaticPool<WidgetPool>::Set(this->shared_from_this());
    }

    int count() const { return pool.Count(); }  // idle nodes

private:
    Engine::Node* GetNode(Engine::Node* parent) {
        if (parent == nullptr) parent = parent_.Get();
        Engine::Node* n = nullptr;
        while (n == nullptr && !pool.Empty()) {  // skips nodes destroyed meanwhile
            Engine::Ref<Engine::Node> idle = pool.PopFront();
            idleNodes.Erase(idle);
            n = idle.Get();
        }
        if (n == nullptr) {
            Engine::Node* source = template_.Get();
            if (source == nullptr) return nullptr;
            n = Engine::Template::Instantiate(*source, parent);
            if (n == nullptr) return nullptr;
            n->hideFlags(_hideflag);
        } else if (n->parent() != parent) {
            n->SetParent(parent);
        }
        n->SetActive(true);
        return n;
    }
    void SetNode(Engine::Node* t) {
        if (idleNodes.Contains(t)) return;
        t->SetActive(false);
        pool.PushBack(t);
        idleNodes.Insert(t);
    }
    std::shared_ptr<T> PopIdleView() {
        std::shared_ptr<T> view = classes.PopFront();
        idleViews.Erase(view.get());
        return view;
    }

    Engine::Ref<Engine::Node> template_;
    Engine::Ref<Engine::Node> parent_;
    Engine::RingQueue<std::shared_ptr<T>> classes;
    Factory createClass;
    Engine::RingQueue<Engine::Ref<Engine::Node>> pool;
    NodeView* parentView = nullptr;
    Engine::HideFlags _hideflag = Engine::HideFlags::None;  // kept across uses of the pool object
    IdleSet<const T*> idleViews;                  // the views in classes
    IdleSet<Engine::Ref<Engine::Node>> idleNodes;  // the nodes in pool
};

// ---- the views' side ----
template <class T>
WidgetPool<T>* NodeView::CreateWidgetPool(NodeView* parentView, Engine::Node* templateNode, Engine::Node* parent,
                                          typename WidgetPool<T>::Factory createClass) {
    if (!widgetPools)
        widgetPools = std::make_unique<std::unordered_map<Engine::Ref<Engine::Node>, std::shared_ptr<IWidgetPool>>>();
    auto found = widgetPools->find(Engine::Ref<Engine::Node>(templateNode));
    if (found != widgetPools->end()) return dynamic_cast<WidgetPool<T>*>(found->second.get());
    std::shared_ptr<WidgetPool<T>> pool =
        WidgetPool<T>::Allocate(parentView, templateNode, parent, std::move(createClass), IsInOwnTree(templateNode));
    (*widgetPools)[Engine::Ref<Engine::Node>(templateNode)] = pool;
    return pool.get();
}

template <class T>
WidgetPool<T>* NodeView::FindWidgetPool(Engine::Node* templateNode) const {
    if (!widgetPools) return nullptr;
    auto found = widgetPools->find(Engine::Ref<Engine::Node>(templateNode));
    return found == widgetPools->end() ? nullptr : dynamic_cast<WidgetPool<T>*>(found->second.get());
}

}  // namespace Corvane::UI
