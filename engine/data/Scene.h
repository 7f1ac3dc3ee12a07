// Scene: root node trees in the stored form of templates, loaded at the scene root.
//   {"roots": [...nodes...]}
// Ids are shared by every tree of the file, so references may cross from one root to another.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/data/Json.h"

namespace Engine {

enum class SceneLoadMode {
    Single,    // the current scene is replaced: every root not kept across loads is destroyed
    Additive,  // the roots join the current scene
};

class Scene : public Object {
public:
    explicit Scene(Json stored) : stored_(std::move(stored)) {}

    static std::unique_ptr<Scene> Parse(std::string_view text);  // JsonError
    // A snapshot of live roots; references to objects outside them are stored as none.
    static std::unique_ptr<Scene> FromRoots(const std::vector<const Node*>& roots);

    const Json& json() const { return stored_; }

    // Instantiates every root, in order, as the last scene roots and returns them. The whole
    // file is built and filled before the current scene goes (Single) and before any Awake, so
    // a JsonError leaves the current scene as it was.
    std::vector<Node*> Load(SceneLoadMode mode = SceneLoadMode::Single) const;

    // Reads a scene file and loads it. JsonError for a file that cannot be read or parsed.
    static std::vector<Node*> LoadFile(const std::filesystem::path& file, SceneLoadMode mode = SceneLoadMode::Single);

private:
    Json stored_;
};

}  // namespace Engine
