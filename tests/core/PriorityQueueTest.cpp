/*
 * Checks a binary min-heap whose nodes carry their own priority, slot number and insertion stamp,
 * while the queue holds pointers to items the test owns. The smallest priority leaves first, and
 * the lower stamp decides between equals. Slots count from 1, and membership is judged by whether
 * the slot a node names really holds that node. The tests go from ties and stale slots through
 * removal and resizing to random operations checked against a full scan.
 */
#include "core/PriorityQueue.h"
#include "tests/common/PriorityNode.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvane {
namespace {

// Adds just a name to the node; two items with equal priorities could not be told apart in the
// results without it.
struct Item : Testing::PriorityNode {
    explicit Item(std::string n = "") : name(std::move(n)) {}
    std::string name;
};

using Queue = PriorityQueue<Item, int>;

// Empties the queue and returns the names in the order the nodes left.
std::vector<std::string> DrainNames(Queue& q) {
    std::vector<std::string> out;
    while (q.count() > 0) out.push_back(q.Dequeue()->name);
    return out;
}

std::vector<Item*> Nodes(const Queue& q) {
    std::vector<Item*> out;
    for (Item* i : q) out.push_back(i);
    return out;
}

// Returns priorities in slot order, which is heap order and not sorted order: 1, 3, 2 is a valid
// result.
std::vector<int> ArrayOrder(const Queue& q) {
    std::vector<int> out;
    for (Item* i : q) out.push_back(i->priority());
    return out;
}

TEST(PriorityQueue, EqualPrioritiesLeaveInEnqueueOrder) {
    Queue q(16);
    std::deque<Item> items;
    // A deque keeps its elements in place when it grows at the end, so pointers already given to a
    // queue stay valid. A growing vector would move them.
    for (const char* n : {"a1", "b", "a2", "c", "a3", "d", "a4"}) items.emplace_back(n);
    const int prio[] = {5, 1, 5, 9, 5, 0, 5};
    for (size_t i = 0; i < items.size(); ++i) q.Enqueue(&items[i], prio[i]);
    // Rearrange the heap in between: take out the front and move another node round trip.
    EXPECT_EQ(q.Dequeue()->name, "d");
    // items[3] is "c", which goes from 9 to 2 and back and so shifts its neighbours. The four
    // nodes of priority 5 must still leave as a1 to a4, by stamp.
    q.UpdatePriority(&items[3], 2);
    q.UpdatePriority(&items[3], 9);
    EXPECT_EQ(DrainNames(q), (std::vector<std::string>{"b", "a1", "a2", "a3", "a4", "c"}));
}

TEST(PriorityQueue, UpdatedNodeKeepsTheRankOfItsEnqueueAmongEquals) {
    Queue q(8);
    Item early("early"), moved("moved"), late("late");
    q.Enqueue(&early, 3);
    q.Enqueue(&moved, 7);
    q.Enqueue(&late, 3);
    // The stamps are 0, 1 and 2. An update keeps the stamp, so "moved" joins the nodes of priority
    // 3 between the other two.
    q.UpdatePriority(&moved, 3);
    EXPECT_EQ(DrainNames(q), (std::vector<std::string>{"early", "moved", "late"}));
}

TEST(PriorityQueue, StampsKeepCountingAcrossClear) {
    Queue q(4);
    Item a, b, c;
    q.Enqueue(&a, 1);
    q.Enqueue(&b, 1);
    EXPECT_EQ(a.insertPosition(), 0);
    q.Clear();
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.first(), nullptr);
    EXPECT_FALSE(q.Contains(&a));
    q.Enqueue(&c, 1);
    // Stamps 0 and 1 went to a and b, and Clear does not restart the count.
    EXPECT_EQ(c.insertPosition(), 2);
}

TEST(PriorityQueue, ContainsIsIdentityOfTheSlot) {
    Queue q(4);
    Item never, a, b;
    EXPECT_FALSE(q.Contains(&never));
    q.Enqueue(&a, 1);
    q.Enqueue(&b, 2);
    EXPECT_TRUE(q.Contains(&a));
    EXPECT_EQ(q.Dequeue(), &a);
    EXPECT_EQ(a.position(), 1);  // stale, and slot 1 now holds b
    EXPECT_FALSE(q.Contains(&a));
    EXPECT_EQ(q.Dequeue(), &b);
    EXPECT_FALSE(q.Contains(&b));  // empty queue
    q.Enqueue(&a, 1);
    q.ResetNode(&a);
    EXPECT_FALSE(q.Contains(&a));
}

TEST(PriorityQueue, ContainsIsFalseForAStalePositionBeyondAShrunkArray) {
    Queue q(8);
    std::deque<Item> items(6);
    for (Item& i : items) q.Enqueue(&i, 1);
    Item* last = &items[5];
    EXPECT_EQ(last->position(), 6);
    // Remove leaves the node's slot number at 6, which is what makes it stale below.
    q.Remove(last);
    for (int n = 0; n < 5; ++n) q.Dequeue();
    q.Resize(2);
    EXPECT_EQ(last->position(), 6);
    // Slot 6 lies outside an array resized to 2, so Contains has to check the range before it
    // looks at the slot.
    EXPECT_FALSE(q.Contains(last));
}

