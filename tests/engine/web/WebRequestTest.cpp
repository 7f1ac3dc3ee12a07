/*
 * Runs web requests against a loopback server and local files, and checks the result kind, status
 * code, error text, body and files left behind. A test scripts a route, creates a request, sends
 * it and then runs frames until it is done, because requests make progress only while frames run.
 * The server counts hits and remembers requests, which lets tests prove that something was not
 * sent. File downloads are judged by the target's content and by a listing of its folder, so
 * leftovers show too.
 */
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/web/WebTestSupport.h"

namespace {

using Engine::WebRequest;
using Result = Engine::WebRequestResult;
using EngineTest::RunUntilDone;

// The same bytes on each run, so bodies can be compared without storing them. Each byte is the low
// 8 bits of i * 7919 / 8: for i = 1 that is 989, stored as 221. The first byte is 0, so a body
// handled as a zero-terminated string would come out empty.
std::string Binary(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
  return s;
}

std::string FileText(const std::string& path) {
  Engine::ReadResult r = Engine::Files::ReadAll(path);
  return std::string(r.bytes.begin(), r.bytes.end());
}

class WebRequestTest : public ::testing::Test {
 protected:
  // The host's state outlives a single test, so it is reset on both sides. The server and the
  // folder are members and thus new for each test, with their own routes, hit counts and files.
  void SetUp() override { Engine::Host::Reset(); }
  void TearDown() override { Engine::Host::Reset(); }

  EngineTest::LoopbackServer server;
  Testing::TempFolder dir;
};

TEST_F(WebRequestTest, GetIntoMemory) {
  // 3 MiB, or 3145728 bytes.
  const std::string body = Binary(3 << 20);
  server.Serve("/data.bin", body);
  auto r = WebRequest::Get(server.Url("/data.bin"));
  EXPECT_FALSE(r->isDone());
  r->Send();
  EXPECT_FALSE(r->isDone()) << "a request never completes inside Send";
  ASSERT_TRUE(RunUntilDone(*r));
  EXPECT_EQ(r->result(), Result::Success) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), body);
  EXPECT_EQ(r->downloadProgress(), 1.0f);
  EXPECT_EQ(server.Hits("/data.bin"), 1);
}

TEST_F(WebRequestTest, UnsentRequestSendsNothing) {
  server.Serve("/x", "x");
  {
    auto r = WebRequest::Get(server.Url("/x"));
    // Gives the request frames in which it could wrongly start. The block then destroys it before
    // the hits are counted, so destruction may not send it either.
    EngineTest::RunFrames(5);
    EXPECT_FALSE(r->isDone());
  }
  EXPECT_EQ(server.Hits("/x"), 0);
}

TEST_F(WebRequestTest, ErrorKinds) {
  server.Script("/fail", {{500, "boom"}});
  server.Drop("/drop");
  std::string closedUrl;
  {
    // Creating a server and letting it go gives a port number on which nothing listens any more.
    EngineTest::LoopbackServer closed;
    closedUrl = closed.Url("/x");
  }  // its port is closed now

  // The code is what the server managed to say: the dropped route answered 200 before the
  // connection broke, so the code stays 200 although the result is an error. It is 0 where no HTTP
  // answer came. A missing local file counts as a protocol error, like a 404.
  struct Case {
    std::string url;
    Result result;
    long code;
    std::string error;  // a part of the error text
  } cases[] = {
      {server.Url("/missing"), Result::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
      {server.Url("/fail"), Result::ProtocolError, 500, "HTTP/1.1 500"},
      {server.Url("/drop"), Result::ConnectionError, 200, ""},
      {closedUrl, Result::ConnectionError, 0, "onnect"},
      {"file://" + dir.str() + "/none.bin", Result::ProtocolError, 0, "none.bin"},
      {dir.str() + "/none.bin", Result::ProtocolError, 0, "none.bin"},
      {"ftp://127.0.0.1/x", Result::ConnectionError, 0, ""},
  };
  for (const Case& c : cases) {
    auto r = WebRequest::Get(c.url);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r)) << c.url;
    EXPECT_EQ(r->result(), c.result) << c.url << ": " << r->error();
    EXPECT_EQ(r->responseCode(), c.code) << c.url;
    EXPECT_FALSE(r->error().empty()) << c.url;
    // Searches for a part only, as the wording around it may vary; "onnect" matches with either a
    // capital or a small first letter.
    EXPECT_NE(r->error().find(c.error), std::string::npos) << c.url << ": " << r->error();
  }
  auto r = WebRequest::Get(server.Url("/fail"));
  r->Send();
  ASSERT_TRUE(RunUntilDone(*r));
  EXPECT_EQ(r->text(), "boom");  // an error answer keeps its body
}

