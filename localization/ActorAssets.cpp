/*
 * Registers the eight table classes as data assets, each under its own class name, by handing the
 * type builder to the Describe that the class inherits, which makes the stored fields known to the
 * type registry.
 */
#include "localization/ActorAssets.h"

namespace LumoLocalization {

using Engine::DataAsset;

ENGINE_TYPE(LocalizationData, DataAsset) { LocalizationData::Describe(type); }
ENGINE_TYPE(ColorActorAsset, DataAsset) { ColorActorAsset::Describe(type); }
ENGINE_TYPE(FloatActorAsset, DataAsset) { FloatActorAsset::Describe(type); }
ENGINE_TYPE(FontActorAsset, DataAsset) { FontActorAsset::Describe(type); }
ENGINE_TYPE(NodeActorAsset, DataAsset) { NodeActorAsset::Describe(type); }
ENGINE_TYPE(IntActorAsset, DataAsset) { IntActorAsset::Describe(type); }
ENGINE_TYPE(MaterialActorAsset, DataAsset) { MaterialActorAsset::Describe(type); }
ENGINE_TYPE(SpriteActorAsset, DataAsset) { SpriteActorAsset::Describe(type); }

}  // namespace LumoLocalization
