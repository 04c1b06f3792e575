// The stand-in run in-process on a free port: its sign-up route with the pass check and the
// record, each way of failing, the control routes over HTTP, and the certificates the build
// made for it.

#include "tools/standin/Standin.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StandinTestSupport.h"

namespace {

using namespace standintest;
using namespace std::chrono_literals;

// Starts a server for each test on a fresh fixtures folder that holds only the sign-up answer.
// Most tests set a mode, send a request as a client would, and compare the answer, the record and
// the log lines.
class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumaret-standin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fixtures = tmpl;
    writeAnswer("welcome\n");
    ASSERT_TRUE(startServer(options()));
  }
  void TearDown() override {
    // The server goes first, by hand. The log lines and their mutex are declared after it and
    // would be destroyed before it, while its log callback still uses both.
    server.reset();
    std::filesystem::remove_all(fixtures);
  }

  // The working settings; a test that needs others changes one field of the copy it gets.
  standin::Options options() {
    standin::Options o;
    o.fixturesDir = fixtures;
    o.pass = kPass;
    o.log = [this](const std::string& line) {
      // The callback runs on the server's side while the test thread may be reading the lines, so
      // both take the lock.
      std::lock_guard<std::mutex> lock(logMutex);
      logLines.push_back(line);
    };
    return o;
  }
  // A second call replaces the server: the assignment destroys the old one before the new one
  // starts. The port may change with it, which is why port() asks the current server each time.
  bool startServer(const standin::Options& o) {
    server = std::make_unique<standin::Server>(o);
    std::string error;
    const bool started = server->start(error);
    EXPECT_TRUE(started) << error;
    return started;
  }
  // Replaces the whole file, so a shorter answer leaves nothing of a longer one.
  void writeAnswer(const std::string& text) {
    std::filesystem::create_directories(fixtures + "/signup");
    std::ofstream(fixtures + "/signup/answer", std::ios::binary | std::ios::trunc) << text;
  }
  // Fills in a complete Mode, so values from an earlier call do not linger: a number left out goes
  // back to its default here.
  void setMode(const std::string& mode, int status = 200, const std::string& body = "", int ms = 0,
               int bytesPerSecond = 0) {
    standin::Mode m;
    m.mode = mode;
    m.status = status;
    m.body = body;
    m.ms = ms;
    m.bytesPerSecond = bytesPerSecond;
    ASSERT_TRUE(server->setMode("signup", m));
  }
  // Returns a copy made under the lock, so the caller can go through it while the server logs
  // more.
  std::vector<std::string> logged() {
    std::lock_guard<std::mutex> lock(logMutex);
    return logLines;
  }
  int port() const { return server->port(); }
  // The pass stands between two other fields, which shows that masking leaves its neighbours
  // alone.
  std::string rightBody() const { return "app=Pebblet&pass=" + kPass + "&email=a%40b.fr"; }

  std::string fixtures;
  std::unique_ptr<standin::Server> server;
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

