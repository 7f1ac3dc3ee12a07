// The bundle cache: downloaded bundles kept in the persistent folder, keyed by the file name of
// their address and their 128-bit hash, so a later request for the same name and hash is served
// from disk. Entries are written atomically; one that fails its check is removed and fetched again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/web/Hash128.h"

namespace Engine::BundleCache {

// Application's persistent folder + "/BundleCache".
std::string Folder();
// Folder() + "/" + name + "/" + hash, where name is the last part of the address's path. None for
// the zero hash or a name that is empty or would leave the folder (such requests skip the cache).
std::optional<std::string> PathFor(std::string_view url, const Hash128& hash);
// Removes every cached bundle.
bool Clear();

}  // namespace Engine::BundleCache
