#pragma once
// Shared by the render tests: a clean engine per test, a temporary folder, captured log lines
// and small picture helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine::rtest {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    TextureCache::instance().removeAll();
    TextureCache::instance().setResolver(nullptr);
    char pattern[] = "/tmp/lumaret-render-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setLogSink([this](const std::string& line) { logLines_.push_back(line); });
  }

  void TearDown() override {
    Director::reset();
    TextureCache::instance().removeAll();
    TextureCache::instance().setResolver(nullptr);
    AutoreleasePool::current().drain();
    setLogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // A w x h picture filled by `paint(x, y)` (top-left origin), autoreleased.
  template <class Paint>
  static Texture* makeTexture(int w, int h, Paint paint, const std::string& name = "made") {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color4B c = paint(x, y);
        uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
      }
    return Texture::createWithPixels(w, h, std::move(rgba), name);
  }
  static Texture* solidTexture(int w, int h, Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
  }

  // Writes a picture file with the engine's encoder; returns its full path.
  std::string writePng(const std::string& name, const Texture& t) {
    std::string p = path(name);
    EXPECT_TRUE(ImageLoader::savePng(t, p));
    return p;
  }

  std::string dir_;
  std::vector<std::string> logLines_;
};

// PNG chunk surgery: the offset of the first chunk of `type` (its length field), or npos.
inline std::size_t pngChunk(const std::vector<uint8_t>& png, const char* type) {
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                               std::size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + long(at + 4))) return at;
    at += 12 + length;
  }
  return std::string::npos;
}
// Writes the right CRC behind the chunk at `at`.
inline void fixPngCrc(std::vector<uint8_t>& png, std::size_t at) {
  const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                             std::size_t(png[at + 2]) << 8 | png[at + 3];
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = at + 4; i < at + 8 + length; ++i) {
    c ^= png[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[at + 8 + length + std::size_t(i)] = uint8_t(c >> (24 - 8 * i));
}
// A whole, well-formed PNG file whose compressed pixels are garbage: only decoding finds out.
inline std::vector<uint8_t> pngWithBrokenPixels(std::vector<uint8_t> png) {
  const std::size_t at = pngChunk(png, "IDAT");
  for (std::size_t i = at + 8; i < at + 8 + 4; ++i) png[i] = 0xFF;
  fixPngCrc(png, at);
  return png;
}

// The pixel holding the y-up point (x, y) of a picture drawn as a window of its height.
inline Color4B pixelAtUp(const Texture& t, float x, float y) {
  return t.pixel(int(x), t.height() - 1 - int(y));
}

inline bool near(Color4B a, Color4B b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace engine::rtest

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine

// Colours compared with a small tolerance, printed on failure.
#define EXPECT_COLOR_NEAR(actual, expected) \
  EXPECT_PRED2([](engine::Color4B a, engine::Color4B b) { return engine::rtest::near(a, b); }, actual, expected)