TEST(StandinPairs, DecodeAsFormBodiesAreEncoded) {
  struct Case {
    const char* text;
    standin::Pairs pairs;
  };
  // "+" becomes a space and "%21" an exclamation mark. In "flag&&k=" the empty piece between the
  // two "&" gives no pair, while "flag" without "=" and "k" with nothing after it both get an
  // empty value.
  const std::vector<Case> cases = {
      {"", {}},
      {"a=1&b=x+y%21", {{"a", "1"}, {"b", "x y!"}}},
      {"name=%C3%A9t%C3%A9", {{"name", "\xC3\xA9t\xC3\xA9"}}},
      {"opts[lang]=1&opts[adults]=0AAA", {{"opts[lang]", "1"}, {"opts[adults]", "0AAA"}}},
      // An encoded "&" and "=" stay inside their value.
      {"q=a%26b%3Dc", {{"q", "a&b=c"}}},
      // Malformed escapes are kept as they came, also at the very end.
      {"p=100%&q=%zz&r=%4", {{"p", "100%"}, {"q", "%zz"}, {"r", "%4"}}},
      {"flag&&k=", {{"flag", ""}, {"k", ""}}},
      {"optin2=0&AAA&phone=", {{"optin2", "0"}, {"AAA", ""}, {"phone", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(standin::decodePairs(c.text), c.pairs) << c.text;
}

TEST_F(StandinTest, SignupAnswersTheFixtureAndRecordsTheRequest) {
  Call call;
  call.path = "/reg/?source=app&n=%C3%A9";
  call.body = "app=Pebblet&pass=" + kPass + "&fname=J%C3%A9r%C3%B4me+L&opts[lang]=1AAA&phone=";
  const Exchange e = exchange(port(), call);
  ASSERT_TRUE(e.completed) << e.error;
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.body, "welcome\n");

  const std::vector<standin::RecordedRequest> record = server->requests();
  ASSERT_EQ(record.size(), 1u);
  const standin::RecordedRequest& r = record[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/reg/");
  // The query and the body are kept encoded as they came, and only the value of the pass is
  // replaced. The decoded forms are in queryFields and behind field().
  EXPECT_EQ(r.query, "source=app&n=%C3%A9");
  EXPECT_EQ(r.body, "app=Pebblet&pass=***&fname=J%C3%A9r%C3%B4me+L&opts[lang]=1AAA&phone=");
  EXPECT_TRUE(r.passOk);
  EXPECT_EQ(r.field("fname"), "J\xC3\xA9r\xC3\xB4me L");
  EXPECT_EQ(r.field("opts[lang]"), "1AAA");
  EXPECT_EQ(r.field("phone"), "");
  EXPECT_EQ(r.field("pass"), "***");
  // A field that was not sent gives nullopt, unlike phone above, which was sent with an empty
  // value and gives "".
  EXPECT_EQ(r.field("department"), std::nullopt);
  EXPECT_EQ(r.queryFields, (standin::Pairs{{"source", "app"}, {"n", "\xC3\xA9"}}));
}

TEST_F(StandinTest, AWrongOrMissingPassIsRefusedAndNeverKept) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool passOk;
    std::string recorded;
  };
  // "%61" is an "a", so "p%61ss" decodes to "pass": it counts as the pass and is masked, while the
  // record keeps the key's own spelling. In the last case the wrong value comes first, so the
  // right one after it does not help.
  const std::vector<Case> cases = {
      {"right", "a=1&pass=" + kPass, 200, true, "a=1&pass=***"},
      {"wrong", "a=1&pass=" + kPass + "x", 403, false, "a=1&pass=***"},
      {"empty", "pass=&a=1", 403, false, "pass=***&a=1"},
      {"missing", "a=1", 403, false, "a=1"},
      {"encoded key", "p%61ss=" + kPass, 200, true, "p%61ss=***"},
      // Only the first pass counts; every one is masked.
      {"twice", "pass=nope&pass=" + kPass, 403, false, "pass=***&pass=***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->reset();
    const Exchange e = signup(port(), c.body);
    ASSERT_TRUE(e.completed) << e.error;
    EXPECT_EQ(e.status, c.status);
    const auto record = server->requests();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].passOk, c.passOk);
    EXPECT_EQ(record[0].body, c.recorded);
    // The decoded fields are stored apart from the body, so they need a check of their own.
    for (const auto& [key, value] : record[0].fields) EXPECT_EQ(value.find(kPass), std::string::npos) << key;
  }
  // Nor in the record's query, nor in any log line.
  Call call;
  // Here the pass is also in the query, which has to be masked in the same way as the body.
  call.path = "/reg/?pass=" + kPass;
  call.body = "pass=" + kPass;
  exchange(port(), call);
  // The newest request stands last in the record.
  EXPECT_EQ(server->requests().back().query, "pass=***");
  for (const std::string& line : logged()) EXPECT_EQ(line.find(kPass), std::string::npos) << line;
}

// An empty setting must not be matched by an empty field: for "pass=" both sides are "", and a
// bare comparison would let it in. The answer has to be 403 whatever is sent.
TEST_F(StandinTest, WithoutAConfiguredPassNoPassIsRight) {
  standin::Options o = options();
  o.pass.clear();
  ASSERT_TRUE(startServer(o));
  for (const std::string body : {"pass=", "a=1", "pass=anything"}) {
    const Exchange e = signup(port(), body);
    EXPECT_EQ(e.status, 403) << body;
  }
}

TEST_F(StandinTest, TheFixtureIsReadAtEachRequestAndItsLackSaidPlainly) {
  EXPECT_EQ(signup(port(), rightBody()).body, "welcome\n");
  // Written while the server runs; the next answer must show it without a restart.
  writeAnswer("{\"id\":7}");
  EXPECT_EQ(signup(port(), rightBody()).body, "{\"id\":7}");
  std::filesystem::remove(fixtures + "/signup/answer");
  const Exchange e = signup(port(), rightBody());
  // The pass is right here, so the 500 comes from the missing file alone, and the message names
  // that file.
  EXPECT_EQ(e.status, 500);
  EXPECT_NE(e.body.find("signup/answer is missing"), std::string::npos) << e.body;
}

TEST_F(StandinTest, ModesThatChangeTheAnswer) {
  struct Case {
    const char* mode;
    int status;
    std::string body;
    int wantStatus;
    std::string wantBody;
  };
  // The first two columns after the mode are what is set, the last two what is expected. The
  // second case shows that an empty body stays empty and is not replaced by the fixture.
  const std::vector<Case> cases = {
      {"status", 503, "<html><body>Service Unavailable</body></html>", 503,
       "<html><body>Service Unavailable</body></html>"},
      {"status", 200, "", 200, ""},
      {"empty", 200, "", 200, ""},
      // The normal answer takes no body from the mode.
      {"normal", 200, "ignored", 200, "welcome\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.status));
    setMode(c.mode, c.status, c.body);
    // Modes stay until changed: the same answer twice.
    for (int i = 0; i < 2; ++i) {
      const Exchange e = signup(port(), rightBody());
      ASSERT_TRUE(e.completed) << e.error;
      EXPECT_EQ(e.status, c.wantStatus);
      EXPECT_EQ(e.body, c.wantBody);
    }
  }
  // A status mode answers whatever the pass.
  setMode("status", 502, "bad gateway");
  // With this wrong pass the normal mode would answer 403, so the forced status is decided before
  // the pass.
  EXPECT_EQ(signup(port(), "pass=wrong").status, 502);
}

TEST_F(StandinTest, UnknownRoutesModesAndStatusesAreRefused) {
  standin::Mode m;
  m.mode = "status";
  m.status = 503;
  // The mode itself is valid, so only the unknown route can be the reason for the refusal.
  EXPECT_FALSE(server->setMode("nothing", m));
  // 99 and 600 lie just outside the range of HTTP statuses, 100 to 599.
  m.status = 99;
  EXPECT_FALSE(server->setMode("signup", m));
  m.status = 600;
  EXPECT_FALSE(server->setMode("signup", m));
  m.mode = "teapot";
  // Back to a valid status, so that the name of the mode is the one thing wrong.
  m.status = 200;
  EXPECT_FALSE(server->setMode("signup", m));
  // A refused setting changes nothing: the route still answers normally.
  EXPECT_EQ(signup(port(), rightBody()).status, 200);
}

TEST_F(StandinTest, SlowAnswersLate) {
  setMode("slow", 200, "", 300);
  Call impatient;
  impatient.body = rightBody();
  // The client gives up after 100 ms, well before the 300 ms are over, and so never sees a status.
  // The patient client below gets the complete answer.
  impatient.readTimeoutMs = 100;
  const Exchange late = exchange(port(), impatient);
  EXPECT_FALSE(late.completed);
  EXPECT_EQ(late.status, -1);

  const Exchange e = signup(port(), rightBody());
  ASSERT_TRUE(e.completed) << e.error;
  EXPECT_EQ(e.body, "welcome\n");
  EXPECT_GE(e.ms, 300);
}

TEST_F(StandinTest, TrickleSendsTheWholeBodyInPieces) {
  const std::string body(200, 'x');
  setMode("trickle", 200, body, 0, 1000);  // pieces of 50 bytes, 50 ms apart
  const Exchange e = signup(port(), rightBody());
  ASSERT_TRUE(e.completed) << e.error;
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.promised, "200");
  EXPECT_EQ(e.body, body);
  ASSERT_FALSE(e.pieces.empty());
  // The first piece may be smaller than 50 bytes, because a client can receive part of what was
  // sent, but not larger.
  EXPECT_LE(e.pieces.front(), 50u);
  // 200 bytes make four pieces with three pauses of 50 ms between them, so 150 ms at the least.
  EXPECT_GE(e.ms, 150);
}

TEST_F(StandinTest, BrokenPromisesMoreThanItSends) {
  setMode("broken");
  const Exchange e = signup(port(), rightBody());
  EXPECT_FALSE(e.completed);
  // The status and the real body arrive as usual; the missing bytes are the only sign of failure.
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.body, "welcome\n");
  ASSERT_FALSE(e.promised.empty());
  EXPECT_GT(std::stoul(e.promised), e.body.size());
}

