// One idle frame of the home scene (Home::scene() from the shipped content) drawn offscreen at
// 2048 x 1536 with SdlRenderer, against a bare SDL program that draws the same textures at the
// same places on the same kind of renderer in the same run.
//
// The bare side is made from the frame itself: the scene is drawn once into a RecordingRenderer,
// and its shapes are replayed with SDL directly (SDL_RenderCopy for upright quads,
// SDL_RenderFillRect for plain ones, SDL_RenderGeometry for the rest) into a software renderer
// of the engine's pixel format, as a careful SDL program would draw them: nothing for shapes
// that change no pixel (fully transparent, outside the screen or clip), no blending where
// nothing shows through, the background colour as the clear. Whatever nodes the home screen
// gains are picked up, since both sides come from Home::scene(). A naive replay (every shape,
// blended, RGBA32) is timed too, for comparison.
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

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kFrame = 1.0 / 60;
const std::string kContent = LUMARET_CONTENT_DIR;

// --- the application's way -----------------------------------------------------------------------

// The home scene as the launch makes it (resource root, device profile, search paths, scene
// store, frame size), running on the director with an offscreen SdlRenderer.
struct HomeSetup {
  std::string data;
  ManualClock clock{1700000000};
  std::unique_ptr<SdlRenderer> renderer;
  bool ok = false;

  HomeSetup() {
    setLogSink([](const std::string&) {});
    char tmpl[] = "/tmp/lumaret-home-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    data = tmpl;
    Director::reset();
    FileUtils::reset();
    FileUtils::instance().setResourceRoot(kContent);
    FileUtils::instance().setWritablePath(data);
    UserDefault::reset();
    TextureCache::instance().removeAll();
    Device::reset();
    Device::setDPI(160);
    Application::resetState();
    KivoDesigner::reset();
    Home::resetState();
    Clock::setCurrent(&clock);

    Director& director = Director::instance();
    const Size size(kWidth, kHeight);
    director.setFrameSize(size);
    director.markHasView();
    Application::classifyDevice(size, Device::getDPI());
    Application::applySearchPaths();
    director.setContentScaleFactor(1);
    KivoDesigner::create(size, Application::designSize, Application::designPositioningSize);
    renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    if (!renderer) return;
    director.setRenderer(renderer.get());
    director.runWithScene(Home::scene());
    director.drawScene();
    // Let whatever the screen starts with (entrance actions, the first refreshes) settle.
    for (int i = 0; i < 120; ++i) frame();
    Scene* running = director.getRunningScene();
    Home* home = running ? dynamic_cast<Home*>(running->getChildByTag(Home::kTag)) : nullptr;
    ok = home && home->hasScreen();
  }
  // One idle frame: the clock moves on by a frame, then actions, callbacks and drawing.
  void frame() {
    clock.advance(kFrame);
    Director::instance().mainLoop(float(kFrame));
  }
  ~HomeSetup() {
    Director::reset();
    TextureCache::instance().removeAll();
    KivoDesigner::reset();
    Home::resetState();
    UserDefault::reset();
    Application::resetState();
    FileUtils::reset();
    AutoreleasePool::current().drain();
    renderer.reset();
    Clock::setCurrent(nullptr);
    setLogSink(nullptr);
    if (!data.empty()) std::system(("rm -rf '" + data + "'").c_str());
  }
};

// --- bare SDL ------------------------------------------------------------------------------------

// SDL's software rasteriser truncates; the engine rounds to whole pixels first, and so does this.
int px(float v) { return int(std::floor(v + 0.5f)); }

struct BareCall {
  enum Kind { Copy, Fill, Geometry } kind = Copy;
  SDL_Texture* texture = nullptr;
  SDL_Rect src{}, dst{};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices;
  bool clipped = false;
  SDL_Rect clip{};
};

// How the bare side draws.
enum class Style {
  // What a careful SDL program does for this picture: the renderer's own pixel format; no call
  // for what changes no pixel; blending only where something shows through; the background
  // colour as the clear when the first shape is an opaque full-screen fill. The baseline.
  Careful,
  // Every recorded shape, blended, in RGBA32 on a cleared target: how the engine drew before
  // it left out the work that changes no pixel. Printed for comparison only.
  Naive,
};

// The recorded frame replayed with SDL alone. Textures are uploaded once, as any SDL program
// would do with pictures that do not change.
struct BareSetup {
  Style style;
  Uint32 format;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::map<const Texture*, SDL_Texture*> textures;
  std::vector<BareCall> calls;
  int skipped = 0;
  SDL_Color clear{0, 0, 0, 255};
  bool backgroundAsClear = false;

