#pragma once
// The client against the local stand-in of the services, in-process on the loopback. Every
// wait is bounded: the pumps give up after a few seconds, sleeping a millisecond a turn.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "tools/standin/Standin.h"

namespace nettest {

inline const std::string kCerts = LUMARET_STANDIN_CERTS_DIR;
inline constexpr const char* kPass = "test-pass-0123456789";

// Runs deliver() until `done` or the time is up; true when done.
inline bool pump(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    engine::HttpClient::shared().deliver();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One stand-in for the whole suite: stopping one waits for the client's kept-alive connection.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = startServer("server").release(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    server->reset();
    engine::HttpClient::shared().reset();
    engine::HttpClient::shared().setCaFile(kCerts + "ca.pem");
    ASSERT_FALSE(engine::HttpClient::shared().failed());
  }
  void TearDown() override {
    engine::HttpClient::shared().reset();
    engine::HttpClient::shared().setCaFile("");
    engine::setLogSink({});
  }

  static std::unique_ptr<standin::Server> startServer(const std::string& certName) {
    standin::Options o;
    o.pass = kPass;
    o.certName = certName;
    o.log = [](const std::string&) {};
    auto s = std::make_unique<standin::Server>(o);
    std::string error;
    if (!s->start(error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return s;
  }

  static engine::HttpRequest signup(const std::string& pass = kPass, const standin::Server* to = server) {
    engine::HttpRequest r;
    r.method = engine::HttpRequest::Method::Post;
    r.url = to->baseUrl() + "/reg/";
    r.body = "email=a%40b.fr&pass=" + pass;
    return r;
  }

  // Sends and waits for the answer; nothing when none came in time.
  std::optional<engine::HttpResponse> fetch(engine::HttpRequest request) {
    std::optional<engine::HttpResponse> answer;
    const engine::HttpClient::Id id =
        engine::HttpClient::shared().send(std::move(request), [&](const engine::HttpResponse& r) { answer = r; });
    EXPECT_NE(id, 0u);
    pump([&] { return answer.has_value(); });
    return answer;
  }

  inline static standin::Server* server = nullptr;
};

}  // namespace nettest
