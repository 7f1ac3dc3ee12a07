#include "startup/ResVersion.h"

#include "engine/data/TypeRegistry.h"

namespace AOT {

ENGINE_TYPE(ResVersion, void) {
    type.Field("url", &ResVersion::url).Field("version", &ResVersion::version);
}

}  // namespace AOT
