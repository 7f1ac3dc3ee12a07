// SerializableDictionary.h - the package's serializable dictionary: the engine's one template
// (engine/data/SerializableDictionary.h) under the package's own name.
#pragma once

#include "engine/data/SerializableDictionary.h"

namespace LumoLocalization {

template <class TKey, class TValue>
using SerializableDictionary = Engine::SerializableDictionary<TKey, TValue>;

}  // namespace LumoLocalization