TEST_F(StandinTest, DropClosesWithoutAnAnswer) {
  setMode("drop");
  const Exchange e = signup(port(), rightBody());
  EXPECT_FALSE(e.completed);
  EXPECT_EQ(e.status, -1);
  // The request is recorded although it got no answer, so a test can tell a dropped request from
  // one that never arrived.
  EXPECT_EQ(server->requests().size(), 1u);
  // The server itself carries on.
  setMode("normal");
  EXPECT_EQ(signup(port(), rightBody()).status, 200);
}

TEST_F(StandinTest, HoldWaitsForEachRelease) {
  setMode("hold");
  auto first = std::async(std::launch::async, [this] { return signup(port(), rightBody()); });
  // Waits until the server really holds the request. Without this the check below could pass just
  // because the request was still on its way.
  ASSERT_TRUE(server->waitForHeld("signup", 1, 5000));
  EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout);
  // The answer is the fixture as it is when released.
  writeAnswer("changed while held\n");
  server->release("signup");
  // The limit turns a release that does nothing into a failed test instead of an endless wait.
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(first.get().body, "changed while held\n");

  // Still holding; released this time over HTTP.
  auto second = std::async(std::launch::async, [this] { return signup(port(), rightBody()); });
  // The release let one request go but left the mode as it was, so the next request is held again.
  ASSERT_TRUE(server->waitForHeld("signup", 1, 5000));
  EXPECT_EQ(control(port(), "/_control/release", "{\"route\":\"signup\"}").status, 200);
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(second.get().status, 200);
  // The count falls back to 0 when the held request has gone.
  EXPECT_EQ(server->held("signup"), 0u);
}

