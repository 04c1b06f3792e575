// The field sample (the field test scene over content/universal/fields-sample.json, opened over
// the home screen as the host opens it) at 2048 x 1536, two ways:
//
// - One idle frame offscreen with SdlRenderer against a bare SDL replay of the same draws, made
//   as home_bench.cpp makes its own: the frame is recorded with a RecordingRenderer and its
//   shapes replayed with SDL alone (SDL_RenderCopy for upright quads, a repeated picture copied
//   side by side into a strip once and the strip copied per repeat; SDL_RenderFillRect for
//   plain ones; SDL_RenderGeometry for the rest) into a software renderer of the engine's pixel
//   format, as a careful SDL program would: nothing for shapes that change no pixel, no
//   blending where nothing shows through, the background colour as the clear. Target <= 1.3.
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

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kFrame = 1.0 / 60;
const std::string kContent = LUMARET_CONTENT_DIR;
const std::string kSample = kContent + "universal/fields-sample.json";

// --- the application's way -----------------------------------------------------------------------

// The launch as the host makes it (resource root, device profile, search paths, scene store,
// frame size), the home screen, then the field sample pushed over it, running on the director
// with an offscreen SdlRenderer.
struct FieldsSetup {
  std::string data;
  ManualClock clock{1700000000};
  std::unique_ptr<SdlRenderer> renderer;
  FieldTestScene* layer = nullptr;
  bool ok = false;

