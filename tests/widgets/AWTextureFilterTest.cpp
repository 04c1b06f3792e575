#include "source/widgets/AWTextureFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (uint8_t& v : b) v = uint8_t(random());
  return b;
}

// Exactly as many bytes as the picture has, on the heap of their own, so that the sanitizer
// build catches a read past either end.
std::unique_ptr<uint8_t[]> exact(const Bytes& b) {
  std::unique_ptr<uint8_t[]> p(new uint8_t[b.size()]);
  std::copy(b.begin(), b.end(), p.get());
  return p;
}

Bytes blurred(const Bytes& in, PixelFormat format, int w, int h, int radius, Rect area = Rect()) {
  std::unique_ptr<uint8_t[]> input = exact(in), output = exact(Bytes(in.size(), 0xAB));
  AWTextureFilter::blurInput(input.get(), output.get(), format, w, h, Size(float(w), float(h)), radius, area);
  return Bytes(output.get(), output.get() + in.size());
}

// The blur straight from its rules, one window sample at a time, over columns [x0, x1) and
// rows [y0, y1): a sample outside the area counts as the centre sample (RGBA) or not at all (A8).
Bytes reference(const Bytes& in, int bpp, int w, int x0, int y0, int x1, int y1, int radius) {
  const AWTextureFilter::Kernel k = AWTextureFilter::kernel(radius);
  const int r = k.radius;
  const bool centre = bpp == 4;
  auto pass = [&](const Bytes& src, bool horizontal) {
    Bytes out = src;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < bpp; ++c) {
          int64_t sum = 0;
          const int64_t here = src[(std::size_t(y) * w + x) * bpp + c];
          for (int i = -r; i <= r; ++i) {
            const int sx = horizontal ? x + i : x, sy = horizontal ? y : y + i;
            const bool inside = sx >= x0 && sx < x1 && sy >= y0 && sy < y1;
            const int64_t sample = inside ? src[(std::size_t(sy) * w + sx) * bpp + c] : centre ? here : 0;
            sum += k.weights[std::size_t(i + r)] * sample;
          }
          out[(std::size_t(y) * w + x) * bpp + c] = uint8_t(sum / k.divisor);
        }
    return out;
  };
  return pass(pass(in, true), false);
}

struct KernelCase {
  int radius;
  std::vector<int> weights;
  int64_t divisor;
};

TEST(AWTextureFilterKernel, SmallRadiiGiveTheirWeights) {
  const KernelCase cases[] = {
      {1, {1, 1, 1}, 3},
      {0, {1, 1, 1}, 3},
      {-7, {1, 1, 1}, 3},
      {2, {1, 2, 4, 2, 1}, 10},
      {3, {1, 2, 9, 9, 9, 2, 1}, 33},
  };
  for (const KernelCase& c : cases) {
    const AWTextureFilter::Kernel k = AWTextureFilter::kernel(c.radius);
    EXPECT_EQ(k.weights, c.weights) << "radius " << c.radius;
    EXPECT_EQ(k.divisor, c.divisor) << "radius " << c.radius;
  }
}

TEST(AWTextureFilterKernel, LargeRadiiStopAt248AndNeedMoreThan32Bits) {
  for (int radius : {248, 500, std::numeric_limits<int>::max()}) {
    const AWTextureFilter::Kernel k = AWTextureFilter::kernel(radius);
    ASSERT_EQ(k.radius, 248) << radius;
    ASSERT_EQ(k.weights.size(), 497u) << radius;
    EXPECT_EQ(k.weights[0], 1);
    EXPECT_EQ(k.weights[247], 247 * 247 * 247 + 1);
    EXPECT_EQ(k.weights[248], 248 * 248);
    EXPECT_EQ(k.weights[249], k.weights[247]);
    EXPECT_EQ(k.weights[496], 1);
    EXPECT_EQ(k.divisor, 1876210768);
    EXPECT_GT(k.divisor * 255, int64_t(UINT32_MAX));
  }
}

// One bright sample, its window well inside: each pass spreads it by the weights 1 2 4 2 1 / 10,
// rounding down after each.
TEST(AWTextureFilterBlur, OneBrightPixelSpreadsAsTheWeightsSay) {
  constexpr int n = 9;
  const int expected[5][5] = {
      {2, 5, 10, 5, 2}, {5, 10, 20, 10, 5}, {10, 20, 40, 20, 10}, {5, 10, 20, 10, 5}, {2, 5, 10, 5, 2},
  };
  for (PixelFormat format : {PixelFormat::A8, PixelFormat::RGBA8888}) {
    const int bpp = AWTextureFilter::bytesPerPixel(format);
    Bytes in(std::size_t(n) * n * bpp, 0);
    in[(std::size_t(4) * n + 4) * bpp] = 255;
    const Bytes out = blurred(in, format, n, n, 2);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const bool near = std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2;
        const int want = near ? expected[y - 2][x - 2] : 0;
        EXPECT_EQ(out[(std::size_t(y) * n + x) * bpp], want) << "(" << x << ", " << y << ")";
        for (int c = 1; c < bpp; ++c) EXPECT_EQ(out[(std::size_t(y) * n + x) * bpp + c], 0);
      }
  }
}