TEST_F(StandinTest, AReleaseBeforeTheHoldBeginsStillCounts) {
  // Once a request is in the record, a release lets it go even if its hold has not begun.
  setMode("hold");
  auto answer = std::async(std::launch::async, [this] { return signup(port(), rightBody()); });
  // Waits for the record and not for the hold, so the release may come before or after the hold
  // begins. The answer has to arrive in both cases.
  ASSERT_TRUE(server->waitForRequests(1, 5000));
  server->release("signup");
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.get().status, 200);
}

TEST_F(StandinTest, ResetClearsModesAndRecordAndReleasesHeld) {
  setMode("hold");
  auto held = std::async(std::launch::async, [this] { return signup(port(), rightBody()); });
  ASSERT_TRUE(server->waitForHeld("signup", 1, 5000));
  EXPECT_EQ(control(port(), "/_control/reset", "").status, 200);
  ASSERT_EQ(held.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(held.get().status, 200);
  // The held request was recorded before the reset and must not come back into the record when it
  // is answered afterwards.
  EXPECT_TRUE(server->requests().empty());
  // Back to normal: this one is answered at once.
  EXPECT_EQ(signup(port(), rightBody()).status, 200);
  EXPECT_EQ(server->requests().size(), 1u);
  // The first reset went over HTTP; this one is the direct call and must clear the record in the
  // same way.
  server->reset();
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(StandinTest, StopEndsHeldAnswers) {
  setMode("hold");
  auto held = std::async(std::launch::async, [this] { return signup(port(), rightBody()); });
  ASSERT_TRUE(server->waitForHeld("signup", 1, 5000));
  // Called while the other thread's request is still held. The test asks that this request ends,
  // not what it is answered.
  server->stop();
  // Far sooner than the hold's own limit.
  EXPECT_EQ(held.wait_for(10s), std::future_status::ready);
}

TEST_F(StandinTest, StopEndsIdleKeptAliveConnections) {
  // A client of its own, because the connection has to stay open after the answer, and idle when
  // the server is stopped.
  httplib::SSLClient client("127.0.0.1", port());
  client.set_ca_cert_path(kCa.c_str());
  client.enable_server_certificate_verification(true);
  client.set_keep_alive(true);
  const httplib::Result answer = client.Post("/reg/", rightBody(), kForm);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 200);
  // Runs on another thread so that the wait can have a limit; a direct call that hung would hang
  // the test with it.
  auto stopped = std::async(std::launch::async, [this] { server->stop(); });
  // Well before the connection's own keep-alive limit (5 s).
  EXPECT_EQ(stopped.wait_for(3s), std::future_status::ready);
}

TEST_F(StandinTest, ControlRoutesOverHttp) {
  struct Case {
    const char* path;
    std::string json;
    int status;
  };
  // In turn: no JSON, JSON that is not an object, an unknown route, an unknown mode, a status out
  // of range, and no route at all. The last two are an unknown route to release and an unknown
  // control path.
  const std::vector<Case> refused = {
      {"/_control", "not json", 400},
      {"/_control", "[1,2]", 400},
      {"/_control", "{\"route\":\"nothing\",\"mode\":\"empty\"}", 400},
      {"/_control", "{\"route\":\"signup\",\"mode\":\"teapot\"}", 400},
      {"/_control", "{\"route\":\"signup\",\"mode\":\"status\",\"status\":42}", 400},
      {"/_control", "{\"mode\":\"empty\"}", 400},
      {"/_control/release", "{\"route\":\"nothing\"}", 400},
      {"/_control/other", "{}", 404},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.path) + " " + c.json);
    EXPECT_EQ(control(port(), c.path, c.json).status, c.status);
  }
  // The same path as a GET is no route: settings are taken by POST only.
  EXPECT_EQ(control(port(), "/_control", "{}", "GET").status, 404);
  // None of the refused requests has changed the mode. This sign-up is also the first of the two
  // in the record read below.
  EXPECT_EQ(signup(port(), rightBody()).status, 200);

  const Exchange set = control(port(), "/_control",
                               "{\"route\":\"signup\",\"mode\":\"status\",\"status\":503,\"body\":\"down\"}");
  EXPECT_EQ(set.status, 200);
  const Exchange down = signup(port(), rightBody() + "&name=a+b%26c");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.body, "down");

  // The record as JSON: the two sign-ups only, control requests are not kept.
  const Exchange listed = control(port(), "/_control/requests", "", "GET");
  ASSERT_EQ(listed.status, 200);
  cJSON* json = cJSON_Parse(listed.body.c_str());
  ASSERT_TRUE(cJSON_IsArray(json)) << listed.body;
  ASSERT_EQ(cJSON_GetArraySize(json), 2);
  // The second entry is the later request, the one with the name field added.
  const cJSON* second = cJSON_GetArrayItem(json, 1);
  const auto text = [&](const char* name) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(second, name);
    return cJSON_IsString(item) ? std::string(item->valuestring) : std::string("<none>");
  };
  EXPECT_EQ(text("method"), "POST");
  EXPECT_EQ(text("path"), "/reg/");
  EXPECT_EQ(text("query"), "");
  EXPECT_EQ(text("body"), "app=Pebblet&pass=***&email=a%40b.fr&name=a+b%26c");
  EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(second, "pass_ok")));
  const cJSON* fields = cJSON_GetObjectItemCaseSensitive(second, "fields");
  // Four fields: app, pass, email and name.
  ASSERT_EQ(cJSON_GetArraySize(fields), 4);
  // Each field is an array of key and value, in the order sent, so the name is at index 3. Its
  // "a+b%26c" is decoded here to "a b&c", while the body above keeps the encoded form.
  const cJSON* last = cJSON_GetArrayItem(fields, 3);
  EXPECT_STREQ(cJSON_GetArrayItem(last, 0)->valuestring, "name");
  EXPECT_STREQ(cJSON_GetArrayItem(last, 1)->valuestring, "a b&c");
  // The strings compared above belong to this tree, so it is freed only after the last of them has
  // been used.
  cJSON_Delete(json);

  // Slow and trickle take their numbers from the JSON too.
  EXPECT_EQ(control(port(), "/_control", "{\"route\":\"signup\",\"mode\":\"slow\",\"ms\":200}").status, 200);
  EXPECT_GE(signup(port(), rightBody()).ms, 200);
  EXPECT_EQ(control(port(), "/_control",
                    "{\"route\":\"signup\",\"mode\":\"trickle\",\"bytes_per_s\":40,\"body\":\"0123456789\"}")
                .status,
            200);
  const Exchange trickled = signup(port(), rightBody());
  EXPECT_EQ(trickled.body, "0123456789");
  EXPECT_GE(trickled.ms, 200);  // five pieces of two bytes, 50 ms apart
}

