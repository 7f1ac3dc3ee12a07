/*
 * Builds small bundles in memory, serves them from a loopback server and fetches them through
 * WebRequest::GetBundle, checking what opens, what a checksum rejects and what lands in the disk
 * cache. The fixture points the persistent data path at a temporary folder, so cache entries are
 * written there. Cache tests read the server's hit counts to tell an answer from disk from a
 * download. A bundle is unloaded before the same content is fetched again, and new tests should
 * keep that order.
 */
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleReader.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/web/BundleCache.h"
#include "engine/web/WebRequest.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/web/WebTestSupport.h"

namespace {

using Engine::AssetBundle;
using Engine::Hash128;
using Engine::WebRequest;
using Result = Engine::WebRequestResult;
using EngineTest::RunUntilDone;

std::string MakeBundle(const std::string& name, const std::string& payload) {
  Engine::BundleWriter w(name);
  w.Add("Assets/a.bytes", "TextAsset", std::vector<uint8_t>(payload.begin(), payload.end()));
  std::vector<uint8_t> bytes = w.Finish();
  return std::string(bytes.begin(), bytes.end());
}

// Reads the checksum from a reader opened over the same bytes, so no expected value is hard coded.
// Bytes that do not open give 0, which GetBundle takes as "do not check".
uint32_t CrcOf(const std::string& bundle) {
  auto opened = Engine::BundleReader::OpenMemory(std::vector<uint8_t>(bundle.begin(), bundle.end()));
  return opened ? opened.reader->Crc() : 0;
}

class BundleRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Host::Reset();
    // Set after the reset, so nothing the reset does can undo it.
    Engine::Application::persistentDataPath(dir.str());
  }
  void TearDown() override {
    AssetBundle::Reset();
    Engine::Host::Reset();
  }

  // Returns the finished request whatever its result, so failure cases can use it too. The check
  // is EXPECT because gtest's ASSERT macros need a function that returns void.
  std::unique_ptr<WebRequest> Fetch(const std::string& path, bool cache, Hash128 hash, uint32_t crc) {
    auto r = WebRequest::GetBundle(server.Url(path), cache, hash, crc);
    r->Send();
    EXPECT_TRUE(RunUntilDone(*r));
    return r;
  }

  Testing::TempFolder dir;
  EngineTest::LoopbackServer server;
  const Hash128 hashA = Hash128::Parse("0123456789abcdef0123456789ABCDEF");
  const Hash128 hashB = Hash128::Parse("ffffffffffffffffffffffffffffff00");
};

