/*
 * Reads one file in chunks, and replaces one file through a temporary sibling that takes the
 * target's name only on commit. Each reader or writer owns a single descriptor, with -1 meaning
 * closed, and hands it over when moved. A write goes through Open, then Write calls, then Commit;
 * a failed Write or the destructor discards the temporary file instead. The lock held on that file
 * tells a live writer from a dead one, which is how leftovers can be cleared when the next writer
 * opens.
 */
#include "engine/io/FileStreams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

namespace {
// Reads errno, so it has to run before any call that may change it, such as close or unlink.
std::string ErrnoText(const std::string& path) { return std::string(std::strerror(errno)) + ": " + path; }

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The root needs its own case, since cutting "/a" at the slash would leave an empty name; "x/a"
  // gives "x".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "." + base + TempMark + six random characters.
constexpr std::string_view TempMark = ".tmp.";

bool IsTemporaryName(std::string_view name) {
  // The 8 is the leading dot, at least one character of base name and the six random ones. With
  // the five of the mark the shortest match has 13, as in ".a.tmp.Xy12Zw", where the mark is
  // looked for at 13 - 6 - 5 = 2.
  if (name.size() < TempMark.size() + 8 || name.front() != '.') return false;
  return name.substr(name.size() - 6 - TempMark.size(), TempMark.size()) == TempMark;
}

// Makes the rename itself survive a power loss.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the rename has already happened, so a folder that cannot be opened is not
  // reported.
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
  // Moving onto itself would otherwise close the very descriptor it is about to take.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    length_ = std::exchange(other.length_, -1);
  }
  return *this;
}

int OpenRegularFile(const std::string& path, std::string& error) {
  // Non-blocking so that opening a FIFO does not wait for a writer; cleared once it is a file.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ErrnoText(path);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "Not a regular file: " + path;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

IoResult FileReader::Open(const std::string& path) {
  Close();
  std::string error;
  int fd = OpenRegularFile(path, error);
  if (fd < 0) return IoResult::Fail(error);
  struct stat st {};
  ::fstat(fd, &st);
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
  RemoveStaleTemporaries(folder);
  // The temporary name starts with a dot so folder listings of real files can skip it.
  std::string pattern = folder + "/." + base + std::string(TempMark) + "XXXXXX";
  // mkostemp writes the chosen characters over the X's, so it needs a writable buffer ending in
  // NUL.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return IoResult::Fail(ErrnoText(target));
  // Held until the writer ends; the lock goes with a killed process, marking the file stale.
  ::flock(fd, LOCK_EX);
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
      // The text is built first because Discard clears target_ and its calls may change errno.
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
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on an incomplete file.
  if (::fsync(fd_) != 0) {
    IoResult r = IoResult::Fail(ErrnoText(target_));
    Discard();
    return r;
  }
  // Renamed while still locked, so no other writer takes it for a dead one's.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    IoResult r = IoResult::Fail(ErrnoText(target_));
    Discard();
    return r;
  }
  // The temporary name is gone after the rename; clearing it keeps a later Discard from unlinking
  // that path.
  temp_.clear();
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    IoResult r = IoResult::Fail(ErrnoText(target_));
    target_.clear();
    return r;
  }
  SyncFolder(ParentOf(target_));
  target_.clear();
  return IoResult::Ok();
}

void FileWriter::Discard() {
  if (!temp_.empty()) ::unlink(temp_.c_str());  // before the lock goes
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
  target_.clear();
}

void FileWriter::RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string path = folder + "/" + entry->d_name;
    // Neither waits on a FIFO nor follows a symbolic link that happens to bear such a name.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // A live writer holds the lock; a dead one's file is free.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace Engine
