// One pool per concrete context type, process-wide: contexts live in slabs that are never freed
// while the process runs, so a handle that outlives the "Timer" node never points at freed
// memory. A context is reset when handed out and again when taken back.
#pragma once

#include "engine/pool/SlabPool.h"
#include "timer/TimerContext.h"

namespace LumoTimer {

class TimerPoolBase {
public:
    virtual void Release(TimerContextBase& context) = 0;  // nothing for an idle context

protected:
    ~TimerPoolBase() = default;
    static void Reset(TimerContextBase& context) { context.Reset(); }
};

template <class T>
class TimerPool final : public TimerPoolBase {
public:
    // Never destroyed: contexts may be reached from static destructors of other objects.
    static TimerPool& Of() {
        static TimerPool* pool = new TimerPool();
        return *pool;
    }

    T* Get() {
        T* t = slabs_.Get();
        t->pool_ = this;
        Reset(*t);
        return t;
    }

    void Release(TimerContextBase& context) override {
        T& t = static_cast<T&>(context);
        if (slabs_.Set(&t)) Reset(t);
    }

    std::size_t idleCount() const { return slabs_.idleCount(); }

private:
    Engine::SlabPool<T> slabs_;
};

}  // namespace LumoTimer
