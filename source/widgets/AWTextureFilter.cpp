#include "source/widgets/AWTextureFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/render/Texture.h"

using namespace engine;

namespace {

// The pixels blurred: columns [x0, x1), rows [y0, y1).
struct Area {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// One axis of the area, in whole pixels inside 0..limit.
void clampSpan(float origin, float size, float content, int limit, int& start, int& end) {
  const double length = size != 0 ? double(size) : double(content);
  start = end = 0;
  if (std::isnan(origin) || std::isnan(length)) return;
  const double s = std::clamp(double(origin), 0.0, double(limit));
  start = int(s);
  end = int(std::clamp(double(start) + length, double(start), double(limit)));
}

// Exact n / d for every n <= 255 * d while 255 * d fits 31 bits, by a multiplication: with
// m = ceil(2^s / d) and e = m * d - 2^s < d, n * m / 2^s stays below the next whole number while
// n * e < 2^s, which holds once 255 * d * (d - 1) < 2^s. m then fits 32 bits, so that the
// product vectorizes.
struct ByReciprocal {
  explicit ByReciprocal(uint64_t d) {
    while (255 * d * (d - 1) >= (uint64_t(1) << shift)) ++shift;
    m = uint32_t(((uint64_t(1) << shift) + d - 1) / d);
  }
  uint8_t operator()(uint32_t n) const { return uint8_t((uint64_t(n) * m) >> shift); }
  uint32_t m = 0;
  unsigned shift = 0;
};

struct ByDivision {
  explicit ByDivision(uint64_t d) : d(d) {}
  uint8_t operator()(uint64_t n) const { return uint8_t(n / d); }
  uint64_t d;
};

// 16-bit weights multiply as 16-bit lanes (a sample fits them too).
template <typename Acc, typename Weight>
inline Acc product(uint8_t sample, Weight w) {
  if constexpr (std::is_same_v<Weight, int16_t>)
    return Acc(int32_t(int16_t(sample)) * int32_t(w));
  else
    return Acc(sample) * Acc(w);
}

// out[j] = sum over k of weights[k] * rows[k][j], divided, for j < n. The sums of a block of
// bytes stay in registers while the rows go by.
template <typename Acc, typename Weight, typename Divide>
void weightedRows(uint8_t* __restrict out, const uint8_t* const* rows, const Weight* weights, int count,
                  std::size_t n, const Divide& divide) {
  constexpr std::size_t kBlock = 16;
  std::size_t j = 0;
  for (; j + kBlock <= n; j += kBlock) {
    Acc acc[kBlock] = {};
    for (int k = 0; k < count; ++k) {
      const uint8_t* src = rows[k] + j;
      const Weight w = weights[k];
      for (std::size_t q = 0; q < kBlock; ++q) acc[q] += product<Acc>(src[q], w);
    }
    for (std::size_t q = 0; q < kBlock; ++q) out[j + q] = divide(acc[q]);
  }
  for (; j < n; ++j) {
    Acc acc = 0;
    for (int k = 0; k < count; ++k) acc += product<Acc>(rows[k][j], weights[k]);
    out[j] = divide(acc);
  }
}

// Both passes over the area. Bpp bytes a pixel, each blurred alone. A window sample outside the
// area counts as the centre sample when Centre is set, else as nothing (the divisor stays).
template <int Bpp, bool Centre, typename Acc, typename Weight, typename Divide>
void blurArea(const uint8_t* input, uint8_t* output, int width, const Area& area,
              const AWTextureFilter::Kernel& kernel, const Divide& divide) {
  const int r = kernel.radius, taps = 2 * r + 1;
  const int aw = area.width(), ah = area.height();
  const std::size_t rowBytes = std::size_t(aw) * Bpp, stride = std::size_t(width) * Bpp;
  const std::vector<Weight> weights(kernel.weights.begin(), kernel.weights.end());
  std::vector<uint8_t> temp(rowBytes * std::size_t(ah));
  std::vector<const uint8_t*> rows(static_cast<std::size_t>(taps));
  std::vector<Weight> rowWeights(static_cast<std::size_t>(taps));

  for (int y = 0; y < ah; ++y) {
    const uint8_t* src = input + std::size_t(area.y0 + y) * stride + std::size_t(area.x0) * Bpp;
    uint8_t* out = temp.data() + std::size_t(y) * rowBytes;
    // The columns whose whole window lies in the area: the window is the row shifted by each tap.
    if (aw > 2 * r) {
      for (int k = 0; k < taps; ++k) rows[k] = src + std::size_t(k) * Bpp;
      weightedRows<Acc>(out + std::size_t(r) * Bpp, rows.data(), weights.data(), taps,
                        std::size_t(aw - 2 * r) * Bpp, divide);
    }
    // The rest, within r of an edge, a sample at a time.
    auto edge = [&](int begin, int end) {
      for (int x = begin; x < end; ++x)
        for (int c = 0; c < Bpp; ++c) {
          Acc sum = 0;
          for (int k = 0; k < taps; ++k) {
            const int sx = x + k - r;
            const bool inside = sx >= 0 && sx < aw;
            if (inside || Centre) sum += product<Acc>(src[std::size_t(inside ? sx : x) * Bpp + c], weights[k]);
          }
          out[std::size_t(x) * Bpp + c] = divide(sum);
        }
    };
    const int left = std::min(r, aw);
    edge(0, left);
    edge(std::max(left, aw - r), aw);
  }

  for (int y = 0; y < ah; ++y) {
    int count = 0;
    for (int k = 0; k < taps; ++k) {
      const int row = y + k - r;
      const bool inside = row >= 0 && row < ah;
      if (!inside && !Centre) continue;
      rows[count] = temp.data() + std::size_t(inside ? row : y) * rowBytes;
      rowWeights[count++] = weights[k];
    }
    weightedRows<Acc>(output + std::size_t(area.y0 + y) * stride + std::size_t(area.x0) * Bpp, rows.data(),
                      rowWeights.data(), count, rowBytes, divide);
  }
}

template <int Bpp, bool Centre>
void blurFormat(const uint8_t* input, uint8_t* output, int width, const Area& area,
                const AWTextureFilter::Kernel& kernel) {
  const int heaviest = *std::max_element(kernel.weights.begin(), kernel.weights.end());
  const uint64_t divisor = uint64_t(kernel.divisor);
  // 32-bit sums while the largest sum, 255 * divisor, fits them; 16-bit weights while they fit.
  if (kernel.divisor * 255 > INT32_MAX)
    blurArea<Bpp, Centre, uint64_t, uint64_t>(input, output, width, area, kernel, ByDivision(divisor));
  else if (heaviest > INT16_MAX)
    blurArea<Bpp, Centre, uint32_t, uint32_t>(input, output, width, area, kernel, ByReciprocal(divisor));
  else
    blurArea<Bpp, Centre, uint32_t, int16_t>(input, output, width, area, kernel, ByReciprocal(divisor));
}

}  // namespace

AWTextureFilter::Kernel AWTextureFilter::kernel(int radius) {
  Kernel k;
  k.radius = std::clamp(radius, kMinRadius, kMaxRadius);
  const int r = k.radius;
  k.weights.assign(std::size_t(2 * r + 1), 0);
  for (int i = 0; i < r; ++i) k.weights[i] = k.weights[2 * r - i] = i * i * i + 1;
  k.weights[r] = r * r;
  for (int w : k.weights) k.divisor += w;
  return k;
}

int AWTextureFilter::bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8888:
      return 4;
    case PixelFormat::RGB888:
      return 3;
    case PixelFormat::RGB565:
      return 2;
    case PixelFormat::A8:
      return 1;
  }
  return 0;
}

