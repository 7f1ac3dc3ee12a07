// Readable byte streams a bundle can be opened from. A scrambling decoder sits under a bundle by
// deriving from FileStream and unscrambling each range that Read fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace Engine {

// ---- contract ----------------------------------------------------------------------------
class ReadableStream {
 public:
  virtual ~ReadableStream() = default;
  virtual int64_t Length() = 0;                // -1 when unknown or on error
  virtual bool Seek(int64_t position) = 0;     // absolute, from the stream start
  // Reads up to `count` bytes into array[offset ...]; returns the bytes read, 0 at the end, -1 on error.
  virtual int64_t Read(uint8_t* array, size_t offset, size_t count) = 0;
};

// ---- a file opened for reading (shared with other readers) -------------------------------
class FileStream : public ReadableStream {
 public:
  explicit FileStream(const std::string& path);  // IsOpen() tells whether it opened
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  int64_t Length() override;
  bool Seek(int64_t position) override;
  int64_t Read(uint8_t* array, size_t offset, size_t count) override;

 private:
  int fd_ = -1;
  int64_t position_ = 0;
};

// ---- adapter over a std::istream (not owned) ---------------------------------------------
class IStreamReadable : public ReadableStream {
 public:
  explicit IStreamReadable(std::istream& in) : in_(in) {}
  int64_t Length() override;
  bool Seek(int64_t position) override;
  int64_t Read(uint8_t* array, size_t offset, size_t count) override;

 private:
  std::istream& in_;
};

}  // namespace Engine
