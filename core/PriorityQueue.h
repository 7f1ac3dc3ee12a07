// PriorityQueue.h - a binary min-heap in a fixed-capacity array over intrusive nodes.
//
// Sections: the node (IPriorityQueueNode) - the queue - enumeration - sifting.
//
// Each node keeps its priority, its slot and an insertion stamp, so Contains is O(1), Remove and
// UpdatePriority need no search, and equal priorities leave in the order they were enqueued.
// The queue holds pointers and owns no node. Broken preconditions (a full queue, an empty
// Dequeue, a node not in the queue, a null node, Resize below count) throw std::logic_error.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Corvane {

template <class TItem, class TPriority>
class PriorityQueue;

// ---- the node ----
// The queue writes priority, position and insertPosition; others only read them. position is 0
// for a node never queued or reset, and stale (its last slot) after it leaves a queue.
template <class TPriority>
class IPriorityQueueNode {
public:
    virtual ~IPriorityQueueNode() = default;
    virtual TPriority priority() const = 0;
    virtual void priority(TPriority value) = 0;
    virtual int32_t position() const = 0;
    virtual void position(int32_t value) = 0;
    virtual int64_t insertPosition() const = 0;
    virtual void insertPosition(int64_t value) = 0;
};

// ---- the queue ----
template <class TItem, class TPriority>
class PriorityQueue {
public:
    // Negative, zero or positive, as a is before, level with or after b.
    using Comparison = std::function<int(const TPriority& a, const TPriority& b)>;

    explicit PriorityQueue(int32_t maxNodes)
        : PriorityQueue(maxNodes, [](const TPriority& a, const TPriority& b) { return a < b ? -1 : (b < a ? 1 : 0); }) {}
    PriorityQueue(int32_t maxNodes, Comparison comparer) : _nodes(Slots(maxNodes)), _comparer(std::move(comparer)) {}

    int32_t count() const { return _numNodes; }
    int32_t capacity() const { return int32_t(_nodes.size()) - 1; }
    TItem* first() const { return _nodes[1 < _nodes.size() ? 1 : 0]; }  // none when empty

    void Enqueue(TItem* node, TPriority priority) {
        if (!node) throw std::invalid_argument("PriorityQueue: null node");
        if (_numNodes >= capacity()) throw std::length_error("PriorityQueue: the queue is full");
        if (Contains(node)) throw std::logic_error("PriorityQueue: the node is already queued");
        Node(node).priority(std::move(priority));
        ++_numNodes;
        _nodes[size_t(_numNodes)] = node;
        Node(node).position(_numNodes);
        Node(node).insertPosition(_numNodesEverEnqueued++);
        CascadeUp(node);
    }

    // The node keeps position 1 after it leaves.
    TItem* Dequeue() {
        if (_numNodes <= 0) throw std::logic_error("PriorityQueue: the queue is empty");
        TItem* result = _nodes[1];
        if (_numNodes == 1) {
            _nodes[1] = nullptr;
            _numNodes = 0;
            return result;
        }
        TItem* last = _nodes[size_t(_numNodes)];
        _nodes[1] = last;
        Node(last).position(1);
        _nodes[size_t(_numNodes)] = nullptr;
        --_numNodes;
        CascadeDown(last);
        return result;
    }

    void Remove(TItem* node) {
        Require(node);
        const int32_t at = Node(node).position();
        if (at == _numNodes) {
            _nodes[size_t(_numNodes)] = nullptr;
            --_numNodes;
            return;
        }
        TItem* last = _nodes[size_t(_numNodes)];
        _nodes[size_t(at)] = last;
        Node(last).position(at);
        _nodes[size_t(_numNodes)] = nullptr;
        --_numNodes;
        OnNodeUpdated(last);
    }

    void UpdatePriority(TItem* node, TPriority priority) {
        Require(node);
        Node(node).priority(std::move(priority));
        OnNodeUpdated(node);
    }

    // Identity of the node in its slot; false for none and for a stale position beyond the array.
    bool Contains(const TItem* node) const {
        if (!node) return false;
        const int32_t at = Node(node).position();
        return at > 0 && size_t(at) < _nodes.size() && _nodes[size_t(at)] == node;
    }

