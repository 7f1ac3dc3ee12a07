// Builds a bundle container in memory: main objects by unique name, each with optional sub-objects.
// Used by the content packer and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/BundleFormat.h"

namespace Engine {

class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName);

  // Both throw std::invalid_argument on an empty or over-long name or type, a duplicate main
  // name, or a parent that is not a main object. They return the new entry's index.
  uint32_t Add(std::string name, std::string type, std::vector<uint8_t> data);
  uint32_t AddSub(uint32_t parent, std::string name, std::string type, std::vector<uint8_t> data);

  // The whole container, header and CRC included.
  std::vector<uint8_t> Finish() const;

 private:
  uint32_t Push(uint32_t parent, std::string name, std::string type, std::vector<uint8_t> data);

  std::string name_;
  std::vector<BundleEntry> entries_;
  std::vector<std::vector<uint8_t>> data_;
};

}  // namespace Engine
