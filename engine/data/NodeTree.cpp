#include "engine/data/NodeTree.h"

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

// ---- writing ----

void Number(const Node& node, WriteContext& ctx, int64_t& next) {
    ctx.Assign(node, next++);
    for (const Component* c : node.components()) ctx.Assign(*c, next++);
    for (const Node* child : node.children()) Number(*child, ctx, next);
}

Json WriteNode(const Node& node, WriteContext& ctx, const std::string& path) {
    Json out = Json::object();
    out["id"] = ctx.IdOf(&node);
    out["name"] = node.name();
    out["active"] = node.activeSelf();
    Json components = Json::array();
    for (const Component* c : node.components()) {
        if (c->destroyed()) continue;
        Json item = Json::object();
        At(path, [&] {
            const TypeInfo& type = RequireType(typeid(*c));
            item["id"] = ctx.IdOf(c);
            item["type"] = type.Name();
            item["enabled"] = c->enabled();
            At(":" + type.Name(), [&] { item["data"] = WriteObject(type.Cast(*c), type, ctx); });
        });
        components.push_back(std::move(item));
    }
    out["components"] = std::move(components);
    Json children = Json::array();
    for (const Node* child : node.children())
        if (!child->destroyed()) children.push_back(WriteNode(*child, ctx, ChildPath(path, child->name())));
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
    if (id == nullptr) return;
    At("id", [&] {
        ctx.Add(detail::ReadInteger(*id, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()), obj);
    });
}

const Json* ArrayMember(const Json& in, const char* name, const std::string& path) {
    const Json* list = Member(in, name);
    if (list != nullptr && !list->is_array()) At(path, [&] { At(name, [&] { detail::ThrowKind("an array", *list); }); });
    return list;
}
}  // namespace

std::vector<Json> WriteTrees(const std::vector<const Node*>& roots, WriteContext& ctx) {
    int64_t next = 1;
    for (const Node* root : roots) Number(*root, ctx, next);
    std::vector<Json> out;
    out.reserve(roots.size());
    for (const Node* root : roots) out.push_back(WriteNode(*root, ctx, root->name()));
    return out;
}

// ---- reading ----

Node* TreeReader::Create(const Json& node, Node* parent) { return CreateNode(node, parent, "", true); }

Node* TreeReader::CreateNode(const Json& in, Node* parent, const std::string& parentPath, bool root) {
    if (!in.is_object()) At(parentPath, [&] { detail::ThrowKind("a node object", in); });
    std::string name = ReadName(in);
    std::string path = ChildPath(parentPath, name);
    bool active = true;
    At(path, [&] { active = ReadFlag(in, "active", true); });

    Node* node = Node::Create(name, parent);
    if (root) {
        // A tree's root stays inactive until Activate, so no callback runs before every
        // field of the file is filled; its children (inactive in hierarchy) take their flag now.
        node->SetActive(false);
        roots_.push_back(node);
        rootActive_.push_back(active);
    } else {
        node->SetActive(active);
    }
    At(path, [&] { ReadId(in, *node, ctx_); });

    if (const Json* components = ArrayMember(in, "components", path))
        for (size_t i = 0; i < components->size(); ++i)
            At(path + ".components[" + std::to_string(i) + "]", [&] { CreateComponent((*components)[i], *node, path); });
    if (const Json* children = ArrayMember(in, "children", path))
        for (const Json& child : *children) CreateNode(child, node, path, false);
    return node;
}

void TreeReader::CreateComponent(const Json& in, Node& node, const std::string& path) {
    if (!in.is_object()) detail::ThrowKind("a component object", in);
    const Json* typeName = Member(in, "type");
    if (typeName == nullptr) throw JsonError("", "missing \"type\"");
    if (!typeName->is_string()) At("type", [&] { detail::ThrowKind("a string", *typeName); });
    const std::string& name = typeName->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) throw JsonError("", "unknown type " + name);
    if (!type->CanCreate()) throw JsonError("", "type " + name + " cannot be created");
    std::unique_ptr<Object> made = type->Create();
    if (dynamic_cast<Component*>(made.get()) == nullptr) throw JsonError("", "type " + name + " is not a component");
    bool enabled = ReadFlag(in, "enabled", true);
    const Json* data = Member(in, "data");

    Component* component = node.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    if (component == nullptr) throw JsonError("", "type " + name + " is one per node and the node holds one");
    if (!enabled) component->enabled(false);
    ReadId(in, *component, ctx_);
    pending_.push_back({type->Cast(*component), type, data, path + ":" + name});
}

void TreeReader::Fill() {
    static const Json empty = Json::object();
    for (const Pending& p : pending_)
        At(p.where, [&] { ReadObject(p.data != nullptr ? *p.data : empty, p.self, *p.type, ctx_); });
    pending_.clear();
}

void TreeReader::Activate() {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (rootActive_[i]) roots_[i]->SetActive(true);
    roots_.clear();
    rootActive_.clear();
}

void TreeReader::Abort() {
    for (Node* root : roots_) Object::Destroy(root);
    roots_.clear();
    rootActive_.clear();
    pending_.clear();
}

}  // namespace Engine
