// The question companions (the companions test scene over content/universal/companions-sample.json,
// opened over the home screen as the host opens it) at 2048 x 1536, two ways:
//
// - A frame while the picture box zooms (each frame moves it; when a zoom ends the next one
//   starts the other way, so every frame is mid-animation), offscreen with SdlRenderer, against
//   a bare SDL replay of a mid-zoom frame's draws: the frame is recorded with a
//   RecordingRenderer and its shapes replayed with SDL alone, as a careful SDL program would
//   draw them (SdlReplay.h). Target <= 1.3.
// - The explanation panel's setText of a French explanation of 3,000 characters against
//   measuring the same text with engine/text alone (Label::measureText in the label's font, at
//   its size, wrapped at its width: the layout the label needs and no way of showing the text
//   avoids). Target <= 1.5. Both sides alternate two texts that differ in their last character,
//   so that neither meets the text it already holds.
//
// Prints how many pixels the bare replay disagrees with ours on (0 expected), then the ratios.
// LUMARET_BENCH_PNG=<folder> also saves the mid-zoom frame as companions-zoom.png there, and the
// replay as companions-zoom-bare.png.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;
using lumaret_bench::recordFrame;
using lumaret_bench::SdlReplay;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kFrame = 1.0 / 60;
// Frames of one zoom, and how far into one the recorded frame is.
const int kZoomFrames = int(FoliaImageBox::kZoomSeconds / kFrame + 0.5);
const int kMidZoomFrames = kZoomFrames / 2;
constexpr std::size_t kExplanationCharacters = 3000;
const std::string kContent = LUMARET_CONTENT_DIR;
const std::string kSample = kContent + "universal/companions-sample.json";
const char* const kNoScene = "no companions sample: build the content first (the lumaret_content target)";

// The launch as the host makes it (resource root, device profile, search paths, scene store,
// frame size), the home screen, then the companions sample pushed over it, running on the
// director with an offscreen SdlRenderer.
struct CompanionsSetup : lumaret_bench::OffscreenHome {
  CompanionsTestScene* layer = nullptr;
  int zoomFramesLeft = 0;
  bool ok = false;

  CompanionsSetup() {
    if (!start(kContent, "lumaret-companions-bench", kWidth, kHeight)) return;
    Director& director = Director::instance();
    for (int i = 0; i < 60; ++i) frame();
    std::string reason;
    Scene* scene = CompanionsTestScene::sceneWithFile(kSample, reason);
    if (!scene) return;
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    // Let the entrance and the companion's first mood settle.
    for (int i = 0; i < 120; ++i) frame();
    Scene* running = director.getRunningScene();
    layer = running ? dynamic_cast<CompanionsTestScene*>(running->getChildByTag(CompanionsTestScene::kLayerTag))
                    : nullptr;
    ok = layer && layer->getImageBox() && layer->getImageBox()->getPicture() &&
         !layer->getImageBox()->getPicture()->getContentSize().isZero();
  }
  // Starts a zoom the other way, as the box's buttons do.
  void toggleZoom() {
    FoliaImageBox* box = layer->getImageBox();
    box->touchFinished(box->isZoomed() ? "zoomout" : "zoomin", nullptr, nullptr);
    zoomFramesLeft = kZoomFrames;
  }
  // A frame of a zoom; one ending starts the next.
  void zoomFrame() {
    if (zoomFramesLeft <= 0) toggleZoom();
    frame();
    --zoomFramesLeft;
  }
  // Half-way through zooming in.
  void toMidZoom() {
    toggleZoom();
    for (int i = 0; i < kMidZoomFrames; ++i) zoomFrame();
  }
};

// `count` characters (code points, not bytes) of French prose, ending in `last`.
std::string frenchExplanation(std::size_t count, char last) {
  static const std::string kProse =
      "Au potager, les carottes, les radis et les pommes de terre poussent sous la terre : on n'en voit "
      "que les feuilles. Le jardinier les arrose quand il fait chaud, et le soleil les aide à grandir. "
      "Pour les récolter, on tire doucement sur les feuilles, ou l'on creuse avec une petite pelle. "
      "Les épinards et les laitues, eux, poussent à l'air libre ; il faut les cueillir avant l'été. ";
  std::string text;
  std::size_t characters = 0;
  for (std::size_t i = 0; characters + 1 < count; i = (i + 1) % kProse.size()) {
    text += kProse[i];
    // A byte that does not continue a character starts one.
    if ((static_cast<unsigned char>(kProse[i]) & 0xC0) != 0x80) ++characters;
    // Never cut a character in two: finish its continuation bytes.
    while (characters + 1 >= count && i + 1 < kProse.size() &&
           (static_cast<unsigned char>(kProse[i + 1]) & 0xC0) == 0x80)
      text += kProse[++i];
  }
  return text + last;
}

struct Explanations {
  std::string texts[2] = {frenchExplanation(kExplanationCharacters, '.'), frenchExplanation(kExplanationCharacters, '!')};
};

// --- the runs ------------------------------------------------------------------------------------

void BM_CompanionsZoomFrame(benchmark::State& state) {
  CompanionsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  setup.toMidZoom();
  for (auto _ : state) setup.zoomFrame();
}

void BM_CompanionsBareSdl(benchmark::State& state) {
  CompanionsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  setup.toMidZoom();
  SdlReplay bare(recordFrame(), kWidth, kHeight);
  state.counters["calls"] = double(bare.calls().size());
  for (auto _ : state) bare.frame();
}

void BM_ExplanationSetText(benchmark::State& state) {
  CompanionsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  const Explanations e;
  FoliaExplanation* panel = setup.layer->getPanel();
  std::size_t i = 0;
  for (auto _ : state) panel->setText(e.texts[i++ & 1], CompanionsTestScene::kTextMode);
  state.counters["lines"] = double(panel->getTextLabel()->textLabel()->getLines().size());
}

void BM_ExplanationMeasure(benchmark::State& state) {
  CompanionsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  const Explanations e;
  // The label as setText leaves it: its font, its size, the width it wraps at.
  FoliaExplanation* panel = setup.layer->getPanel();
  panel->setText(e.texts[0], CompanionsTestScene::kTextMode);
  const Label* label = panel->getTextLabel()->textLabel();
  const std::string font = label->getFontName();
  const float size = label->getFontSize(), width = label->getDimensions().width;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Label::measureText(e.texts[i++ & 1], font, size, width));
}

BENCHMARK(BM_CompanionsZoomFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CompanionsBareSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExplanationSetText)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ExplanationMeasure)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// What the mid-zoom frame holds, and how many pixels the bare replay disagrees with ours on:
// none, when the baseline draws the same picture.
void compareOutputs() {
  CompanionsSetup setup;
  if (!setup.ok) {
    std::printf("%s\n", kNoScene);
    return;
  }
  setup.toMidZoom();
  const float scale = setup.layer->getImageBox()->getPicture()->getScaleX();
  char what[128];
  std::snprintf(what, sizeof what, "companions mid-zoom frame (picture at scale %.3f, %d of %d frames in)",
                double(scale), kMidZoomFrames, kZoomFrames);
  lumaret_bench::compareWithReplay(*setup.renderer, kWidth, kHeight, what, "companions-zoom");
  const Explanations e;
  std::printf("explanation: %zu bytes for %zu characters\n", e.texts[0].size(), kExplanationCharacters);
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_CompanionsZoomFrame", "BM_CompanionsBareSdl", 1.3},
                                       {"BM_ExplanationSetText", "BM_ExplanationMeasure", 1.5}});
}
