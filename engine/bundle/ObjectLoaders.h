// Turns a bundle entry's bytes into an engine object, by the entry's type name. The bundle module
// knows text, textures, sprites, fonts, materials, templates, scenes and every registered
// data-asset type; other modules add theirs (engine/audio: "AudioClip").
// `assets` finds other objects of the same bundle by entry name and type name: data assets and
// templates resolve their {"asset": path} references through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/JsonCodec.h"

namespace Engine {

struct ObjectLoadResult {
  std::unique_ptr<Object> object;  // none with error set
  std::string error;
};

using ObjectLoader =
    std::function<ObjectLoadResult(const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver& assets)>;

namespace ObjectLoaders {

// `base` is the type name a load may ask for instead of `type` ("Object" always matches).
void Register(std::string type, std::string base, ObjectLoader loader);
const ObjectLoader* Find(std::string_view type);  // none when nothing handles the type
// True when an entry of type `type` satisfies a request for `requested`.
bool IsA(std::string_view type, std::string_view requested);
void Reset();  // back to the built-in types

}  // namespace ObjectLoaders
}  // namespace Engine
