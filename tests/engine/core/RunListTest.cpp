/*
 * Checks how a RunList keeps slots in place while a walk is alive and closes the gaps afterwards.
 * Each item stores the index that Add returned, and Remove takes that index, so the Moved callback
 * must rewrite it whenever an entry shifts. Until its slot is dropped, a removed entry reads as a
 * null item with a default record.
 */
#include "engine/core/RunList.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

struct Item {
    int name;
    size_t index = 0;
};
struct Rec {
    int value = -1;
};

void Moved(Item* item, size_t index) { item->index = index; }

using List = RunList<Item, Rec>;

std::vector<int> Names(List& list) {
    std::vector<int> names;
    for (size_t i = 0; i < list.size(); ++i)
        if (Item* it = list.item(i)) names.push_back(it->name);
    return names;
}

TEST(RunList, RemovalDuringAWalkLeavesTombstonesUntilTheWalkEnds) {
    std::vector<Item> items{{0}, {1}, {2}, {3}};
    List list(&Moved);
    for (auto& it : items) it.index = list.Add(&it, Rec{it.name * 10});
    {
        List::Walk walk(list);
        list.Remove(items[3].index);  // the last entry: stays a tombstone while walking
        list.Remove(items[1].index);
        EXPECT_EQ(list.size(), 4u);
        EXPECT_EQ(list.item(3), nullptr);
        EXPECT_EQ(list.record(1).value, -1);
        list.Remove(items[1].index);  // twice: nothing more
    }
    // The end of the walk closed the gaps: item 2 slid from slot 2 to slot 1 and took its record,
    // 2 * 10 = 20, with it.
    EXPECT_EQ(Names(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(items[2].index, 1u);
    EXPECT_EQ(list.record(1).value, 20);
}

TEST(RunList, OutsideAWalkTheTailShrinksAtOnceAndAddsBoundTheTombstones) {
    std::vector<Item> items(8);
    List list(&Moved);
    items[0].index = list.Add(&items[0]);
    for (int round = 0; round < 1000; ++round) {  // add and remove the newest: O(1), no growth
        size_t i = list.Add(&items[1]);
        list.Remove(i);
    }
    EXPECT_EQ(list.size(), 1u);

    for (int i = 1; i < 8; ++i) {
        items[i].name = i;
        items[i].index = list.Add(&items[i]);
    }
    // Slot 7 stays live, so the tail cannot shrink and the seven removed slots still count in
    // size().
    for (int i = 0; i < 7; ++i) list.Remove(items[i].index);  // all but the newest: tombstones
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(list.liveCount(), 1u);
    items[0].name = 100;
    list.Add(&items[0]);  // compacts first
    EXPECT_EQ(Names(list), (std::vector<int>{7, 100}));
    EXPECT_EQ(items[7].index, 0u);
}

}  // namespace
}  // namespace Engine
