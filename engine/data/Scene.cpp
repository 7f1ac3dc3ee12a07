#include "engine/data/Scene.h"

#include "engine/data/NodeTree.h"
#include "engine/io/Files.h"

namespace Engine {

std::unique_ptr<Scene> Scene::Parse(std::string_view text) { return std::make_unique<Scene>(ParseJson(text)); }

std::unique_ptr<Scene> Scene::FromRoots(const std::vector<const Node*>& roots) {
    WriteContext ctx;
    Json stored = Json::object();
    stored["roots"] = Json::array();
    for (Json& tree : WriteTrees(roots, ctx)) stored["roots"].push_back(std::move(tree));
    return std::make_unique<Scene>(std::move(stored));
}

std::vector<Node*> Scene::Load(SceneLoadMode mode) const {
    if (!stored_.is_object()) detail::ThrowKind("a scene object", stored_);
    auto it = stored_.find("roots");
    if (it == stored_.end()) throw JsonError("", "missing \"roots\"");
    if (!it->is_array()) {
        try {
            detail::ThrowKind("an array", *it);
        } catch (const JsonError& e) {
            throw e.Within("roots");
        }
    }

    // The new roots wait under an inactive holder until the old scene is gone.
    Node* holder = Node::Create("");
    holder->SetActive(false);
    ReadContext ctx;
    TreeReader reader(ctx);
    std::vector<Node*> roots;
    try {
        for (const Json& tree : *it) roots.push_back(reader.Create(tree, holder));
        reader.Fill();
    } catch (...) {
        reader.Abort();
        Object::Destroy(holder);
        throw;
    }
    if (mode == SceneLoadMode::Single) {
        // What Host::LoadScene does, sparing the holder.
        const std::span<Node* const> current = Node::Roots();
        std::vector<Node*> old(current.begin(), current.end());
        for (Node* root : old)
            if (root != holder && !root->destroyed() && !root->keptAcrossLoads()) Object::Destroy(root);
    }
    for (Node* root : roots) root->SetParent(nullptr);
    Object::Destroy(holder);
    reader.Activate();
    return roots;
}

std::vector<Node*> Scene::LoadFile(const std::filesystem::path& file, SceneLoadMode mode) {
    // Only a regular file is read: a FIFO or a device in its place is an error, never a wait.
    ReadResult read = Files::ReadAll(file.string());
    if (!read) throw JsonError("", "cannot read scene file " + file.string() + ": " + read.error);
    return Scene(ParseJson({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()})).Load(mode);
}

}  // namespace Engine