TEST_F(WebRequestTest, TimeoutOnAHangingRoute) {
  server.Hang("/hang");
  auto r = WebRequest::Get(server.Url("/hang"));
  r->SetTimeout(1);
  r->Send();
  // Read after Send, so the measured time can fall a little short of the full second; the bound of
  // 900 ms allows for that. The 5 second limit ends the test if the timeout never fires.
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntilDone(*r, std::chrono::seconds(5)));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r->result(), Result::ConnectionError);
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
  EXPECT_GE(took, std::chrono::milliseconds(900));
}

TEST_F(WebRequestTest, FileAddressesAndPlainPaths) {
  // In a plain path "%41" and "#" are ordinary characters and must be taken as they stand. In the
  // file address they are escaped: "%2541" decodes once to "%41", and decoding it again would give
  // "A" and miss the file.
  Engine::Files::CreateDirectories(dir / "with space %41");
  const std::string path = dir / "with space %41/b#1.bytes";
  const std::string body = Binary(100000);
  ASSERT_TRUE(Engine::Files::WriteAll(path, body));
  for (const std::string& url : {path, "file://" + dir.str() + "/with%20space%20%2541/b%231.bytes"}) {
    auto r = WebRequest::Get(url);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r)) << url;
    EXPECT_EQ(r->result(), Result::Success) << url << ": " << r->error();
    EXPECT_EQ(r->text(), body) << url;
  }
  // An empty file is a success with no data, not a failed read.
  ASSERT_TRUE(Engine::Files::WriteAll(dir / "empty", std::string_view()));
  auto r = WebRequest::Get(dir / "empty");
  r->Send();
  ASSERT_TRUE(RunUntilDone(*r));
  EXPECT_EQ(r->result(), Result::Success) << r->error();
  EXPECT_TRUE(r->data().empty());
}

// A file address reads only a regular file: libcurl would block the frame on a FIFO.
TEST_F(WebRequestTest, FileAddressesReadOnlyRegularFiles) {
  const std::string fifo = dir / "fifo.bytes";
  // Nobody opens this FIFO for writing, so a blocking open for reading would never return.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Engine::Files::CreateDirectories(dir / "folder");
  for (const std::string& url : {fifo, "file://" + fifo, (dir / "folder").string()}) {
    const auto start = std::chrono::steady_clock::now();
    auto r = WebRequest::Get(url);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r, std::chrono::seconds(1))) << url;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << url;
    EXPECT_EQ(r->result(), Result::ProtocolError) << url;
    // The message names the decoded local path, for the plain path and the file address alike.
    EXPECT_NE(r->error().find("Not a regular file: " + dir.str()), std::string::npos) << url << ": " << r->error();
  }
}

