#include "engine/io/FileStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace Engine {

namespace {
std::string ErrnoText(const std::string& path) { return std::string(std::strerror(errno)) + ": " + path; }

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself survive a power loss.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

// ---- FileReader ---------------------------------------------------------------------------

FileReader::~FileReader() { Close(); }

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), length_(std::exchange(other.length_, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    length_ = std::exchange(other.length_, -1);
  }
  return *this;
}

IoResult FileReader::Open(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoResult::Fail(ErrnoText(path));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return IoResult::Fail("Not a regular file: " + path);
  }
  fd_ = fd;
  length_ = st.st_size;
  return IoResult::Ok();
}

int64_t FileReader::Read(std::span<uint8_t> into) {
  if (fd_ < 0) return -1;
  for (;;) {
    ssize_t n = ::read(fd_, into.data(), into.size());
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  length_ = -1;
}

// ---- FileWriter ---------------------------------------------------------------------------

FileWriter::~FileWriter() { Discard(); }

FileWriter::FileWriter(FileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), target_(std::move(other.target_)), temp_(std::move(other.temp_)) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
  }
  return *this;
}

IoResult FileWriter::Open(const std::string& target) {
  Discard();
  if (target.empty() || target.back() == '/') return IoResult::Fail("Not a file name: " + target);
  size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string folder = ParentOf(target);
  // The temporary name starts with a dot so folder listings of real files can skip it.
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return IoResult::Fail(ErrnoText(target));
  ::fchmod(fd, 0644);
  fd_ = fd;
  target_ = target;
  temp_.assign(buf.data());
  return IoResult::Ok();
}

IoResult FileWriter::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return IoResult::Fail("File is not open");
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      IoResult r = IoResult::Fail(ErrnoText(target_));
      Discard();
      return r;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return IoResult::Ok();
}

IoResult FileWriter::Commit() {
  if (fd_ < 0) return IoResult::Fail("File is not open");
  if (::fsync(fd_) != 0) {
    IoResult r = IoResult::Fail(ErrnoText(target_));
    Discard();
    return r;
  }
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    IoResult r = IoResult::Fail(ErrnoText(target_));
    Discard();
    return r;
  }
  temp_.clear();
  SyncFolder(ParentOf(target_));
  target_.clear();
  return IoResult::Ok();
}

void FileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
}

}  // namespace Engine
