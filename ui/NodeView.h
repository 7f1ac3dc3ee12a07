// NodeView: the base of every view. A view binds to one scene node, looks up its child nodes
// and components, owns event subscriptions and UI bindings, keeps widget pools, and forms a tree
// of parent and child views.
//
// Sections: binding - lookups - the view tree - clearing - widgets.
//
// Views are shared objects (make them with std::make_shared): a parent owns its child views, a
// child reaches its parent and root through weak links, so no link reaches a freed view. The
// node view's transform is its node: the node is the hierarchy. A view freed while still bound
// ends its event subscriptions and UI bindings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Events.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/ScriptCreatorContext.h"
#include "ui/UIEventHelper.h"
#include "ui/WidgetPoolTypes.h"

namespace Corvane::UI {

template <class T>
class WidgetPool;

class NodeView : public IUIEventOwner, public IEventsOwner, public std::enable_shared_from_this<NodeView> {
public:
    NodeView() = default;
    NodeView(const NodeView&) = delete;
    NodeView& operator=(const NodeView&) = delete;
    ~NodeView() override;

    // ---- binding
    // Clears, binds and runs InitComponents. False for none (with an error line) or the bound node.
    bool SetNode(Engine::Node* node);
    Engine::Node* node() const { return node_.Get(); }
    Engine::Node* transform() const { return transform_.Get(); }
    IScriptCreatorContext* context() const;  // none once its component is gone

    // ---- lookups
    // The own transform for an empty path, else the node at the '/'-separated path below it;
    // none with an error line when there is none.
    Engine::Node* GetTransform(std::string_view path);
    Engine::Node* GetNode(std::string_view path) { return GetTransform(path); }
    template <class T>
    T* GetComponent(std::string_view path) {
        Engine::Node* at = GetTransform(path);
        return at ? at->GetComponent<T>() : nullptr;
    }
    // A template of the context by name, cached; none with an error line on each miss.
    Engine::Node* FindTemplate(std::string_view name);
    // Through the canvas group when there is one, else the node's own active flag.
    virtual void SetActive(bool active);

    // ---- the view tree
    NodeView* parent() const { return parent_.lock().get(); }
    NodeView* root() const;  // none while unbound
    const std::vector<std::shared_ptr<NodeView>>& children() const { return children_; }
    void SetAsChild(NodeView& view) { view.SetParent(this); }
    // Refused with an error line for none, this view or one of its descendants.
    void SetParent(NodeView* parent);

    template <class T>
    T* FindViewInParent() const {
        for (NodeView* at = parent(); at != nullptr; at = at->parent())
            if (T* t = dynamic_cast<T*>(at)) return t;
        return nullptr;
    }
    template <class T>
    T* FindViewInChildren() const {  // depth first, in child order
        for (const std::shared_ptr<NodeView>& child : children_) {
            if (T* t = dynamic_cast<T*>(child.get())) return t;
            if (T* t = child->FindViewInChildren<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*>& FindViewsInChildren(std::vector<T*>& result) const {
        for (const std::shared_ptr<NodeView>& child : children_) {
            if (T* t = dynamic_cast<T*>(child.get())) result.push_back(t);
            child->FindViewsInChildren<T>(result);
        }
        return result;
    }

    // ---- clearing: the hook, the children, subscriptions, bindings, widget pools, the node
    void ClearFields();
    void ClearWidgetPools();

    // ---- widgets
    template <class T>
    std::shared_ptr<T> InitWidget(std::shared_ptr<T> view, Engine::Node* node) {
        view->SetParent(this);
        view->SetNode(node);
        return view;
    }
    template <class T>
    WidgetPool<T>* CreateWidgetPool(NodeView* parentView, Engine::Node* templateNode, Engine::Node* parent,
                                    typename WidgetPool<T>::Factory createClass);
    template <class T>
    WidgetPool<T>* CreateWidgetPool(NodeView* parentView, Engine::Node* templateNode, Engine::Node* parent) {
        return CreateWidgetPool<T>(parentView, templateNode, parent, &NewView<T>);
    }
    template <class T>
    WidgetPool<T>* CreateWidgetPool(Engine::Node* templateNode, Engine::Node* parent,
                                    typename WidgetPool<T>::Factory createClass) {
        return CreateWidgetPool<T>(this, templateNode, parent, createClass);
    }
    template <class T>
    WidgetPool<T>* CreateWidgetPool(Engine::Node* templateNode, Engine::Node* parent) {
        return CreateWidgetPool<T>(this, templateNode, parent, &NewView<T>);
    }
    template <class T>
    WidgetPool<T>* FindWidgetPool(Engine::Node* templateNode) const;  // none for another item type

protected:
    virtual void InitComponents() = 0;
    virtual void OnClearFields() {}

    template <class T>
    std::shared_ptr<T> CreateWidget(Engine::Node* node) {
        return InitWidget(std::make_shared<T>(), node);
    }

private:
    template <class T>
    static std::shared_ptr<T> NewView() {
        return std::make_shared<T>();
    }
    bool IsInOwnTree(const Engine::Node* node) const;  // the own transform or below it

    Engine::Ref<Engine::Node> node_;
    Engine::Ref<Engine::Node> transform_;
    Engine::Ref<Engine::Component> context_;
    std::unique_ptr<std::unordered_map<std::string, Engine::Ref<Engine::Node>>> _templatesName;
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    std::weak_ptr<NodeView> parent_;
    std::weak_ptr<NodeView> _root;
    std::vector<std::shared_ptr<NodeView>> children_;
    bool listed_ = false;  // in its parent's children
    std::unique_ptr<std::unordered_map<Engine::Ref<Engine::Node>, std::shared_ptr<IWidgetPool>>> widgetPools;
};

}  // namespace Corvane::UI

#include "ui/WidgetPool.h"