// A body longer than the length the caller expects is cut off with an error, for memory and
// file requests; the file keeps its old content. An error answer stays a protocol error.
TEST_F(WebRequestTest, BodyLongerThanItsMaximumIsCutOff) {
  const std::string body = Binary(200000);
  server.Serve("/big", body);
  server.Script("/fail", {{500, std::string(5000, 'e')}});
  const std::string path = dir / "big.bytes";
  ASSERT_TRUE(Engine::Files::WriteAll(path, std::string_view("old")));
  for (bool toFile : {false, true}) {
    auto r = toFile ? WebRequest::GetFile(server.Url("/big"), path) : WebRequest::Get(server.Url("/big"));
    // One byte less than the body, hence the 199999 in the error text.
    r->SetMaxLength(int64_t(body.size()) - 1);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->result(), Result::DataProcessingError) << toFile;
    EXPECT_EQ(r->error(), "Response body is longer than 199999 bytes: " + server.Url("/big"));
    // Holds for both passes: the memory request has nothing to do with the file, and the file
    // request must not have replaced it.
    EXPECT_EQ(FileText(path), "old");
  }
  auto exact = WebRequest::Get(server.Url("/big"));
  // The limit is inclusive: a body of exactly that length passes.
  exact->SetMaxLength(int64_t(body.size()));
  exact->Send();
  ASSERT_TRUE(RunUntilDone(*exact));
  EXPECT_EQ(exact->result(), Result::Success) << exact->error();
  EXPECT_EQ(exact->text(), body);
  auto fail = WebRequest::Get(server.Url("/fail"));
  // The 500 answer has a body of 5000 bytes, far over this limit, yet the status decides the
  // result and not the length.
  fail->SetMaxLength(10);
  fail->Send();
  ASSERT_TRUE(RunUntilDone(*fail));
  EXPECT_EQ(fail->result(), Result::ProtocolError) << fail->error();
}

// The limit ends a transfer as soon as it is crossed: an announced length over it before any
// byte of the body, an endless body once it has passed it. An error answer stays a protocol error.
TEST_F(WebRequestTest, BodyOverItsMaximumEndsTheTransferAtTheLimit) {
  // Announces a body of 1 TiB. The cast widens the 1 before the shift, as a 32-bit int cannot hold
  // 1 << 40.
  server.Flood("/announced", size_t(1) << 40);
  server.Flood("/streamed");
  server.Flood("/failing", 0, 500);
  const struct {
    const char* path;
    Result result;
    bool atHeaders;  // refused before any byte of the body
  } cases[] = {{"/announced", Result::DataProcessingError, true},
               {"/streamed", Result::DataProcessingError, false},
               {"/failing", Result::ProtocolError, false}};
  for (const auto& c : cases) {
    auto r = WebRequest::Get(server.Url(c.path));
    // 1 MiB, printed as 1048576 in the error text.
    r->SetMaxLength(1 << 20);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r)) << c.path;
    EXPECT_EQ(r->result(), c.result) << c.path << ": " << r->error();
    // Whatever was kept may not pass the limit, even for the error answer, whose result does not
    // mention the length.
    EXPECT_LE(r->data().size(), size_t(1) << 20) << c.path;
    if (c.atHeaders) {
      EXPECT_TRUE(r->data().empty()) << c.path;
    }
    if (c.result == Result::DataProcessingError) {
      EXPECT_EQ(r->error(), "Response body is longer than 1048576 bytes: " + server.Url(c.path));
    }
  }
}

// A POST's answer moves out as text, without a copy.
TEST_F(WebRequestTest, PostAnswerMovesOutAsText) {
  const std::string body = Binary(300000);
  server.Serve("/p", body);
  auto r = WebRequest::Post(server.Url("/p"), {});
  r->Send();
  ASSERT_TRUE(RunUntilDone(*r));
  ASSERT_EQ(r->result(), Result::Success) << r->error();
  // Remembers where the characters are stored. At 300000 bytes the text cannot sit inside the
  // string object itself, so a move hands over this same buffer while a copy would get a new
  // address.
  const char* kept = r->text().data();
  std::string text = r->TakeText();
  EXPECT_EQ(text, body);
  EXPECT_EQ(text.data(), kept);
  EXPECT_TRUE(r->text().empty());
}

