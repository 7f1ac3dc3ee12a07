// Prints any file the packer writes as JSON, recognised by its name (version list, version data,
// manifest, packaged bundle list; with or without the packaged ".bytes") or, for anything else,
// by its content: a bundle container, stored plain or scrambled with code 1 or 3, else raw bytes.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace CorvanePack {

// Throws std::runtime_error when the file cannot be read or does not decode as its kind.
nlohmann::ordered_json DumpFile(const std::string& path);

}  // namespace CorvanePack
