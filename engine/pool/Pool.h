// Pool.h - unbounded first-in-first-out pools of reusable objects, one piece of pooling logic
// that every package names in its own namespace.
//
// Sections: contracts (Poolable, PoolObject, UntypedPool) - the idle queue (RingQueue, PoolQueue) -
// policies (SilentPoolPolicy) - the pool (Pool) - the silent package pool (SilentPool) - one
// pool per type (StaticPool).
//
// Objects are held by shared_ptr: the caller owns one from Get until it hands it back with Set,
// the pool owns the idle ones. A Policy supplies the hooks:
//   using Tag;                               which PoolObject<Tag> the pool marks
//   std::shared_ptr<T> CreateNew();          a new object when none is idle
//   void OnCreate(T&), OnGet(T&), OnClear(T&);
//   bool OnSet(T&);                          false: Set reports success and forgets the object
//   void OnDuplicate();                      Set of an object that is already idle
//   void OnWrongType(const Poolable*);       SetObject of something that is not a T (or none);
//                                            needed only by pools whose SetObject is called
// The idle queue is created on first use; concurrent first uses create exactly one.
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine {

// ---- contracts ----
// The common base of objects handed back through an UntypedPool, so the pool can test their type.
class Poolable {
public:
    virtual ~Poolable() = default;
};

// An object told when a pool of its Tag hands it out and takes it back.
template <class Tag>
class PoolObject {
public:
    virtual ~PoolObject() = default;
    virtual bool valid() const = 0;
    virtual void valid(bool value) = 0;
    virtual void OnGet() = 0;  // right after valid became true
    virtual void OnSet() = 0;  // right after valid became false
};

// A pool reached without knowing its element type.
template <class Tag>
class UntypedPool {
public:
    virtual ~UntypedPool() = default;
    virtual void SetObject(const std::shared_ptr<Poolable>& context) = 0;
};

// ---- the idle queue ----
// A first-in-first-out ring over a vector that keeps its capacity, so a steady push/pop cycle
// allocates nothing.
template <class T>
class RingQueue {
public:
    int Count() const { return int(size_); }
    bool Empty() const { return size_ == 0; }
    void PushBack(T t) {
        if (size_ == ring_.size()) Grow();
        ring_[(head_ + size_) % ring_.size()] = std::move(t);
        ++size_;
    }
    T PopFront() {
        T t = std::move(ring_[head_]);
        ring_[head_] = T();
        head_ = (head_ + 1) % ring_.size();
        --size_;
        return t;
    }
    const T& Front() const { return ring_[head_]; }
    const T& At(size_t i) const { return ring_[(head_ + i) % ring_.size()]; }  // 0: the front
    void Clear() {
        while (size_ > 0) PopFront();
    }

private:
    void Grow() {
        std::vector<T> bigger(ring_.empty() ? 8 : ring_.size() * 2);
        for (size_t i = 0; i < size_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
        ring_ = std::move(bigger);
        head_ = 0;
    }
    std::vector<T> ring_;
    size_t head_ = 0;
    size_t size_ = 0;
};

template <class T>
class PoolQueue : public RingQueue<std::shared_ptr<T>> {
public:
    using Ptr = std::shared_ptr<T>;

    bool Contains(const T* t) const {
        for (int i = 0; i < this->Count(); ++i)
            if (this->At(size_t(i)).get() == t) return true;
        return false;
    }
};

// ---- policies ----
// The package pools: fixed defaults, silent on misuse.
template <class T, class TagT>
struct SilentPoolPolicy {
    using Tag = TagT;
    std::shared_ptr<T> CreateNew() { return std::make_shared<T>(); }
    void OnCreate(T&) {}
    void OnGet(T&) {}
    bool OnSet(T&) { return true; }
    void OnClear(T&) {}
    void OnDuplicate() {}
    void OnWrongType(const Poolable*) {}
};

// ---- the pool ----
template <class T, class Policy>
class Pool {
public:
    using Ptr = std::shared_ptr<T>;
    using Marked = PoolObject<typename Policy::Tag>;

    explicit Pool(Policy policy = Policy()) : policy_(std::move(policy)) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::type_info& type() const { return typeid(T); }
    int count() { return Queue().Count(); }

    // The object idle longest, or a new one (CreateNew, OnCreate); then its marks and OnGet.
    Ptr Get() {
        PoolQueue<T>& q = Queue();
        Ptr t;
        if (q.Count() <= 0) {
            t = policy_.CreateNew();
            if (!t) return t;
            policy_.OnCreate(*t);
        } else {
            t = q.PopFront();
        }
        if (Marked* m = AsMarked(t.get())) {
            m->valid(true);
            m->OnGet();
        }
        policy_.OnGet(*t);
        return t;
    }

    // False only for an object that is already idle here (or none).
    bool Set(Ptr t) {
        if (!t) return false;
        PoolQueue<T>& q = Queue();
        if (q.Contains(t.get())) {
            policy_.OnDuplicate();
            return false;
        }
        if (!policy_.OnSet(*t)) return true;
        if (Marked* m = AsMarked(t.get())) {
            m->valid(false);
            m->OnSet();
        }
        q.PushBack(std::move(t));
        return true;
    }

    // Takes out every idle object, oldest first: OnClear, then Dispose() where T has one.
    void Clear() {
        PoolQueue<T>& q = Queue();
        while (q.Count() > 0) {
            Ptr t = q.PopFront();
            policy_.OnClear(*t);
            if constexpr (requires(T& x) { x.Dispose(); }) t->Dispose();
        }
    }

    void SetObject(const std::shared_ptr<Poolable>& context) {
        if (Ptr t = std::dynamic_pointer_cast<T>(context)) Set(std::move(t));
        else policy_.OnWrongType(context.get());
    }

    // The idle objects, created on first use.
    PoolQueue<T>& Queue() {
        std::call_once(once_, [this] { queue_ = std::make_unique<PoolQueue<T>>(); });
        return *queue_;
    }

private:
    static Marked* AsMarked(T* t) {
        if constexpr (std::is_base_of_v<Marked, T>) return t;
        else if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<Marked*>(t);
        else return nullptr;
    }

    Policy policy_;
    std::once_flag once_;
    std::unique_ptr<PoolQueue<T>> queue_;
};

// ---- the silent package pool ----
template <class T, class Tag>
class SilentPool final : public Pool<T, SilentPoolPolicy<T, Tag>>, public UntypedPool<Tag> {
public:
    void SetObject(const std::shared_ptr<Poolable>& context) override {
        Pool<T, SilentPoolPolicy<T, Tag>>::SetObject(context);
    }
};

// ---- one pool per type ----
// PoolT's single process-wide instance, made on first use; the system never clears it.
template <class PoolT>
class StaticPool {
public:
    static PoolT& s_Pool() {
        static PoolT pool;
        return pool;
    }
    static typename PoolT::Ptr Get() { return s_Pool().Get(); }
    static void Set(typename PoolT::Ptr toRelease) { s_Pool().Set(std::move(toRelease)); }
};

}  // namespace Engine
