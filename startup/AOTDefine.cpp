#include "startup/AOTDefine.h"

#include "engine/data/TypeRegistry.h"

namespace AOT {

using Engine::DataAsset;

Engine::Ref<AOTDefine> AOTDefine::G;

ENGINE_TYPE(AOTDefine, DataAsset) {
    type.Field("logType", &AOTDefine::logType)
        .Field("PrefCompress", &AOTDefine::PrefCompress)
        .Field("PrefId", &AOTDefine::PrefId)
        .Field("LocalizationType", &AOTDefine::LocalizationType)
        .Field("ShowHearBeat", &AOTDefine::ShowHearBeat)
        .Field("clientChannel", &AOTDefine::clientChannel)
        .Field("GateUrl", &AOTDefine::GateUrl);
}

}  // namespace AOT
