// A shared object that is not a hot-update module: it lacks the entry function, yet describes a
// type at load time, as a wrongly built game library would.
#include "engine/data/TypeRegistry.h"

namespace {
struct StrayType {
    int value = 7;
};
}  // namespace

ENGINE_TYPE(StrayType, void) { type.Field("value", &StrayType::value); }
