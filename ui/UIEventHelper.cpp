/*
 * Ties UI listeners and custom callbacks to an owner so that they can be undone together. Each
 * Bind attaches first, then stores a pooled record holding what is needed to detach, and AddTo
 * files it in the owner's list. DisposeUIEvents takes that list out of the map, undoes the records
 * and returns them to the pools. All of this works on one shared state.
 */
#include "ui/UIEventHelper.h"

#include <stdexcept>
#include <string>

namespace Corvane::UI {

namespace {
template <class S>
std::unique_ptr<S>& Holder() {
    // The reference is to the pointer, not to the object, which lets Reset swap in a whole new
    // state.
    static std::unique_ptr<S> state = std::make_unique<S>();
    return state;
}
}  // namespace

UIEventHelper::State& UIEventHelper::state() { return *Holder<State>(); }

void UIEventHelper::Require(const void* value, const char* what) {
    if (value == nullptr) throw std::invalid_argument(std::string(what) + " is none");
}

// ---- binding

void UIEventHelper::Bind(IUIEventOwner* obj, Callback add, Callback remove) {
    Require(obj, "owner");
    // Runs before the record exists, so if add throws, remove is not recorded and will not run.
    if (add) add();
    auto entity = Allocate<CustomEntity>();
    entity->remove = std::move(remove);
    AddTo(std::move(entity), obj);
}

void UIEventHelper::Bind(IUIEventOwner* obj, Engine::Object* control, Engine::UIEvent<>* eve, Callback callback) {
    Require(obj, "owner");
    Require(Engine::IsAlive(control) ? control : nullptr, "control");
    Require(eve, "event");
    // The token is what Dispose later gives to RemoveListener, so it has to be kept in the record.
    const Engine::ListenerToken token = eve->AddListener(std::move(callback));
    auto entity = Allocate<UIEventEntity_Void>();
    entity->_event = {control, eve};
    entity->_action = token;
    AddTo(std::move(entity), obj);
}

void UIEventHelper::BindButton(IUIEventOwner* obj, Engine::Button* button, Callback callback) {
    // A none button gives a none event here, and the shared Bind then throws for the control
    // before it looks at the event.
    Bind(obj, button, button != nullptr ? &button->onClick : nullptr, std::move(callback));
}

void UIEventHelper::BindToggle(IUIEventOwner* obj, Engine::Toggle* toggle, Engine::UIEvent<bool>::Listener callback) {
    Bind<bool>(obj, toggle, toggle != nullptr ? &toggle->onValueChanged : nullptr, std::move(callback));
}

void UIEventHelper::BindSlider(IUIEventOwner* obj, Engine::Slider* slider, Engine::UIEvent<float>::Listener callback) {
    Bind<float>(obj, slider, slider != nullptr ? &slider->onValueChanged : nullptr, std::move(callback));
}

void UIEventHelper::BindInputField(IUIEventOwner* obj, Engine::TextInput* input,
                                   Engine::UIEvent<std::string>::Listener callback) {
    Bind<std::string>(obj, input, input != nullptr ? &input->onValueChanged : nullptr, std::move(callback));
}

void UIEventHelper::BindOnEndEdit(IUIEventOwner* obj, Engine::TextInput* input,
                                  Engine::UIEvent<std::string>::Listener callback) {
    Bind<std::string>(obj, input, input != nullptr ? &input->onEndEdit : nullptr, std::move(callback));
}

// ---- the owner lists

UIEventHelper::EntityList* UIEventHelper::FindList(IUIEventOwner* msg) {
    auto& help = state().help;
    auto it = help.find(msg);
    return it != help.end() ? it->second.get() : nullptr;
}

UIEventHelper::EntityList& UIEventHelper::GetList(IUIEventOwner* msg) {
    if (EntityList* list = FindList(msg)) return *list;
    State& s = state();
    std::shared_ptr<EntityList> list = s.listPool.Get();
    EntityList& result = *list;
    // Without a spare node, emplace allocates one; otherwise a node from an earlier owner gets the
    // new key and list and goes back in without an allocation.
    if (s.spareNodes.empty()) {
        s.help.emplace(msg, std::move(list));
    } else {
        OwnerMap::node_type node = std::move(s.spareNodes.back());
        s.spareNodes.pop_back();
        node.key() = msg;
        node.mapped() = std::move(list);
        s.help.insert(std::move(node));
    }
    return result;
}

void UIEventHelper::AddTo(std::shared_ptr<UIEventEntity> entity, IUIEventOwner* obj) {
    entity->owner = obj;
    GetList(obj).push_back(std::move(entity));
}

// ---- disposal

void UIEventHelper::DisposeUIEvents(IUIEventOwner* obj) {
    State& s = state();
    // Extracting before any Dispose runs keeps the list being walked apart from whatever the
    // callbacks bind.
    OwnerMap::node_type node = s.help.extract(obj);
    if (node.empty()) return;
    std::shared_ptr<EntityList> list = std::move(node.mapped());
    // The node is stored before the callbacks run, so a bind made by one of them can already reuse
    // it.
    s.spareNodes.push_back(std::move(node));
    for (size_t i = list->size(); i-- > 0;) {
        std::shared_ptr<UIEventEntity>& entity = (*list)[i];
        entity->Dispose();
        const UIEventEntity& e = *entity;
        // The pool is chosen by the record's runtime type. Allocate created that pool under the
        // same key when it made the record, so at() finds it.
        s.pools.at(std::type_index(typeid(e)))->SetObject(entity);
    }
    list->clear();
    s.listPool.Set(std::move(list));
}

// ---- tests

size_t UIEventHelper::BindingCount(IUIEventOwner* obj) {
    const EntityList* list = FindList(obj);
    return list != nullptr ? list->size() : 0;
}

void UIEventHelper::Reset() { Holder<State>() = std::make_unique<State>(); }

}  // namespace Corvane::UI
