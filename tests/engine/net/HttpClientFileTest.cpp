// Answers the client streams into a file: what is left on the disk after each way an exchange
// can end, and the low-speed limit such downloads run under.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"
#include "tests/engine/net/HttpClientTestSupport.h"
#include "tools/standin/Standin.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A missing file gives nullopt and an empty one gives "", so a comparison with an expected text
// tells the two apart.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat() does not follow links, so a symlink counts as present even when its target is gone.
  return ::lstat(path.c_str(), &st) == 0;
}

// -1 when there is no such file.
long long fileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

standin::Mode mode(const char* name, int status = 200, std::string body = "", int bytesPerSecond = 0) {
  standin::Mode m;
  m.mode = name;
  m.status = status;
  m.body = std::move(body);
  m.bytesPerSecond = bytesPerSecond;
  return m;
}

// Every byte value, NULs and line ends included, so that nothing gets translated on the way.
std::string binaryBody(std::size_t size) {
  std::string s(size, '\0');
  // Since 7 is odd, a run of 256 bytes takes each byte value once. The i / 256 term shifts the
  // next run by one, s[0] being 0 and s[256] being 1, so a block lost or repeated changes the
  // content.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  return s;
}

class HttpClientFileTest : public nettest::HttpClientTest {
 protected:
  void SetUp() override {
    nettest::HttpClientTest::SetUp();
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/lumaret-net-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
    file = dir + "/answer.part";
  }
  void TearDown() override {
    nettest::HttpClientTest::TearDown();
    // The overload with an error code does not throw, so a failed clean-up cannot disturb the
    // test's result.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The usual sign-up request of the base fixture, with its answer sent to a file rather than to
  // the response's body.
  HttpRequest toFile(const std::string& path) const {
    HttpRequest r = signup();
    r.outputFile = path;
    return r;
  }

  std::string dir, file;
};

TEST_F(HttpClientFileTest, A2xxAnswerIsStreamedIntoItsFile) {
  struct Case {
    const char* name;
    standin::Mode mode;
    std::string expected;
    std::string before;  // what the file held, "" when there was none
  };
  // The answers differ in how they arrive: whole, in pieces, large, or without a byte. The last
  // row writes 11 bytes over 500, so a file that was not emptied first would keep a tail of o's.
  // The empty answer must still leave an empty file.
  const Case cases[] = {
      {"normal", mode("normal"), "registered\n", ""},
      {"in pieces", mode("trickle", 200, binaryBody(6000), 24000), binaryBody(6000), ""},
      {"declared", mode("status", 201, binaryBody(70000)), binaryBody(70000), ""},
      {"empty", mode("empty"), "", ""},
      {"over a longer file", mode("normal"), "registered\n", std::string(500, 'o')},
  };
  for (const Case& c : cases) {
    // An earlier row's file must not pass for this one's.
    std::filesystem::remove(file);
    if (!c.before.empty()) {
      ASSERT_TRUE(writeFile(file, c.before)) << c.name;
      // A file made by writeFile() gets its mode from the umask. Setting 0600 makes the mode check
      // at the end hold whether the client reuses the old file or replaces it.
      ASSERT_EQ(::chmod(file.c_str(), 0600), 0) << c.name;
    }
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    std::optional<HttpResponse> r = fetch(toFile(file));
    ASSERT_TRUE(r) << c.name;
    EXPECT_TRUE(r->succeeded()) << c.name << ": " << r->error;
    // The bytes went to the file, so the body in memory stays empty while bodyBytes still counts
    // them.
    EXPECT_EQ(r->body, "") << c.name;
    EXPECT_EQ(r->bodyBytes, c.expected.size()) << c.name;
    EXPECT_EQ(r->declaredLength, static_cast<long long>(c.expected.size())) << c.name;
    EXPECT_EQ(readFile(file), c.expected) << c.name;
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.name;
  }
}

TEST_F(HttpClientFileTest, TheFileFillsAsTheAnswerArrives) {
  // 4000 bytes at 4000 a second last about one second, long enough to catch the file half filled.
  const std::string body = binaryBody(4000);
  ASSERT_TRUE(server->setMode("signup", mode("trickle", 200, body, 4000)));
  std::optional<HttpResponse> answer;
  HttpClient::shared().send(toFile(file), [&](const HttpResponse& r) { answer = r; });
  // Part of it is on the disk while the rest is still coming.
  ASSERT_TRUE(nettest::pump([&] { return fileSize(file) > 0 || answer; }));
  // The wait above also ends if the answer is complete, so a client that wrote the file in one go
  // at the end fails here instead of running into the wait's limit.
  EXPECT_FALSE(answer);
  ASSERT_TRUE(nettest::pump([&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->succeeded()) << answer->error;
  EXPECT_EQ(readFile(file), body);
}

TEST_F(HttpClientFileTest, ANon2xxAnswerKeepsItsBodyAndLeavesNoFile) {
  struct Case {
    const char* name;
    standin::Mode mode;
    std::string pass;
    long status;
    std::string body;
  };
  const std::string html = "<html><body>Not here</body></html>";
  // An answer outside 2xx belongs in memory, where the caller can read the error text, and not in
  // the file. The 302 comes back as it is, without a second request to some other place.
  const Case cases[] = {
      {"503", mode("status", 503, "busy"), nettest::kPass, 503, "busy"},
      {"404 with HTML", mode("status", 404, html), nettest::kPass, 404, html},
      {"302 not followed anywhere", mode("status", 302, "moved"), nettest::kPass, 302, "moved"},
      {"wrong pass", mode("normal"), "nope", 403, ""},
  };
  for (const Case& c : cases) {
    // An earlier answer in the same place goes too: what is there is never this answer.
    ASSERT_TRUE(writeFile(file, "an earlier answer")) << c.name;
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    HttpRequest request = toFile(file);
    request.body = "email=a%40b.fr&pass=" + c.pass;
    std::optional<HttpResponse> r = fetch(request);
    ASSERT_TRUE(r) << c.name;
    // A complete exchange is ok as a transfer whatever its status says.
    EXPECT_TRUE(r->transferOk) << c.name << ": " << r->error;
    EXPECT_EQ(r->status, c.status) << c.name;
    // An empty expectation means the text is not checked, as for the 403.
    if (!c.body.empty()) {
      EXPECT_EQ(r->body, c.body) << c.name;
    }
    EXPECT_EQ(r->bodyBytes, r->body.size()) << c.name;
    EXPECT_FALSE(exists(file)) << c.name;
  }
}

TEST_F(HttpClientFileTest, ACutAnswerIsNotOkAndLeavesNoFile) {
  struct Case {
    const char* name;
    standin::Mode mode;
    long status;
    std::uint64_t bytes;
    long long declared;
  };
  // The cut answer has its headers, so its status is 200 and its declared length 75, with 11 bytes
  // received. A connection dropped early has neither: status 0, length -1.
  const Case cases[] = {
      // The stand-in sends "registered\n" and promises 64 bytes more.
      {"short of its length", mode("broken"), 200, 11, 11 + 64},
      {"dropped before any answer", mode("drop"), 0, 0, -1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    std::optional<HttpResponse> r = fetch(toFile(file));
    ASSERT_TRUE(r) << c.name;
    EXPECT_FALSE(r->transferOk) << c.name;
    EXPECT_FALSE(r->succeeded()) << c.name;
    EXPECT_FALSE(r->error.empty()) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    EXPECT_EQ(r->body, "") << c.name;
    // Counts what arrived, even though the file that held it is gone.
    EXPECT_EQ(r->bodyBytes, c.bytes) << c.name;
    EXPECT_EQ(r->declaredLength, c.declared) << c.name;
    EXPECT_FALSE(exists(file)) << c.name;
  }
}

TEST_F(HttpClientFileTest, ACancelledOrResetExchangeLeavesNoFile) {
  struct Case {
    const char* name;
    bool answered;  // the answer waits for deliver() when it is stopped
    bool reset;     // reset() rather than cancel()
  };
  // The two flags give four cases: stopped while the file grows or once it is complete, by
  // cancel() or by reset().
  const Case cases[] = {
      {"cancelled mid-answer", false, false},
      {"reset mid-answer", false, true},
      {"cancelled once answered", true, false},
      {"reset once answered", true, true},
  };
  HttpClient& client = HttpClient::shared();
  for (const Case& c : cases) {
    server->reset();
    // Ten seconds of answer: it is still coming when stopped.
    const standin::Mode m = c.answered ? mode("normal") : mode("trickle", 200, binaryBody(20000), 2000);
    ASSERT_TRUE(server->setMode("signup", m)) << c.name;
    int calls = 0;
    const HttpClient::Id id = client.send(toFile(file), [&](const HttpResponse&) { ++calls; });
    if (c.answered) {
      // Waits without delivering, so the file is complete but the client still owns it and has to
      // delete it when stopped.
      ASSERT_TRUE(client.waitUntilReady(steady_clock::now() + milliseconds(5000))) << c.name;
      EXPECT_EQ(readFile(file), "registered\n") << c.name;
    } else {
      // Stopping makes sense only once part of the answer is on the disk; before that there would
      // be no file to clear away.
      ASSERT_TRUE(nettest::pump([&] { return fileSize(file) > 0; })) << c.name;
    }
    if (c.reset) {
      client.reset();
      // After reset() the file is gone on return. After cancel() this is checked further down,
      // once the next exchange is over.
      EXPECT_FALSE(exists(file)) << c.name;
    } else {
      client.cancel(id);
    }
    // Whatever is sent next starts only once the file is gone.
    ASSERT_TRUE(server->setMode("signup", mode("normal"))) << c.name;
    // This request has no output file, so it cannot be the source of one found afterwards. Waiting
    // for it also gives a stray call-back of the stopped request time to show up.
    std::optional<HttpResponse> next = fetch(signup());
    ASSERT_TRUE(next) << c.name;
    EXPECT_TRUE(next->succeeded()) << c.name << ": " << next->error;
    EXPECT_FALSE(exists(file)) << c.name;
    EXPECT_EQ(calls, 0) << c.name;
  }
}

TEST_F(HttpClientFileTest, AnAnswerCancelledByAnotherOfTheSameDeliveryLeavesNoFile) {
  HttpClient& client = HttpClient::shared();
  const std::string files[] = {dir + "/first.part", dir + "/second.part"};
  // Filled before a call-back can run, since call-backs run on this thread and nothing delivers
  // until pump() below.
  HttpClient::Id ids[2] = {};
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop goes on; ids is captured by reference
    // because the other id may not be known yet.
    ids[i] = client.send(toFile(files[i]), [&, i](const HttpResponse&) {
      ++calls;
      client.cancel(ids[1 - i]);
    });
  }
  // Both answers complete before either is delivered (most likely; any order leaves one file).
  const auto deadline = steady_clock::now() + milliseconds(5000);
  // Looks at the file sizes without pumping, so that nothing is delivered meanwhile. 11 is the
  // length of "registered\n".
  while ((fileSize(files[0]) != 11 || fileSize(files[1]) != 11) && steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(1));
  // The last byte on the disk comes before the answer is queued, so the worker gets a moment to
  // finish.
  std::this_thread::sleep_for(milliseconds(50));
  ASSERT_TRUE(nettest::pump([&] { return calls > 0; }));
  std::optional<HttpResponse> next = fetch(signup());
  ASSERT_TRUE(next);
  EXPECT_EQ(calls, 1);
  // Exactly one of the two is there: the delivered answer keeps its file and the cancelled one
  // loses it.
  EXPECT_NE(exists(files[0]), exists(files[1]));
  for (const std::string& f : files) {
    if (exists(f)) {
      EXPECT_EQ(readFile(f), "registered\n");
    }
  }
}

TEST_F(HttpClientFileTest, ALowSpeedLimitEndsAStalledAnswer) {
  struct Case {
    const char* name;
    standin::Mode mode;
    bool succeeds;
  };
  // The limit is 1000 bytes a second over one second. At 100 a second the answer would need 40
  // seconds and is ended; at 16000 a second it takes 1.5 seconds, longer than the window, and must
  // survive.
  const Case cases[] = {
      {"held before any answer", mode("hold"), false},
      {"trickling below the limit", mode("trickle", 200, binaryBody(4000), 100), false},
      {"trickling above the limit", mode("trickle", 200, binaryBody(24000), 16000), true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    HttpRequest r = toFile(file);
    r.totalTimeoutMs = 0;  // nothing else ends the exchange
    r.lowSpeedBytesPerSecond = 1000;
    r.lowSpeedSeconds = 1;
    std::optional<HttpResponse> a = fetch(std::move(r));
    server->release("signup");
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->succeeded(), c.succeeds) << c.name << ": " << a->error;
    EXPECT_EQ(a->transferOk, c.succeeds) << c.name;
    EXPECT_EQ(a->error.empty(), c.succeeds) << c.name;
    // The file is either whole or absent, with nothing in between.
    EXPECT_EQ(readFile(file), c.succeeds ? std::optional(c.mode.body) : std::nullopt) << c.name;
  }
}

TEST_F(HttpClientFileTest, TheCapHoldsForAFile) {
  struct Case {
    const char* name;
    standin::Mode mode;
    std::size_t cap;
    bool ok;
  };
  // The cap is inclusive: 64 bytes pass under a cap of 64 and 65 do not. The last row passes it
  // while the answer is still coming in.
  const Case cases[] = {
      {"at the cap", mode("status", 200, binaryBody(64)), 64, true},
      {"one byte past it", mode("status", 200, binaryBody(65)), 64, false},
      {"far past it, in pieces", mode("trickle", 200, binaryBody(6400), 64000), 64, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    HttpRequest r = toFile(file);
    r.maxBodyBytes = c.cap;
    std::optional<HttpResponse> a = fetch(std::move(r));
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->succeeded(), c.ok) << c.name << ": " << a->error;
    EXPECT_EQ(a->error, c.ok ? "" : "answer too long") << c.name;
    EXPECT_EQ(readFile(file), c.ok ? std::optional(c.mode.body) : std::nullopt) << c.name;
  }
}

TEST_F(HttpClientFileTest, AFileThatCannotBeWrittenFailsTheExchange) {
  const std::string target = dir + "/target", link = dir + "/link", folder = dir + "/folder";
  ASSERT_TRUE(writeFile(target, "keep"));
  // The link's text is relative, so it resolves within the link's own folder.
  ASSERT_EQ(::symlink("target", link.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string path;
    standin::Mode mode;
  };
  // The empty answer has no byte to write, yet it fails too: a file that cannot be made counts
  // even then.
  const Case cases[] = {
      {"in a missing folder", dir + "/missing/answer.part", mode("normal")},
      {"empty, in a missing folder", dir + "/missing/answer.part", mode("empty")},
      {"through a symlink", link, mode("normal")},
      {"over a folder", folder, mode("normal")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    std::optional<HttpResponse> a = fetch(toFile(c.path));
    ASSERT_TRUE(a) << c.name;
    EXPECT_FALSE(a->transferOk) << c.name;
    // The status was received before the file failed, so it is reported beside the error.
    EXPECT_EQ(a->status, 200) << c.name;
    EXPECT_EQ(a->error, "cannot write the answer to its file") << c.name;
    // The client does not create missing folders on its own.
    EXPECT_FALSE(exists(dir + "/missing")) << c.name;
  }
  // What was in the way is left as it was.
  EXPECT_EQ(readFile(target), "keep");
  struct stat st;
  // stat() would follow the link and describe its target, hiding a link that had been replaced by
  // a plain file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