TEST(PriorityQueue, RemoveOfTheLastSlotOnlyShortensTheHeap) {
    Queue q(8);
    std::deque<Item> items;
    for (int p : {1, 2, 3, 4}) q.Enqueue(&items.emplace_back(std::to_string(p)), p);
    const std::vector<Item*> before = Nodes(q);
    Item* last = before.back();
    // No node has to fill the gap, so the others keep their slots.
    q.Remove(last);
    EXPECT_EQ(Nodes(q), std::vector<Item*>(before.begin(), before.end() - 1));
    EXPECT_FALSE(q.Contains(last));
}

TEST(PriorityQueue, RemoveResiftsTheMovedNodeUpWhenItBeatsItsParent) {
    // Array 1 | 10 2 | 11 12 3 4: removing 11 moves 4 under 10, where it must climb.
    Queue q(8);
    std::deque<Item> items;
    // Each priority is no smaller than that of its parent at slot n/2, so nothing moves on the way
    // in and the array equals this list.
    for (int p : {1, 10, 2, 11, 12, 3, 4}) q.Enqueue(&items.emplace_back(std::to_string(p)), p);
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 10, 2, 11, 12, 3, 4}));
    q.Remove(&items[3]);
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 4, 2, 10, 12, 3}));
    // Fails if a sift moved a node without writing its new slot number back.
    for (Item* i : q) EXPECT_EQ(q.Contains(i), true);
    q.Remove(&items[6]);  // 3 moves into the slot of 4 and stays above 10 and 12
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 3, 2, 10, 12}));
    q.Remove(&items[5]);  // 12 moves into the slot of 3 and must sink below 10
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 10, 2, 12}));
    // items[4] is the node of priority 12: placed in slot 2, it met its only child, 10, in slot 4
    // and changed places with it.
    EXPECT_EQ(items[4].position(), 4);
}

TEST(PriorityQueue, CapacityResizeAndEnumeration) {
    Queue q(256);
    EXPECT_EQ(q.capacity(), 256);
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.first(), nullptr);
    Item a, b, c;
    q.Enqueue(&a, 3);
    q.Enqueue(&b, 1);
    q.Enqueue(&c, 2);
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 3, 2}));
    const std::vector<int32_t> positions = {a.position(), b.position(), c.position()};
    q.Resize(512);
    EXPECT_EQ(q.capacity(), 512);
    // Resizing must not renumber nodes, since Contains relies on the slot each one remembers.
    EXPECT_EQ((std::vector<int32_t>{a.position(), b.position(), c.position()}), positions);
    EXPECT_EQ(ArrayOrder(q), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(q.first(), &b);
}

TEST(PriorityQueue, CustomComparisonOrdersDescending) {
    // A negative result puts x first, so reversing the subtraction lets the larger number lead:
    // for 9 and 4 it gives -5.
    Queue q(8, [](const int& x, const int& y) { return y - x; });
    std::deque<Item> items;
    for (int p : {2, 9, 4}) q.Enqueue(&items.emplace_back(std::to_string(p)), p);
    EXPECT_EQ(DrainNames(q), (std::vector<std::string>{"9", "4", "2"}));
}

TEST(PriorityQueue, MatchesASortedReferenceUnderRandomOperations) {
    // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    Queue q(64);
    std::deque<Item> items(64);
    for (int round = 0; round < 2000; ++round) {
        // There are 64 items for 64 slots and an item is enqueued only when absent, so the queue
        // cannot overflow.
        Item& it = items[random() % items.size()];
        // Only eight priorities for 64 items, so ties are frequent and the stamp often decides.
        const int prio = int(random() % 8);
        if (!q.Contains(&it)) q.Enqueue(&it, prio);
        else if (random() % 2) q.UpdatePriority(&it, prio);
        else q.Remove(&it);
        if (round % 7 == 0 && q.count() > 0) {
            Item* min = q.first();
            // Scans the whole queue for a node that should leave before first(), by priority and
            // then by stamp.
            for (Item* other : q) {
                const bool before = other->priority() < min->priority() ||
                                    (other->priority() == min->priority() && other->insertPosition() < min->insertPosition());
                ASSERT_FALSE(before) << "round " << round;
            }
            EXPECT_EQ(q.Dequeue(), min);
        }
        int32_t slot = 1;
        for (Item* i : q) ASSERT_EQ(i->position(), slot++);
    }
}

TEST(PriorityQueue, BrokenPreconditionsThrowInsteadOfCorrupting) {
    Queue q(1);
    Item a, b;
    EXPECT_THROW(q.Dequeue(), std::logic_error);
    EXPECT_THROW(q.Remove(&a), std::logic_error);
    EXPECT_THROW(q.UpdatePriority(&a, 1), std::logic_error);
    EXPECT_THROW(q.Enqueue(nullptr, 1), std::invalid_argument);
    q.Enqueue(&a, 1);
    EXPECT_THROW(q.Enqueue(&b, 1), std::length_error);
    // Makes room first: std::length_error is also a std::logic_error, so on a full queue the next
    // check would pass without testing for the duplicate.
    q.Resize(2);
    EXPECT_THROW(q.Enqueue(&a, 1), std::logic_error);
    EXPECT_THROW(q.Resize(0), std::invalid_argument);
    EXPECT_THROW(q.ResetNode(nullptr), std::invalid_argument);
    EXPECT_FALSE(q.Contains(nullptr));  // none is in no queue
    EXPECT_EQ(q.count(), 1);
}

}  // namespace
}  // namespace Corvane
