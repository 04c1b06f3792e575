#pragma once
// The bare SDL baseline of the frame benchmarks: a frame recorded with a RecordingRenderer and
// its shapes replayed with SDL alone into a software renderer, so that the engine's frame can be
// timed against the same pictures drawn at the same places in the same run.
//
// Careful (the baseline) draws as a careful SDL program would: in the engine's pixel format;
// SDL_RenderCopy for upright quads (a repeated picture copied side by side into a strip once and
// the strip copied per repeat), SDL_RenderFillRect for plain ones, SDL_RenderGeometry for the
// rest; no call for a shape that changes no pixel (fully transparent, outside the screen or its
// clip); no blending where nothing shows through; the background colour as the clear when the
// first shape is an opaque full-screen fill. Textures are uploaded once, as any SDL program does
// with pictures that do not change. Naive replays every shape, blended, in RGBA32 on a cleared
// target: how the engine drew before it left out the work that changes no pixel.
//
// A replay may hold a run of frames (addFrame, one after the other as they are recorded): they
// share the target and the uploaded textures, as one SDL program playing an animation would.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace lumaret_bench {

// SDL's software rasteriser truncates; the engine rounds to whole pixels first, and so does this.
inline int px(float v) { return int(std::floor(v + 0.5f)); }

// The frame the running scene draws now, as draw calls.
inline std::vector<engine::RecordingRenderer::DrawCall> recordFrame() {
  engine::RecordingRenderer recording;
  engine::Director::instance().drawTo(recording);
  return recording.calls();
}

// Pixels of `a` and `b` (RGBA, same size) that differ at all, and the largest difference.
inline std::pair<long, int> difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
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

class SdlReplay {
 public:
  enum class Style { Careful, Naive };

  struct Call {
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

