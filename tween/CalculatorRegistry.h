// The registry of tweenable value types: one calculator per type, in registration order
// (float, Vector2, Vector3, Vector4, Color, Rect), made on first use.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "tween/ValueCalculator.h"

namespace LumoTween::CalculatorRegistry {

// The calculator registered for type, or none after writing "Tween Not support Type: {0}"
// (the type's full name) to the console's error channel.
const void* Find(const std::type_info& type);

template <class T>
const ValueCalculator<T>* Get() {
    return static_cast<const ValueCalculator<T>*>(Find(typeid(T)));
}

std::vector<std::type_index> SupportTypes();  // a new list, in registration order

}  // namespace LumoTween::CalculatorRegistry
