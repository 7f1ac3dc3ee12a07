// Printable names of C++ types: the full name with its namespaces ("Game::Shop") and the
// simple name without them ("Shop"), as modules and event messages are named.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace Engine::TypeName {

std::string Full(std::type_index type);
std::string Simple(std::type_index type);

// The simple name of T, computed once.
template <class T>
const std::string& SimpleOf() {
    static const std::string name = Simple(typeid(T));
    return name;
}

}  // namespace Engine::TypeName