// A redirected POST stays a POST with its fields, and only within its origin (scheme, host and
// port): a redirect elsewhere ends the request before anything is sent there.
TEST_F(WebRequestTest, PostFollowsRedirectsOnlyWithinItsOrigin) {
  // Same host but another port, which already makes it another origin.
  EngineTest::LoopbackServer other;
  server.Serve("/moved", "arrived");
  other.Serve("/steal", "stolen");
  // The localhost case leads back to this server, so a wrongly followed redirect would reach a
  // real route here and be counted.
  server.Serve("/steal", "stolen");
  const std::string port = std::to_string(server.port());
  const struct {
    const char* name;
    int status;
    std::string location;
    bool follows;
  } cases[] = {
      {"302, relative", 302, "/moved", true},
      {"301, absolute", 301, server.Url("/moved"), true},
      {"303", 303, server.Url("/moved"), true},
      {"307", 307, "moved", true},
      {"308", 308, server.Url("/moved"), true},
      {"another port", 302, other.Url("/steal"), false},
      {"another host", 302, "http://localhost:" + port + "/steal", false},
      {"another scheme", 302, "https://127.0.0.1:" + port + "/steal", false},
      {"another host, scheme-relative", 302, "//127.0.0.2:" + port + "/steal", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Redirect("/go", c.location, c.status);
    // The cases share the route and its count goes on growing, so each case compares with the
    // count before it.
    const int before = server.Hits("/moved");
    auto r = WebRequest::Post(server.Url("/go"), {{"token", "secret"}});
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r));
    if (c.follows) {
      EXPECT_EQ(r->result(), Result::Success) << r->error();
      EXPECT_EQ(r->text(), "arrived");
      EXPECT_EQ(server.Hits("/moved"), before + 1);
      EngineTest::SeenRequest seen = server.LastRequest("/moved");
      // Clients commonly turn a POST into a GET after 301, 302 or 303; here method and fields must
      // survive for each status that is followed.
      EXPECT_EQ(seen.method, "POST");
      EXPECT_EQ(seen.Header("token"), "secret");
    } else {
      EXPECT_EQ(r->result(), Result::ProtocolError);
      // A search that may only match at position 0, which makes it a test for the prefix.
      EXPECT_EQ(r->error().rfind("Redirect to another origin refused: ", 0), 0u) << r->error();
      EXPECT_NE(r->error().find("/steal"), std::string::npos) << r->error();
    }
  }
  EXPECT_EQ(server.Hits("/steal"), 0);
  EXPECT_EQ(other.Hits("/steal"), 0);
}

TEST_F(WebRequestTest, FileIsWrittenOnlyOnSuccess) {
  // Neither folder exists yet; the download has to create both.
  const std::string target = dir / "dl/sub/bundle.bin";
  const std::string body = Binary(200000);
  server.Serve("/ok", body);
  server.Drop("/drop");
  {
    auto r = WebRequest::GetFile(server.Url("/ok"), target);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->result(), Result::Success) << r->error();
    EXPECT_EQ(FileText(target), body);
    // The bytes went to the file, so none are kept in memory.
    EXPECT_TRUE(r->data().empty());
  }
  for (const std::string& path : {std::string("/missing"), std::string("/drop")}) {
    auto r = WebRequest::GetFile(server.Url(path), target);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_NE(r->result(), Result::Success) << path;
    EXPECT_EQ(FileText(target), body) << path << ": a failed download replaced the file";
  }
  // The folder holds nothing else, so neither the failed downloads nor the successful one left a
  // partial file.
  EXPECT_EQ(Engine::Files::List(dir / "dl/sub"), std::vector<std::string>{"bundle.bin"});
}

TEST_F(WebRequestTest, FileThatCannotBeWrittenIsAnError) {
  server.Serve("/ok", "payload");
  ASSERT_TRUE(Engine::Files::WriteAll(dir / "plain", std::string_view("a file, not a folder")));
  ASSERT_TRUE(Engine::Files::CreateDirectories(dir / "folder"));
  // Two ways to fail: the first target has a file where its folder should be, and the second is
  // itself a folder.
  for (std::string target : {dir / "plain/x.bin", dir / "folder"}) {
    auto r = WebRequest::GetFile(server.Url("/ok"), target);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r)) << target;
    EXPECT_EQ(r->result(), Result::DataProcessingError) << target;
    EXPECT_FALSE(r->error().empty());
  }
  EXPECT_TRUE(Engine::Files::IsDirectory(dir / "folder"));
  // Neither attempt may leave a temporary file next to the target.
  EXPECT_EQ(Engine::Files::List(dir.str()), (std::vector<std::string>{"folder", "plain"}));
}

