/*
 * Each subscription is a pooled entity held in the list of its message name and, when it has an
 * owner, in that owner's list too. Publishing walks the name's list in place, so handlers may
 * subscribe or unsubscribe during the walk. Ending a subscription takes the entity out of both
 * lists before it returns to its pool, and emptied lists are pooled as well. Nothing here takes a
 * lock, so calls must not overlap between threads.
 */
#include "core/Events.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "core/HandlerList.h"
#include "core/Log.h"

namespace Corvane {
namespace {

struct EventList : Engine::Poolable {
    std::vector<std::shared_ptr<EventEntityBase>> items;
    int walking = 0;  // publications walking this list; it is not recycled meanwhile
};
using List = std::shared_ptr<EventList>;

// With is_transparent and std::equal_to<>, map can be searched by string_view without building a
// std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct State {
    SimpleObjectPool<EventEntity> pool_0;
    std::unordered_map<std::type_index, std::shared_ptr<ISimpleObjectPool>> pools_1;
    SimpleObjectPool<EventList> pool_3;
    std::unordered_map<std::string, List, NameHash, std::equal_to<>> map;
    std::unordered_map<IEventsOwner*, List> help;
};

// Held by pointer so that Reset can replace everything at once. A reference from S() must not be
// used across a Reset.
std::unique_ptr<State>& StateHolder() {
    static std::unique_ptr<State> state = std::make_unique<State>();
    return state;
}
State& S() { return *StateHolder(); }

void RecycleList(const List& list) {
    list->items.clear();
    list->walking = 0;
    S().pool_3.Set(list);
}

// Takes every occurrence of entity out of list; returns one of the removed handles.
std::shared_ptr<EventEntityBase> Take(EventList& list, const EventEntityBase& entity) {
    std::shared_ptr<EventEntityBase> kept;
    auto& items = list.items;
    for (auto it = items.begin(); it != items.end();) {
        if (it->get() == &entity) {
            // This handle keeps the entity alive after the erase, so the caller's reference stays
            // valid.
            kept = *it;
            it = items.erase(it);
        } else {
            ++it;
        }
    }
    return kept;
}

}  // namespace

void EventEntityBase::Dispose() { Events::UnSubscribe(*this); }

ISimpleObjectPool* Events::FindPool(std::type_index type) {
    auto it = S().pools_1.find(type);
    return it == S().pools_1.end() ? nullptr : it->second.get();
}

ISimpleObjectPool* Events::AddPool(std::type_index type, std::shared_ptr<ISimpleObjectPool> pool) {
    ISimpleObjectPool* raw = pool.get();
    S().pools_1[type] = std::move(pool);
    return raw;
}

Events::Entity Events::Append(std::string_view msg, Entity entity) {
    State& s = S();
    auto it = s.map.find(msg);
    if (it == s.map.end()) it = s.map.emplace(std::string(msg), s.pool_3.Get()).first;
    // UnSubscribe finds the list through this copy of the name. Duplicates are not checked: a
    // handler subscribed twice is called twice.
    entity->msg.assign(msg);
    it->second->items.push_back(entity);
    return entity;
}

Events::Entity Events::RefuseEmpty() {
    Log::FE(EmptyHandlerRefused);
    return nullptr;
}

EventHandle Events::Own(IEventsOwner* self, Entity entity) {
    // A refused subscription arrives as null and leaves as an ended handle; without self the
    // entity simply has no owner.
    if (self != nullptr && entity) {
        State& s = S();
        entity->owner = self;
        List& list = s.help[self];
        if (!list) list = s.pool_3.Get();
        list->items.push_back(entity);
    }
    return EventHandle(entity);
}

EventHandle Events::Subscribe(std::string_view msg, Action action) {
    if (!action) return EventHandle(RefuseEmpty());
    std::shared_ptr<EventEntity> e = S().pool_0.Get();
    e->action = action;
    return EventHandle(Append(msg, e));
}

EventHandle Events::SubscribeEvent(IEventsOwner* self, std::string_view msg, Action action) {
    if (!action) return EventHandle(RefuseEmpty());
    std::shared_ptr<EventEntity> e = S().pool_0.Get();
    e->action = action;
    return Own(self, Append(msg, e));
}

