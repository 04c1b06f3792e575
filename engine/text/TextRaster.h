#pragma once
// Coverage masks for text: one byte of alpha a pixel, rows from the top. Labels rasterise
// their glyphs, stroke and shadow into masks and compose the texture from them, so a colour
// change recomposes without touching the font again.

#include <cstdint>
#include <vector>

namespace engine {

struct AlphaMask {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width * height

  AlphaMask() = default;
  // A clear mask; negative sizes give an empty one.
  AlphaMask(int w, int h);
  bool empty() const { return width <= 0 || height <= 0; }
  // Zero outside the mask.
  uint8_t at(int x, int y) const;
};

// Puts `src` with its top-left corner at (x, y) of `dst`, keeping the larger coverage of the two
// (overlapping glyphs of neighbouring lines stay solid). Parts outside `dst` are dropped.
void blitMax(AlphaMask& dst, const AlphaMask& src, int x, int y);

// Gaussian blur with `radius` pixels of spread (sigma = radius / 2); the size stays the same,
// so leave `radius` pixels of clear border for the blur to spread into. radius <= 0 copies.
AlphaMask blurred(const AlphaMask& src, float radius);

}  // namespace engine
