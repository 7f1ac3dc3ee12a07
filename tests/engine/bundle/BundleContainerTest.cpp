/*
 * Builds bundles in memory with BundleWriter and reads them back with BundleReader, checking good
 * input as well as refusals. SampleBundle makes the filled bundle that the reader tests start from
 * and ExpectSample checks its contents, so the two must be changed together. Tests that need
 * damage edit the finished bytes; where the damage has to get past the checksum, FixCrc runs
 * afterwards. TempDir and XorFileStream supply the files and the scrambled stream for the tests
 * that read from disk.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/bundle/BundleReader.h"
#include "engine/bundle/BundleWriter.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

// Built from a string_view, so a literal's closing zero is left out: Bytes("tex") has three bytes.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // The cast keeps the low eight bits: i = 36 gives 255 and i = 37 gives 262 - 256 = 6. As 7 is
  // odd, the bytes repeat only after 256, so data shifted by a smaller distance would not compare
  // equal.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

// A main object with two sub-objects, a text entry, and an entry larger than a stream block.
std::vector<uint8_t> SampleBundle() {
  BundleWriter w("ui/main.bundle");
  // Add returns the entry's index, which AddSub needs to tie both sprites to their parent. icon_b
  // has no data, which covers an entry of size zero.
  uint32_t tex = w.Add("Assets/UI/icons.png", "Texture", Bytes("tex"));
  w.AddSub(tex, "icon_a", "Sprite", Bytes("A"));
  w.AddSub(tex, "icon_b", "Sprite", {});
  w.Add("Assets/UI/readme.txt", "TextAsset", Bytes("hello"));
  w.Add("Assets/UI/big.bytes", "TextAsset", Pattern(10000));
  return w.Finish();
}

// The ASSERT macros need a function that returns void, and a failed one leaves only this function,
// not the test that called it.
void ExpectSample(BundleReader& r) {
  EXPECT_EQ(r.Name(), "ui/main.bundle");
  ASSERT_EQ(r.MainEntries().size(), 3u);
  int64_t tex = r.FindMain("Assets/UI/icons.png");
  ASSERT_GE(tex, 0);
  EXPECT_EQ(r.FindMain("icon_a"), -1);  // sub-objects are not found by name
  auto subs = r.SubEntries(static_cast<uint32_t>(tex));
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(r.Entries()[subs[0]].name, "icon_a");
  EXPECT_EQ(r.Entries()[subs[1]].type, "Sprite");
  std::vector<uint8_t> out;
  ASSERT_TRUE(r.ReadEntry(subs[0], out));
  EXPECT_EQ(out, Bytes("A"));
  // out still holds "A" from the read before, so an empty result shows that ReadEntry clears what
  // was there.
  ASSERT_TRUE(r.ReadEntry(subs[1], out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(r.ReadEntry(static_cast<uint32_t>(r.FindMain("Assets/UI/readme.txt")), out));
  EXPECT_EQ(out, Bytes("hello"));
  ASSERT_TRUE(r.ReadEntry(static_cast<uint32_t>(r.FindMain("Assets/UI/big.bytes")), out));
  EXPECT_EQ(out, Pattern(10000));
}

void FixCrc(std::vector<uint8_t>& b) {
  // b must hold at least HeaderSize bytes, or the unsigned subtraction would wrap round to a huge
  // length.
  uLong crc = crc32(0L, b.data() + BundleFormat::HeaderSize, static_cast<uInt>(b.size() - BundleFormat::HeaderSize));
  // Stored lowest byte first: a CRC of 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) b[BundleFormat::CrcOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
}

struct TempDir {
  // Process id and test name keep runs at the same time apart. current_test_info() is null outside
  // a running test, so a TempDir can only be made inside one.
  fs::path path = fs::temp_directory_path() / ("bundle-test-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path / name;
  }
};

// Unscrambles each range by array index, as the per-position XOR scrambler does.
class XorFileStream : public FileStream {
 public:
  using FileStream::FileStream;
  int64_t Read(uint8_t* array, size_t offset, size_t count) override {
    int64_t got = FileStream::Read(array, offset, count);
    // The key is the index in the array: the byte that lands at index 300 is XORed with 300 - 256
    // = 44, wherever it stood in the file. A result of zero or less skips the loop and is passed
    // on unchanged.
    for (int64_t i = 0; i < got; ++i) array[offset + i] ^= static_cast<uint8_t>(offset + i);
    return got;
  }
};

}  // namespace

TEST(BundleContainer, RoundTripFromEverySource) {
  TempDir dir;
  const std::vector<uint8_t> bundle = SampleBundle();
  std::vector<uint8_t> framed = Bytes("12345678");  // 8 bytes in front, junk behind
  framed.insert(framed.end(), bundle.begin(), bundle.end());
  framed.push_back(0xEE);
  fs::path plain = dir.Write("plain.bundle", bundle);
  fs::path offset = dir.Write("offset.bundle", framed);
  std::string text(bundle.begin(), bundle.end());

  struct Case {
    const char* name;
    std::function<BundleOpenResult()> open;
  };
  std::istringstream in(text);
  IStreamReadable adapter(in);
  // Both streams are declared before the loop and so outlive each r in it, which lets entries be
  // read through them after opening. Each stream serves one case only, since reading moves its
  // position.
  FileStream file(plain.string());
  const Case cases[] = {
      {"memory", [&] { return BundleReader::OpenMemory(bundle); }},
      {"file", [&] { return BundleReader::OpenFile(plain.string()); }},
      {"file at offset", [&] { return BundleReader::OpenFile(offset.string(), 8); }},
      {"istream", [&] { return BundleReader::OpenStream(adapter); }},
      {"file stream", [&] { return BundleReader::OpenStream(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BundleOpenResult r = c.open();
    ASSERT_TRUE(r) << r.error;
    ExpectSample(*r.reader);
  }
}

TEST(BundleContainer, ScramblingStreamUnderTheReader) {
  TempDir dir;
  std::vector<uint8_t> stored = SampleBundle();
  // Here the key is the low eight bits of the position in the file, while XorFileStream uses the
  // array index. ExpectSample can pass only if the reader's reads keep the two equal modulo 256.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] ^= static_cast<uint8_t>(i);
  XorFileStream stream(dir.Write("xor.bundle", stored).string());
  BundleOpenResult r = BundleReader::OpenStream(stream);
  ASSERT_TRUE(r) << r.error;
  ExpectSample(*r.reader);
}

TEST(BundleContainer, CrcIsChecked) {
  std::vector<uint8_t> bundle = SampleBundle();
  BundleOpenResult good = BundleReader::OpenMemory(bundle);
  ASSERT_TRUE(good);
  uint32_t crc = good.reader->Crc();
  EXPECT_TRUE(BundleReader::OpenMemory(bundle, crc));
  // One flipped bit makes the expected value differ from the real one while the bundle stays
  // intact, so this failure comes from the caller's value alone.
  BundleOpenResult wrongExpected = BundleReader::OpenMemory(bundle, crc ^ 1);
  EXPECT_FALSE(wrongExpected);
  EXPECT_NE(wrongExpected.error.find("CRC mismatch"), std::string::npos) << wrongExpected.error;

  bundle[bundle.size() - 1] ^= 0x40;  // a data byte
  BundleOpenResult damaged = BundleReader::OpenMemory(bundle);
  EXPECT_FALSE(damaged);
  EXPECT_NE(damaged.error.find("CRC mismatch"), std::string::npos) << damaged.error;
}

TEST(BundleContainer, HeaderErrors) {
  std::vector<uint8_t> newer = SampleBundle();
  // With Version at 1 this writes 2, as the message below expects. The CRC is not redone for these
  // edits: each fault must be reported by its own message and not as a CRC mismatch.
  newer[4] = BundleFormat::Version + 1;
  std::vector<uint8_t> magic = SampleBundle();
  magic[0] = 'X';
  std::vector<uint8_t> zero = SampleBundle();
  zero[4] = 0;
  const std::pair<std::vector<uint8_t>*, std::string> cases[] = {
      {&newer, "Bundle format version 2 is newer than the supported version 1"},
      {&magic, "Not a bundle: bad magic"},
      {&zero, "Bad bundle format version 0"},
  };
  for (const auto& [bytes, error] : cases) EXPECT_EQ(BundleReader::OpenMemory(*bytes).error, error);
  EXPECT_EQ(BundleReader::OpenFile("/nonexistent/x.bundle").error, "Cannot open bundle file: /nonexistent/x.bundle");
}

TEST(BundleContainer, EveryTruncationFailsCleanly) {
  const std::vector<uint8_t> bundle = SampleBundle();
  // n stops one short of the full size, since the whole bundle is valid. n = 0 passes an empty
  // vector.
  for (size_t n = 0; n < bundle.size(); ++n) {
    BundleOpenResult r = BundleReader::OpenMemory({bundle.begin(), bundle.begin() + n});
    ASSERT_FALSE(r) << "prefix " << n;
    ASSERT_FALSE(r.error.empty());
  }
}

// Damage every byte of the header and table, with the CRC made to match again, so the table
// checks themselves must hold: either a clean error or entries that all read inside the bundle.
TEST(BundleContainer, CorruptTableWithValidCrcNeverReadsOutside) {
  const std::vector<uint8_t> bundle = SampleBundle();
  BundleOpenResult base = BundleReader::OpenMemory(bundle);
  ASSERT_TRUE(base);
  // The first entry's data is taken to begin where the table stops, so its offset marks the end of
  // the bytes to damage.
  const size_t tableEnd = base.reader->Entries().front().offset;
  for (size_t at = 0; at < tableEnd; ++at) {
    if (at >= BundleFormat::CrcOffset && at < BundleFormat::CrcOffset + 4) continue;  // the CRC itself
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}}) {
      std::vector<uint8_t> b = bundle;
      // A byte that already has the value would leave the bundle undamaged and prove nothing. The
      // continue goes on to the next value, not to the next byte.
      if (b[at] == value) continue;
      b[at] = value;
      FixCrc(b);
      BundleOpenResult r = BundleReader::OpenMemory(b);
      if (!r) {
        EXPECT_FALSE(r.error.empty());
        continue;
      }
      std::vector<uint8_t> out;
      // Some damage, such as a changed letter in a name, can leave a bundle that still opens.
      // Contents are not compared then; each entry must lie within b and be readable.
      for (uint32_t i = 0; i < r.reader->Entries().size(); ++i) {
        const BundleEntry& e = r.reader->Entries()[i];
        ASSERT_LE(e.offset + e.size, b.size()) << "byte " << at;
        ASSERT_TRUE(r.reader->ReadEntry(i, out));
      }
    }
  }
}

TEST(BundleWriter, RefusesBadEntries) {
  const std::pair<const char*, std::function<void(BundleWriter&)>> cases[] = {
      {"duplicate main name", [](BundleWriter& w) { w.Add("a", "TextAsset", {}); }},
      {"sub of a sub", [](BundleWriter& w) { w.AddSub(1, "s2", "Sprite", {}); }},
      {"parent out of range", [](BundleWriter& w) { w.AddSub(9, "s2", "Sprite", {}); }},
      {"empty name", [](BundleWriter& w) { w.Add("", "TextAsset", {}); }},
      {"empty type", [](BundleWriter& w) { w.Add("b", "", {}); }},
      {"name too long", [](BundleWriter& w) { w.Add(std::string(70000, 'x'), "TextAsset", {}); }},
  };
  for (const auto& [what, act] : cases) {
    // Each case gets a fresh writer with main entry "a" at index 0 and its sub "s" at index 1, so
    // parent 1 is itself a sub and parent 9 is past the end. This set-up stays outside
    // EXPECT_THROW, so an exception from it cannot pass for the expected one.
    BundleWriter w("b");
    w.Add("a", "TextAsset", {});
    w.AddSub(0, "s", "Sprite", {});
    EXPECT_THROW(act(w), std::invalid_argument) << what;
  }
  EXPECT_THROW(BundleWriter(""), std::invalid_argument);
}

// A bundle without entries is valid: it must open without an error, and a lookup in it gives -1.
TEST(BundleContainer, EmptyBundleRoundTrips) {
  BundleOpenResult r = BundleReader::OpenMemory(BundleWriter("empty").Finish());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.reader->Name(), "empty");
  EXPECT_TRUE(r.reader->Entries().empty());
  EXPECT_EQ(r.reader->FindMain("x"), -1);
}
