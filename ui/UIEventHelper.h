// UIEventHelper: records every binding of a UI event listener under its owner, so that one
// call (DisposeUIEvents) removes all the bindings of an owner at once. Binding records and the
// per-owner lists are pooled; a steady bind / dispose cycle allocates nothing.
//
// Sections: owners and records - binding - disposal - tests.
//
// A record reaches its control's event through a liveness-checked handle: once the control is
// destroyed, disposing the record does nothing. Bindings run on the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/core/Ref.h"
#include "engine/ui/Controls.h"
#include "engine/core/UIEvent.h"

namespace Corvane::UI {

// ---- owners and records
class IUIEventOwner {
public:
    virtual ~IUIEventOwner() = default;
};

class UIEventHelper {
public:
    using Callback = std::function<void()>;

    class UIEventEntity : public Engine::Poolable {
    public:
        IUIEventOwner* owner = nullptr;
        virtual void Dispose() = 0;  // removes the binding
    };

    class CustomEntity : public UIEventEntity {
    public:
        Callback remove;  // may be none
        void Dispose() override {
            if (remove) remove();
        }
    };

    // The event of a control, valid while the control lives.
    template <class... Args>
    struct EventHandle {
        Engine::Ref<Engine::Object> control;
        Engine::UIEvent<Args...>* event = nullptr;
        Engine::UIEvent<Args...>* Get() const { return control ? event : nullptr; }
    };

    class UIEventEntity_Void : public UIEventEntity {
    public:
        EventHandle<> _event;
        Engine::ListenerToken _action = 0;
        void Dispose() override {
            if (auto* e = _event.Get()) e->RemoveListener(_action);
        }
    };

    template <class T>
    class UIEventEntityT : public UIEventEntity {
    public:
        EventHandle<T> _event;
        Engine::ListenerToken _action = 0;
        void Dispose() override {
            if (auto* e = _event.Get()) e->RemoveListener(_action);
        }
    };

    // ---- binding
    // Each takes the owner first; std::invalid_argument for a none owner, control or event,
    // before anything is added or run.
    // Runs add at once; runs remove when the owner's bindings are disposed. Either may be none.
    static void Bind(IUIEventOwner* obj, Callback add, Callback remove);
    // Listens to eve, the event of control, until the owner's bindings are disposed.
    static void Bind(IUIEventOwner* obj, Engine::Object* control, Engine::UIEvent<>* eve, Callback callback);
    template <class T>
    static void Bind(IUIEventOwner* obj, Engine::Object* control, Engine::UIEvent<T>* eve,
                     typename Engine::UIEvent<T>::Listener callback);

    static void BindButton(IUIEventOwner* obj, Engine::Button* button, Callback callback);
    static void BindToggle(IUIEventOwner* obj, Engine::Toggle* toggle, Engine::UIEvent<bool>::Listener callback);
    static void BindSlider(IUIEventOwner* obj, Engine::Slider* slider, Engine::UIEvent<float>::Listener callback);
    static void BindInputField(IUIEventOwner* obj, Engine::TextInput* input,
                               Engine::UIEvent<std::string>::Listener callback);
    static void BindOnEndEdit(IUIEventOwner* obj, Engine::TextInput* input,
                              Engine::UIEvent<std::string>::Listener callback);

    // ---- disposal
    // Disposes the owner's records from the last to the first and pools them with the list.
    // The list leaves the owner first: a remove callback that binds for the owner starts a new
    // list, and one that disposes the owner again finds nothing.
    static void DisposeUIEvents(IUIEventOwner* obj);

    // ---- tests
    static size_t BindingCount(IUIEventOwner* obj);  // the owner's records
    static void Reset();  // forgets every binding and pool without disposing anything

private:
    using EntityList = std::vector<std::shared_ptr<UIEventEntity>>;
    using OwnerMap = std::unordered_map<IUIEventOwner*, std::shared_ptr<EntityList>>;

    struct State {
        std::unordered_map<std::type_index, std::unique_ptr<ISimpleObjectPool>> pools;
        SimpleObjectPool<EntityList> listPool;
        OwnerMap help;
        std::vector<OwnerMap::node_type> spareNodes;  // map nodes kept for the next owner
    };
    static State& state();

    template <class E>
    static std::shared_ptr<E> Allocate();
    static EntityList& GetList(IUIEventOwner* msg);
    static EntityList* FindList(IUIEventOwner* msg);
    static void AddTo(std::shared_ptr<UIEventEntity> entity, IUIEventOwner* obj);
    static void Require(const void* value, const char* what);
};

// ---- templates

template <class E>
std::shared_ptr<E> UIEventHelper::Allocate() {
    auto& pools = state().pools;
    auto it = pools.find(std::type_index(typeid(E)));
    if (it == pools.end()) it = pools.emplace(std::type_index(typeid(E)), std::make_unique<SimpleObjectPool<E>>()).first;
    return static_cast<SimpleObjectPool<E>&>(*it->second).Get();
}

template <class T>
void UIEventHelper::Bind(IUIEventOwner* obj, Engine::Object* control, Engine::UIEvent<T>* eve,
                         typename Engine::UIEvent<T>::Listener callback) {
    Require(obj, "owner");
    Require(Engine::IsAlive(control) ? control : nullptr, "control");
    Require(eve, "event");
    const Engine::ListenerToken token = eve->AddListener(std::move(callback));
    auto entity = Allocate<UIEventEntityT<T>>();
    entity->_event = {control, eve};
    entity->_action = token;
    AddTo(std::move(entity), obj);
}

}  // namespace Corvane::UI
