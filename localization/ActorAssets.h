// ActorAssets.h - the eight typed tables: the text table and the value tables that the
// actors of localized components read. Each is a registered data asset (type name = class
// name) with the two stored fields of ActorAsset.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/Template.h"
#include "engine/math/Color.h"
#include "localization/ActorAsset.h"

namespace LumoLocalization {

// Format strings; the global text table and the components' own text tables.
class LocalizationData : public ActorAsset<std::string> {};

class ColorActorAsset : public ActorAsset<Engine::Color> {};
class FloatActorAsset : public ActorAsset<float> {};
class IntActorAsset : public ActorAsset<int32_t> {};

// Engine objects, held by handle and compared by identity; a destroyed object reads as none.
class FontActorAsset : public ActorAsset<Engine::Ref<Engine::Font>> {};
class NodeActorAsset : public ActorAsset<Engine::Ref<Engine::Template>> {};
class MaterialActorAsset : public ActorAsset<Engine::Ref<Engine::Material>> {};
class SpriteActorAsset : public ActorAsset<Engine::Ref<Engine::Sprite>> {};

}  // namespace LumoLocalization

// An actor's table field names its table by the registered table type of its value type.
namespace Engine {
template <>
struct RefAssetType<LumoLocalization::ActorAsset<std::string>> {
    using type = LumoLocalization::LocalizationData;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<Color>> {
    using type = LumoLocalization::ColorActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<float>> {
    using type = LumoLocalization::FloatActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<int32_t>> {
    using type = LumoLocalization::IntActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<Ref<Font>>> {
    using type = LumoLocalization::FontActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<Ref<Template>>> {
    using type = LumoLocalization::NodeActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<Ref<Material>>> {
    using type = LumoLocalization::MaterialActorAsset;
};
template <>
struct RefAssetType<LumoLocalization::ActorAsset<Ref<Sprite>>> {
    using type = LumoLocalization::SpriteActorAsset;
};
}  // namespace Engine
