// ObjectPool.h - the framework's object pools: unbounded, first-in-first-out, with overridable
// hooks and error lines through Log::FE. The pooling itself is Engine::Pool (engine/pool/Pool.h).
//
// Sections: contracts (IPoolObject, ISimpleObjectPool) - the abstract pool (ObjectPool) - the
// concrete pool (SimpleObjectPool) - one pool per type (StaticPool).
//
// Hook order: Get runs CreateNew and OnCreate (only when nothing is idle), the object's
// IPoolObject marks, then OnGet. Set runs OnSet, then the marks. Clear runs OnClear before the
// object's Dispose(). The pool never resets an object otherwise.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/Format.h"
#include "engine/pool/Pool.h"

namespace Corvane {

// ---- contracts ----
struct FrameworkPools;  // tag: the pools below mark only the framework's own IPoolObject

using IPoolObject = Engine::PoolObject<FrameworkPools>;
using ISimpleObjectPool = Engine::UntypedPool<FrameworkPools>;  // SetObject(context)

// ---- the abstract pool ----
template <class T>
class ObjectPool {
public:
    using Ptr = std::shared_ptr<T>;

    virtual ~ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    virtual const std::type_info& type() const { return typeid(T); }
    virtual Ptr Get() { return _lazy.Get(); }
    // False, with "Set Err: Exist <type>" logged, when t is already idle here.
    virtual bool Set(Ptr t) { return _lazy.Set(std::move(t)); }
    void Clear() { _lazy.Clear(); }
    int count() { return _lazy.count(); }

protected:
    ObjectPool() : _lazy(Hooks{this}) {}

    Engine::PoolQueue<T>& pool() { return _lazy.Queue(); }

    virtual Ptr CreateNew() = 0;
    virtual void OnClear(T&) {}
    virtual bool OnSet(T&) { return true; }  // false: Set reports success and forgets the object
    virtual void OnGet(T&) {}
    virtual void OnCreate(T&) {}

private:
    struct Hooks {
        using Tag = FrameworkPools;
        ObjectPool* owner;
        Ptr CreateNew() { return owner->CreateNew(); }
        void OnCreate(T& t) { owner->OnCreate(t); }
        void OnGet(T& t) { owner->OnGet(t); }
        bool OnSet(T& t) { return owner->OnSet(t); }
        void OnClear(T& t) { owner->OnClear(t); }
        void OnDuplicate() { Log::FE("Set Err: Exist " + Engine::TypeName::Full(owner->type())); }
    };
    Engine::Pool<T, Hooks> _lazy;
};

// ---- the concrete pool ----
template <class T>
class SimpleObjectPool final : public ObjectPool<T>, public ISimpleObjectPool {
public:
    using Ptr = typename ObjectPool<T>::Ptr;

    SimpleObjectPool() = default;

    // Set for a T; anything else (none included) logs "context is not <T> is <its type>".
    void SetObject(const std::shared_ptr<Engine::Poolable>& context) override {
        if (Ptr t = std::dynamic_pointer_cast<T>(context)) {
            this->Set(std::move(t));
            return;
        }
        std::string actual = "null";
        if (context) {
            const Engine::Poolable& object = *context;
            actual = Engine::TypeName::Full(typeid(object));
        }
        Log::FE(Engine::Format("{0} is not {1} is {2}", "context", Engine::TypeName::Full(typeid(T)), actual));
    }

protected:
    Ptr CreateNew() override { return std::make_shared<T>(); }
};

// ---- one pool per type ----
// StaticPool<T>::Get() / Set(t): the process-wide SimpleObjectPool<T>, shared by every user of T.
template <class T>
using StaticPool = Engine::StaticPool<SimpleObjectPool<T>>;

}  // namespace Corvane
