/*
 * Checks a relative name part by part and appends it to a folder only when every part passes.
 */
#include "engine/io/Paths.h"

namespace Engine::Paths {

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // The <= makes a trailing slash fail: for "a/" start becomes 2, the size, and the part there is
  // empty.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (c == '\\' || c == '\0') return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Join(std::string_view folder, std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace Engine::Paths