void AWTextureFilter::blurInput(const uint8_t* input, uint8_t* output, PixelFormat format, int width, int height,
                                Size contentSize, int radius, Rect area) {
  if (!input || !output || width <= 0 || height <= 0) return;
  if (format != PixelFormat::RGBA8888 && format != PixelFormat::A8) return;
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel(format));
  if (input != output) std::memmove(output, input, bytes);

  Area a;
  clampSpan(area.origin.x, area.size.width, contentSize.width, width, a.x0, a.x1);
  clampSpan(area.origin.y, area.size.height, contentSize.height, height, a.y0, a.y1);
  if (a.empty()) return;
  const Kernel k = kernel(radius);
  if (format == PixelFormat::RGBA8888)
    blurFormat<4, true>(output, output, width, a, k);
  else
    blurFormat<1, false>(output, output, width, a, k);
}

Texture* AWTextureFilter::blur(Texture* texture, int radius) { return blur(texture, radius, Rect()); }

Texture* AWTextureFilter::blur(Texture* texture, int radius, Rect area) {
  if (!texture) return nullptr;
  std::vector<uint8_t> pixels = texture->pixels();
  blurInput(pixels.data(), pixels.data(), PixelFormat::RGBA8888, texture->width(), texture->height(),
            texture->size(), radius, area);
  texture->replacePixels(std::move(pixels));
  return texture;
}