    // Leaves the insertion counter and the nodes' positions as they are.
    void Clear() {
        std::fill(_nodes.begin() + 1, _nodes.begin() + 1 + _numNodes, nullptr);
        _numNodes = 0;
    }

    void Resize(int32_t maxNodes) {
        if (maxNodes < _numNodes) throw std::invalid_argument("PriorityQueue: Resize below count");
        std::vector<TItem*> nodes(Slots(maxNodes));
        std::copy(_nodes.begin(), _nodes.begin() + 1 + _numNodes, nodes.begin());
        _nodes = std::move(nodes);
    }

    void ResetNode(TItem* node) {
        if (!node) throw std::invalid_argument("PriorityQueue: null node");
        Node(node).position(0);
    }

    // ---- enumeration: slots 1..count in array (level) order, re-read at every step
    class Enumerator {
    public:
        using value_type = TItem*;
        using difference_type = std::ptrdiff_t;
        Enumerator() = default;
        TItem* operator*() const { return queue_->_nodes[size_t(index_)]; }
        Enumerator& operator++() {
            ++index_;
            return *this;
        }
        Enumerator operator++(int) {
            Enumerator e = *this;
            ++index_;
            return e;
        }
        bool operator==(std::default_sentinel_t) const { return index_ > queue_->_numNodes; }

    private:
        friend class PriorityQueue;
        explicit Enumerator(const PriorityQueue* q) : queue_(q) {}
        const PriorityQueue* queue_ = nullptr;
        int32_t index_ = 1;
    };
    Enumerator begin() const { return Enumerator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    using Base = IPriorityQueueNode<TPriority>;
    static Base& Node(TItem* n) { return *static_cast<Base*>(n); }
    static const Base& Node(const TItem* n) { return *static_cast<const Base*>(n); }
    static size_t Slots(int32_t maxNodes) {
        if (maxNodes < 0) throw std::invalid_argument("PriorityQueue: negative capacity");
        return size_t(maxNodes) + 1;
    }

    void Require(const TItem* node) const {
        if (!node) throw std::invalid_argument("PriorityQueue: null node");
        if (!Contains(node)) throw std::logic_error("PriorityQueue: the node is not in this queue");
    }

    // ---- sifting: parents or children move along the path, the node is written once
    bool HasHigherPriority(const TItem* higher, const TItem* lower) const {
        const int c = _comparer(Node(higher).priority(), Node(lower).priority());
        if (c != 0) return c < 0;
        return Node(higher).insertPosition() < Node(lower).insertPosition();
    }

    void CascadeUp(TItem* node) {
        int32_t at = Node(node).position();
        if (at < 2) return;
        int32_t parent = at / 2;
        TItem* p = _nodes[size_t(parent)];
        if (HasHigherPriority(p, node)) return;
        _nodes[size_t(at)] = p;
        Node(p).position(at);
        at = parent;
        while (at > 1) {
            parent = at / 2;
            p = _nodes[size_t(parent)];
            if (HasHigherPriority(p, node)) break;
            _nodes[size_t(at)] = p;
            Node(p).position(at);
            at = parent;
        }
        _nodes[size_t(at)] = node;
        Node(node).position(at);
    }

    void CascadeDown(TItem* node) {
        int32_t at = Node(node).position();
        for (;;) {
            const int32_t l = at * 2;
            if (l > _numNodes) break;
            const int32_t r = l + 1;
            int32_t next = l;
            if (r <= _numNodes && HasHigherPriority(_nodes[size_t(r)], _nodes[size_t(l)])) next = r;
            TItem* child = _nodes[size_t(next)];
            if (!HasHigherPriority(child, node)) break;
            _nodes[size_t(at)] = child;
            Node(child).position(at);
            at = next;
        }
        _nodes[size_t(at)] = node;
        Node(node).position(at);
    }

    void OnNodeUpdated(TItem* node) {
        const int32_t at = Node(node).position();
        if (at > 1 && HasHigherPriority(node, _nodes[size_t(at / 2)])) CascadeUp(node);
        else CascadeDown(node);
    }

    int32_t _numNodes = 0;
    std::vector<TItem*> _nodes;  // slot 0 unused; every slot above _numNodes empty
    int64_t _numNodesEverEnqueued = 0;
    Comparison _comparer;
};

}  // namespace Corvane
