// ActorAssets.h - the eight typed tables: the text table and the value tables that the
// actors of localized components read. Each is a registered data asset (type name = class
// name) with the two stored fields of ActorAsset.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Ref.h"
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
