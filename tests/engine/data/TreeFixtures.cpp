/*
 * Registers the fixture components' fields by name, which is how template JSON fills them and
 * error messages refer to them.
 */
#include "TreeFixtures.h"

#include "engine/data/TypeRegistry.h"

namespace Engine::TreeTest {

ENGINE_TYPE(Target, Component) { type.Field("hp", &Target::hp).Field("buddy", &Target::buddy); }
ENGINE_TYPE(Linker, Component) {
    type.Field("child", &Linker::child)
        .Field("target", &Linker::target)
        .Field("targets", &Linker::targets)
        .Field("label", &Linker::label);
}

}  // namespace Engine::TreeTest