  // A replay of one recorded frame.
  SdlReplay(const std::vector<engine::RecordingRenderer::DrawCall>& recorded, int width, int height,
            Style style = Style::Careful)
      : SdlReplay(width, height, style) {
    addFrame(recorded);
  }
  // A replay without frames yet.
  SdlReplay(int width, int height, Style style = Style::Careful)
      : style_(style),
        width_(width),
        height_(height),
        format_(style == Style::Careful ? engine::SdlRenderer::sdlPixelFormat() : Uint32(SDL_PIXELFORMAT_RGBA32)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, format_);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  }
  ~SdlReplay() {
    for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
    for (auto& [key, strip] : strips_) SDL_DestroyTexture(strip.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    for (const engine::Texture* t : kept_) const_cast<engine::Texture*>(t)->release();
  }
  SdlReplay(const SdlReplay&) = delete;
  SdlReplay& operator=(const SdlReplay&) = delete;

  // Adds the next frame and uploads the pictures it draws, so call it while they still live (right
  // after recording); each picture is kept until the replay goes, so that no other takes its
  // address. Its index, or -1 when the replay has no target.
  int addFrame(const std::vector<engine::RecordingRenderer::DrawCall>& recorded) {
    if (!renderer_) return -1;
    frames_.emplace_back();
    adding_ = &frames_.back();
    for (const engine::RecordingRenderer::DrawCall& call : recorded) addCall(call);
    // Clearing to the background's colour is the same as filling the screen with it.
    std::vector<Call>& calls = adding_->calls;
    if (style_ == Style::Careful && !calls.empty()) {
      const Call& first = calls.front();
      if (first.kind == Call::Fill && first.blend == SDL_BLENDMODE_NONE && !first.clipped && first.dst.x <= 0 &&
          first.dst.y <= 0 && first.dst.x + first.dst.w >= width_ && first.dst.y + first.dst.h >= height_) {
        adding_->clear = first.color;
        adding_->backgroundAsClear = true;
        calls.erase(calls.begin());
      }
    }
    adding_ = nullptr;
    return int(frames_.size()) - 1;
  }

  bool ok() const { return renderer_ != nullptr; }
  std::size_t frameCount() const { return frames_.size(); }
  // Of frame `i` (the first unless told); a frame it does not hold has none.
  const std::vector<Call>& calls(std::size_t i = 0) const { return frameAt(i).calls; }
  // Shapes left out because they change no pixel.
  int skipped(std::size_t i = 0) const { return frameAt(i).skipped; }
  bool backgroundAsClear(std::size_t i = 0) const { return frameAt(i).backgroundAsClear; }

  // Draws frame `i`; nothing for one it does not hold.
  void frame(std::size_t i = 0) {
    if (!renderer_ || i >= frames_.size()) return;
    const Frame& f = frames_[i];
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, f.clear.r, f.clear.g, f.clear.b, f.clear.a);
    SDL_RenderClear(renderer_);
    bool clipOn = false;
    for (const Call& c : f.calls) {
      if (c.clipped) {
        SDL_RenderSetClipRect(renderer_, &c.clip);
        clipOn = true;
      } else if (clipOn) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn = false;
      }
      switch (c.kind) {
        case Call::Fill:
          SDL_SetRenderDrawBlendMode(renderer_, c.blend);
          SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
          SDL_RenderFillRect(renderer_, &c.dst);
          break;
        case Call::Copy:
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(c.texture, c.color.a);
          if (c.flip == SDL_FLIP_NONE)
            SDL_RenderCopy(renderer_, c.texture, &c.src, &c.dst);
          else
            SDL_RenderCopyEx(renderer_, c.texture, &c.src, &c.dst, 0, nullptr, c.flip);
          break;
        case Call::Geometry:
          if (c.texture)
            SDL_SetTextureBlendMode(c.texture, c.blend);
          else
            SDL_SetRenderDrawBlendMode(renderer_, c.blend);
          SDL_RenderGeometry(renderer_, c.texture, c.vertices.data(), int(c.vertices.size()), nullptr, 0);
          break;
      }
    }
    SDL_RenderFlush(renderer_);
  }

  // The last frame as RGBA, top row first.
  std::vector<uint8_t> readPixels() const {
    std::vector<uint8_t> rgba(std::size_t(width_) * std::size_t(height_) * 4);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4);
    return rgba;
  }

 private:
  // A repeating picture copied side by side up to about 256 pixels each way, once, so that a
  // tiled area takes few copies.
  struct Strip {
    SDL_Texture* texture = nullptr;
    int tilesX = 1, tilesY = 1;
  };
  struct Frame {
    std::vector<Call> calls;
    int skipped = 0;
    SDL_Color clear{0, 0, 0, 255};
    bool backgroundAsClear = false;
  };
  const Frame& frameAt(std::size_t i) const {
    static const Frame none;
    return i < frames_.size() ? frames_[i] : none;
  }
  // A picture as it is at one version: a picture that changes is uploaded again.
  using TextureKey = std::pair<const engine::Texture*, uint64_t>;

  void keep(const engine::Texture* t) {
    if (kept_.insert(t).second) const_cast<engine::Texture*>(t)->retain();
  }

  const Strip& stripFor(const engine::Texture* t) {
    const TextureKey key{t, t->version()};
    auto it = strips_.find(key);
    if (it != strips_.end()) return it->second;
    keep(t);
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
    SDL_ConvertPixels(sw, sh, SDL_PIXELFORMAT_RGBA32, rgba.data(), sw * 4, format_, converted.data(), sw * 4);
    strip.texture = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, sw, sh);
    SDL_UpdateTexture(strip.texture, nullptr, converted.data(), sw * 4);
    SDL_SetTextureScaleMode(strip.texture, SDL_ScaleModeLinear);
    return strips_[key] = strip;
  }

  SDL_Texture* textureFor(const engine::Texture* t) {
    const TextureKey key{t, t->version()};
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    keep(t);
    SDL_Texture* s = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    std::vector<uint32_t> converted(std::size_t(t->width()) * std::size_t(t->height()));
    SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, t->pixels().data(), t->width() * 4, format_,
                      converted.data(), t->width() * 4);
    SDL_UpdateTexture(s, nullptr, converted.data(), t->width() * 4);
    SDL_SetTextureScaleMode(s, SDL_ScaleModeLinear);
    textures_[key] = s;
    return s;
  }

  void addCall(const engine::RecordingRenderer::DrawCall& call) {
    // The clip in SDL's top-left space, as the engine computes it.
    SDL_Rect clip{0, 0, width_, height_};
    if (call.scissor) {
      const engine::Rect& r = *call.scissor;
      const int x0 = std::max(0, px(r.minX())), x1 = std::min(width_, px(r.maxX()));
      const int y0 = std::max(0, px(float(height_) - r.maxY())), y1 = std::min(height_, px(float(height_) - r.minY()));
      if (x1 <= x0 || y1 <= y0) {
        ++adding_->skipped;
        return;
      }
      clip = {x0, y0, x1 - x0, y1 - y0};
    }
    const std::vector<engine::Vertex>& v = call.vertices;
    const SDL_BlendMode blend = call.blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    for (std::size_t i = 0; i + 2 < v.size();) {
      const std::size_t n = i + 6 <= v.size() ? 6 : 3;
      addShape(call.texture, &v[i], n, blend, call.scissor.has_value(), clip);
      i += n;
    }
  }

  void addShape(const engine::Texture* texture, const engine::Vertex* v, std::size_t n, SDL_BlendMode blend,
                bool clipped, const SDL_Rect& clip) {
    const bool careful = style_ == Style::Careful;
    const float h = float(height_);
    Call c;
    c.blend = blend;
    c.clipped = clipped;
    c.clip = clip;
    bool transparent = true;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (std::size_t k = 0; k < n; ++k) {
      transparent = transparent && v[k].color.a == 0;
      const float x = float(px(v[k].position.x)), y = float(px(h - v[k].position.y));
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Nothing of it lands on the screen.
    if (careful && (transparent || x1 <= float(clip.x) || y1 <= float(clip.y) || x0 >= float(clip.x + clip.w) ||
                    y0 >= float(clip.y + clip.h) || x1 <= x0 || y1 <= y0)) {
      ++adding_->skipped;
      return;
    }
    const engine::Color4B col = v[0].color;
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
    if (careful && opaque) c.blend = SDL_BLENDMODE_NONE;
    if (careful && upright && sameColor && texture && texture->repeats() && addTiles(c, *texture, v)) return;
    if (upright && sameColor) {
      c.dst = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
      if (!texture) {
        c.kind = Call::Fill;
        adding_->calls.push_back(c);
        return;
      }
      c.kind = Call::Copy;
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
      if (c.src.w > 0 && c.src.h > 0) adding_->calls.push_back(c);
      return;
    }
    c.kind = Call::Geometry;
    c.texture = texture ? textureFor(texture) : nullptr;
    for (std::size_t k = 0; k < n; ++k) {
      SDL_Vertex s;
      s.position = {float(px(v[k].position.x)), float(px(h - v[k].position.y))};
      s.color = {v[k].color.r, v[k].color.g, v[k].color.b, v[k].color.a};
      s.tex_coord = {std::clamp(v[k].u, 0.0f, 1.0f), std::clamp(v[k].v, 0.0f, 1.0f)};
      c.vertices.push_back(s);
    }
    adding_->calls.push_back(c);
  }

  // An upright quad whose uv runs past the picture (a nine-slice's repeated middle) as one copy
  // of the picture's strip, or of its part, per cell of the strip, as an SDL program tiles;
  // false for a quad whose uv stays inside or that shows the picture flipped.
  bool addTiles(const Call& base, const engine::Texture& texture, const engine::Vertex* v) {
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
    const float h = float(height_);
    const float sx0 = std::min(v[0].position.x, v[1].position.x), sx1 = std::max(v[0].position.x, v[1].position.x);
    const float sy0 = h - std::max(v[0].position.y, v[2].position.y);
    const float sy1 = h - std::min(v[0].position.y, v[2].position.y);
    const float tw = float(texture.width() * strip.tilesX), th = float(texture.height() * strip.tilesY);
    for (long j = long(std::floor(w0 + kSlack)); float(j) < w1 - kSlack; ++j) {
      const float a0 = std::max(w0, float(j)), a1 = std::min(w1, float(j + 1));
      const int y0 = px(sy0 + (a0 - w0) / (w1 - w0) * (sy1 - sy0)), y1 = px(sy0 + (a1 - w0) / (w1 - w0) * (sy1 - sy0));
      for (long i = long(std::floor(u0 + kSlack)); float(i) < u1 - kSlack; ++i) {
        const float b0 = std::max(u0, float(i)), b1 = std::min(u1, float(i + 1));
        const int x0 = px(sx0 + (b0 - u0) / (u1 - u0) * (sx1 - sx0)), x1 = px(sx0 + (b1 - u0) / (u1 - u0) * (sx1 - sx0));
        Call c = base;
        c.kind = Call::Copy;
        c.texture = strip.texture;
        c.dst = {x0, y0, x1 - x0, y1 - y0};
        const int s0 = px((b0 - float(i)) * tw), s1 = px((b1 - float(i)) * tw);
        const int t0 = px((a0 - float(j)) * th), t1 = px((a1 - float(j)) * th);
        c.src = {s0, t0, s1 - s0, t1 - t0};
        if (c.dst.w > 0 && c.dst.h > 0 && c.src.w > 0 && c.src.h > 0) adding_->calls.push_back(c);
      }
    }
    return true;
  }

  Style style_;
  int width_, height_;
  Uint32 format_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<TextureKey, SDL_Texture*> textures_;
  std::map<TextureKey, Strip> strips_;
  std::set<const engine::Texture*> kept_;
  std::vector<Frame> frames_;
  Frame* adding_ = nullptr;  // the frame addFrame is filling
};

