/*
 * Writes node trees to JSON and reads them back, both in passes, so that a reference can name an
 * object that comes later. Writing numbers the nodes and components of all roots before it writes
 * the first. Reading starts with Create, which builds nodes and components, registers their ids
 * and queues component data in pending_; Fill then reads the fields, and Activate switches the
 * roots on. Several Create calls can come before one Fill, which lets their trees refer to each
 * other. Abort discards what was built when a step fails.
 */
#include "engine/data/NodeTree.h"

#include "engine/core/StackGrowth.h"

namespace Engine {

namespace {
// Runs f; a JsonError from it gets where in front of its path.
template <class F>
void At(const std::string& where, F&& f) {
    try {
        f();
    } catch (const JsonError& e) {
        throw e.Within(where);
    }
}

std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// "Root/Child" from top down to node. Made only for an error, so neither the depth of a tree nor
// the length of its names costs memory per level.
std::string PathFrom(const Node* top, const Node* node) {
    std::vector<const Node*> chain;
    // Collects the node and its parents up to and including top; the loop below joins them in
    // reverse. Stopping at top leaves out whatever the tree is attached to, while a null top runs
    // up to the real root.
    for (const Node* n = node; n != nullptr; n = n == top ? nullptr : n->parent()) chain.push_back(n);
    std::string out;
    for (size_t i = chain.size(); i-- > 0;) {
        if (!out.empty()) out += '/';  // as ChildPath, appended in place
        out += chain[i]->name();
    }
    return out;
}

// ---- writing ----
// Trees recurse one level per node; each level checks for stack room, so any depth writes.

void Number(const Node& node, WriteContext& ctx, int64_t& next) {
    // The order is node, its components, then each child's subtree: a node with two components
    // takes 1 to 3 and its first child 4. Destroyed components and children take a number too,
    // though WriteNode skips them, so written ids can have gaps.
    ctx.Assign(node, next++);
    for (const Component* c : node.components()) ctx.Assign(*c, next++);
    for (const Node* child : node.children()) MaybeGrowStack([&] { Number(*child, ctx, next); });
}

Json WriteNode(const Node& node, WriteContext& ctx, const Node& top) {
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(5);  // an ordered object that grows copies its members
    out["id"] = ctx.IdOf(&node);
    out["name"] = node.name();
    out["active"] = node.activeSelf();
    Json components = Json::array();
    for (const Component* c : node.components()) {
        if (c->destroyed()) continue;
        Json item = Json::object();
        try {
            const TypeInfo& type = RequireType(typeid(*c));
            item["id"] = ctx.IdOf(c);
            item["type"] = type.Name();
            item["enabled"] = c->enabled();
            At(":" + type.Name(), [&] { item["data"] = WriteObject(type.Cast(*c), type, ctx); });
        } catch (const JsonError& e) {
            // The path is added once, by the node that holds the component; the calls for its
            // parents do not catch, so it is not repeated at each level.
            throw e.Within(PathFrom(&top, &node));
        }
        components.push_back(std::move(item));
    }
    out["components"] = std::move(components);
    Json children = Json::array();
    for (const Node* child : node.children())
        if (!child->destroyed()) MaybeGrowStack([&] { children.push_back(WriteNode(*child, ctx, top)); });
    out["children"] = std::move(children);
    return out;
}

// ---- reading helpers ----

const Json* Member(const Json& in, const char* name) {
    auto it = in.find(name);
    return it == in.end() ? nullptr : &*it;
}

std::string ReadName(const Json& in) {
    const Json* name = Member(in, "name");
    if (name == nullptr) return {};
    std::string out;
    ReadContext none;
    At("name", [&] { JsonTraits<std::string>::Read(*name, out, none); });
    return out;
}

bool ReadFlag(const Json& in, const char* name, bool fallback) {
    const Json* flag = Member(in, name);
    if (flag == nullptr) return fallback;
    bool out = fallback;
    ReadContext none;
    At(name, [&] { JsonTraits<bool>::Read(*flag, out, none); });
    return out;
}

void ReadId(const Json& in, Object& obj, ReadContext& ctx) {
    const Json* id = Member(in, "id");
    // An object without an id is still made, but no local id can refer to it.
    if (id == nullptr) return;
    At("id", [&] {
        ctx.Add(detail::ReadInteger(*id, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()), obj);
    });
}

}  // namespace

std::vector<Json> WriteTrees(const std::vector<const Node*>& roots, WriteContext& ctx) {
    // One counter serves all roots, which keeps ids unique across the trees of one call.
    int64_t next = 1;
    for (const Node* root : roots) Number(*root, ctx, next);
    std::vector<Json> out;
    out.reserve(roots.size());
    for (const Node* root : roots) out.push_back(WriteNode(*root, ctx, *root));
    return out;
}

// ---- reading ----

// Trees are read with a stack of their own and without per-level paths, so neither the depth of
// a tree nor the length of its names is bounded by the call stack or costs memory per level.
std::string TreeReader::PathOf(const Node* node) const { return PathFrom(top_, node); }

Node* TreeReader::Create(const Json& root, Node* parent) {
    struct Item {
        const Json* in;
        Node* parent;
    };
    std::vector<Item> stack{{&root, parent}};
    Node* made = nullptr;
    // A null top_ tells CreateNode that the next node is the root. Setting it here also clears
    // what an earlier Create left behind if it threw.
    top_ = nullptr;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        Node* node = CreateNode(*item.in, item.parent);
        if (made == nullptr) made = node;
        // Children are pushed last to first and so popped in file order: with A and B, B is pushed
        // first, and A is built with its whole subtree before B.
        if (const Json* children = ArrayMember(*item.in, "children", node))
            for (size_t i = children->size(); i-- > 0;) stack.push_back({&(*children)[i], node});
    }
    top_ = nullptr;
    return made;
}

