#include "engine/core/NodeList.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "tests/common/EngineFixture.h"

namespace {

using namespace Engine;

class NodeListTest : public Testing::EngineTest {};

// Against a plain vector: a long run of appends, removals and moves, most of them at or near an
// end, so the room in front is used up, made again and given back many times over.
TEST_F(NodeListTest, KeepsTheOrderOfAPlainVector) {
    std::vector<Node*> spare;
    for (int i = 0; i < 96; ++i) spare.push_back(Node::Create("n"));
    NodeList list;
    std::vector<Node*> model;
    std::mt19937 rng(27);
    auto pick = [&](size_t n) -> size_t {
        switch (rng() % 4) {
            case 0: return size_t(rng() % std::min<size_t>(n, 3));              // near the front
            case 1: return n - 1 - size_t(rng() % std::min<size_t>(n, 3));      // near the back
            default: return size_t(rng() % n);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const unsigned roll = rng() % 10;
        if (model.empty() || (roll < 3 && !spare.empty())) {
            list.PushBack(spare.back());
            model.push_back(spare.back());
            spare.pop_back();
        } else if (roll < 5) {
            const size_t at = pick(model.size());
            list.Erase(at);
            spare.push_back(model[at]);
            model.erase(model.begin() + std::ptrdiff_t(at));
        } else {
            const size_t from = pick(model.size()), to = pick(model.size());
            list.Move(from, to);
            Node* moved = model[from];
            model.erase(model.begin() + std::ptrdiff_t(from));
            model.insert(model.begin() + std::ptrdiff_t(to), moved);
        }
        ASSERT_EQ(Testing::NodeVector(list.view()), model) << "step " << step;
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list.IndexOf(model[i]), int(i)) << "step " << step;
        if (!spare.empty()) {
            ASSERT_EQ(list.IndexOf(spare.back()), -1);
        }
    }
    list.Clear();
    EXPECT_TRUE(list.view().empty());
}

}  // namespace
