/*
 * Turns a bundle's address and hash into a cache path, and deletes the whole cache folder on
 * request.
 */
#include "engine/web/BundleCache.h"

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

namespace Engine::BundleCache {

std::string Folder() { return *Paths::Join(Application::persistentDataPath(), "BundleCache"); }

std::optional<std::string> PathFor(std::string_view url, const Hash128& hash) {
  if (!hash.IsValid()) return std::nullopt;
  // Cuts off query and fragment: a/b/ui.bundle?v=2 gives ui.bundle, and without either mark the
  // whole address is kept.
  size_t end = url.find_first_of("?#");
  std::string_view path = url.substr(0, end);
  std::string_view name = path.substr(path.rfind('/') + 1);  // whole path when there is no slash
  auto folder = Paths::Join(Folder(), name);
  if (!folder) return std::nullopt;
  return *folder + "/" + hash.ToString();
}

bool Clear() { return Files::DeleteTree(Folder()).ok(); }

}  // namespace Engine::BundleCache
