#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/FileStreams.h"
#include "tests/common/TempFolder.h"

namespace {

using Engine::Files::ReadAll;
using Engine::Files::WriteAll;

std::string Text(const Engine::ReadResult& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

TEST(Files, WriteReplacesWholeFileAndLeavesNoTemporary) {
  Testing::TempFolder dir;
  std::string path = dir / "f.bin";
  ASSERT_TRUE(WriteAll(path, std::string_view("twenty bytes of text")));
  ASSERT_TRUE(WriteAll(path, std::string_view("ten bytes!")));
  EXPECT_EQ(Text(ReadAll(path)), "ten bytes!");
  EXPECT_EQ(Engine::Files::Size(path), 10);
  ASSERT_TRUE(WriteAll(path, std::string_view()));
  EXPECT_TRUE(ReadAll(path).ok());
  EXPECT_TRUE(ReadAll(path).bytes.empty());
  EXPECT_EQ(Engine::Files::List(dir.str()), std::vector<std::string>{"f.bin"});
}

TEST(Files, ErrorsAreReportedNotSwallowed) {
  Testing::TempFolder dir;
  Engine::ReadResult missing = ReadAll(dir / "missing");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("missing"), std::string::npos) << missing.error;
  EXPECT_FALSE(ReadAll(dir.str()).ok());  // a folder is not a file
  EXPECT_FALSE(WriteAll(dir / "no/such/folder/f", std::string_view("x")));
  EXPECT_EQ(Engine::Files::Size(dir / "missing"), -1);
}

// A write that fails part-way (here: the file size limit, as a full disk would) keeps the old
// content under the real name and leaves no temporary file behind.
TEST(Files, FailedWriteKeepsOldContent) {
  Testing::TempFolder dir;
  std::string path = dir / "prefs.txt";
  ASSERT_TRUE(WriteAll(path, std::string_view("old content")));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<uint8_t> big(64 * 1024, 'x');
    _exit(WriteAll(path, big).ok() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the oversized write reported success";
  EXPECT_EQ(Text(ReadAll(path)), "old content");
  EXPECT_EQ(Engine::Files::List(dir.str()), std::vector<std::string>{"prefs.txt"});
}

// A process that dies in the middle of a chunked write never exposes the partial file.
TEST(Files, InterruptedWriterNeverShowsPartialFile) {
  Testing::TempFolder dir;
  std::string path = dir / "bundle";
  ASSERT_TRUE(WriteAll(path, std::string_view("complete")));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine::FileWriter w;
    std::vector<uint8_t> chunk(4096, 'p');
    if (!w.Open(path) || !w.Write(chunk)) _exit(2);
    _exit(0);  // dies before Commit, destructors never run
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text(ReadAll(path)), "complete");

  {  // the same writer dropped in-process removes its temporary file
    Engine::FileWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Write(std::vector<uint8_t>(10, 'q')));
  }
  EXPECT_EQ(Text(ReadAll(path)), "complete");
}

// Reading opens only regular files: a FIFO, a device or a folder is an error, never a wait.
TEST(Files, ReadingRefusesWhatIsNotARegularFile) {
  Testing::TempFolder dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.str(), std::string("/dev/zero")}) {
    Engine::ReadResult read = ReadAll(path);
    EXPECT_FALSE(read.ok()) << path;
    EXPECT_EQ(read.error, "Not a regular file: " + path);
    Engine::FileReader reader;
    EXPECT_FALSE(reader.Open(path)) << path;
  }
}

