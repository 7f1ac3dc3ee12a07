// Pools of objects kept in slabs, for objects that many callers hold briefly (timers, tweens).
//
// Sections: the slot state inside each object (Pooled) - handles (PoolHandle) - the pool
// (SlabPool).
//
// Objects never move and live until their pool is destroyed. Handing an object out advances
// its generation, so a handle taken before reads as none; whether an object is idle is a flag
// in the object, so giving it back is O(1) whatever the number of idle objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Engine {

// ---- the slot state inside each object ----
class Pooled {
public:
    uint32_t generation() const { return gen_; }  // 0 until first handed out
    bool idle() const { return idle_; }

private:
    template <class, std::size_t>
    friend class SlabPool;
    uint32_t gen_ = 0;
    bool idle_ = true;
    Pooled* nextIdle_ = nullptr;
};

// ---- handles ----
// An object and the generation it was handed out with: none once the object is idle again
// or handed out anew. Equal handles name the same hand-out.
template <class T>
class PoolHandle {
public:
    PoolHandle() = default;
    PoolHandle(std::nullptr_t) {}
    explicit PoolHandle(T* obj) : obj_(obj), gen_(obj ? obj->generation() : 0) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    PoolHandle(const PoolHandle<U>& o) : obj_(o.object()), gen_(o.generation()) {}

    T* Get() const { return obj_ && !obj_->idle() && obj_->generation() == gen_ ? obj_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* object() const { return obj_; }  // what it was handed out as, live or not
    uint32_t generation() const { return gen_; }
    template <class U>
    bool operator==(const PoolHandle<U>& o) const {
        return obj_ == o.object() && gen_ == o.generation();
    }

private:
    T* obj_ = nullptr;
    uint32_t gen_ = 0;
};

// ---- the pool ----
// First in, first out: Get hands out the object idle longest, or makes one.
template <class T, std::size_t SlabSize = 256>
class SlabPool {
    static_assert(std::is_base_of_v<Pooled, T>, "pooled objects derive from Pooled");

public:
    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;
    ~SlabPool() {
        for (std::size_t i = 0; i < created_; ++i) At(i)->~T();
    }

    // The object marked handed out, with its generation advanced.
    T* Get() {
        T* t;
        if (Pooled* p = idleHead_) {
            idleHead_ = p->nextIdle_;
            if (!idleHead_) idleTail_ = nullptr;
            p->nextIdle_ = nullptr;
            --idleCount_;
            t = static_cast<T*>(p);
        } else {
            if (created_ == slabs_.size() * SlabSize) slabs_.push_back(std::unique_ptr<Slab>(new Slab));
            t = new (Raw(created_)) T();
            ++created_;
        }
        Pooled& s = *t;
        s.idle_ = false;
        if (++s.gen_ == 0) s.gen_ = 1;  // 0 is no hand-out
        return t;
    }

    // False for none or an object that is already idle.
    bool Set(T* t) {
        if (!t || t->Pooled::idle_) return false;
        Pooled& s = *t;
        s.idle_ = true;
        (idleTail_ ? idleTail_->nextIdle_ : idleHead_) = &s;
        idleTail_ = &s;
        ++idleCount_;
        return true;
    }

    std::size_t idleCount() const { return idleCount_; }
    std::size_t createdCount() const { return created_; }

private:
    struct Slab {
        alignas(T) unsigned char bytes[SlabSize * sizeof(T)];
    };
    void* Raw(std::size_t i) { return slabs_[i / SlabSize]->bytes + (i % SlabSize) * sizeof(T); }
    T* At(std::size_t i) { return std::launder(static_cast<T*>(Raw(i))); }

    std::vector<std::unique_ptr<Slab>> slabs_;
    std::size_t created_ = 0;
    Pooled* idleHead_ = nullptr;
    Pooled* idleTail_ = nullptr;
    std::size_t idleCount_ = 0;
};

}  // namespace Engine