// The disk fills up part-way (here: the file size limit of a child process): an error, and the
// file that was there stays whole.
TEST_F(WebRequestTest, WriteFailureDuringTheDownloadIsAnError) {
  const std::string target = dir / "bundle.bin";
  ASSERT_TRUE(Engine::Files::WriteAll(target, std::string_view("old")));
  server.Serve("/big", Binary(1 << 20));
  // The size limit applies to a whole process, so the download runs in a child and the test
  // process can go on writing files. Only the calling thread continues in the child; the answer
  // comes from the server in the parent.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ends the child after 20 seconds if it hangs, so the wait in the parent cannot last forever.
    // The exit check then fails, since the child was ended by a signal.
    alarm(20);
    // By default this signal kills a process that writes past its file size limit. When it is
    // ignored, the write fails with an error that the request can report.
    signal(SIGXFSZ, SIG_IGN);
    // 64 KiB against a body of 1 MiB, so the limit is hit part-way through.
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto r = WebRequest::GetFile(server.Url("/big"), target);
    r->Send();
    bool done = RunUntilDone(*r);
    // Leaves without running destructors, so the child does not clean up the folder and the server
    // that the parent still uses. The codes are 0 for the expected error, 1 for another outcome
    // and 2 for a request that never ended.
    _exit(!done ? 2 : r->result() == Result::DataProcessingError && !r->error().empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong result, 2: never finished";
  EXPECT_EQ(FileText(target), "old");
  // The partly written data must be gone as well.
  EXPECT_EQ(Engine::Files::List(dir.str()), std::vector<std::string>{"bundle.bin"});
}

TEST_F(WebRequestTest, PostSendsFieldsAsHeadersWithAnEmptyForm) {
  server.Serve("/gate/login", "{\"ok\":true}");
  // An empty value goes out as "X-Empty:" (the test server does not record empty headers).
  auto r = WebRequest::Post(server.Url("/gate/login"), {{"token", "abc 123"}, {"X-Empty", ""}, {"uid", "42"}});
  r->SetTimeout(10);
  r->Send();
  ASSERT_TRUE(RunUntilDone(*r));
  EXPECT_EQ(r->result(), Result::Success) << r->error();
  EXPECT_EQ(r->text(), "{\"ok\":true}");
  EngineTest::SeenRequest seen = server.LastRequest("/gate/login");
  EXPECT_EQ(seen.method, "POST");
  // The fields travel only as headers. The form body is empty but still declared, with its content
  // type and a length of 0.
  EXPECT_EQ(seen.body, "");
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Header("Content-Length"), "0");
  EXPECT_EQ(seen.Header("token"), "abc 123");
  EXPECT_EQ(seen.Header("uid"), "42");
}

// A field can never smuggle a header or a request of its own.
TEST_F(WebRequestTest, PostRefusesFieldsThatWouldBreakTheHeaderBlock) {
  server.Serve("/p", "x");
  // A valid request first: it shows that the route works and sets the hit count to 1, from which
  // any refused request that got out would be seen.
  auto first = WebRequest::Post(server.Url("/p"), {{"ok", "1"}});
  first->Send();
  ASSERT_TRUE(RunUntilDone(*first));
  // A line break in a value would end the header and begin another one. Names may not contain a
  // space or a colon, and may not be empty.
  const std::vector<WebRequest::Headers> refused = {
      {{"a", "1\r\nInjected: yes"}}, {{"bad name", "1"}}, {{"a:b", "1"}}, {{"", "1"}}};
  for (const WebRequest::Headers& fields : refused) {
    auto r = WebRequest::Post(server.Url("/p"), fields);
    r->Send();
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->result(), Result::DataProcessingError) << fields[0].first;
  }
  // Still only the first request: the refused ones ended without reaching the server.
  EXPECT_EQ(server.Hits("/p"), 1);

  // Refused requests never entered the transfer set, so as many real ones still run to the end.
  std::vector<std::unique_ptr<WebRequest>> after;
  // All are sent before any is waited for, so they are in flight together.
  for (size_t i = 0; i < refused.size(); ++i) {
    after.push_back(WebRequest::Post(server.Url("/p"), {{"ok", "1"}}));
    after.back()->Send();
  }
  for (auto& r : after) {
    ASSERT_TRUE(RunUntilDone(*r, std::chrono::seconds(3)));
    EXPECT_EQ(r->result(), Result::Success) << r->error();
  }
}

