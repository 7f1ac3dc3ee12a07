// Joining names that come from data files (bundle names, package names, versions, record keys)
// onto a folder. This is the one guard every caller uses, so such a name never leaves its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Paths {

// True for a relative name made of "/"-separated parts, none of them empty, "." or "..", with no
// back slash and no NUL. "a/b.bundle" is safe; "", "/x", "./x", "../x", "a/../x", "a\\x", "a//b" are not.
bool IsSafeName(std::string_view name);

// folder + "/" + name (no doubled slash), or none when the name is not safe.
std::optional<std::string> Join(std::string_view folder, std::string_view name);

}  // namespace Engine::Paths