TEST_F(StandinTest, UnknownRoutesAnswer404AndAreRecorded) {
  struct Case {
    const char* method;
    const char* path;
  };
  // Some come close to the sign-up route: the right path with another method, the path without its
  // final slash, and a longer path. None of them may count as a sign-up.
  const std::vector<Case> cases = {{"GET", "/"}, {"GET", "/reg/"}, {"POST", "/reg"}, {"POST", "/reg/x"},
                                   {"PUT", "/reg/"}, {"DELETE", "/nothing"}};
  for (const Case& c : cases) {
    Call call;
    call.method = c.method;
    call.path = c.path;
    call.body = std::string(c.method) == "GET" ? "" : "pass=" + kPass;
    const Exchange e = exchange(port(), call);
    EXPECT_EQ(e.status, 404) << c.method << " " << c.path;
  }
  const auto record = server->requests();
  ASSERT_EQ(record.size(), cases.size());
  // The requests went out one after another, so the record has them in the order of the cases.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(record[i].method, cases[i].method);
    EXPECT_EQ(record[i].path, cases[i].path);
    // The pass is masked on paths that are no route as well.
    EXPECT_EQ(record[i].body.find(kPass), std::string::npos);
  }
}

TEST_F(StandinTest, LogsOneLineARequestWithoutBodyOrQuery) {
  Call call;
  call.path = "/reg/?email=someone%40example.org";
  call.body = rightBody() + "&fname=Typed+Secret";
  exchange(port(), call);
  // The body that a mode sets must stay out of the log too; only its length may show.
  setMode("status", 503, "Typed Secret");
  signup(port(), rightBody());
  setMode("drop");
  signup(port(), rightBody());
  control(port(), "/_control/requests", "", "GET");
  std::vector<std::string> lines = logged();
  // The setMode calls above were in-process: four requests, four lines.
  ASSERT_EQ(lines.size(), 4u);
  // The number after the status is the size of the answer: 8 for "welcome\n", 12 for "Typed
  // Secret". A mode other than normal is named at the end, and a dropped request has "-" for its
  // status.
  EXPECT_EQ(lines[0], "standin: POST /reg/ 200 8");
  EXPECT_EQ(lines[1], "standin: POST /reg/ 503 12 status");
  EXPECT_EQ(lines[2], "standin: POST /reg/ - 0 drop");
  // Only the beginning is compared, because the size of the listing depends on what it contains.
  EXPECT_EQ(lines[3].rfind("standin: GET /_control/requests 200 ", 0), 0u) << lines[3];
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Typed"), std::string::npos) << line;
    EXPECT_EQ(line.find("example"), std::string::npos) << line;
    EXPECT_EQ(line.find(kPass), std::string::npos) << line;
  }
}