// Sums of 255 * the radius-248 divisor wrap around in 32 bits.
TEST(AWTextureFilterBlur, UniformPicturesStayUniformAtTheLargestRadius) {
  // RGBA: samples beyond the edges count as the centre, so every pixel keeps its value.
  const Bytes rgba = [] {
    Bytes b;
    for (int i = 0; i < 7 * 5; ++i) b.insert(b.end(), {255, 254, 1, 128});
    return b;
  }();
  EXPECT_EQ(blurred(rgba, PixelFormat::RGBA8888, 7, 5, 248), rgba);
  EXPECT_EQ(blurred(rgba, PixelFormat::RGBA8888, 7, 5, 500), rgba);

  // A8: only where the whole 497 x 497 window lies inside (the middle 3 x 3 of 499 x 499).
  constexpr int n = 499;
  const Bytes out = blurred(Bytes(std::size_t(n) * n, 255), PixelFormat::A8, n, n, 248);
  for (int y = 248; y <= 250; ++y)
    for (int x = 248; x <= 250; ++x) EXPECT_EQ(out[std::size_t(y) * n + x], 255) << x << ", " << y;
  EXPECT_LT(out[0], 255);
}

// A8 skips what is outside and keeps the full divisor: at radius 2 an edge keeps 7 / 10 of a
// pass, a corner 7 / 10 of 7 / 10; RGBA counts the centre sample instead and keeps its value.
TEST(AWTextureFilterBlur, A8EdgesAndCornersDarken) {
  constexpr int n = 10;
  const Bytes out = blurred(Bytes(std::size_t(n) * n, 200), PixelFormat::A8, n, n, 2);
  auto at = [&](int x, int y) { return int(out[std::size_t(y) * n + x]); };
  EXPECT_EQ(at(0, 0), 98);
  EXPECT_EQ(at(9, 9), 98);
  EXPECT_EQ(at(1, 0), 126);  // 9 / 10, then 7 / 10
  EXPECT_EQ(at(0, 5), 140);
  EXPECT_EQ(at(5, 9), 140);
  EXPECT_EQ(at(1, 1), 162);
  EXPECT_EQ(at(5, 5), 200);

  const Bytes rgba(std::size_t(n) * n * 4, 200);
  EXPECT_EQ(blurred(rgba, PixelFormat::RGBA8888, n, n, 2), rgba);
}

// Radius 1, samples 0 90 30: RGBA lends the centre sample to the window's end that hangs over
// (0 0 90, 0 90 30, 90 30 30), A8 lends nothing; along a row and along a column alike (the other
// pass then sees one sample and, for A8, darkens it by 1 / 3 more).
TEST(AWTextureFilterBlur, SamplesOutsideTheAreaFollowTheFormat) {
  const Bytes line = {0, 90, 30};
  EXPECT_EQ(blurred(line, PixelFormat::A8, 3, 1, 1), (Bytes{10, 13, 13}));
  EXPECT_EQ(blurred(line, PixelFormat::A8, 1, 3, 1), (Bytes{10, 13, 13}));
  Bytes rgba;
  for (uint8_t v : line) rgba.insert(rgba.end(), {v, v, v, v});
  Bytes want;
  for (uint8_t v : {30, 40, 50}) want.insert(want.end(), {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)});
  EXPECT_EQ(blurred(rgba, PixelFormat::RGBA8888, 3, 1, 1), want);
  EXPECT_EQ(blurred(rgba, PixelFormat::RGBA8888, 1, 3, 1), want);
}

