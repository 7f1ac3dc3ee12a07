/*
 * Turns the compiler's mangled type names into readable ones: one function demangles, and the
 * other shortens that result to what follows the last top-level namespace.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine::TypeName {

std::string Full(std::type_index type) {
    int status = 0;
    // __cxa_demangle allocates the text with malloc, so the pointer must release it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string Simple(std::type_index type) {
    std::string full = Full(type);
    // Cut the namespaces, but not inside template arguments: "A::B<C::D>" -> "B<C::D>".
    std::size_t cut = 0;
    int depth = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

}  // namespace Engine::TypeName
