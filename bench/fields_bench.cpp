// The field sample (the field test scene over content/universal/fields-sample.json, opened over
// the home screen as the host opens it) at 2048 x 1536, two ways:
//
// - One idle frame offscreen with SdlRenderer against a bare SDL replay of the same draws: the
//   frame is recorded with a RecordingRenderer and its shapes replayed with SDL alone, as a
//   careful SDL program would draw them (SdlReplay.h). Target <= 1.3.
// - Building its fields again (FieldTestScene::rebuild: every definition read, every field made
//   and laid out) from a cold picture cache, its pictures decoded as the first frame would
//   decode them, against the work no way of building them avoids: parsing the same definitions
//   with cJSON, decoding the pictures the build loads, measuring the texts its labels show with
//   SDL_ttf (fonts open, as the engine keeps them). Target <= 3.
//
// Prints how many pixels the bare replay disagrees with ours on (0 expected), then the ratios.
// LUMARET_BENCH_PNG=<folder> also saves the frame as fields.png there, and the replay as
// fields-bare.png.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <cjson/cJSON.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/PreschoolField.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"

using namespace engine;
using lumaret_bench::recordFrame;
using lumaret_bench::SdlReplay;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kFrame = 1.0 / 60;
const std::string kContent = LUMARET_CONTENT_DIR;
const std::string kSample = kContent + "universal/fields-sample.json";

// --- the application's way -----------------------------------------------------------------------

// The launch as the host makes it (resource root, device profile, search paths, scene store,
// frame size), the home screen, then the field sample pushed over it, running on the director
// with an offscreen SdlRenderer.
struct FieldsSetup : lumaret_bench::OffscreenHome {
  FieldTestScene* layer = nullptr;
  bool ok = false;

  FieldsSetup() {
    if (!start(kContent, "lumaret-fields-bench", kWidth, kHeight)) return;
    Director& director = Director::instance();
    for (int i = 0; i < 60; ++i) frame();
    std::string reason;
    Scene* scene = FieldTestScene::sceneWithFile(kSample, reason);
    if (!scene) return;
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    // Let the entrance and the first fades settle.
    for (int i = 0; i < 120; ++i) frame();
    Scene* running = director.getRunningScene();
    layer = running ? dynamic_cast<FieldTestScene*>(running->getChildByTag(FieldTestScene::kLayerTag)) : nullptr;
    ok = layer && !layer->getFields().empty() && layer->getFields().size() == layer->getFile().definitions.size();
  }
};

const char* const kNoScene = "no field sample: build the content first (the lumaret_content target)";

// --- what building the fields cannot avoid ---------------------------------------------------------

// Every node below `node`, depth-first.
void walk(Node* node, const std::function<void(Node*)>& visit) {
  if (!node) return;
  visit(node);
  for (Node* child : node->getChildren()) walk(child, visit);
}

// The same definitions parsed with cJSON, the picture files the build loads decoded, the
// texts its labels show measured in their fonts at their sizes.
struct UnavoidableWork {
  std::vector<std::string> definitions;
  std::vector<std::string> pictures;  // full paths
  struct Text {
    TTF_Font* font;
    std::string line;
  };
  std::vector<Text> texts;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  bool ok = false;

  explicit UnavoidableWork(FieldsSetup& setup) {
    definitions = setup.layer->getFile().definitions;
    // The pictures a cold build loads, as the picture cache resolves them.
    std::set<std::string> paths;
    TextureCache& cache = TextureCache::instance();
    cache.setResolver([&paths](const std::string& name) {
      std::string path = FileUtils::instance().fullPathForFilename(name);
      if (!path.empty()) paths.insert(path);
      return path;
    });
    cache.removeAll();
    setup.layer->rebuild();
    cache.setResolver(nullptr);
    pictures.assign(paths.begin(), paths.end());
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
    walk(setup.layer->getPage(), [this](Node* n) {
      auto* label = dynamic_cast<Label*>(n);
      if (!label || label->getString().empty()) return;
      const int size = int(std::lround(label->getFontSize()));
      Font* engineFont = FontCache::instance().font(label->getFontName(), size);
      if (!engineFont) return;
      TTF_Font*& font = fonts[{engineFont->path(), engineFont->pixelSize()}];
      if (!font) font = TTF_OpenFont(engineFont->path().c_str(), engineFont->pixelSize());
      if (!font) return;
      const std::string& s = label->getString();
      for (std::size_t start = 0; start <= s.size();) {
        const std::size_t end = std::min(s.find('\n', start), s.size());
        if (end > start) texts.push_back({font, s.substr(start, end - start)});
        start = end + 1;
      }
    });
    ok = !definitions.empty() && !pictures.empty() && !texts.empty();
  }
  ~UnavoidableWork() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
  }
  UnavoidableWork(const UnavoidableWork&) = delete;
  UnavoidableWork& operator=(const UnavoidableWork&) = delete;

  void run() {
    for (const std::string& d : definitions) {
      cJSON* json = cJSON_ParseWithLength(d.data(), d.size());
      benchmark::DoNotOptimize(json);
      cJSON_Delete(json);
    }
    for (const std::string& path : pictures) {
      std::vector<uint8_t> bytes;
      DecodedImage image;
      if (ImageLoader::readFile(path, bytes)) ImageLoader::decode(bytes.data(), bytes.size(), image);
      benchmark::DoNotOptimize(image.rgba.data());
    }
    for (const Text& t : texts) {
      int w = 0, h = 0;
      TTF_SizeUTF8(t.font, t.line.c_str(), &w, &h);
      benchmark::DoNotOptimize(w);
    }
  }
};

// --- the runs ------------------------------------------------------------------------------------

void BM_FieldsFrame(benchmark::State& state) {
  FieldsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  for (auto _ : state) setup.frame();
}

void BM_FieldsBareSdl(benchmark::State& state) {
  FieldsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  SdlReplay bare(recordFrame(), kWidth, kHeight);
  state.counters["calls"] = double(bare.calls().size());
  for (auto _ : state) bare.frame();
}

void BM_FieldsBuild(benchmark::State& state) {
  FieldsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  state.counters["fields"] = double(setup.layer->getFields().size());
  for (auto _ : state) {
    // A cold build: its pictures are read again, as the first time, and decoded as the first
    // frame would decode them (the build itself decodes only what it masks).
    TextureCache::instance().removeAll();
    setup.layer->rebuild();
    TextureCache::instance().decodePending();
    AutoreleasePool::current().drain();
  }
}

void BM_FieldsUnavoidable(benchmark::State& state) {
  FieldsSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoScene);
    return;
  }
  UnavoidableWork work(setup);
  if (!work.ok) {
    state.SkipWithError("the build loaded no pictures or showed no texts");
    return;
  }
  state.counters["pictures"] = double(work.pictures.size());
  state.counters["texts"] = double(work.texts.size());
  for (auto _ : state) work.run();
}

BENCHMARK(BM_FieldsFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FieldsBareSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FieldsBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FieldsUnavoidable)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the frame holds, and how many pixels the bare replay disagrees with ours on: none, when
// the baseline draws the same picture.
void compareOutputs() {
  FieldsSetup setup;
  if (!setup.ok) {
    std::printf("%s\n", kNoScene);
    return;
  }
  lumaret_bench::compareWithReplay(*setup.renderer, kWidth, kHeight,
                                   "fields frame (" + std::to_string(setup.layer->getFields().size()) + " fields)",
                                   "fields");
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_FieldsFrame", "BM_FieldsBareSdl", 1.3},
                                       {"BM_FieldsBuild", "BM_FieldsUnavoidable", 3.0}});
}