  BareSetup(const std::vector<RecordingRenderer::DrawCall>& recorded, Style style_)
      : style(style_),
        format(style_ == Style::Careful ? SdlRenderer::sdlPixelFormat() : Uint32(SDL_PIXELFORMAT_RGBA32)) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
    renderer = SDL_CreateSoftwareRenderer(surface);
    for (const RecordingRenderer::DrawCall& call : recorded) addCall(call);
    // Clearing to the background's colour is the same as filling the screen with it.
    if (style == Style::Careful && !calls.empty()) {
      const BareCall& first = calls.front();
      if (first.kind == BareCall::Fill && first.blend == SDL_BLENDMODE_NONE && !first.clipped &&
          first.dst.x <= 0 && first.dst.y <= 0 && first.dst.x + first.dst.w >= kWidth &&
          first.dst.y + first.dst.h >= kHeight) {
        clear = first.color;
        backgroundAsClear = true;
        calls.erase(calls.begin());
      }
    }
  }
  ~BareSetup() {
    for (auto& [key, texture] : textures) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }

  SDL_Texture* textureFor(const Texture* t) {
    auto it = textures.find(t);
    if (it != textures.end()) return it->second;
    SDL_Texture* s =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    std::vector<uint32_t> converted(size_t(t->width()) * size_t(t->height()));
    SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, t->pixels().data(),
                      t->width() * 4, format, converted.data(), t->width() * 4);
    SDL_UpdateTexture(s, nullptr, converted.data(), t->width() * 4);
    SDL_SetTextureScaleMode(s, SDL_ScaleModeLinear);
    textures[t] = s;
    return s;
  }

  void addCall(const RecordingRenderer::DrawCall& call) {
    // The clip in SDL's top-left space, as the engine computes it.
    SDL_Rect clip{0, 0, kWidth, kHeight};
    if (call.scissor) {
      const Rect& r = *call.scissor;
      int x0 = std::max(0, px(r.minX())), x1 = std::min(kWidth, px(r.maxX()));
      int y0 = std::max(0, px(kHeight - r.maxY())), y1 = std::min(kHeight, px(kHeight - r.minY()));
      if (x1 <= x0 || y1 <= y0) {
        ++skipped;
        return;
      }
      clip = {x0, y0, x1 - x0, y1 - y0};
    }
    const std::vector<Vertex>& v = call.vertices;
    const SDL_BlendMode blend =
        call.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    for (std::size_t i = 0; i + 2 < v.size();) {
      const bool quad = i + 6 <= v.size();
      const std::size_t n = quad ? 6 : 3;
      addShape(call.texture, &v[i], n, blend, call.scissor.has_value(), clip);
      i += n;
    }
  }

  void addShape(const Texture* texture, const Vertex* v, std::size_t n, SDL_BlendMode blend,
                bool clipped, const SDL_Rect& clip) {
    BareCall c;
    c.blend = blend;
    c.clipped = clipped;
    c.clip = clip;
    bool transparent = true;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (std::size_t k = 0; k < n; ++k) {
      transparent = transparent && v[k].color.a == 0;
      const float x = float(px(v[k].position.x)), y = float(px(kHeight - v[k].position.y));
      x0 = std::min(x0, x); x1 = std::max(x1, x);
      y0 = std::min(y0, y); y1 = std::max(y1, y);
    }
    // Nothing of it lands on the screen.
    if (style == Style::Careful && (transparent || x1 <= float(clip.x) || y1 <= float(clip.y) ||
        x0 >= float(clip.x + clip.w) || y0 >= float(clip.y + clip.h) || x1 <= x0 || y1 <= y0)) {
      ++skipped;
      return;
    }
    const Color4B col = v[0].color;
    c.color = {col.r, col.g, col.b, col.a};
    // drawQuad's order: bl, br, tl, tl, br, tr. Upright when bl/tl share x and bl/br share y.
    const bool upright = n == 6 && px(v[0].position.x) == px(v[2].position.x) &&
                         px(v[0].position.y) == px(v[1].position.y) &&
                         px(v[5].position.x) == px(v[1].position.x) &&
                         px(v[5].position.y) == px(v[2].position.y);
    bool sameColor = true, opaque = blend == SDL_BLENDMODE_BLEND;
    for (std::size_t k = 0; k < n; ++k) {
      sameColor = sameColor && v[k].color == col;
      opaque = opaque && v[k].color.a == 255;
    }
    if (texture && opaque) {
      for (std::size_t i = 3; i < texture->pixels().size() && opaque; i += 4)
        opaque = texture->pixels()[i] == 255;
    }
    if (style == Style::Careful && opaque) c.blend = SDL_BLENDMODE_NONE;
    if (upright && sameColor) {
      c.dst = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
      if (!texture) {
        c.kind = BareCall::Fill;
        calls.push_back(c);
        return;
      }
      c.kind = BareCall::Copy;
      c.texture = textureFor(texture);
      const float tw = float(texture->width()), th = float(texture->height());
      // bl carries (uMin or uMax, vMax or vMin): the corner tells the flip.
      const float u0 = std::min(v[0].u, v[5].u), u1 = std::max(v[0].u, v[5].u);
      const float w0 = std::min(v[0].v, v[5].v), w1 = std::max(v[0].v, v[5].v);
      c.src = {px(u0 * tw), px(w0 * th), px(u1 * tw) - px(u0 * tw), px(w1 * th) - px(w0 * th)};
      const bool left = v[0].position.x < v[1].position.x;  // bl left of br on screen
      const bool below = v[0].position.y < v[2].position.y;
      int flip = SDL_FLIP_NONE;
      if ((v[0].u > v[1].u) == left) flip |= SDL_FLIP_HORIZONTAL;
      if ((v[0].v < v[2].v) == below) flip |= SDL_FLIP_VERTICAL;
      c.flip = SDL_RendererFlip(flip);
      if (c.src.w > 0 && c.src.h > 0) calls.push_back(c);
      return;
    }
    c.kind = BareCall::Geometry;
    c.texture = texture ? textureFor(texture) : nullptr;
    for (std::size_t k = 0; k < n; ++k) {
      SDL_Vertex s;
      s.position = {float(px(v[k].position.x)), float(px(kHeight - v[k].position.y))};
      s.color = {v[k].color.r, v[k].color.g, v[k].color.b, v[k].color.a};
      s.tex_coord = {std::clamp(v[k].u, 0.0f, 1.0f), std::clamp(v[k].v, 0.0f, 1.0f)};
      c.vertices.push_back(s);
    }
    calls.push_back(c);
  }

  void frame() {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer);
    bool clipOn = false;
    for (const BareCall& c : calls) {
      if (c.clipped) {
        SDL_RenderSetClipRect(renderer, &c.clip);
        clipOn = true;
      } else if (clipOn) {
        SDL_RenderSetClipRect(renderer, nullptr);
        clipOn = false;
      }
      switch (c.kind) {
        case BareCall::Fill:
          SDL_SetRenderDrawBlendMode(renderer, c.blend);
          SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
          SDL_RenderFillRect(renderer, &c.dst);
          break;
        case BareCall::Copy:
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(c.texture, c.color.a);
          if (c.flip == SDL_FLIP_NONE)
            SDL_RenderCopy(renderer, c.texture, &c.src, &c.dst);
          else
            SDL_RenderCopyEx(renderer, c.texture, &c.src, &c.dst, 0, nullptr, c.flip);
          break;
        case BareCall::Geometry:
          if (c.texture) SDL_SetTextureBlendMode(c.texture, c.blend);
          else SDL_SetRenderDrawBlendMode(renderer, c.blend);
          SDL_RenderGeometry(renderer, c.texture, c.vertices.data(), int(c.vertices.size()),
                             nullptr, 0);
          break;
      }
    }
    SDL_RenderFlush(renderer);
  }
};

