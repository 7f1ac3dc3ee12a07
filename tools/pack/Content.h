// The content description a pack starts from: "content.json" at the root of a content folder,
// naming packages, their bundles and the assets in each. Asset files live in the content folder
// at their asset path ("Assets/UI/icon.png" -> <content>/Assets/UI/icon.png).
//
//   { "version": "1.0.0",
//     "packages": [ { "name": "base", "description": "", "tags": ["core"],
//       "bundles": [ { "name": "ui", "raw": false, "compress": "LZ4", "encode": 1,
//                      "dependencies": ["shared"],
//                      "assets": [ { "path": "Assets/UI/main.json", "type": "Node",
//                                    "guid": "…", "tags": ["UI"] } ] } ] } ] }
//
// "compress" is one of "LZMA", "LZ4", "Uncompressed" (default "LZ4"); "encode" is a scramble code
// (0, 1 or 3; default 0); "guid" defaults to the MD5 text of the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CorvanePack {

struct ContentAsset {
  std::string path;
  std::string type;      // an asset kind name: "Raw", "TextFile", "DataAsset", "Node", "Scene", ...
  std::string guid;
  std::vector<std::string> tags;
};

struct ContentBundle {
  std::string name;
  bool raw = false;
  std::string compress = "LZ4";
  int32_t encode = 0;
  std::vector<std::string> dependencies;
  std::vector<ContentAsset> assets;
};

struct ContentPackage {
  std::string name;
  std::string description;
  std::vector<std::string> tags;
  std::vector<ContentBundle> bundles;
};

struct Content {
  std::string folder;   // the content folder the description was read from
  std::string version;
  std::vector<ContentPackage> packages;
};

// Reads and checks <folder>/content.json: names safe to use as file names, known kinds and
// codes, unique bundle names, paths and identifiers, dependencies inside the same package,
// raw bundles holding exactly one "Raw" asset. Throws std::runtime_error with a clear message.
Content LoadContent(const std::string& folder);

}  // namespace CorvanePack