void Events::Publish(std::string_view message, IEventArgs* args) {
    State& s = S();
    auto it = s.map.find(message);
    if (it == s.map.end()) return;
    // Own handle, so the list outlives its removal from map.
    List list = it->second;
    // The live list: entries appended meanwhile are reached, a removed entry shifts the rest.
    struct Walk {
        std::string_view message;
        const List& list;
        ~Walk() {
            // A destructor does this so that it also happens when a handler throws. With nested
            // publications of one name, only the last to finish may recycle the list, and only if
            // it is empty.
            if (--list->walking > 0 || !list->items.empty()) return;
            State& s = S();
            auto at = s.map.find(message);
            // A handler may have called Reset, so the state is fetched anew and the entry is
            // erased only if it still holds this very list.
            if (at != s.map.end() && at->second == list) s.map.erase(at);
            RecycleList(list);
        }
    } walk{message, list};
    ++list->walking;
    // An index survives reallocation when a handler appends. If A in A, B, C ends itself, B moves
    // to 0 and the next step, index 1, reaches C.
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        EventEntityBase* e = list->items[i].get();
        e->Invoke(args);
    }
}

void Events::UnSubscribe(EventEntityBase& entity) {
    State& s = S();
    auto it = s.map.find(entity.msg);
    if (it == s.map.end()) return;
    List list = it->second;
    std::shared_ptr<EventEntityBase> kept = Take(*list, entity);
    // An entity no longer listed stops here, so ending it twice does not pool it twice.
    if (!kept) return;
    // A list being walked stays in map even when empty; Publish recycles it afterwards, unless new
    // subscriptions have filled it.
    if (list->items.empty() && list->walking == 0) {
        s.map.erase(it);
        RecycleList(list);
    }
    if (entity.owner != nullptr) {
        auto owned = s.help.find(entity.owner);
        if (owned != s.help.end()) {
            List ownerList = owned->second;
            Take(*ownerList, entity);
            if (ownerList->items.empty()) {
                s.help.erase(owned);
                RecycleList(ownerList);
            }
        }
    }
    // Last step, because OnSet clears the msg and owner read above. Typed entities go to the pool
    // stored under their dynamic type.
    if (auto plain = std::dynamic_pointer_cast<EventEntity>(kept)) {
        s.pool_0.Set(std::move(plain));
    } else if (ISimpleObjectPool* pool = FindPool(typeid(*kept))) {
        pool->SetObject(kept);
    }
}

void Events::DisposeEvents(IEventsOwner* self) {
    State& s = S();
    auto it = s.help.find(self);
    if (it == s.help.end()) return;
    List list = it->second;
    for (std::size_t i = list->items.size(); i-- > 0;) {
        // Take removes every occurrence of an entity, so the list can shrink by more than one per
        // step.
        if (i >= list->items.size()) continue;
        EventEntityBase& e = *list->items[i];
        if (e.owner == self) UnSubscribe(e);
    }
}

// Searches from the newest subscription and ends at most one. Returning at once matters, as
// UnSubscribe may have recycled the list. ctx need only live for this call.
void Events::DisposeLastMatching(IEventsOwner* self, bool (*match)(EventEntityBase&, const void*), const void* ctx) {
    State& s = S();
    auto it = s.help.find(self);
    if (it == s.help.end()) return;
    List list = it->second;
    for (std::size_t i = list->items.size(); i-- > 0;) {
        EventEntityBase& e = *list->items[i];
        if (e.owner == self && match(e, ctx)) {
            UnSubscribe(e);
            return;
        }
    }
}

void Events::DisposeEvent(IEventsOwner* self, const EventHandle& listen) {
    EventEntityBase* target = listen.Get();
    if (target == nullptr) return;
    // The search covers only self's list, so a handle to another owner's subscription has no
    // effect.
    DisposeLast(self, [target](EventEntityBase& e) { return &e == target; });
}

void Events::DisposeEvent(IEventsOwner* self, std::string_view msg, Action action) {
    DisposeLast(self, [msg, action](EventEntityBase& e) {
        auto* plain = dynamic_cast<EventEntity*>(&e);
        return plain != nullptr && plain->msg == msg && plain->action == action;
    });
}

void Events::Reset() { StateHolder() = std::make_unique<State>(); }

}  // namespace Corvane
