// Packs a content folder into the two layouts the asset system reads:
//   server    <server>/<target>/remoteversion.buffer
//             <server>/<target>/<version>/localversion.buffer, manifest_<package>.buffer, <bundle>...
//   packaged  <packaged>/<target>/<file>.bytes for each of those files, and
//             <packaged>/<target>/StreamBundleList.buffer.bytes listing the bundles, the manifests
//             and the version file.
// Everything is built in memory first; files are written atomically, the version lists last, so
// a reader never finds a list naming a version whose files are missing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CorvanePack {

struct PackOptions {
  std::string contentFolder;
  std::string serverFolder;
  std::string packagedFolder;
  std::string buildTarget = "Android";
  std::function<void(const std::string&)> progress;  // one line per bundle; may be empty
};

// The paths written, in order. Throws std::runtime_error with a clear message; nothing is
// written when the content is invalid.
std::vector<std::string> Pack(const PackOptions& options);

}  // namespace CorvanePack
