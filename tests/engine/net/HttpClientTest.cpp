// The client against the local stand-in of the services: answers, call-backs, cancels,
// certificates, log lines.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "tests/engine/net/HttpClientTestSupport.h"
#include "tools/standin/Standin.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

using nettest::HttpClientTest;
using nettest::kCerts;
using nettest::kPass;
using nettest::pump;

// Counts the objects alive, to see what a cancelled call-back still holds.
struct Target {
  // The parameter and the member share a name and refer to the same int, so the caller's counter
  // moves. Copies of a shared_ptr make no new Target: the count stays 1 however many call-backs
  // hold it.
  explicit Target(int& alive) : alive(alive) { ++alive; }
  ~Target() { --alive; }
  int& alive;
};

// Two results are kept apart here: transferOk says that the exchange ran to its end, succeeded()
// that it also had a 2xx status. A 503 is thus ok as a transfer but no success, and a broken
// answer is no success although its status is 200.
TEST_F(HttpClientTest, EachWayTheServerAnswersGivesItsResponse) {
  struct Case {
    const char* name;
    standin::Mode mode;
    std::string pass;
    bool transferOk;
    long status;
    std::string body;
    bool succeeded;
  };
  // The optional arguments let a row name just what it needs: a delay in milliseconds for "slow",
  // a rate for "trickle".
  auto mode = [](const char* m, int status = 200, std::string body = "", int ms = 0, int rate = 0) {
    standin::Mode x;
    x.mode = m;
    x.status = status;
    x.body = std::move(body);
    x.ms = ms;
    x.bytesPerSecond = rate;
    return x;
  };
  const std::string html = "<html><body>Internal error &amp; more</body></html>";
  const Case cases[] = {
      {"normal", mode("normal"), kPass, true, 200, "registered\n", true},
      {"wrong pass", mode("normal"), "nope", true, 403, "", false},
      {"503", mode("status", 503, "down for a while"), kPass, true, 503, "down for a while", false},
      {"500 with HTML", mode("status", 500, html), kPass, true, 500, html, false},
      {"201", mode("status", 201, "made"), kPass, true, 201, "made", true},
      {"empty", mode("empty"), kPass, true, 200, "", true},
      {"slow within the limit", mode("slow", 200, "", 50), kPass, true, 200, "registered\n", true},
      {"trickle", mode("trickle", 200, std::string(60, 'x'), 0, 1200), kPass, true, 200, std::string(60, 'x'), true},
      {"broken", mode("broken"), kPass, false, 200, "", false},
      {"drop", mode("drop"), kPass, false, 0, "", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->setMode("signup", c.mode)) << c.name;
    std::optional<HttpResponse> r = fetch(signup(c.pass));
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->transferOk, c.transferOk) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    if (c.status != 403) {
      EXPECT_EQ(r->body, c.body) << c.name;
    }
    // The sizes match the expected text only when the whole answer came.
    if (c.transferOk && c.status != 403) {
      EXPECT_EQ(r->bodyBytes, c.body.size()) << c.name;
      EXPECT_EQ(r->declaredLength, static_cast<long long>(c.body.size())) << c.name;
    }
    // An error text goes with a failed transfer, not with a bad status: it is empty for the 500
    // and filled for the drop.
    EXPECT_EQ(r->error.empty(), c.transferOk) << c.name << ": " << r->error;
    EXPECT_EQ(r->succeeded(), c.succeeded) << c.name;
  }
  // The pass went over as sent, and the stand-in saw it right on the requests that had it.
  const std::vector<standin::RecordedRequest> seen = server->requests();
  // One request for each row also shows that a failed exchange is not repeated by itself. It has
  // to be an ASSERT, as the loop below indexes both lists together.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].passOk, cases[i].pass == kPass) << cases[i].name;
}