const Json* TreeReader::ArrayMember(const Json& in, const char* name, const Node* node) const {
    const Json* list = Member(in, name);
    if (list != nullptr && !list->is_array()) {
        try {
            At(name, [&] { detail::ThrowKind("an array", *list); });
        } catch (const JsonError& e) {
            throw e.Within(PathOf(node));
        }
    }
    return list;
}

Node* TreeReader::CreateNode(const Json& in, Node* parent) {
    const bool root = top_ == nullptr;
    // A root's parent lies outside the tree, so an error reported against it gets an empty path.
    auto within = [&](const Node* at, auto&& f) {
        try {
            f();
        } catch (const JsonError& e) {
            throw e.Within(root && at == parent ? std::string() : PathOf(at));
        }
    };
    if (!in.is_object()) within(parent, [&] { detail::ThrowKind("a node object", in); });
    std::string name = ReadName(in);
    bool active = true;
    try {
        active = ReadFlag(in, "active", true);
    } catch (const JsonError& e) {
        throw e.Within(ChildPath(root ? std::string() : PathOf(parent), name));
    }

    Node* node = Node::Create(std::move(name), parent);
    if (root) {
        // A tree's root stays inactive until Activate, so no callback runs before every
        // field of the file is filled; its children (inactive in hierarchy) take their flag now.
        node->SetActive(false);
        // Recorded before the id and components are read, so if one of those throws, Abort still
        // finds this root to destroy. top_ must be set by then as well, for PathOf to stop at it.
        roots_.push_back(node);
        rootActive_.push_back(active);
        top_ = node;
    } else {
        node->SetActive(active);
    }
    within(node, [&] { ReadId(in, *node, ctx_); });

    if (const Json* components = ArrayMember(in, "components", node))
        for (size_t i = 0; i < components->size(); ++i) {
            try {
                CreateComponent((*components)[i], *node);
            } catch (const JsonError& e) {
                throw e.Within(PathOf(node) + ".components[" + std::to_string(i) + "]");
            }
        }
    return node;
}

void TreeReader::CreateComponent(const Json& in, Node& node) {
    if (!in.is_object()) detail::ThrowKind("a component object", in);
    const Json* typeName = Member(in, "type");
    if (typeName == nullptr) throw JsonError("", "missing \"type\"");
    if (!typeName->is_string()) At("type", [&] { detail::ThrowKind("a string", *typeName); });
    const std::string& name = typeName->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) throw JsonError("", "unknown type " + name);
    if (!type->CanCreate()) throw JsonError("", "type " + name + " cannot be created");
    std::unique_ptr<Object> made = type->Create();
    // made owns the instance until release below, so a throw before that frees it. Passing this
    // test is also what makes the static_cast valid.
    if (dynamic_cast<Component*>(made.get()) == nullptr) throw JsonError("", "type " + name + " is not a component");
    bool enabled = ReadFlag(in, "enabled", true);
    const Json* data = Member(in, "data");

    Component* component = node.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    if (component == nullptr) throw JsonError("", "type " + name + " is one per node and the node holds one");
    if (!enabled) component->enabled(false);
    ReadId(in, *component, ctx_);
    // Fields wait for Fill because they may refer to objects not built yet. data points into the
    // JSON given to Create, which must stay alive and unchanged until then.
    pending_.push_back({type->Cast(*component), type, data, &node, roots_.back()});
}

void TreeReader::Fill() {
    static const Json empty = Json::object();
    for (const Pending& p : pending_) {
        try {
            // A component without data is still read, from an empty object, so that its after-load
            // hook runs. Components are filled in the order they were made, so a hook may follow a
            // reference to one that is not filled yet.
            ReadObject(p.data != nullptr ? *p.data : empty, p.self, *p.type, ctx_);
        } catch (const JsonError& e) {
            // Create reset top_ when it finished, and PathOf needs the root of this entry's own
            // tree to stop at.
            top_ = p.top;
            throw e.Within(PathOf(p.node) + ":" + p.type->Name());
        }
    }
    pending_.clear();
}

void TreeReader::Activate() {
    // A root whose flag was false is left inactive, as CreateNode set it.
    for (size_t i = 0; i < roots_.size(); ++i)
        if (rootActive_[i]) roots_[i]->SetActive(true);
    roots_.clear();
    rootActive_.clear();
}

void TreeReader::Abort() {
    // pending_ is emptied along with the roots because its entries point into these trees. After
    // Activate the list is empty, so Abort then destroys nothing.
    for (Node* root : roots_) Object::Destroy(root);
    roots_.clear();
    rootActive_.clear();
    pending_.clear();
}

}  // namespace Engine
