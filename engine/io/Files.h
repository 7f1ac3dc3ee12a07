// Whole-file operations on the local file system. Writes are atomic: the bytes go to a temporary
// name in the same folder, are flushed, and are renamed over the target, so a crash or a failed
// write never leaves half a file under the real name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/IoResult.h"

namespace Engine {

struct ReadResult {
  std::vector<uint8_t> bytes;  // the whole file when ok()
  std::string error;           // empty on success

  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

namespace Files {

// ---- queries ----------------------------------------------------------------------------
bool Exists(const std::string& path);           // a file or a folder
bool IsFile(const std::string& path);           // a regular file (following links)
bool IsDirectory(const std::string& path);
int64_t Size(const std::string& path);          // -1 when it is not a readable regular file

// ---- whole files --------------------------------------------------------------------------
ReadResult ReadAll(const std::string& path);
// Replaces (or creates) the file with exactly these bytes; the parent folder must exist.
IoResult WriteAll(const std::string& path, std::span<const uint8_t> bytes);
IoResult WriteAll(const std::string& path, std::string_view text);

// ---- folders --------------------------------------------------------------------------------
IoResult CreateDirectories(const std::string& path);   // ok when it already exists
// Names (not paths) of the entries of a folder, sorted; empty when it is missing.
std::vector<std::string> List(const std::string& folder);

// ---- removal -------------------------------------------------------------------------------
IoResult Delete(const std::string& path);              // a file or an empty folder; ok when missing
IoResult DeleteTree(const std::string& path);          // a folder with everything in it; ok when missing
IoResult Rename(const std::string& from, const std::string& to);  // replaces `to` atomically

}  // namespace Files
}  // namespace Engine