// Every width of weights and sums (16-bit weights up to radius 31, 32-bit sums up to 64, 64-bit
// from 65) and the split into edge and interior columns and rows, against the blur taken sample
// by sample.
TEST(AWTextureFilterBlur, AgreesWithTheBlurSampleBySample) {
  struct Case {
    int w, h, radius;
    Rect area;
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {13, 9, 1, Rect(), 0, 0, 13, 9},       {13, 9, 2, Rect(), 0, 0, 13, 9},
      {13, 9, 8, Rect(), 0, 0, 13, 9},       {40, 3, 8, Rect(), 0, 0, 40, 3},
      {80, 70, 31, Rect(), 0, 0, 80, 70},    {70, 80, 32, Rect(), 0, 0, 70, 80},
      {150, 140, 64, Rect(), 0, 0, 150, 140}, {140, 150, 65, Rect(), 0, 0, 140, 150},
      {23, 70, 64, Rect(), 0, 0, 23, 70},    {70, 23, 65, Rect(), 0, 0, 70, 23},
      {5, 4, 248, Rect(), 0, 0, 5, 4},       {17, 11, 3, Rect(2, 3, 9, 6), 2, 3, 11, 9},
      {1, 1, 5, Rect(), 0, 0, 1, 1},         {33, 2, 4, Rect(7, 1, 1, 1), 7, 1, 8, 2},
  };
  unsigned seed = 1;
  for (const Case& c : cases)
    for (PixelFormat format : {PixelFormat::RGBA8888, PixelFormat::A8}) {
      const int bpp = AWTextureFilter::bytesPerPixel(format);
      const Bytes in = randomBytes(std::size_t(c.w) * c.h * bpp, seed++);
      EXPECT_EQ(blurred(in, format, c.w, c.h, c.radius, c.area),
                reference(in, bpp, c.w, c.x0, c.y0, c.x1, c.y1, c.radius))
          << c.w << " x " << c.h << " radius " << c.radius << " bpp " << bpp;
    }
}

// Where the area lands: its size (or the content size where it is zero) from its origin, cut to
// the picture. What is outside it keeps the input; what is inside is the blur of the area alone,
// however the pixels around it change.
TEST(AWTextureFilterBlur, TheAreaIsClippedAndNothingOutsideItIsRead) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr int w = 12, h = 8;
  struct Case {
    Rect area;
    Size content;
    int x0, y0, x1, y1;  // empty when x1 <= x0
  };
  const Case cases[] = {
      {Rect(2, 1, 5, 4), Size(w, h), 2, 1, 7, 5},
      {Rect(), Size(w, h), 0, 0, w, h},
      {Rect(3, 2, 0, 0), Size(4, 3), 3, 2, 7, 5},  // the content size stands in for both
      {Rect(3, 2, 2, 0), Size(4, 3), 3, 2, 5, 5},
      {Rect(-5, -9, 9, 11), Size(w, h), 0, 0, 9, 8},  // the origin goes to 0, the size stays
      {Rect(6, 5, 1e9f, 1e9f), Size(w, h), 6, 5, w, h},
      {Rect(6, 5, inf, inf), Size(w, h), 6, 5, w, h},
      {Rect(-inf, 2, 3, 3), Size(w, h), 0, 2, 3, 5},
      {Rect(1.7f, 2.2f, 3.5f, 2.9f), Size(w, h), 1, 2, 4, 4},  // whole pixels, cut down
      {Rect(2, 2, -3, 4), Size(w, h), 0, 0, 0, 0},
      {Rect(w, 0, 4, 4), Size(w, h), 0, 0, 0, 0},
      {Rect(1e30f, 1e30f, 4, 4), Size(w, h), 0, 0, 0, 0},
      {Rect(nan, 0, 4, 4), Size(w, h), 0, 0, 0, 0},
      {Rect(0, 0, nan, 4), Size(w, h), 0, 0, 0, 0},
      {Rect(), Size(nan, nan), 0, 0, 0, 0},
  };
  for (PixelFormat format : {PixelFormat::RGBA8888, PixelFormat::A8}) {
    const int bpp = AWTextureFilter::bytesPerPixel(format);
    for (const Case& c : cases) {
      const Bytes in = randomBytes(std::size_t(w) * h * bpp, 7);
      Bytes other = randomBytes(in.size(), 8);
      std::unique_ptr<uint8_t[]> input = exact(in), output = exact(Bytes(in.size(), 0));
      AWTextureFilter::blurInput(input.get(), output.get(), format, w, h, c.content, 3, c.area);
      const Bytes out(output.get(), output.get() + in.size());

      const bool empty = c.x1 <= c.x0;
      Bytes want = in;
      if (!empty) {
        // The same area over different surroundings, blurred in place.
        for (int y = c.y0; y < c.y1; ++y)
          for (int x = c.x0; x < c.x1; ++x)
            for (int b = 0; b < bpp; ++b)
              other[(std::size_t(y) * w + x) * bpp + b] = in[(std::size_t(y) * w + x) * bpp + b];
        std::unique_ptr<uint8_t[]> inPlace = exact(other);
        AWTextureFilter::blurInput(inPlace.get(), inPlace.get(), format, w, h, c.content, 3, c.area);
        want = reference(in, bpp, w, c.x0, c.y0, c.x1, c.y1, 3);
        for (int y = c.y0; y < c.y1; ++y)
          for (int x = c.x0; x < c.x1; ++x)
            for (int b = 0; b < bpp; ++b) {
              const std::size_t i = (std::size_t(y) * w + x) * bpp + b;
              ASSERT_EQ(inPlace[i], want[i]) << "area " << c.x0 << "," << c.y0 << " bpp " << bpp;
            }
      }
      EXPECT_EQ(out, want) << "area " << c.area.origin.x << "," << c.area.origin.y << " " << c.area.size.width
                           << "x" << c.area.size.height << " bpp " << bpp;
    }
  }
}

