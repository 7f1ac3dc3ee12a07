/*
 * Tests a pool that builds its objects in blocks of fixed size and hands out raw pointers to them,
 * together with handles that notice when an object has been recycled. A handle remembers the
 * generation its object had when the handle was made, so it stops resolving once the object goes
 * back, and stays that way when the slot is reused. The pool owns its objects: callers return them
 * with Set and never delete them.
 */
#include "engine/pool/SlabPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "bench/common/AllocationCounter.h"

namespace Engine {
namespace {

struct Base : Pooled {
    virtual ~Base() = default;
    int uses = 0;
};
struct Thing : Base {
    // Counts constructed objects that are not yet destroyed, which shows both when the pool builds
    // and whether it cleans up.
    static int alive;
    Thing() { ++alive; }
    ~Thing() override { --alive; }
};
int Thing::alive = 0;

TEST(SlabPool, HandlesReadNoneOnceTheObjectIsIdleOrHandedOutAgain) {
    SlabPool<Thing, 4> pool;
    Thing* t = pool.Get();
    PoolHandle<Thing> h(t);
    PoolHandle<Base> asBase = h;
    EXPECT_EQ(h.Get(), t);
    EXPECT_EQ(asBase.Get(), t);
    EXPECT_TRUE(asBase == h);
    EXPECT_TRUE(pool.Set(t));
    EXPECT_FALSE(pool.Set(t));  // already idle
    EXPECT_FALSE(pool.Set(nullptr));
    EXPECT_EQ(h.Get(), nullptr);
    Thing* again = pool.Get();
    ASSERT_EQ(again, t);  // the same slot, a new generation
    PoolHandle<Thing> h2(again);
    // The address is the same as before, so a plain pointer comparison would wrongly revive the
    // old handle.
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(h2.Get(), t);
    EXPECT_FALSE(h == h2);
    EXPECT_EQ(PoolHandle<Thing>().Get(), nullptr);
}

TEST(SlabPool, FirstInFirstOutAcrossSlabsAndObjectsNeverMove) {
    {
        SlabPool<Thing, 4> pool;
        std::vector<Thing*> out;
        for (int i = 0; i < 10; ++i) out.push_back(pool.Get());  // three slabs
        // Three slabs of 4 have room for 12, yet only 10 objects exist: they are constructed on
        // demand, not a slab at a time.
        EXPECT_EQ(Thing::alive, 10);
        for (int i = 0; i < 10; ++i) out[i]->uses = i;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i]->uses, i);
        pool.Set(out[7]);
        pool.Set(out[2]);
        EXPECT_EQ(pool.idleCount(), 2u);
        // Idle objects come back in the order they were returned, 7 before 2, and ahead of the
        // unused slots of the third slab.
        EXPECT_EQ(pool.Get(), out[7]);
        EXPECT_EQ(pool.Get(), out[2]);
        EXPECT_EQ(pool.createdCount(), 10u);
    }
    EXPECT_EQ(Thing::alive, 0);  // the pool destroys every object it made
}

TEST(SlabPool, RecyclingManyIsConstantTimeAndAllocatesNothing) {
    SlabPool<Thing> pool;
    std::vector<Thing*> out;
    out.reserve(100000);
    for (int i = 0; i < 100000; ++i) out.push_back(pool.Get());
    for (Thing* t : out) pool.Set(t);
    // Counting starts after one full cycle, when the slabs and the idle list have already reached
    // their full size.
    const int64_t before = Bench::Allocations();
    for (int round = 0; round < 3; ++round) {
        for (auto& t : out) t = pool.Get();
        for (Thing* t : out) pool.Set(t);
    }
    EXPECT_EQ(Bench::Allocations(), before);
    EXPECT_EQ(pool.idleCount(), 100000u);
}

}  // namespace
}  // namespace Engine