TEST_F(HttpClientTest, CallBacksRunOnTheThreadThatDelivers) {
  standin::Mode trickle;
  trickle.mode = "trickle";
  trickle.body = std::string(400, 'p');
  // 400 bytes at 4000 a second last about a tenth of a second, so the progress can spread over
  // several deliveries.
  trickle.bytesPerSecond = 4000;
  ASSERT_TRUE(server->setMode("signup", trickle));
  HttpRequest r = signup();
  // Progress is asked for by this flag as well as by the call-back passed to send().
  r.wantProgress = true;
  std::vector<std::thread::id> threads;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  int perDeliver = 0, mostPerDeliver = 0;
  bool answered = false;
  HttpClient::shared().send(
      std::move(r),
      [&](const HttpResponse& a) {
        threads.push_back(std::this_thread::get_id());
        answered = a.succeeded();
      },
      [&](std::int64_t now, std::int64_t total) {
        threads.push_back(std::this_thread::get_id());
        progress.emplace_back(now, total);
        mostPerDeliver = std::max(mostPerDeliver, ++perDeliver);
      });
  pump([&] {
    // The condition runs between deliveries, so zeroing the count here makes it cover one delivery
    // at a time, and mostPerDeliver keeps the highest.
    perDeliver = 0;
    return answered;
  });
  EXPECT_TRUE(answered);
  ASSERT_FALSE(progress.empty());
  // The transfer runs on a worker thread, but neither kind of call-back may be called from there.
  for (std::thread::id t : threads) EXPECT_EQ(t, std::this_thread::get_id());
  // The latest figures only, once per delivery, never going back.
  EXPECT_EQ(mostPerDeliver, 1);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
  // The last report has to be the complete one, 400 of 400, even though figures in between may be
  // skipped.
  EXPECT_EQ(progress.back().first, 400);
  EXPECT_EQ(progress.back().second, 400);
}

TEST_F(HttpClientTest, AnAnswerSlowerThanTheLimitTimesOut) {
  standin::Mode slow;
  slow.mode = "slow";
  // The answer comes after 300 ms and the limit is 150 ms, so the request gives up halfway.
  slow.ms = 300;
  ASSERT_TRUE(server->setMode("signup", slow));
  HttpRequest r = signup();
  r.totalTimeoutMs = 150;
  std::optional<HttpResponse> a = fetch(std::move(r));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->transferOk);
  // Looks for the words alone, as the rest of the message is not fixed.
  EXPECT_NE(a->error.find("timed out"), std::string::npos) << a->error;
}

TEST_F(HttpClientTest, AnAnswerPastItsCapFails) {
  struct Case {
    const char* name;
    const char* mode;  // status: the length declared; trickle: pieces, as they come
  };
  // Both bodies have 64 bytes against a cap of 16.
  for (const Case c : {Case{"declared", "status"}, Case{"streamed", "trickle"}}) {
    standin::Mode m;
    m.mode = c.mode;
    m.body = std::string(64, 'z');
    m.bytesPerSecond = 64000;
    ASSERT_TRUE(server->setMode("signup", m));
    HttpRequest r = signup();
    r.maxBodyBytes = 16;
    std::optional<HttpResponse> a = fetch(std::move(r));
    ASSERT_TRUE(a) << c.name;
    EXPECT_FALSE(a->transferOk) << c.name;
    EXPECT_EQ(a->error, "answer too long") << c.name;
    // The part that fitted under the cap is dropped too, so a shortened answer cannot be taken for
    // a whole one.
    EXPECT_EQ(a->body, "") << c.name;
  }
}

// Follows one request through its states: busy() is true from send() until the call-back has run,
// and ready() tells that an answer waits to be delivered. Code that waits for the client to go
// idle therefore has to deliver as well.
TEST_F(HttpClientTest, BusyUntilTheAnswerIsDelivered) {
  HttpClient& client = HttpClient::shared();
  EXPECT_FALSE(client.busy());
  bool answered = false;
  client.send(signup(), [&](const HttpResponse&) { answered = true; });
  EXPECT_TRUE(client.busy());
  // Waits for the worker without delivering, which is what keeps the two states apart here.
  ASSERT_TRUE(client.waitUntilReady(steady_clock::now() + milliseconds(5000)));
  // Answered on the worker, not yet handed over.
  EXPECT_TRUE(client.busy());
  EXPECT_FALSE(answered);
  client.deliver();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(client.busy());
  EXPECT_FALSE(client.ready());
}