TEST(Hash128, ParsesAndPrintsThirtyTwoDigits) {
  // The input mixes cases and the output is lower case: both are accepted, one is printed.
  EXPECT_EQ(Hash128::Parse("0123456789abcdef0123456789ABCDEF").ToString(), "0123456789abcdef0123456789abcdef");
  // In turn: empty, too short, 32 characters ending in a non-hex "g", and 33 valid digits.
  for (const char* bad : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
    EXPECT_FALSE(Hash128::Parse(bad).IsValid()) << bad;
}

TEST_F(BundleRequestTest, DownloadedBundleOpensAndIsCheckedByCrc) {
  const std::string bundle = MakeBundle("ui", "panel bytes");
  const uint32_t crc = CrcOf(bundle);
  // A zero here would turn the first fetch into an unchecked one, and it would pass without
  // testing the checksum.
  ASSERT_NE(crc, 0u);
  server.Serve("/ui", bundle);
  server.Serve("/junk", "not a bundle at all");

  auto ok = Fetch("/ui", false, {}, crc);
  ASSERT_EQ(ok->result(), Result::Success) << ok->error();
  ASSERT_TRUE(ok->bundle());
  EXPECT_EQ(ok->bundle()->bundleName(), "ui");
  EXPECT_TRUE(ok->bundle()->Contains("Assets/a.bytes"));
  ok->bundle()->Unload(true);

  auto unchecked = Fetch("/ui", false, {}, 0);
  EXPECT_EQ(unchecked->result(), Result::Success) << unchecked->error();
  ASSERT_TRUE(unchecked->bundle());
  unchecked->bundle()->Unload(true);

  // Two separate reasons to fail: a good bundle whose expected checksum is one off, and bytes that
  // are no bundle, refused even with the check switched off by 0.
  for (auto [path, check] : {std::pair{"/ui", crc + 1}, std::pair{"/junk", 0u}}) {
    auto bad = Fetch(path, false, {}, check);
    EXPECT_EQ(bad->result(), Result::DataProcessingError) << path;
    EXPECT_FALSE(bad->bundle()) << path;
    EXPECT_FALSE(bad->error().empty());
  }
  EXPECT_TRUE(Engine::Files::List(Engine::BundleCache::Folder()).empty()) << "nothing cached without the cache";
}

TEST_F(BundleRequestTest, CacheIsReusedByNameAndHash) {
  const std::string bundle = MakeBundle("ui", "v1");
  const uint32_t crc = CrcOf(bundle);
  // Both addresses end in "ui" and differ only in the folder before it, which is what shows that
  // the entry depends on the last part of the address and not on the whole of it.
  server.Serve("/v1/ui", bundle);
  server.Serve("/v2/ui", bundle);

  auto first = Fetch("/v1/ui", true, hashA, crc);
  ASSERT_EQ(first->result(), Result::Success) << first->error();
  auto cached = Engine::BundleCache::PathFor(server.Url("/v1/ui"), hashA);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(Engine::Files::IsFile(*cached));
  first->bundle()->Unload(true);

  // Same file name and hash from another address: served from disk, without a request.
  auto again = WebRequest::GetBundle(server.Url("/v2/ui"), true, hashA, crc);
  again->Send();
  // No frame has run since Send, so a cache hit must finish inside Send itself, unlike a download.
  EXPECT_TRUE(again->isDone());
  EXPECT_EQ(again->result(), Result::Success) << again->error();
  ASSERT_TRUE(again->bundle());
  EXPECT_EQ(again->bundle()->bundleName(), "ui");
  again->bundle()->Unload(true);
  // The single hit is the first download; the second request added none.
  EXPECT_EQ(server.Hits("/v1/ui") + server.Hits("/v2/ui"), 1);

  auto other = Fetch("/v2/ui", true, hashB, crc);  // another hash is another entry
  EXPECT_EQ(other->result(), Result::Success) << other->error();
  // Still 1, because the cached request above did not reach this route. This fetch is its first
  // hit.
  EXPECT_EQ(server.Hits("/v2/ui"), 1);
  other->bundle()->Unload(true);

  auto noHash = Fetch("/v2/ui", true, Hash128{}, crc);  // the zero hash never uses the cache
  EXPECT_EQ(noHash->result(), Result::Success);
  EXPECT_EQ(server.Hits("/v2/ui"), 2);
}

TEST_F(BundleRequestTest, DamagedCacheEntryIsFetchedAgain) {
  const std::string bundle = MakeBundle("ui", "good");
  const uint32_t crc = CrcOf(bundle);
  server.Serve("/ui", bundle);
  auto cached = *Engine::BundleCache::PathFor(server.Url("/ui"), hashA);
  // Nothing has been cached yet in this test, so the entry's folder is made by hand from the path
  // up to its last slash.
  ASSERT_TRUE(Engine::Files::CreateDirectories(cached.substr(0, cached.rfind('/'))));

  std::string damaged = bundle;
  // Flipping bits in the last byte keeps the length and all earlier bytes, so comparing sizes
  // would not reveal the damage.
  damaged.back() ^= 0x5A;
  ASSERT_TRUE(Engine::Files::WriteAll(cached, damaged));
  auto r = Fetch("/ui", true, hashA, crc);
  ASSERT_EQ(r->result(), Result::Success) << r->error();
  // One hit shows the planted entry was looked at, rejected and replaced by a download.
  EXPECT_EQ(server.Hits("/ui"), 1);
  Engine::ReadResult now = Engine::Files::ReadAll(cached);
  EXPECT_EQ(std::string(now.bytes.begin(), now.bytes.end()), bundle) << "the good download replaced the damaged entry";
  r->bundle()->Unload(true);

  // A download that fails its check is neither used nor cached.
  auto wrong = Fetch("/ui", true, hashB, crc ^ 1);
  // Flipping the lowest bit gives a value that surely differs from the real checksum, and hashB
  // keeps the good hashA entry from answering.
  EXPECT_EQ(wrong->result(), Result::DataProcessingError);
  EXPECT_FALSE(wrong->bundle());
  EXPECT_FALSE(Engine::Files::Exists(*Engine::BundleCache::PathFor(server.Url("/ui"), hashB)));
}

}  // namespace
