// One request through HttpClient (send, the answer on the main thread) against the same
// request on a bare libcurl handle reused from one to the next, both to the stand-in of the
// services in this process, over the loopback. The client's thread hand-overs must cost little
// next to the exchange itself.
//
// The sign-up form's frames while the service holds its answer, against its frames with nothing
// sent: the longest of 60 frames each time. The request must not cost the frame anything.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/HostOptions.h"
#include "source/shell/Application.h"
#include "source/shell/KivoLayer.h"
#include "source/shell/ServiceSettings.h"
#include "source/signup/KivoForms.h"
#include "tools/ToolSession.h"
#include "tools/standin/Standin.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

constexpr const char* kPass = "bench-pass";
const std::string kCa = std::string(LUMARET_STANDIN_CERTS_DIR) + "ca.pem";
const std::string kBody = std::string("email=a%40b.fr&pass=") + kPass;

standin::Server& server() {
  static std::unique_ptr<standin::Server> s = [] {
    standin::Options o;
    o.pass = kPass;
    o.log = [](const std::string&) {};
    auto made = std::make_unique<standin::Server>(o);
    std::string error;
    if (!made->start(error)) std::fprintf(stderr, "http_bench: the stand-in did not start: %s\n", error.c_str());
    return made;
  }();
  return *s;
}

std::string address() { return server().baseUrl() + "/reg/"; }

void BM_HttpClientRequest(benchmark::State& state) {
  HttpClient& client = HttpClient::shared();
  client.setCaFile(kCa);
  const std::string url = address();
  for (auto _ : state) {
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    r.url = url;
    r.body = kBody;
    bool answered = false, ok = false;
    client.send(std::move(r), [&](const HttpResponse& a) {
      answered = true;
      ok = a.succeeded();
    });
    // As a frame loop would, but without the frames' own time: deliver as soon as it is in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answered && client.waitUntilReady(deadline)) client.deliver();
    if (!ok) {
      state.SkipWithError("the client's request failed");
      break;
    }
  }
  client.reset();
}
BENCHMARK(BM_HttpClientRequest)->Unit(benchmark::kMicrosecond);

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_BareCurlRequest(benchmark::State& state) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  const std::string url = address();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CAINFO, kCa.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(kBody.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&body));
  for (auto _ : state) {
    body.clear();
    long status = 0;
    if (curl_easy_perform(easy) != CURLE_OK ||
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
      state.SkipWithError("the bare request failed");
      break;
    }
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurlRequest)->Unit(benchmark::kMicrosecond);

// ---- The form's frames ----

// The shipped content at home on a tablet, the form pushed over it and filled in.
struct FormBench {
  FormBench() : session(LUMARET_CONTENT_DIR, false) {
    session.launch(*host::findDevicePreset("tablet"), "fr");
    tools::Screen home;
    home.kind = tools::Screen::Kind::Home;
    std::string error;
    if (!session.show(home, error)) std::fprintf(stderr, "http_bench: no home screen: %s\n", error.c_str());
    ServiceSettings::setServicesBase(server().baseUrl());
    ServiceSettings::setPass(kPass);
    HttpClient::shared().setCaFile(kCa);
    // Frames that really draw, as the window's do.
    renderer = engine::SdlRenderer::createOffscreen(1024, 768);
    if (renderer) engine::Director::instance().setRenderer(renderer.get());
  }
  KivoForms* open() {
    KivoForms* form = KivoForms::create(2, 1, nullptr, nullptr);
    Application::pushNavigationScene(KivoLayer::sceneWith(form), Application::NavigationTransition::None);
    session.advance(0.5);
    form->getField(KivoForms::kFirstNameTag)->setText("Marie");
    form->getField(KivoForms::kLastNameTag)->setText("Dupont");
    form->getField(KivoForms::kEmailTag)->setText("marie@example.fr");
    return form;
  }
  // The longest of 60 frames of 1/60 s.
  double longestFrame() {
    double longest = 0;
    for (int i = 0; i < 60; ++i) {
      const auto start = std::chrono::steady_clock::now();
      session.advance(1.0 / 60);
      longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return longest;
  }
  tools::Session session;
  std::unique_ptr<engine::SdlRenderer> renderer;
};

FormBench& formBench() {
  static FormBench b;
  return b;
}

void BM_FormFramesAnswerHeld(benchmark::State& state) {
  FormBench& b = formBench();
  standin::Mode hold;
  hold.mode = "hold";
  server().setMode("signup", hold);
  KivoForms* form = b.open();
  form->touchFinished("submit", nullptr, nullptr);
  b.session.advance(0.4);
  if (!server().waitForHeld("signup", 1, 5000)) state.SkipWithError("the request did not arrive");
  for (auto _ : state) state.SetIterationTime(b.longestFrame());
  if (!form->isSending()) state.SkipWithError("the answer came before it was released");
  server().release("signup");
  server().reset();
  Application::operationGoHome();
  b.session.advance(1);
}
BENCHMARK(BM_FormFramesAnswerHeld)->UseManualTime()->Iterations(4)->Unit(benchmark::kMicrosecond);

void BM_FormFramesIdle(benchmark::State& state) {
  FormBench& b = formBench();
  b.open();
  for (auto _ : state) state.SetIterationTime(b.longestFrame());
  Application::operationGoHome();
  b.session.advance(1);
}
BENCHMARK(BM_FormFramesIdle)->UseManualTime()->Iterations(4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The client's log lines are still made, only not written out: the terminal is not timed.
  engine::setLogSink([](const std::string&) {});
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_HttpClientRequest", "BM_BareCurlRequest", 1.5},
                                       {"BM_FormFramesAnswerHeld", "BM_FormFramesIdle", 1.5}});
}