TEST_F(HttpClientTest, TheDirectorsFrameDelivers) {
  bool answered = false;
  HttpClient::shared().send(signup(), [&](const HttpResponse&) { answered = true; });
  // With the answer already waiting, a single frame is enough to hand it over.
  ASSERT_TRUE(HttpClient::shared().waitUntilReady(steady_clock::now() + milliseconds(5000)));
  engine::Director::instance().mainLoop(1.0f / 60);
  EXPECT_TRUE(answered);
  // Leaves no Director behind for the tests that follow.
  engine::Director::reset();
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndLetsGoOfItsTarget) {
  struct Case {
    const char* name;
    bool answerQueued;  // the answer already waits for deliver() when cancelled
  };
  for (const Case c : {Case{"in flight", false}, Case{"answer queued", true}}) {
    server->reset();
    // Holding the answer back fixes the moment of the cancel: the request is out, and nothing
    // comes until release().
    standin::Mode hold;
    hold.mode = "hold";
    ASSERT_TRUE(server->setMode("signup", hold));
    int alive = 0, calls = 0;
    auto target = std::make_shared<Target>(alive);
    HttpClient::Id id = HttpClient::shared().send(
        signup(), [target, &calls](const HttpResponse&) { ++calls; },
        [target, &calls](std::int64_t, std::int64_t) { ++calls; });
    // The test gives up its own reference, so the one object counted below is kept alive by the
    // two call-backs alone.
    target.reset();
    EXPECT_EQ(alive, 1) << c.name;
    // Without this the cancel could come before the request had left, which would be another case
    // than the one named.
    ASSERT_TRUE(server->waitForHeld("signup", 1, 5000)) << c.name;
    if (c.answerQueued) {
      server->release("signup");
      ASSERT_TRUE(HttpClient::shared().waitUntilReady(steady_clock::now() + milliseconds(5000))) << c.name;
    }
    HttpClient::shared().cancel(id);
    // Both call-backs are destroyed before cancel() returns, not at some later delivery. Callers
    // can rely on that to free what their call-backs point to.
    EXPECT_EQ(alive, 0) << c.name;
    EXPECT_FALSE(HttpClient::shared().busy()) << c.name;
    server->release("signup");
    // Long enough for an answer that was let through to arrive.
    pump([] { return false; }, milliseconds(200));
    EXPECT_EQ(calls, 0) << c.name;
    HttpClient::shared().cancel(id);  // twice is harmless
  }
}

TEST_F(HttpClientTest, AnAnswerMayCancelOneWaitingInTheSameDelivery) {
  HttpClient& client = HttpClient::shared();
  int calls = 0;
  // Captured by reference because the first call-back needs an id that does not exist yet. Nothing
  // is delivered until both are set, since call-backs run on this thread.
  HttpClient::Id first = 0, second = 0;
  // Whichever answer comes first cancels the other, also when both wait for one delivery.
  first = client.send(signup(), [&](const HttpResponse&) {
    ++calls;
    client.cancel(second);
  });
  second = client.send(signup(), [&](const HttpResponse&) {
    ++calls;
    client.cancel(first);
  });
  ASSERT_TRUE(server->waitForRequests(2, 5000));
  ASSERT_TRUE(client.waitUntilReady(steady_clock::now() + milliseconds(5000)));
  // ready() may be true with one answer alone, so the other gets time to arrive and share the
  // delivery.
  std::this_thread::sleep_for(milliseconds(50));
  // A condition that stays false makes pump() run its full 100 ms, enough to expose a second call.
  pump([] { return false; }, milliseconds(100));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(client.busy());
}

TEST_F(HttpClientTest, ResetInFlightDropsEverythingQuietly) {
  standin::Mode hold;
  hold.mode = "hold";
  ASSERT_TRUE(server->setMode("signup", hold));
  int calls = 0, alive = 0;
  {
    // The block ends the test's own hold on the object, so that after the reset a count of 0 means
    // the three call-backs are gone.
    auto target = std::make_shared<Target>(alive);
    for (int i = 0; i < 3; ++i)
      HttpClient::shared().send(signup(), [target, &calls](const HttpResponse&) { ++calls; });
  }
  // The three are held at the same time, so the client does not wait for one answer before sending
  // the next request.
  ASSERT_TRUE(server->waitForHeld("signup", 3, 5000));
  HttpClient::shared().reset();
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(HttpClient::shared().busy());
  server->release("signup");
  pump([] { return false; }, milliseconds(200));
  EXPECT_EQ(calls, 0);
  // And it goes on working.
  ASSERT_TRUE(server->setMode("signup", standin::Mode()));
  // A reset drops the requests but leaves the client usable, with no need to set it up again.
  std::optional<HttpResponse> after = fetch(signup());
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->succeeded()) << after->error;
}

TEST_F(HttpClientTest, OnlyAServerTheCaVouchesForIsAccepted) {
  std::unique_ptr<standin::Server> otherHost = startServer("other-host");
  ASSERT_TRUE(otherHost);
  struct Case {
    const char* name;
    std::string caFile;  // "" = the system's bundle
    standin::Server* to;
    bool accepted;
  };
  // The order counts. The second row asks the same server that has just been accepted, so a
  // connection kept from before must not carry the new CA setting past its check. The last row
  // shows that a refusal does not stick, and leaves the client with the test CA.
  const Case cases[] = {
      {"the test CA", kCerts + "ca.pem", server, true},
      {"the system's bundle", "", server, false},
      {"a certificate for another host", kCerts + "ca.pem", otherHost.get(), false},
      {"a second CA", kCerts + "other-ca.pem", server, false},
      {"a CA file that is not there", kCerts + "missing.pem", server, false},
      {"the test CA again", kCerts + "ca.pem", server, true},
  };
  for (const Case& c : cases) {
    // Empties the list of recorded requests, so the count at the end belongs to this row.
    c.to->reset();
    HttpClient::shared().setCaFile(c.caFile);
    EXPECT_EQ(HttpClient::shared().caFile(), c.caFile);
    std::optional<HttpResponse> r = fetch(signup(kPass, c.to));
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->transferOk, c.accepted) << c.name << ": " << r->error;
    // The certificate is checked before HTTP starts, so a refused server has no status to report
    // and 0 stands for none.
    EXPECT_EQ(r->status, c.accepted ? 200 : 0) << c.name;
    EXPECT_EQ(r->error.empty(), c.accepted) << c.name;
    // Refused before anything was sent.
    EXPECT_EQ(c.to->requests().size(), c.accepted ? 1u : 0u) << c.name;
  }
}

