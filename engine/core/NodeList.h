// NodeList: the ordered children of a node, and the scene roots. One contiguous run with room
// kept in front of it, so a removal or a move shifts only the shorter side: a node taken from
// near either end, or moved to either end, costs its distance to the nearer end (amortized).
// The room is given back once it outgrows the run, or used up before the storage grows; the
// storage keeps its capacity, so a steady cycle of moves allocates nothing.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace Engine {

class Node;

class NodeList {
public:
    // ---- reading
    std::span<Node* const> view() const { return {items_.data() + head_, size()}; }  // until the next change
    size_t size() const { return items_.size() - head_; }
    Node* operator[](size_t index) const { return items_[head_ + index]; }
    int IndexOf(const Node* node) const;  // -1 when absent; looks from both ends at once

    // ---- changes (indices below size())
    void PushBack(Node* node);
    void Erase(size_t index);
    void Move(size_t from, size_t to);  // the node at from ends at to, the others keep their order
    void Clear();

private:
    Node** run() { return items_.data() + head_; }
    void TrimRoom();           // gives the room back once it outgrows the run
    void Rebase(size_t head);  // moves the run to start at head

    std::vector<Node*> items_;  // [0, head_) is room
    size_t head_ = 0;
};

}  // namespace Engine
