/*
 * Implements the coverage mask and the two operations on it: merging one mask into another at an
 * offset, and blurring. Blurring returns a new mask and leaves its source alone, while merging
 * writes into the destination. Pixels are stored row by row, so (x, y) is at y * width + x.
 */
#include "engine/text/TextRaster.h"

#include <algorithm>
#include <cmath>

namespace engine {

AlphaMask::AlphaMask(int w, int h) {
  // Leaves both sizes at 0 if either is not positive, so empty() and the alpha vector agree.
  if (w <= 0 || h <= 0) return;
  width = w;
  height = h;
  alpha.assign(size_t(w) * size_t(h), 0);
}

uint8_t AlphaMask::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return alpha[size_t(y) * size_t(width) + size_t(x)];
}

void blitMax(AlphaMask& dst, const AlphaMask& src, int x, int y) {
  if (dst.empty() || src.empty()) return;
  // Clips to the overlap in destination coordinates. A source 5 wide at x = -2 covers columns 0 to
  // 2 and is read from its column 2.
  int x0 = std::max(0, x), x1 = std::min(dst.width, x + src.width);
  int y0 = std::max(0, y), y1 = std::min(dst.height, y + src.height);
  for (int dy = y0; dy < y1; ++dy) {
    const uint8_t* s = &src.alpha[size_t(dy - y) * size_t(src.width) + size_t(x0 - x)];
    uint8_t* d = &dst.alpha[size_t(dy) * size_t(dst.width) + size_t(x0)];
    for (int dx = x0; dx < x1; ++dx, ++s, ++d) *d = std::max(*d, *s);
  }
}

AlphaMask blurred(const AlphaMask& src, float radius) {
  if (src.empty() || !(radius > 0)) return src;
  int reach = int(std::ceil(radius));
  // The floor keeps the division below sensible for tiny radii. Radius 2 gives reach 2, sigma 1
  // and normalised weights of about 0.05, 0.24, 0.40, 0.24, 0.05.
  float sigma = std::max(radius * 0.5f, 0.5f);
  std::vector<float> kernel(size_t(2 * reach + 1));
  float sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    float w = std::exp(-float(i * i) / (2 * sigma * sigma));
    kernel[size_t(i + reach)] = w;
    sum += w;
  }
  for (float& w : kernel) w /= sum;

  const int W = src.width, H = src.height;
  // Separable: rows into a float buffer, then columns back to bytes.
  std::vector<float> rows(size_t(W) * size_t(H), 0.0f);
  for (int y = 0; y < H; ++y) {
    const uint8_t* in = &src.alpha[size_t(y) * size_t(W)];
    float* out = &rows[size_t(y) * size_t(W)];
    for (int x = 0; x < W; ++x) {
      float acc = 0;
      // Neighbours outside the mask are skipped without rescaling the weights, so they count as
      // clear and coverage fades at the border.
      int k0 = std::max(-reach, -x), k1 = std::min(reach, W - 1 - x);
      for (int k = k0; k <= k1; ++k) acc += kernel[size_t(k + reach)] * float(in[x + k]);
      out[x] = acc;
    }
  }
  AlphaMask result(W, H);
  std::vector<float> acc(static_cast<size_t>(W));
  for (int y = 0; y < H; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    int k0 = std::max(-reach, -y), k1 = std::min(reach, H - 1 - y);
    for (int k = k0; k <= k1; ++k) {
      float w = kernel[size_t(k + reach)];
      const float* in = &rows[size_t(y + k) * size_t(W)];
      for (int x = 0; x < W; ++x) acc[size_t(x)] += w * in[x];
    }
    uint8_t* out = &result.alpha[size_t(y) * size_t(W)];
    // Clamped before the cast, as a float sum slightly off the range would otherwise wrap round in
    // a byte.
    for (int x = 0; x < W; ++x) out[x] = uint8_t(std::clamp(std::lround(acc[size_t(x)]), 0L, 255L));
  }
  return result;
}

}  // namespace engine
