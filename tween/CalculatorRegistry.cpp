/*
 * Finds the calculator for a value type by a linear search over a small fixed table. Entries are
 * kept as untyped pointers, and the header's Get casts them back, so the table and Get must agree
 * on the exact type behind each pointer.
 */
#include "tween/CalculatorRegistry.h"

#include <utility>

#include "engine/core/Console.h"
#include "engine/core/TypeName.h"

namespace LumoTween::CalculatorRegistry {
namespace {

using Entry = std::pair<std::type_index, const void*>;

const std::vector<Entry>& value_calcs() {
    static const ValueCalculator_Float f;
    static const ValueCalculator_Vector2 v2;
    static const ValueCalculator_Vector3 v3;
    static const ValueCalculator_Vector4 v4;
    static const ValueCalculator_Color c;
    static const ValueCalculator_Rect r;
    // Each pointer is cast to its ValueCalculator<T> base before it becomes void*, because Get
    // casts back to that base and not to the concrete class.
    static const std::vector<Entry> calcs{
        {typeid(float), static_cast<const ValueCalculator<float>*>(&f)},
        {typeid(Engine::Vector2), static_cast<const ValueCalculator<Engine::Vector2>*>(&v2)},
        {typeid(Engine::Vector3), static_cast<const ValueCalculator<Engine::Vector3>*>(&v3)},
        {typeid(Engine::Vector4), static_cast<const ValueCalculator<Engine::Vector4>*>(&v4)},
        {typeid(Engine::Color), static_cast<const ValueCalculator<Engine::Color>*>(&c)},
        {typeid(Engine::Rect), static_cast<const ValueCalculator<Engine::Rect>*>(&r)},
    };
    return calcs;
}

}  // namespace

const void* Find(const std::type_info& type) {
    for (const Entry& e : value_calcs())
        if (e.first == type) return e.second;
    Engine::Console::Error("Tween Not support Type: {0}", Engine::TypeName::Full(type));
    return nullptr;
}

// Table order is the order callers see, so a new entry belongs at the end.
std::vector<std::type_index> SupportTypes() {
    std::vector<std::type_index> types;
    for (const Entry& e : value_calcs()) types.push_back(e.first);
    return types;
}

}  // namespace LumoTween::CalculatorRegistry