TEST(AWTextureFilterBlur, OtherFormatsAndEmptyBuffersAreLeftAlone) {
  for (PixelFormat format : {PixelFormat::RGB565, PixelFormat::RGB888}) {
    const int bpp = AWTextureFilter::bytesPerPixel(format);
    const Bytes in = randomBytes(std::size_t(6) * 5 * bpp, 3), before = randomBytes(in.size(), 4);
    std::unique_ptr<uint8_t[]> input = exact(in), output = exact(before);
    AWTextureFilter::blurInput(input.get(), output.get(), format, 6, 5, Size(6, 5), 2, Rect());
    EXPECT_EQ(Bytes(output.get(), output.get() + before.size()), before) << bpp;
    AWTextureFilter::blurInput(input.get(), input.get(), format, 6, 5, Size(6, 5), 2, Rect());
    EXPECT_EQ(Bytes(input.get(), input.get() + in.size()), in) << bpp;
  }
  // No pixels to read: nothing is written.
  uint8_t one = 9;
  AWTextureFilter::blurInput(nullptr, &one, PixelFormat::A8, 1, 1, Size(1, 1), 2, Rect());
  AWTextureFilter::blurInput(&one, &one, PixelFormat::A8, 0, 1, Size(1, 1), 2, Rect());
  AWTextureFilter::blurInput(&one, &one, PixelFormat::A8, 1, -4, Size(1, 1), 2, Rect());
  EXPECT_EQ(one, 9);
}

class AWTextureFilterTextureTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::reset(); }
  void TearDown() override {
    AutoreleasePool::current().drain();
    Director::reset();
  }
};

TEST_F(AWTextureFilterTextureTest, ANullTextureGivesNull) {
  EXPECT_EQ(AWTextureFilter::blur(nullptr, 4), nullptr);
  EXPECT_EQ(AWTextureFilter::blur(nullptr, 4, Rect(0, 0, 2, 2)), nullptr);
}

// Areas are in the texture's rows from the top; the version moves on so renderers upload again.
TEST_F(AWTextureFilterTextureTest, ATextureIsBlurredInPlace) {
  constexpr int w = 10, h = 6;
  const Bytes in = randomBytes(std::size_t(w) * h * 4, 11);
  RefPtr<Texture> texture = Texture::createWithPixels(w, h, in);
  ASSERT_TRUE(texture);
  uint64_t version = texture->version();
  EXPECT_EQ(AWTextureFilter::blur(texture.get(), 2, Rect(1, 0, 5, 3)), texture.get());
  EXPECT_EQ(texture->pixels(), reference(in, 4, w, 1, 0, 6, 3, 2));
  EXPECT_GT(texture->version(), version);

  version = texture->version();
  const Bytes before = texture->pixels();
  EXPECT_EQ(AWTextureFilter::blur(texture.get(), 3), texture.get());
  EXPECT_EQ(texture->pixels(), reference(before, 4, w, 0, 0, w, h, 3));
  EXPECT_GT(texture->version(), version);
}

// A render texture's picture: the hard edge between the colour drawn (the lower half, y up:
// the bottom rows of the texture) and the clear colour softens; rows far from it stay.
TEST_F(AWTextureFilterTextureTest, ARenderTexturesPictureBlurs) {
  RefPtr<RenderTexture> target = RenderTexture::create(16, 16);
  ASSERT_TRUE(target);
  target->setClearColor(Color4B(0, 0, 0, 255));
  Node* root = Node::create();
  root->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 16, 8));
  target->renderNode(root);
  Texture* texture = target->getTexture();
  ASSERT_EQ(texture->pixel(3, 15), Color4B(255, 255, 255, 255));
  ASSERT_EQ(texture->pixel(3, 7), Color4B(0, 0, 0, 255));
  const uint64_t version = texture->version();

  EXPECT_EQ(AWTextureFilter::blur(texture, 2), texture);
  EXPECT_GT(texture->version(), version);
  EXPECT_EQ(texture->pixel(3, 0), Color4B(0, 0, 0, 255));
  EXPECT_EQ(texture->pixel(3, 15), Color4B(255, 255, 255, 255));
  // The last dark row takes 3 / 10 of the white, the first light one 7 / 10; along the rows
  // nothing changes, as samples beyond the edges count as the centre one.
  const Color4B dark = texture->pixel(3, 7), light = texture->pixel(3, 8);
  EXPECT_EQ(dark, Color4B(76, 76, 76, 255));
  EXPECT_EQ(light, Color4B(178, 178, 178, 255));
  EXPECT_EQ(texture->pixel(9, 7), dark) << "every column alike";
}

}  // namespace
