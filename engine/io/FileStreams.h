// Chunked reads and writes of one file, for callers that spread a large file over several frames.
// FileWriter writes to a temporary name beside the target and renames it only on Commit, so an
// abandoned or failed write leaves the target as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/io/IoResult.h"

namespace Engine {

// ---- reading ---------------------------------------------------------------------------------
// Opens a regular file for reading, never waiting on a FIFO or a device: the descriptor, or -1
// with the reason ("Not a regular file: " + path for a folder, FIFO or device) in `error`.
int OpenRegularFile(const std::string& path, std::string& error);

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  IoResult Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Length() const { return length_; }  // the file's length when opened
  // Reads up to into.size() bytes at the current position; 0 at the end, -1 on error.
  int64_t Read(std::span<uint8_t> into);
  void Close();

 private:
  int fd_ = -1;
  int64_t length_ = -1;
};

// ---- atomic writing ----------------------------------------------------------------------------
// The temporary file is locked while its writer lives. Opening a writer first removes the
// temporary files that writers killed before Commit left in the folder, and nothing else.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();  // discards an uncommitted write
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Opens a temporary file beside `target`; the parent folder must exist.
  IoResult Open(const std::string& target);
  bool IsOpen() const { return fd_ >= 0; }
  IoResult Write(std::span<const uint8_t> bytes);  // all of them, or an error
  // Flushes to disk and renames over the target; the writer is closed afterwards either way.
  IoResult Commit();
  void Discard();  // removes the temporary file; the target is untouched
  const std::string& temporaryPath() const { return temp_; }  // empty unless open

  // Removes the temporary files of dead writers from `folder`.
  static void RemoveStaleTemporaries(const std::string& folder);

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

}  // namespace Engine
