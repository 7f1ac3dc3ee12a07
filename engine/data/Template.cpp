/*
 * Turns stored trees into live nodes and live nodes into stored trees. Both Instantiate overloads
 * end in Build, which creates the nodes, then fills them, then activates them; an exception on the
 * way aborts the copy and goes on to the caller.
 */
#include "engine/data/Template.h"

#include "engine/data/NodeTree.h"

namespace Engine {

ENGINE_TYPE(Object, void) {}
ENGINE_TYPE(Component, Object) {}
ENGINE_TYPE(Template, Object) {}

namespace {
Node* Build(const Json& root, Node* parent, ReadContext& ctx) {
    if (parent != nullptr && parent->destroyed()) return nullptr;
    TreeReader reader(ctx);
    try {
        Node* node = reader.Create(root, parent);
        reader.Fill();
        reader.Activate();
        return node;
    } catch (...) {
        reader.Abort();
        throw;
    }
}
}  // namespace

std::unique_ptr<Template> Template::Parse(std::string_view text) { return std::make_unique<Template>(ParseJson(text)); }

std::unique_ptr<Template> Template::FromNode(const Node& root) {
    WriteContext ctx;
    return std::make_unique<Template>(std::move(WriteTrees({&root}, ctx).front()));
}

Node* Template::Instantiate(Node* parent) const {
    ReadContext ctx;
    ctx.UseAssets(assets_);
    return Build(root_, parent, ctx);
}

Node* Template::Instantiate(const Node& original, Node* parent) {
    // The writer and the reader share this list, which carries the references leaving the tree;
    // declared first, it outlives both contexts.
    std::vector<Ref<Object>> externals;
    WriteContext writer;
    writer.KeepExternals(&externals);
    Json tree = std::move(WriteTrees({&original}, writer).front());
    ReadContext reader;
    reader.UseExternals(&externals);
    return Build(tree, parent, reader);
}

}  // namespace Engine
