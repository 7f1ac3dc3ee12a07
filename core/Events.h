// Events: the process-wide message bus. Handlers subscribe to a message name; a publication
// calls every subscription of that name in subscription order. Each subscription may belong
// to an owner that drops all of its subscriptions in one call. Subscriptions and their lists
// are pooled; a subscription is reached through a generation-checked EventHandle that reads
// as ended once its entity went back to the pool.
// A typed subscription's message name is the payload type's name without namespace.
// An empty handler is refused (an error line through Log.FE) and yields an ended handle.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

#include "core/ObjectPool.h"
#include "engine/core/Delegate.h"
#include "engine/core/TypeName.h"

namespace Corvane {

using Engine::Delegate;

// ---- contracts ----
class IEventArgs {
public:
    virtual ~IEventArgs() = default;
};

template <class T>
class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual void OnEvent(T* message) = 0;  // none when none was published
};

class IEventsOwner {
public:
    virtual ~IEventsOwner() = default;
};

// Disposing ends the subscription.
class IEventEntity {
public:
    virtual ~IEventEntity() = default;
    virtual void Dispose() = 0;
};

// ---- entities (pooled) ----
class EventEntityBase : public IEventEntity, public IPoolObject, public Engine::Poolable {
public:
    IEventsOwner* owner = nullptr;  // none for a subscription without owner
    std::string msg;

    bool valid() const override { return valid_; }
    void valid(bool value) override { valid_ = value; }
    void OnGet() override { Reset(); }
    void OnSet() override {
        Reset();
        ++generation_;
    }
    virtual void Invoke(IEventArgs* args) = 0;
    void Dispose() override;  // ends the subscription

    std::uint32_t generation() const { return generation_; }

protected:
    virtual void Reset() {
        owner = nullptr;
        msg.clear();
    }

private:
    bool valid_ = false;
    std::uint32_t generation_ = 1;
};

class EventEntity final : public EventEntityBase {
public:
    using Action = Delegate<void(IEventArgs*)>;
    Action action;

    void Invoke(IEventArgs* args) override {
        Action call = action;  // the handler may end this subscription
        if (call) call(args);
    }

protected:
    void Reset() override {
        EventEntityBase::Reset();
        action = {};
    }
};

// A none payload reaches the handler as none; a payload of another type breaks the
// subscription's contract and throws std::invalid_argument.
template <class T>
class TypedEventEntity final : public EventEntityBase {
public:
    IEventHandler<T>* action_T = nullptr;

    void Invoke(IEventArgs* args) override;

protected:
    void Reset() override {
        EventEntityBase::Reset();
        action_T = nullptr;
    }
};

// ---- handles ----
class EventHandle {
public:
    EventHandle() = default;
    explicit EventHandle(const std::shared_ptr<EventEntityBase>& e) : entity_(e), generation_(e ? e->generation() : 0) {}

    // The subscription's entity while the subscription lasts, else none.
    EventEntityBase* Get() const {
        std::shared_ptr<EventEntityBase> e = entity_.lock();
        return e && e->generation() == generation_ && e->valid() ? e.get() : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // Ends the subscription; nothing once it has ended.
    void Dispose() const {
        if (EventEntityBase* e = Get()) e->Dispose();
    }

private:
    std::weak_ptr<EventEntityBase> entity_;
    std::uint32_t generation_ = 0;
};

// ---- the bus ----
class Events {
public:
    using Action = EventEntity::Action;

    // ---- subscriptions owned by self
    static EventHandle SubscribeEvent(IEventsOwner* self, std::string_view msg, Action action);
    template <class T>
    static EventHandle SubscribeEvent(IEventsOwner* self, IEventHandler<T>* handler) {
        return Own(self, SubscribeTyped<T>(handler));
    }

    // ---- publication
    static void Publish(std::string_view message, IEventArgs* args);
    template <class T>
    static void Publish(T* args) {
        Publish(Engine::TypeName::SimpleOf<T>(), args);
    }

    // ---- ending an owner's subscriptions
    static void DisposeEvents(IEventsOwner* self);
    static void DisposeEvent(IEventsOwner* self, const EventHandle& listen);
    static void DisposeEvent(IEventsOwner* self, std::string_view msg, Action action);
    template <class T>
    static void DisposeEvent(IEventsOwner* self, IEventHandler<T>* handler) {
        DisposeLast(self, [handler](EventEntityBase& e) {
            auto* typed = dynamic_cast<TypedEventEntity<T>*>(&e);
            return typed != nullptr && typed->action_T == handler;
        });
    }

    // ---- framework: subscriptions without owner
    static EventHandle Subscribe(std::string_view msg, Action action);
    template <class T>
    static EventHandle Subscribe(IEventHandler<T>* handler) {
        return EventHandle(SubscribeTyped<T>(handler));
    }
    // Ends the entity's subscription; an entity that is in no message list is left alone.
    static void UnSubscribe(EventEntityBase& entity);

    // Drops every subscription, list and pool; for resetting state between tests.
    static void Reset();

private:
    using Entity = std::shared_ptr<EventEntityBase>;

    template <class T>
    static Entity SubscribeTyped(IEventHandler<T>* handler) {
        if (handler == nullptr) return RefuseEmpty();
        using E = TypedEventEntity<T>;
        auto& pool = TypedPool<E>();
        std::shared_ptr<E> e = pool.Get();
        e->action_T = handler;
        return Append(Engine::TypeName::SimpleOf<T>(), e);
    }
    template <class E>
    static SimpleObjectPool<E>& TypedPool() {
        ISimpleObjectPool* pool = FindPool(typeid(E));
        if (pool == nullptr) pool = AddPool(typeid(E), std::make_shared<SimpleObjectPool<E>>());
        return static_cast<SimpleObjectPool<E>&>(*pool);
    }

    static ISimpleObjectPool* FindPool(std::type_index type);
    static ISimpleObjectPool* AddPool(std::type_index type, std::shared_ptr<ISimpleObjectPool> pool);
    static Entity RefuseEmpty();  // logs, yields none
    static Entity Append(std::string_view msg, Entity entity);
    static EventHandle Own(IEventsOwner* self, Entity entity);
    template <class Match>
    static void DisposeLast(IEventsOwner* self, Match match);
    static void DisposeLastMatching(IEventsOwner* self, bool (*match)(EventEntityBase&, const void*), const void* ctx);
};

template <class T>
void TypedEventEntity<T>::Invoke(IEventArgs* args) {
    if (action_T == nullptr) return;
    T* payload = dynamic_cast<T*>(args);
    if (payload == nullptr && args != nullptr)
        throw std::invalid_argument("The payload of \"" + msg + "\" is not a " + Engine::TypeName::Full(typeid(T)));
    action_T->OnEvent(payload);
}

template <class Match>
void Events::DisposeLast(IEventsOwner* self, Match match) {
    DisposeLastMatching(
        self, [](EventEntityBase& e, const void* ctx) { return (*static_cast<const Match*>(ctx))(e); }, &match);
}

}  // namespace Corvane
