// The island map (pushed over the home screen, as its command opens it) at 2048 x 1536: a frame
// (the discs turning and bobbing, so every frame moves them), offscreen with SdlRenderer,
// against a bare SDL replay of the same draws: a frame recorded with a RecordingRenderer and its
// shapes replayed with SDL alone, as a careful SDL program would draw them (SdlReplay.h).
// Target <= 1.3.
//
// Prints how many pixels the bare replay disagrees with ours on (0 expected), then the ratio.
// LUMARET_BENCH_PNG=<folder> also saves the frame as islands-map.png there, and the replay as
// islands-map-bare.png.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "SdlReplay.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/course/FoliaIsland.h"
#include "source/course/FoliaIslandsPreview.h"
#include "source/shell/Application.h"

using namespace engine;
using lumaret_bench::recordFrame;
using lumaret_bench::SdlReplay;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
const std::string kContent = LUMARET_CONTENT_DIR;
const char* const kNoMap = "no island map: build the content first (the lumaret_content target)";

// The launch as the host makes it, the home screen, then the map pushed over it.
struct MapSetup : lumaret_bench::OffscreenHome {
  FoliaIslandsPreview* map = nullptr;
  bool ok = false;

  MapSetup() {
    if (!start(kContent, "lumaret-islands-bench", kWidth, kHeight)) return;
    for (int i = 0; i < 60; ++i) frame();
    Scene* scene = FoliaIslandsPreview::scene();
    if (!scene) return;
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    // A few seconds in: the discs have turned and the holders bobbed away from their places.
    for (int i = 0; i < 180; ++i) frame();
    Scene* running = Director::instance().getRunningScene();
    map = running ? dynamic_cast<FoliaIslandsPreview*>(running->getChildByTag(FoliaIslandsPreview::kLayerTag))
                  : nullptr;
    ok = map;
    for (int n = 1; ok && n <= FoliaIslandsPreview::kIslandCount; ++n) {
      FoliaIsland* island = map->getIsland(n);
      ok = island && island->getDisc() && !island->getDisc()->getContentSize().isZero();
    }
  }
};

void BM_IslandsMapFrame(benchmark::State& state) {
  MapSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoMap);
    return;
  }
  for (auto _ : state) setup.frame();
}

void BM_IslandsBareSdl(benchmark::State& state) {
  MapSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoMap);
    return;
  }
  SdlReplay bare(recordFrame(), kWidth, kHeight);
  state.counters["calls"] = double(bare.calls().size());
  for (auto _ : state) bare.frame();
}

BENCHMARK(BM_IslandsMapFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IslandsBareSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the frame holds, and how many pixels the bare replay disagrees with ours on: none, when
// the baseline draws the same picture.
void compareOutputs() {
  MapSetup setup;
  if (!setup.ok) {
    std::printf("%s\n", kNoMap);
    return;
  }
  lumaret_bench::compareWithReplay(*setup.renderer, kWidth, kHeight, "island map frame", "islands-map");
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv, {}, [](const lumaret_bench::RatioReporter& r) {
    const double map = r.time("BM_IslandsMapFrame"), bare = r.time("BM_IslandsBareSdl");
    if (map > 0 && bare > 0) lumaret_bench::printNamedRatio("map/bare", map / bare, 1.3);
  });
}
