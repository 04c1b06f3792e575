// The information page ("info", over the home screen, the recording bridge as the platform),
// two ways:
//
// - "GoToInfo" until the web view has its address (the press, the frame that enters the page,
//   which builds it and asks for the view), then home again, against building the same nodes by
//   hand in a plain layer pushed over home (the background, the back, sign-up and parents
//   buttons), computing the same rectangle and address and making the same bridge calls, then
//   home again. Target <= 1.5.
// - One idle frame of the page offscreen at 2048 x 1536 with SdlRenderer, against a bare SDL
//   replay of the same frame's draws (SdlReplay.h). Target <= 1.3.
//
// Prints how many pixels the bare replay disagrees with ours on (0 expected), then the ratios.
// LUMARET_BENCH_PNG=<folder> also saves the frame as info.png there, and the replay as
// info-bare.png.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "SdlReplay.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/shell/Application.h"
#include "source/signup/InfoPage.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;
using lumaret_bench::recordFrame;
using lumaret_bench::SdlReplay;

namespace {

const std::string kContent = LUMARET_CONTENT_DIR;
const char* const kNoPage = "no information page: build the content first (the lumaret_content target)";

// The launch at `width` x `height`, the home screen a second, the recording bridge installed.
struct InfoSetup : lumaret_bench::OffscreenHome {
  RecordingPlatformBridge bridge;
  bool ok = false;

  InfoSetup(int width, int height) {
    PlatformBridge::setShared(&bridge);
    if (!start(kContent, "lumaret-info-bench", width, height)) return;
    for (int i = 0; i < 60; ++i) frame();
    ok = true;
  }
  ~InfoSetup() {
    Director::reset();
    PlatformBridge::setShared(nullptr);
  }
  static PreschoolInfoCat* page() {
    Scene* running = Director::instance().getRunningScene();
    return running ? dynamic_cast<PreschoolInfoCat*>(running->getChildByTag(PreschoolInfoCat::kLayerTag)) : nullptr;
  }
  // Home again, the stack down to the home screen.
  void home() {
    Application::operationGoHome();
    frame();
    bridge.clearCalls();
  }
};

void BM_GoToInfo(benchmark::State& state) {
  InfoSetup setup(1024, 768);
  if (!setup.ok) {
    state.SkipWithError(kNoPage);
    return;
  }
  for (auto _ : state) {
    Application::runCommand("GoToInfo", nullptr);
    setup.frame();
    if (setup.bridge.webViewUrl().empty()) {
      state.SkipWithError("the page showed no web view");
      return;
    }
    setup.home();
  }
}

void BM_InfoByHand(benchmark::State& state) {
  InfoSetup setup(1024, 768);
  if (!setup.ok) {
    state.SkipWithError(kNoPage);
    return;
  }
  for (auto _ : state) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer, 0, PreschoolInfoCat::kLayerTag);
    layer->addChild(KivoSpriteNode::create(layer, "main:bg", "bg.jpg", true), 0);
    for (const char* element : {"moreform", "parents"})
      layer->addChild(KivoButton::create(layer, "main:menubutton", element), 1);
    layer->addChild(KivoButton::create(layer, "navigation:back", "back"), 1);
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    setup.frame();
    const Size frame = Director::instance().getFrameSize();
    const signup::WebViewRect r = signup::webViewRect(true, "info", frame.width, frame.height);
    const std::string writable = FileUtils::instance().getWritablePath();
    PlatformBridge& bridge = PlatformBridge::shared();
    bridge.removeWebView();
    bridge.showWebView(float(r.x), float(r.y), float(r.width), float(r.height));
    bridge.updateWebViewUrl(signup::infoPageAddress("info", writable, writable));
    setup.home();
  }
}

// The page idle at 2048 x 1536: its web view shown, every button settled.
bool openIdle(InfoSetup& setup) {
  Application::runCommand("GoToInfo", nullptr);
  for (int i = 0; i < 120; ++i) setup.frame();
  return InfoSetup::page() != nullptr && setup.bridge.isWebViewShown();
}

void BM_InfoIdleFrame(benchmark::State& state) {
  InfoSetup setup(2048, 1536);
  if (!setup.ok || !openIdle(setup)) {
    state.SkipWithError(kNoPage);
    return;
  }
  for (auto _ : state) setup.frame();
}

void BM_InfoBareSdl(benchmark::State& state) {
  InfoSetup setup(2048, 1536);
  if (!setup.ok || !openIdle(setup)) {
    state.SkipWithError(kNoPage);
    return;
  }
  SdlReplay bare(recordFrame(), 2048, 1536);
  state.counters["calls"] = double(bare.calls().size());
  for (auto _ : state) bare.frame();
}

BENCHMARK(BM_GoToInfo)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_InfoByHand)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_InfoIdleFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InfoBareSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void compareOutputs() {
  InfoSetup setup(2048, 1536);
  if (!setup.ok || !openIdle(setup)) {
    std::printf("%s\n", kNoPage);
    return;
  }
  lumaret_bench::compareWithReplay(*setup.renderer, 2048, 2048 * 3 / 4, "info idle frame", "info");
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_GoToInfo", "BM_InfoByHand", 1.5}, {"BM_InfoIdleFrame", "BM_InfoBareSdl", 1.3}});
}
