#pragma once
// A blur for mutable textures: a symmetric integer kernel that weighs the samples near the centre
// most (cubically), run as a horizontal and then a vertical pass over an area of the picture.
// Areas are in pixels of the buffer, rows from the top as Texture keeps them.

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Texture;
}

// How blurInput reads its bytes. Only RGBA8888 (4 bytes, each channel alone) and A8 (1 byte)
// are blurred; the others are known by their size and left alone.
enum class PixelFormat { RGBA8888, RGB888, RGB565, A8 };

class AWTextureFilter {
 public:
  using PixelFormat = ::PixelFormat;
  static constexpr int kMinRadius = 1;
  static constexpr int kMaxRadius = 248;

  struct Kernel {
    int radius = kMinRadius;   // after clamping
    std::vector<int> weights;  // 2 * radius + 1
    int64_t divisor = 0;       // their sum; times 255 it outgrows 32 bits past radius 64
  };
  // The weights of `radius` clamped to kMinRadius..kMaxRadius: i^3 + 1 at i and 2r - i for
  // i < r, r^2 in the centre.
  static Kernel kernel(int radius);
  static int bytesPerPixel(PixelFormat format);

  // Blur the whole texture, or `area` of it, in place; the texture's version moves on so
  // renderers upload it again. Returns the texture (null for null).
  static engine::Texture* blur(engine::Texture* texture, int radius);
  static engine::Texture* blur(engine::Texture* texture, int radius, engine::Rect area);

  // `input` and `output` hold width * height pixels of `format` (they may be the same buffer).
  // The blurred area: `area`'s size where it is not zero, else `contentSize`, from its origin
  // (at least 0) to at most the buffer's edge; an area that is not a number is empty. Outside
  // the area the output gets the input unchanged; for a format that is not blurred the output
  // is not written at all. Nothing outside the buffer or the area is read.
  static void blurInput(const uint8_t* input, uint8_t* output, PixelFormat format, int width, int height,
                        engine::Size contentSize, int radius, engine::Rect area);
};
