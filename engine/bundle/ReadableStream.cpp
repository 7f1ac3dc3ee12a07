/*
 * Implements the stream contract over a file descriptor and over a borrowed std::istream. The file
 * version keeps its own position, which Seek sets and Read advances through pread. The istream
 * version relies on the position of the stream it wraps.
 */
#include "engine/bundle/ReadableStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/io/FileStreams.h"

namespace Engine {

FileStream::FileStream(const std::string& path) {
  std::string error;
  fd_ = OpenRegularFile(path, error);
}

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t FileStream::Length() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

// The length is not checked: seeking past the end succeeds, and the next Read returns 0.
bool FileStream::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  position_ = position;
  return true;
}

int64_t FileStream::Read(uint8_t* array, size_t offset, size_t count) {
  if (fd_ < 0) return -1;
  ssize_t got;
  do {
    got = ::pread(fd_, array + offset, count, position_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return -1;
  position_ += got;
  return got;
}

int64_t IStreamReadable::Length() {
  // An earlier read that hit the end leaves failbit set, which would make tellg return -1.
  in_.clear();
  auto here = in_.tellg();
  if (!in_.seekg(0, std::ios::end)) return -1;
  int64_t end = in_.tellg();
  in_.seekg(here);
  return end;
}

bool IStreamReadable::Seek(int64_t position) {
  in_.clear();
  return position >= 0 && static_cast<bool>(in_.seekg(position));
}

int64_t IStreamReadable::Read(uint8_t* array, size_t offset, size_t count) {
  in_.read(reinterpret_cast<char*>(array + offset), static_cast<std::streamsize>(count));
  // A short read at the end sets failbit but not badbit, so its bytes are still reported through
  // gcount.
  if (in_.bad()) return -1;
  return in_.gcount();
}

}  // namespace Engine