TEST_F(WebRequestTest, AbortEndsAtOnceAndLeavesNoFile) {
  server.Hold("/held", "late");
  auto mem = WebRequest::Get(server.Url("/held"));
  auto file = WebRequest::GetFile(server.Url("/held"), dir / "f.bin");
  mem->Send();
  file->Send();
  auto dropped = WebRequest::Get(server.Url("/held"));
  dropped->Send();
  // Waits until the server holds all three requests, for at most 200 frames, so the aborts below
  // hit requests that are really under way.
  for (int i = 0; i < 200 && server.Held("/held") < 3; ++i) EngineTest::RunFrames(1);
  ASSERT_EQ(server.Held("/held"), 3);
  mem->Abort();
  file->Abort();
  dropped.reset();  // destroying a request in flight aborts it
  // No frame has run since Abort, so the request must be finished by the call itself.
  EXPECT_TRUE(mem->isDone());
  EXPECT_EQ(mem->result(), Result::ConnectionError);
  EXPECT_EQ(mem->error(), "Request aborted");
  // The answers are let go only now; the frames after this would show one that still changed an
  // aborted request.
  server.Release("/held");
  EngineTest::RunFrames(20);
  EXPECT_EQ(mem->result(), Result::ConnectionError);
  EXPECT_TRUE(mem->data().empty());
  EXPECT_EQ(file->result(), Result::ConnectionError);
  // Neither the target nor a partial file may appear, even after the release.
  EXPECT_TRUE(Engine::Files::List(dir.str()).empty());
}

TEST_F(WebRequestTest, ProgressMovesWhileTheBodyArrives) {
  const std::string body = Binary(400000);
  server.Stall("/slow", body);
  auto r = WebRequest::Get(server.Url("/slow"));
  r->Send();
  // The server holds back the second half, so progress stops at one half until it is released.
  for (int i = 0; i < 3000 && r->downloadProgress() < 0.5f; ++i) EngineTest::RunFrames(1);
  // More frames with nothing arriving: progress must stay where it is. Half of 400000 bytes gives
  // exactly 0.5, so the comparison needs no tolerance.
  EngineTest::RunFrames(10);
  EXPECT_FALSE(r->isDone());
  EXPECT_EQ(r->downloadProgress(), 0.5f);
  server.Release("/slow");
  ASSERT_TRUE(RunUntilDone(*r));
  EXPECT_EQ(r->result(), Result::Success) << r->error();
  EXPECT_EQ(r->downloadProgress(), 1.0f);
  EXPECT_EQ(r->text(), body);
}

// https verifies the server's certificate: a self-signed one is refused.
TEST_F(WebRequestTest, HttpsRefusesAnUntrustedCertificate) {
  // Both files go into the test's own folder. The certificate is signed with its own key, so no
  // known authority vouches for it.
  std::string cert = dir / "cert.pem", key = dir / "key.pem";
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                    "' -out '" + cert + "' >/dev/null 2>&1";
  // Without a working openssl command there is no certificate to test with, so the test is
  // skipped, not failed.
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  tls.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  // The system picks a free port. Binding comes before the thread starts, as the number is needed
  // for the address below.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  auto r = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/x");
  r->Send();
  // Kept in a variable and checked only after the join: a failed ASSERT returns at once, and
  // destroying a thread that was not joined ends the whole program.
  bool done = RunUntilDone(*r);
  tls.stop();
  t.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(r->result(), Result::ConnectionError);
  // The request must fail during the handshake, before any of the body is received.
  EXPECT_TRUE(r->data().empty());
}

}  // namespace
