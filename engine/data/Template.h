// Template: a node tree with its components, kept in its stored form (NodeTree.h), and
// instantiated as deep copies. References between the tree's nodes and components point at
// the copies; components are made through the type registry.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/data/Json.h"
#include "engine/data/JsonCodec.h"

namespace Engine {

class Template : public Object {
public:
    explicit Template(Json root) : root_(std::move(root)) {}

    // ---- making templates
    static std::unique_ptr<Template> Parse(std::string_view text);  // JsonError
    // A snapshot of a live tree; references to objects outside it are stored as none.
    static std::unique_ptr<Template> FromNode(const Node& root);  // JsonError: unregistered component type

    const Json& json() const { return root_; }
    // Where {"asset": path} references of the tree are looked up at each instantiation; without
    // one they read as none.
    void UseAssets(AssetResolver assets) { assets_ = std::move(assets); }

    // ---- instantiating
    // A copy as the last child of parent (none: the last scene root). Every field is filled
    // before Awake / OnEnable run, which happens as the copy becomes active. JsonError for a
    // malformed tree or an unknown component type, with nothing left behind; none when
    // parent is destroyed.
    Node* Instantiate(Node* parent = nullptr) const;

    // A deep copy of a live tree (through its stored form). References inside the tree point
    // at the copies; references to objects outside it keep pointing at the same objects.
    static Node* Instantiate(const Node& original, Node* parent = nullptr);

private:
    Json root_;
    AssetResolver assets_;
};

}  // namespace Engine
