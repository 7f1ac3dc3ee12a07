// NodeTree: the stored form of node trees with their components, shared by templates and
// scenes, and the two-pass reader that rebuilds them.
//
// One node:
//   {"id": 1, "name": "Root", "active": true,
//    "components": [{"id": 2, "type": "AOTGame", "enabled": true, "data": {...fields...}}],
//    "children": [...nodes...]}
// Ids are local to one file (positive, unique); fields that reference a node or component of
// the file hold its id. Every member but "type" is optional.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/data/JsonCodec.h"

namespace Engine {

// ---- writing ----
// Numbers every node and component of the given roots (all of them first, so references
// between the trees resolve), then writes each tree. JsonError for a component whose type is
// not registered.
std::vector<Json> WriteTrees(const std::vector<const Node*>& roots, WriteContext& ctx);

// ---- reading ----
// Create every tree, then Fill: fields are filled once every object of the file exists; then
// Activate: Awake / OnEnable run only now, as the roots take their stored active state.
// On a JsonError from Create or Fill, call Abort: every created node is destroyed before any
// of its callbacks ran. The Json given to Create must outlive Fill.
class TreeReader {
public:
    explicit TreeReader(ReadContext& ctx) : ctx_(ctx) {}
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

    // The tree's root, created under parent (none: a new scene root), kept inactive.
    Node* Create(const Json& node, Node* parent);
    void Fill();
    void Activate();
    void Abort();
    const std::vector<Node*>& Roots() const { return roots_; }

private:
    struct Pending {
        void* self;
        const TypeInfo* type;
        const Json* data;
        const Node* node;  // with its tree's root, for the "Root/Child:Type" of an error
        const Node* top;
    };

    Node* CreateNode(const Json& in, Node* parent);  // with its components, not its children
    void CreateComponent(const Json& in, Node& node);
    const Json* ArrayMember(const Json& in, const char* name, const Node* node) const;
    std::string PathOf(const Node* node) const;  // "Root/Child" from the root of the tree in hand

    ReadContext& ctx_;
    std::vector<Pending> pending_;
    std::vector<Node*> roots_;
    std::vector<bool> rootActive_;
    const Node* top_ = nullptr;  // the root of the tree being created or filled
};

}  // namespace Engine