  FieldsSetup() {
    setLogSink([](const std::string&) {});
    char tmpl[] = "/tmp/lumaret-fields-bench-XXXXXX";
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
  // One idle frame: the clock moves on by a frame, then actions, callbacks and drawing.
  void frame() {
    clock.advance(kFrame);
    Director::instance().mainLoop(float(kFrame));
  }
  ~FieldsSetup() {
    Director::reset();
    TextureCache::instance().setResolver(nullptr);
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

const char* const kNoScene = "no field sample: build the content first (the lumaret_content target)";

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

// The recorded frame replayed with SDL alone, as a careful SDL program draws it: the renderer's
// own pixel format; no call for what changes no pixel; blending only where something shows
// through; the background colour as the clear when the first shape is an opaque full-screen
// fill. Textures are uploaded once, as any SDL program would do with pictures that do not change.
struct BareSetup {
  Uint32 format = SdlRenderer::sdlPixelFormat();
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::map<const Texture*, SDL_Texture*> textures;
  std::vector<BareCall> calls;
  int skipped = 0;
  SDL_Color clear{0, 0, 0, 255};
  bool backgroundAsClear = false;

  explicit BareSetup(const std::vector<RecordingRenderer::DrawCall>& recorded) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
    renderer = SDL_CreateSoftwareRenderer(surface);
    for (const RecordingRenderer::DrawCall& call : recorded) addCall(call);
    // Clearing to the background's colour is the same as filling the screen with it.
    if (!calls.empty()) {
      const BareCall& first = calls.front();
      if (first.kind == BareCall::Fill && first.blend == SDL_BLENDMODE_NONE && !first.clipped && first.dst.x <= 0 &&
          first.dst.y <= 0 && first.dst.x + first.dst.w >= kWidth && first.dst.y + first.dst.h >= kHeight) {
        clear = first.color;
        backgroundAsClear = true;
        calls.erase(calls.begin());
      }
    }
  }
  ~BareSetup() {
    for (auto& [key, texture] : textures) SDL_DestroyTexture(texture);
    for (auto& [key, strip] : strips) SDL_DestroyTexture(strip.texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  BareSetup(const BareSetup&) = delete;
  BareSetup& operator=(const BareSetup&) = delete;

  // A repeating picture copied side by side up to about 256 pixels each way, once, so that a
  // tiled area takes few copies.
  struct Strip {
    SDL_Texture* texture = nullptr;
    int tilesX = 1, tilesY = 1;
  };
  std::map<const Texture*, Strip> strips;

  const Strip& stripFor(const Texture* t) {
    auto it = strips.find(t);
    if (it != strips.end()) return it->second;
    Strip strip;
    const int w = t->width(), h = t->height();
    strip.tilesX = std::max(1, 256 / w), strip.tilesY = std::max(1, 256 / h);
    const int sw = w * strip.tilesX, sh = h * strip.tilesY;
    std::vector<uint8_t> rgba(std::size_t(sw) * std::size_t(sh) * 4);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        std::copy_n(&t->pixels()[(std::size_t(y % h) * std::size_t(w) + std::size_t(x % w)) * 4], 4,
                    &rgba[(std::size_t(y) * std::size_t(sw) + std::size_t(x)) * 4]);
    std::vector<uint32_t> converted(std::size_t(sw) * std::size_t(sh));
    SDL_ConvertPixels(sw, sh, SDL_PIXELFORMAT_RGBA32, rgba.data(), sw * 4, format, converted.data(), sw * 4);
    strip.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, sw, sh);
    SDL_UpdateTexture(strip.texture, nullptr, converted.data(), sw * 4);
    SDL_SetTextureScaleMode(strip.texture, SDL_ScaleModeLinear);
    return strips[t] = strip;
  }

  SDL_Texture* textureFor(const Texture* t) {
    auto it = textures.find(t);
    if (it != textures.end()) return it->second;
    SDL_Texture* s = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    std::vector<uint32_t> converted(size_t(t->width()) * size_t(t->height()));
    SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, t->pixels().data(), t->width() * 4, format,
                      converted.data(), t->width() * 4);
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
    const SDL_BlendMode blend = call.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    for (std::size_t i = 0; i + 2 < v.size();) {
      const std::size_t n = i + 6 <= v.size() ? 6 : 3;
      addShape(call.texture, &v[i], n, blend, call.scissor.has_value(), clip);
      i += n;
    }
  }

  void addShape(const Texture* texture, const Vertex* v, std::size_t n, SDL_BlendMode blend, bool clipped,
                const SDL_Rect& clip) {
    BareCall c;
    c.blend = blend;
    c.clipped = clipped;
    c.clip = clip;
    bool transparent = true;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (std::size_t k = 0; k < n; ++k) {
      transparent = transparent && v[k].color.a == 0;
      const float x = float(px(v[k].position.x)), y = float(px(kHeight - v[k].position.y));
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Nothing of it lands on the screen.
    if (transparent || x1 <= float(clip.x) || y1 <= float(clip.y) || x0 >= float(clip.x + clip.w) ||
        y0 >= float(clip.y + clip.h) || x1 <= x0 || y1 <= y0) {
      ++skipped;
      return;
    }
    const Color4B col = v[0].color;
    c.color = {col.r, col.g, col.b, col.a};
    // drawQuad's order: bl, br, tl, tl, br, tr. Upright when bl/tl share x and bl/br share y.
    const bool upright = n == 6 && px(v[0].position.x) == px(v[2].position.x) &&
                         px(v[0].position.y) == px(v[1].position.y) && px(v[5].position.x) == px(v[1].position.x) &&
                         px(v[5].position.y) == px(v[2].position.y);
    bool sameColor = true, opaque = blend == SDL_BLENDMODE_BLEND;
    for (std::size_t k = 0; k < n; ++k) {
      sameColor = sameColor && v[k].color == col;
      opaque = opaque && v[k].color.a == 255;
    }
    if (texture && opaque) {
      for (std::size_t i = 3; i < texture->pixels().size() && opaque; i += 4) opaque = texture->pixels()[i] == 255;
    }
    if (opaque) c.blend = SDL_BLENDMODE_NONE;
    if (upright && sameColor && texture && texture->repeats() && addTiles(c, *texture, v)) return;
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

  // An upright quad whose uv runs past the picture (a nine-slice's repeated middle) as one copy
  // of the picture's strip, or of its part, per cell of the strip, as an SDL program tiles;
  // false for a quad whose uv stays inside or that shows the picture flipped.
  bool addTiles(const BareCall& base, const Texture& texture, const Vertex* v) {
    constexpr float kSlack = 1e-4f;
    {
      const float u0 = std::min(v[0].u, v[5].u), u1 = std::max(v[0].u, v[5].u);
      const float w0 = std::min(v[0].v, v[5].v), w1 = std::max(v[0].v, v[5].v);
      if (u0 >= -kSlack && u1 <= 1 + kSlack && w0 >= -kSlack && w1 <= 1 + kSlack) return false;
    }
    // Unflipped: u grows to the right, v downwards (bl holds the larger v).
    const bool left = v[0].position.x < v[1].position.x, below = v[0].position.y < v[2].position.y;
    if ((v[0].u > v[1].u) == left || (v[0].v < v[2].v) == below) return false;
    const Strip& strip = stripFor(&texture);
    // In cells of the strip.
    const float u0 = std::min(v[0].u, v[5].u) / float(strip.tilesX), u1 = std::max(v[0].u, v[5].u) / float(strip.tilesX);
    const float w0 = std::min(v[0].v, v[5].v) / float(strip.tilesY), w1 = std::max(v[0].v, v[5].v) / float(strip.tilesY);
    if (!(u1 > u0) || !(w1 > w0)) return false;
    // Screen edges in SDL's top-left space, unrounded: cuts are rounded once, as the engine does.
    const float sx0 = std::min(v[0].position.x, v[1].position.x), sx1 = std::max(v[0].position.x, v[1].position.x);
    const float sy0 = kHeight - std::max(v[0].position.y, v[2].position.y);
    const float sy1 = kHeight - std::min(v[0].position.y, v[2].position.y);
    const float tw = float(texture.width() * strip.tilesX), th = float(texture.height() * strip.tilesY);
    for (long j = long(std::floor(w0 + kSlack)); float(j) < w1 - kSlack; ++j) {
      const float a0 = std::max(w0, float(j)), a1 = std::min(w1, float(j + 1));
      const int y0 = px(sy0 + (a0 - w0) / (w1 - w0) * (sy1 - sy0)), y1 = px(sy0 + (a1 - w0) / (w1 - w0) * (sy1 - sy0));
      for (long i = long(std::floor(u0 + kSlack)); float(i) < u1 - kSlack; ++i) {
        const float b0 = std::max(u0, float(i)), b1 = std::min(u1, float(i + 1));
        const int x0 = px(sx0 + (b0 - u0) / (u1 - u0) * (sx1 - sx0)), x1 = px(sx0 + (b1 - u0) / (u1 - u0) * (sx1 - sx0));
        BareCall c = base;
        c.kind = BareCall::Copy;
        c.texture = strip.texture;
        c.dst = {x0, y0, x1 - x0, y1 - y0};
        const int s0 = px((b0 - float(i)) * tw), s1 = px((b1 - float(i)) * tw);
        const int t0 = px((a0 - float(j)) * th), t1 = px((a1 - float(j)) * th);
        c.src = {s0, t0, s1 - s0, t1 - t0};
        if (c.dst.w > 0 && c.dst.h > 0 && c.src.w > 0 && c.src.h > 0) calls.push_back(c);
      }
    }
    return true;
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
          if (c.texture)
            SDL_SetTextureBlendMode(c.texture, c.blend);
          else
            SDL_SetRenderDrawBlendMode(renderer, c.blend);
          SDL_RenderGeometry(renderer, c.texture, c.vertices.data(), int(c.vertices.size()), nullptr, 0);
          break;
      }
    }
    SDL_RenderFlush(renderer);
  }
};

// The frame the running scene draws now, as draw calls.
std::vector<RecordingRenderer::DrawCall> recordFrame() {
  RecordingRenderer recording;
  Director::instance().drawTo(recording);
  return recording.calls();
}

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
  BareSetup bare(recordFrame());
  state.counters["calls"] = double(bare.calls.size());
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

// What the frame holds, and how many pixels the bare replay disagrees with ours on: none, when
// the baseline draws the same picture.
void compareOutputs() {
  FieldsSetup setup;
  if (!setup.ok) {
    std::printf("%s\n", kNoScene);
    return;
  }
  const std::vector<RecordingRenderer::DrawCall> recorded = recordFrame();
  std::size_t vertices = 0;
  for (const auto& c : recorded) vertices += c.vertices.size();
  Director::instance().drawTo(*setup.renderer);
  const std::vector<uint8_t> ours = setup.renderer->readPixels();
  BareSetup bare(recorded);
  bare.frame();
  std::vector<uint8_t> theirs(ours.size());
  SDL_RenderReadPixels(bare.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), kWidth * 4);
  const auto [pixels, largest] = difference(ours, theirs);
  std::printf("fields frame: %zu fields, %zu draw calls (%zu vertices); the bare side replays %zu shapes%s and "
              "leaves out %d that change no pixel\n",
              setup.layer->getFields().size(), recorded.size(), vertices, bare.calls.size(),
              bare.backgroundAsClear ? " (the background as the clear)" : "", bare.skipped);
  std::printf("pixels differing from bare SDL: %ld of %d (largest difference %d)\n", pixels, kWidth * kHeight,
              largest);
  if (const char* dir = std::getenv("LUMARET_BENCH_PNG")) {
    setup.renderer->savePng(std::string(dir) + "/fields.png");
    ImageLoader::savePng(kWidth, kHeight, theirs.data(), std::string(dir) + "/fields-bare.png");
    std::printf("frame saved as %s/fields.png, the bare replay as %s/fields-bare.png\n", dir, dir);
  }
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_FieldsFrame", "BM_FieldsBareSdl", 1.3},
                                       {"BM_FieldsBuild", "BM_FieldsUnavoidable", 3.0}});
}