TEST_F(HttpClientTest, TheLoopbackOverIpv6IsVouchedForToo) {
  if (server->ipv6BaseUrl().empty()) GTEST_SKIP() << "::1 cannot be served here";
  HttpRequest r = signup();
  // Only the host part differs from the usual request, so a failure points to how the certificate
  // is matched against an IPv6 address.
  r.url = server->ipv6BaseUrl() + "/reg/";
  std::optional<HttpResponse> a = fetch(std::move(r));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->succeeded()) << a->error;
}

// A listening socket on the loopback that tells whether anything connected.
class Listener {
 public:
  // Port 0 in the address lets the system choose a free one, which getsockname() then reads back.
  // If a step fails, port_ stays 0 and the test checks for that. The socket does not block, so
  // connected() can ask without waiting.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  bool connected() const {
    // The system completes connections before accept() is called and queues them, so one made
    // earlier still shows here. A call takes one from the queue; -1 means that none was waiting.
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(HttpClientTest, AnythingButHttpsFailsWithoutConnecting) {
  Listener listener;
  ASSERT_NE(listener.port(), 0);
  const std::string at = "127.0.0.1:" + std::to_string(listener.port());
  // Covers other schemes, a scheme in capitals, none at all, a missing slash, a missing host and
  // an empty text. The first four and the one with the missing slash carry the listener's port, so
  // an attempt to connect would reach it.
  const std::string urls[] = {"http://" + at + "/reg/", at + "/reg/", "HTTP://" + at + "/", "ftp://" + at + "/",
                              "file:///etc/passwd", "https:/" + at + "/", "https://", ""};
  for (const std::string& url : urls) {
    HttpRequest r = signup();
    r.url = url;
    // A refused URL is reported like a failed exchange, through the call-back, so callers need no
    // second way of handling errors.
    std::optional<HttpResponse> a = fetch(std::move(r));
    ASSERT_TRUE(a) << url;
    EXPECT_FALSE(a->transferOk) << url;
    EXPECT_EQ(a->status, 0) << url;
    EXPECT_FALSE(a->error.empty()) << url;
  }
  // One check after the loop is enough, since a connection made for an earlier URL would still be
  // in the queue.
  EXPECT_FALSE(listener.connected());
}

TEST_F(HttpClientTest, LogLinesNameNoBodyHeaderValueOrQuery) {
  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
  HttpRequest r = signup();
  // A different marker goes into each place: the query, a header and, further down, the answer. If
  // one turns up in the log, it tells which part leaked.
  r.url += "?token=query-secret";
  r.headers = {"X-Token: header-secret"};
  // The request is passed as a copy, so the same one serves for a success, a 500 and a dropped
  // connection, which are logged differently.
  fetch(r);
  standin::Mode m;
  m.mode = "status";
  m.status = 500;
  m.body = "answer-secret";
  ASSERT_TRUE(server->setMode("signup", m));
  fetch(r);
  m.mode = "drop";
  ASSERT_TRUE(server->setMode("signup", m));
  fetch(r);
  engine::setLogSink({});
  // Joined into one text, so a single search covers the lines and a failure can print them.
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  // The address is logged up to the query, with the size in place of the content: "registered\n"
  // has 11 bytes and "answer-secret" 13.
  EXPECT_NE(all.find("POST " + server->baseUrl() + "/reg/: 200, 11 bytes"), std::string::npos) << all;
  EXPECT_NE(all.find("POST " + server->baseUrl() + "/reg/: 500, 13 bytes"), std::string::npos) << all;
  EXPECT_NE(all.find("POST " + server->baseUrl() + "/reg/ failed: "), std::string::npos) << all;
  // Beside the markers, the list holds the pass, the start of the e-mail address as the form
  // encodes it, and the text of the ordinary answer.
  for (const char* secret : {kPass, "query-secret", "header-secret", "answer-secret", "registered", "a%40b"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in\n" << all;
}

}  // namespace