// The frame the home scene draws now, as draw calls.
std::vector<RecordingRenderer::DrawCall> recordHome() {
  RecordingRenderer recording;
  Director::instance().drawTo(recording);
  return recording.calls();
}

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
  BareSetup bare(recordHome(), Style(state.range(0)));
  state.counters["calls"] = double(bare.calls.size());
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

// Pixels of `a` and `b` (RGBA, same size) that differ at all, and the largest difference.
std::pair<long, int> difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long pixels = 0;
  int largest = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int d = 0;
    for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
    pixels += d > 0;
    largest = std::max(largest, d);
  }
  return {pixels, largest};
}

// What the frame holds, and how many pixels each bare side disagrees with ours on: none, when
// the baseline draws the same picture and the engine's shortcuts change nothing.
void compareOutputs() {
  HomeSetup home;
  if (!home.ok) {
    std::printf("no home screen: build the content first (the lumaret_content target)\n");
    return;
  }
  std::vector<RecordingRenderer::DrawCall> recorded = recordHome();
  std::size_t vertices = 0;
  for (const auto& c : recorded) vertices += c.vertices.size();
  Director::instance().drawTo(*home.renderer);
  const std::vector<uint8_t> ours = home.renderer->readPixels();
  for (Style style : {Style::Careful, Style::Naive}) {
    BareSetup bare(recorded, style);
    bare.frame();
    std::vector<uint8_t> theirs(ours.size());
    SDL_RenderReadPixels(bare.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), kWidth * 4);
    const auto [pixels, largest] = difference(ours, theirs);
    const bool careful = style == Style::Careful;
    if (careful)
      std::printf("home frame: %zu draw calls (%zu vertices); the bare side replays %zu shapes%s "
                  "and leaves out %d that change no pixel\n",
                  recorded.size(), vertices, bare.calls.size(),
                  bare.backgroundAsClear ? " (the background as the clear)" : "", bare.skipped);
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
