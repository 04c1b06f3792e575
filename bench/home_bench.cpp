// One idle frame of the home scene (Home::scene() from the shipped content) drawn offscreen at
// 2048 x 1536 with SdlRenderer, against a bare SDL program that draws the same textures at the
// same places on the same kind of renderer in the same run.
//
// The bare side is made from the frame itself: the scene is drawn once into a RecordingRenderer,
// and its shapes are replayed with SDL directly, as a careful SDL program would draw them
// (SdlReplay.h). Whatever nodes the home screen gains are picked up, since both sides come from
// Home::scene(). A naive replay (every shape, blended, RGBA32) is timed too, for comparison.
//
// Prints how many pixels each bare side disagrees with ours on (0 expected), then
// "ratio home/bare = X (target <= 1.30)" and "home idle frame = X ms (target <= 4)".
// LUMARET_BENCH_PNG=<folder> also saves the frame as home.png there.

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "SdlReplay.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"

using namespace engine;
using lumaret_bench::SdlReplay;
using Style = lumaret_bench::SdlReplay::Style;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kFrame = 1.0 / 60;
const std::string kContent = LUMARET_CONTENT_DIR;

// --- the application's way -----------------------------------------------------------------------

// The home scene as the launch makes it (resource root, device profile, search paths, scene
// store, frame size), running on the director with an offscreen SdlRenderer.
struct HomeSetup : lumaret_bench::OffscreenHome {
  bool ok = false;

  HomeSetup() {
    if (!start(kContent, "lumaret-home-bench", kWidth, kHeight)) return;
    Director& director = Director::instance();
    // Let whatever the screen starts with (entrance actions, the first refreshes) settle.
    for (int i = 0; i < 120; ++i) frame();
    Scene* running = director.getRunningScene();
    Home* home = running ? dynamic_cast<Home*>(running->getChildByTag(Home::kTag)) : nullptr;
    ok = home && home->hasScreen();
  }
};

// --- the runs ------------------------------------------------------------------------------------

void BM_HomeIdleFrame(benchmark::State& state) {
  HomeSetup home;
  if (!home.ok) {
    state.SkipWithError("no home screen: build the content first (the lumaret_content target)");
    return;
  }
  for (auto _ : state) home.frame();
}

void BM_HomeDrawOnly(benchmark::State& state) {
  HomeSetup home;
  if (!home.ok) {
    state.SkipWithError("no home screen: build the content first (the lumaret_content target)");
    return;
  }
  for (auto _ : state) Director::instance().drawTo(*home.renderer);
}

void BM_BareSdl(benchmark::State& state) {
  HomeSetup home;
  if (!home.ok) {
    state.SkipWithError("no home screen: build the content first (the lumaret_content target)");
    return;
  }
  SdlReplay bare(lumaret_bench::recordFrame(), kWidth, kHeight, Style(state.range(0)));
  state.counters["calls"] = double(bare.calls().size());
  for (auto _ : state) bare.frame();
}

BENCHMARK(BM_BareSdl)->Arg(int(Style::Careful))->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareSdl)
    ->Name("BM_BareSdlNaive")
    ->Arg(int(Style::Naive))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_HomeIdleFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HomeDrawOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's time per frame (ms) under its name without arguments.
class FrameReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
        const std::string name = r.benchmark_name();
        ms[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    auto it = ms.find(name);
    return it == ms.end() ? 0 : it->second;
  }
};

// What the frame holds, and how many pixels each bare side disagrees with ours on: none, when
// the baseline draws the same picture and the engine's shortcuts change nothing.
void compareOutputs() {
  HomeSetup home;
  if (!home.ok) {
    std::printf("no home screen: build the content first (the lumaret_content target)\n");
    return;
  }
  std::vector<RecordingRenderer::DrawCall> recorded = lumaret_bench::recordFrame();
  std::size_t vertices = 0;
  for (const auto& c : recorded) vertices += c.vertices.size();
  Director::instance().drawTo(*home.renderer);
  const std::vector<uint8_t> ours = home.renderer->readPixels();
  for (Style style : {Style::Careful, Style::Naive}) {
    SdlReplay bare(recorded, kWidth, kHeight, style);
    bare.frame();
    const std::vector<uint8_t> theirs = bare.readPixels();
    const auto [pixels, largest] = lumaret_bench::difference(ours, theirs);
    const bool careful = style == Style::Careful;
    if (careful)
      std::printf("home frame: %zu draw calls (%zu vertices); the bare side replays %zu shapes%s "
                  "and leaves out %d that change no pixel\n",
                  recorded.size(), vertices, bare.calls().size(),
                  bare.backgroundAsClear() ? " (the background as the clear)" : "", bare.skipped());
    std::printf("pixels differing from bare SDL%s: %ld of %d (largest difference %d)\n",
                careful ? "" : " (naive)", pixels, kWidth * kHeight, largest);
  }
  if (const char* dir = std::getenv("LUMARET_BENCH_PNG")) {
    home.renderer->savePng(std::string(dir) + "/home.png");
    std::printf("frame saved as %s/home.png\n", dir);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  compareOutputs();
  FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double home = reporter.time("BM_HomeIdleFrame");
  const double draw = reporter.time("BM_HomeDrawOnly");
  const double bare = reporter.time("BM_BareSdl");
  const double naive = reporter.time("BM_BareSdlNaive");
  if (home > 0 && bare > 0) {
    lumaret_bench::printRatio("home", "bare", home / bare, 1.3);
    if (draw > 0) std::printf("drawing alone takes %.2f times the bare SDL frame\n", draw / bare);
  }
  if (home > 0)
    std::printf("home idle frame = %.2f ms (target <= 4)%s; bare SDL %.2f ms, naive bare SDL %.2f ms\n",
                home, home <= 4 ? "" : "  ABOVE TARGET", bare, naive);
  return 0;
}