// A writer killed before Commit leaves its temporary file; the next write into that folder
// removes it. Live writers' files and every other file stay.
TEST(Files, TemporariesOfKilledWritersGoWhenTheFolderIsNextWritten) {
  Testing::TempFolder dir;
  std::string path = dir / "bundle";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine::FileWriter w;
    if (!w.Open(path) || !w.Write(std::vector<uint8_t>(4096, 'p'))) _exit(2);
    _exit(0);  // killed: no destructor, no Commit
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(Engine::Files::List(dir.str()).size(), 1u);  // the stale temporary
  const std::string stale = Engine::Files::List(dir.str())[0];

  // Names that only look alike stay.
  for (const char* other : {".bundle.tmp.", ".bundle.tmp.abcdefg", "bundle.tmp.abcdef", ".bundle.abcdef", "keep"})
    ASSERT_TRUE(WriteAll(dir / other, std::string_view("mine")));
  Engine::FileWriter live;
  ASSERT_TRUE(live.Open(dir / "other"));
  ASSERT_TRUE(live.Write(std::vector<uint8_t>(10, 'q')));

  ASSERT_TRUE(WriteAll(path, std::string_view("new")));
  std::vector<std::string> names = Engine::Files::List(dir.str());
  EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0);
  for (const char* other : {".bundle.tmp.", ".bundle.tmp.abcdefg", "bundle.tmp.abcdef", ".bundle.abcdef", "keep"})
    EXPECT_EQ(Text(ReadAll(dir / other)), "mine") << other;
  EXPECT_EQ(names.size(), 7u);  // the five, the live writer's temporary and the new file
  ASSERT_TRUE(live.Commit());
  EXPECT_EQ(Text(ReadAll(dir / "other")), "qqqqqqqqqq");
  EXPECT_EQ(Text(ReadAll(path)), "new");

  // Also when asked directly, for a folder that is not being written.
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine::FileWriter w;
    _exit(w.Open(path) ? 0 : 2);
  }
  waitpid(child, &status, 0);
  ASSERT_EQ(Engine::Files::List(dir.str()).size(), 8u);
  Engine::FileWriter::RemoveStaleTemporaries(dir.str());
  EXPECT_EQ(Engine::Files::List(dir.str()).size(), 7u);
}

TEST(Files, ChunkedWriteThenChunkedRead) {
  Testing::TempFolder dir;
  std::string path = dir / "big";
  std::vector<uint8_t> data(3 * 1000 + 7);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
  Engine::FileWriter w;
  ASSERT_TRUE(w.Open(path));
  for (size_t at = 0; at < data.size(); at += 1000)
    ASSERT_TRUE(w.Write(std::span<const uint8_t>(data).subspan(at, std::min<size_t>(1000, data.size() - at))));
  EXPECT_FALSE(Engine::Files::Exists(path));  // nothing under the real name before Commit
  ASSERT_TRUE(w.Commit());

  Engine::FileReader r;
  ASSERT_TRUE(r.Open(path));
  EXPECT_EQ(r.Length(), static_cast<int64_t>(data.size()));
  std::vector<uint8_t> back;
  uint8_t buf[1000];
  for (int64_t n; (n = r.Read(buf)) > 0;) back.insert(back.end(), buf, buf + n);
  EXPECT_EQ(back, data);
}

TEST(Files, FoldersListAndDelete) {
  Testing::TempFolder dir;
  std::string sub = dir / "a/b/c";
  ASSERT_TRUE(Engine::Files::CreateDirectories(sub));
  ASSERT_TRUE(Engine::Files::CreateDirectories(sub));  // already there
  ASSERT_TRUE(WriteAll(sub + "/y", std::string_view("1")));
  ASSERT_TRUE(WriteAll(sub + "/x", std::string_view("2")));
  EXPECT_EQ(Engine::Files::List(sub), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(Engine::Files::List(dir / "none").empty());
  EXPECT_FALSE(Engine::Files::CreateDirectories(sub + "/x"));  // a file stands there

  EXPECT_FALSE(Engine::Files::Delete(dir / "a"));  // not empty
  ASSERT_TRUE(Engine::Files::Delete(sub + "/x"));
  ASSERT_TRUE(Engine::Files::Delete(sub + "/x"));  // missing is fine
  EXPECT_FALSE(Engine::Files::Exists(sub + "/x"));
  ASSERT_TRUE(Engine::Files::DeleteTree(dir / "a"));
  EXPECT_FALSE(Engine::Files::IsDirectory(dir / "a"));
}

}  // namespace