// Draws the running scene's frame with `renderer` and with the careful bare replay, and prints
// "<what>: N draw calls (V vertices); the bare side replays ..." and how many pixels the two
// disagree on (0 expected). LUMARET_BENCH_PNG=<folder> also saves them as <png>.png and
// <png>-bare.png there.
inline void compareWithReplay(engine::SdlRenderer& renderer, int width, int height, const std::string& what,
                              const std::string& png) {
  const std::vector<engine::RecordingRenderer::DrawCall> recorded = recordFrame();
  std::size_t vertices = 0;
  for (const auto& c : recorded) vertices += c.vertices.size();
  engine::Director::instance().drawTo(renderer);
  const std::vector<uint8_t> ours = renderer.readPixels();
  SdlReplay bare(recorded, width, height);
  bare.frame();
  const std::vector<uint8_t> theirs = bare.readPixels();
  const auto [pixels, largest] = difference(ours, theirs);
  std::printf("%s: %zu draw calls (%zu vertices); the bare side replays %zu shapes%s and leaves out %d that change "
              "no pixel\n",
              what.c_str(), recorded.size(), vertices, bare.calls().size(),
              bare.backgroundAsClear() ? " (the background as the clear)" : "", bare.skipped());
  std::printf("pixels differing from bare SDL: %ld of %d (largest difference %d)\n", pixels, width * height, largest);
  if (const char* dir = std::getenv("LUMARET_BENCH_PNG")) {
    const std::string base = std::string(dir) + "/" + png;
    renderer.savePng(base + ".png");
    engine::ImageLoader::savePng(width, height, theirs.data(), base + "-bare.png");
    std::printf("frame saved as %s.png, the bare replay as %s-bare.png\n", base.c_str(), base.c_str());
  }
}

}  // namespace lumaret_bench
