/*
 * Wraps std::filesystem and the chunked streams into one-call operations that report failures
 * through their results, using the error-code overloads rather than the throwing ones. Queries
 * fold errors into a plain false or -1, while changes turn the error code into text with the path.
 * Whole-file reads take the regular-file check from FileReader, and whole-file writes take the
 * replace-on-commit behaviour from FileWriter.
 */
#include "engine/io/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/FileStreams.h"

namespace fs = std::filesystem;

namespace Engine::Files {

namespace {
IoResult FromError(const std::error_code& ec, const std::string& path) {
  if (!ec) return IoResult::Ok();
  return IoResult::Fail(ec.message() + ": " + path);
}
}  // namespace

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

int64_t Size(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

ReadResult ReadAll(const std::string& path) {
  ReadResult out;
  FileReader reader;
  if (IoResult r = reader.Open(path); !r) {
    out.error = r.error;
    return out;
  }
  // Sized from the length at opening, so bytes appended during the read are left out and an empty
  // file skips the loop.
  out.bytes.resize(static_cast<size_t>(reader.Length()));
  size_t got = 0;
  while (got < out.bytes.size()) {
    int64_t n = reader.Read(std::span<uint8_t>(out.bytes).subspan(got));
    if (n < 0) {
      out.bytes.clear();
      out.error = std::string(std::strerror(errno)) + ": " + path;
      return out;
    }
    if (n == 0) break;  // the file shrank while we read it
    got += static_cast<size_t>(n);
  }
  out.bytes.resize(got);
  return out;
}

IoResult WriteAll(const std::string& path, std::span<const uint8_t> bytes) {
  FileWriter writer;
  if (IoResult r = writer.Open(path); !r) return r;
  // On an early return the writer's destructor removes the temporary file, leaving the target
  // untouched.
  if (IoResult r = writer.Write(bytes); !r) return r;
  return writer.Commit();
}

IoResult WriteAll(const std::string& path, std::string_view text) {
  return WriteAll(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

IoResult CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return FromError(ec, path);
  if (!fs::is_directory(path, ec)) return IoResult::Fail("Not a directory: " + path);
  return IoResult::Ok();
}

std::vector<std::string> List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets ec at once and gives an empty list; an error midway ends the loop with
  // the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

IoResult Delete(const std::string& path) {
  std::error_code ec;
  // Removing a missing path returns false without setting ec, so it counts as success.
  fs::remove(path, ec);
  return FromError(ec, path);
}

IoResult DeleteTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return FromError(ec, path);
}

IoResult Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return FromError(ec, from + " -> " + to);
}

}  // namespace Engine::Files