TEST_F(StandinTest, TheCertificatesServeTheLoopbackOnly) {
  struct Case {
    const char* name;
    std::string host;
    std::string ca;
    bool served;
  };
  // The last case has the right address but trusts another authority, so the chain is what fails
  // there.
  const std::vector<Case> cases = {
      {"127.0.0.1, test CA", "127.0.0.1", kCa, true},
      {"localhost, test CA", "localhost", kCa, true},
      {"127.0.0.1, second CA", "127.0.0.1", kOtherCa, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call call;
    call.host = c.host;
    call.ca = c.ca;
    call.body = rightBody();
    const Exchange e = exchange(port(), call);
    EXPECT_EQ(e.completed, c.served) << e.error;
    if (!c.served) {
      // The exact error matters: a refused connection or a timeout would also leave the exchange
      // incomplete without saying anything about the certificate.
      EXPECT_EQ(e.error, httplib::Error::SSLServerVerification);
    }
  }
  EXPECT_EQ(server->baseUrl(), "https://127.0.0.1:" + std::to_string(port()));

  // The other host's certificate chains to the test CA but names another host.
  standin::Options o = options();
  // Here it is the other way round from the table: the authority is right, and the connection
  // fails on the name.
  o.certName = "other-host";
  ASSERT_TRUE(startServer(o));
  Call call;
  call.body = rightBody();
  const Exchange e = exchange(port(), call);
  EXPECT_FALSE(e.completed);
  EXPECT_EQ(e.error, httplib::Error::SSLServerVerification);
}

TEST(StandinCertificates, NameTheLoopbackOrTheOtherHostOnly) {
  struct Case {
    const char* file;
    const char* name;
    bool ip;
    bool named;
  };
  const std::vector<Case> cases = {
      {"server.pem", "127.0.0.1", true, true},
      {"server.pem", "::1", true, true},
      {"server.pem", "localhost", false, true},
      {"server.pem", "127.0.0.2", true, false},
      {"server.pem", "other-host.invalid", false, false},
      {"other-host.pem", "other-host.invalid", false, true},
      {"other-host.pem", "127.0.0.1", true, false},
      {"other-host.pem", "localhost", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.name);
    FILE* in = std::fopen((std::string(LUMARET_STANDIN_CERTS_DIR) + c.file).c_str(), "r");
    ASSERT_NE(in, nullptr);
    X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    ASSERT_NE(cert, nullptr);
    // Addresses and host names are separate kinds of entry in a certificate, and OpenSSL has a
    // function for each. Both return 1 for a match, 0 for none and a negative number for an error,
    // so only 1 counts as named.
    const int found = c.ip ? X509_check_ip_asc(cert, c.name, 0) : X509_check_host(cert, c.name, 0, 0, nullptr);
    EXPECT_EQ(found == 1, c.named);
    X509_free(cert);
  }
}

TEST_F(StandinTest, ServesIpv6WhenItCan) {
  // A machine without an IPv6 loopback is not a failure: the server runs on IPv4 alone and leaves
  // this address empty.
  if (server->ipv6BaseUrl().empty()) GTEST_SKIP() << "::1 cannot be bound here";
  EXPECT_EQ(server->ipv6BaseUrl(), "https://[::1]:" + std::to_string(port()));
  Call call;
  call.host = "::1";
  call.verify = false;  // the certificate's ::1 is checked above
  call.body = rightBody();
  const Exchange e = exchange(port(), call);
  ASSERT_TRUE(e.completed) << e.error;
  EXPECT_EQ(e.body, "welcome\n");
  // The same server: one record for both addresses.
  EXPECT_EQ(signup(port(), rightBody()).status, 200);
  // One request came over IPv6 and one over IPv4, and both are in the same record.
  EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(StandinTest, StartFailsPlainly) {
  struct Case {
    const char* name;
    // Makes one change to settings that otherwise work, so each case has a single reason to fail.
    std::function<void(standin::Options&)> change;
    std::string says;
  };
  // The port of the fixture's own server, which keeps running through the whole test.
  const int taken = port();
  const std::vector<Case> cases = {
      // A port in use stays the first server's: no second listener shares it.
      {"port taken", [taken](standin::Options& o) { o.port = taken; }, "cannot listen on 127.0.0.1:"},
      {"no certificate", [](standin::Options& o) { o.certName = "nothing"; }, "nothing.pem"},
      {"no such folder", [](standin::Options& o) { o.certsDir = "/nonexistent"; }, "/nonexistent/server.pem"},
      {"port out of range", [](standin::Options& o) { o.port = 70000; }, "no such port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Options o = options();
    c.change(o);
    standin::Server other(o);
    std::string error;
    EXPECT_FALSE(other.start(error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The failed starts, the one on its own port included, have not disturbed the first server.
  EXPECT_EQ(signup(port(), rightBody()).status, 200);
}

}  // namespace
