// Drawing 500 transformed 64 x 64 sprites into a 2048 x 1536 offscreen target through the scene
// graph (Scene + Sprite + SdlRenderer), against a bare SDL loop that draws the same texture at
// the same places with SDL_RenderGeometry on the same kind of renderer. Prints
// "ratio BM_SceneGraph/BM_BareSdl = X (target <= 1.30)".

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Ref.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kWidth = 2048, kHeight = 1536, kSprites = 500, kSide = 64;

struct Placement {
  float x, y, rotation, scale;
};

// The same places for both loops, from a fixed seed.
std::vector<Placement> placements() {
  std::vector<Placement> out;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  for (int i = 0; i < kSprites; ++i)
    out.push_back({next() * kWidth, next() * kHeight, next() * 360.0f, 0.5f + next() * 1.5f});
  return out;
}

std::vector<uint8_t> picture() {
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[size_t(y * kSide + x) * 4];
      p[0] = uint8_t(x * 4);
      p[1] = uint8_t(y * 4);
      p[2] = 128;
      p[3] = uint8_t(((x / 8 + y / 8) % 2) ? 255 : 160);  // some see-through squares
    }
  return rgba;
}

// --- the engine's way ----------------------------------------------------------------------------

struct SceneSetup {
  std::unique_ptr<engine::SdlRenderer> renderer;
  engine::RefPtr<engine::Scene> scene;

  SceneSetup() {
    engine::Director::reset();
    engine::Director::instance().setFrameSize(engine::Size(kWidth, kHeight));
    renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    engine::Texture* texture = engine::Texture::createWithPixels(kSide, kSide, picture(), "bench");
    scene = engine::Scene::create();
    for (const Placement& p : placements()) {
      engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
      sprite->setPosition(p.x, p.y);
      sprite->setRotation(p.rotation);
      sprite->setScale(p.scale);
      scene->addChild(sprite);
    }
    engine::AutoreleasePool::current().drain();
  }
  void frame() {
    renderer->beginFrame(engine::Size(kWidth, kHeight));
    scene->visit(*renderer, engine::AffineTransform::identity());
    renderer->endFrame();
  }
  ~SceneSetup() {
    scene = nullptr;
    engine::AutoreleasePool::current().drain();
    renderer.reset();
    engine::Director::reset();
  }
};

// --- bare SDL ------------------------------------------------------------------------------------

struct BareSetup {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<SDL_Vertex> quads;  // 6 per sprite, top-left space

  BareSetup() {
    // The pixel format our renderer draws in, so both sides blend the same way.
    const uint32_t format = engine::SdlRenderer::sdlPixelFormat();
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
    renderer = SDL_CreateSoftwareRenderer(surface);
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    std::vector<uint8_t> rgba = picture(), native(rgba.size());
    SDL_ConvertPixels(kSide, kSide, SDL_PIXELFORMAT_RGBA32, rgba.data(), kSide * 4, format, native.data(), kSide * 4);
    SDL_UpdateTexture(texture, nullptr, native.data(), kSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const SDL_Color white{255, 255, 255, 255};
    for (const Placement& p : placements()) {
      // Centre-anchored, turned clockwise on screen, scaled; y flipped to SDL's top-left.
      float r = p.rotation * float(M_PI) / 180.0f, c = std::cos(r), s = std::sin(r);
      auto corner = [&](float lx, float ly, float u, float v) {
        lx = (lx - kSide / 2.0f) * p.scale;
        ly = (ly - kSide / 2.0f) * p.scale;
        float x = p.x + c * lx + s * ly, y = p.y - s * lx + c * ly;
        return SDL_Vertex{{x, float(kHeight) - y}, white, {u, v}};
      };
      SDL_Vertex bl = corner(0, 0, 0, 1), br = corner(kSide, 0, 1, 1);
      SDL_Vertex tl = corner(0, kSide, 0, 0), tr = corner(kSide, kSide, 1, 0);
      for (const SDL_Vertex& v : {bl, br, tl, tl, br, tr}) quads.push_back(v);
    }
  }
  void frame() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < kSprites; ++i)
      SDL_RenderGeometry(renderer, texture, &quads[size_t(i) * 6], 6, nullptr, 0);
    SDL_RenderFlush(renderer);
  }
  ~BareSetup() {
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void BM_BareSdl(benchmark::State& state) {
  BareSetup bare;
  for (auto _ : state) bare.frame();
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SceneGraph(benchmark::State& state) {
  SceneSetup scene;
  for (auto _ : state) scene.frame();
  state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK(BM_BareSdl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SceneGraph)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's time per frame so main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perFrame;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0) {
        std::string name = r.benchmark_name();
        perFrame[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

// How many pixels the two loops disagree on. They place the same sprites, but for SDL's software
// rasteriser the engine rounds vertices to whole pixels where SDL would truncate them, so
// sprites whose corners fall past half a pixel sit one pixel apart.
void compareOutputs() {
  SceneSetup scene;
  BareSetup bare;
  scene.frame();
  bare.frame();
  std::vector<uint8_t> ours = scene.renderer->readPixels();
  std::vector<uint8_t> theirs(ours.size());
  SDL_RenderReadPixels(bare.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), kWidth * 4);
  long differing = 0;
  for (size_t i = 0; i + 3 < ours.size(); i += 4)
    if (std::abs(int(ours[i]) - int(theirs[i])) > 8 || std::abs(int(ours[i + 1]) - int(theirs[i + 1])) > 8)
      ++differing;
  std::printf("pixels differing between the two loops: %ld of %d\n", differing, kWidth * kHeight);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  compareOutputs();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto bare = reporter.perFrame.find("BM_BareSdl");
  auto scene = reporter.perFrame.find("BM_SceneGraph");
  if (bare != reporter.perFrame.end() && scene != reporter.perFrame.end() && bare->second > 0)
  {
    std::printf("per frame: scene graph %.3f ms, bare SDL %.3f ms\n", scene->second, bare->second);
    lumaret_bench::printRatio("BM_SceneGraph", "BM_BareSdl", scene->second / bare->second, 1.3);
  }
  return 0;
}
