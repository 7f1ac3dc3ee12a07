// SerializableDictionary.h - the framework's serializable dictionary: pairs kept in insertion
// order and saved as {"list":[{"Key":...,"Value":...}]}; see engine/data/SerializableDictionary.h.
#pragma once

#include "engine/data/SerializableDictionary.h"

namespace Corvane {

template <class TKey, class TValue>
using SerializableDictionary = Engine::SerializableDictionary<TKey, TValue>;

}  // namespace Corvane
