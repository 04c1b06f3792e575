/*
 * Holds picture pixels in CPU memory, either handed over at creation or pulled from a source
 * function the first time they are read or edited. Edits raise the version, which is how renderers
 * notice that their copies are stale. A listener list shared by all textures is walked when one is
 * destroyed.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {
struct Listener {
  Texture::DestroyListener fn;
  void* context;
};
std::vector<Listener>& listeners() {
  static std::vector<Listener> list;
  return list;
}
}  // namespace

Texture* Texture::createWithPixels(int w, int h, std::vector<uint8_t> rgba, std::string name) {
  return createAutoreleased<Texture>(w, h, std::move(rgba), std::move(name));
}

bool Texture::init(int w, int h, std::vector<uint8_t> rgba, std::string name) {
  // Widening to size_t before multiplying keeps large sizes from overflowing int; a 2 x 3 picture
  // needs 24 bytes.
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return false;
  width_ = w;
  height_ = h;
  pixels_ = std::move(rgba);
  name_ = std::move(name);
  return true;
}

Texture* Texture::createDeferred(int w, int h, PixelSource source, std::string name) {
  return createAutoreleasedWith<Texture>(
      [&](Texture& t) { return t.initDeferred(w, h, std::move(source), std::move(name)); });
}

bool Texture::initDeferred(int w, int h, PixelSource source, std::string name) {
  if (w <= 0 || h <= 0 || !source) return false;
  width_ = w;
  height_ = h;
  source_ = std::move(source);
  name_ = std::move(name);
  return true;
}

void Texture::takePixelsFromSource() const {
  // Moved out first: the source runs once, whatever it does.
  PixelSource source = std::move(source_);
  source_ = nullptr;
  const size_t bytes = size_t(width_) * size_t(height_) * 4;
  std::vector<uint8_t> rgba;
  // The buffer has the full size even on failure, so the indexing in pixel() stays in range.
  if (!source(rgba) || rgba.size() != bytes) rgba.assign(bytes, 0);
  pixels_ = std::move(rgba);
}

Texture::~Texture() {
  // A listener must not add or remove listeners from here, as that would invalidate this loop.
  for (const Listener& l : listeners()) l.fn(this, l.context);
}

Color4B Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
  // With width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return Color4B(p[0], p[1], p[2], p[3]);
}

void Texture::setPixel(int x, int y, Color4B c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // The source must run before the write: until then pixels_ is empty, and a later run would
  // overwrite the edit.
  if (source_) takePixelsFromSource();
  uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
  ++version_;
}

void Texture::replacePixels(std::vector<uint8_t> rgba) {
  if (rgba.size() != size_t(width_) * size_t(height_) * 4) return;
  // A source left pending would replace the new pixels on the next read.
  source_ = nullptr;
  pixels_ = std::move(rgba);
  ++version_;
}

void Texture::addDestroyListener(DestroyListener fn, void* context) {
  listeners().push_back({fn, context});
}

void Texture::removeDestroyListener(DestroyListener fn, void* context) {
  auto& l = listeners();
  l.erase(std::remove_if(l.begin(), l.end(),
                         [&](const Listener& x) { return x.fn == fn && x.context == context; }),
          l.end());
}

}  // namespace engine
