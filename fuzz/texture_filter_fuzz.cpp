// The texture blur over arbitrary sizes, areas (negative, huge, infinite, not a number), content
// sizes, radii and formats. The pixels sit in heap buffers of exactly their size, so a read or
// write past the picture is the sanitizer's to catch.
//
// Input: width and height (1 to 64), the format and flags, the radius (4 bytes), the area and
// the content size (6 floats of 4 bytes, any bits), then the pixels, repeated to fill the
// picture. Flag 0x10: the picture is one colour. Flag 0x20: the blur runs in place.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/base/Geometry.h"
#include "source/widgets/AWTextureFilter.h"

namespace {

// Reads the input front to back; zeros past its end.
struct Reader {
  const uint8_t* data;
  std::size_t size, at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  template <typename T>
  T value() {
    uint8_t bytes[sizeof(T)];
    for (uint8_t& b : bytes) b = byte();
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int width = 1 + in.byte() % 64, height = 1 + in.byte() % 64;
  const uint8_t mode = in.byte();
  // Values past the named formats too: they must be left alone like the others.
  const auto format = static_cast<PixelFormat>(mode % 6);
  const bool uniform = mode & 0x10, inPlace = mode & 0x20;
  const int radius = in.value<int32_t>();
  const float x = in.value<float>(), y = in.value<float>(), w = in.value<float>(), h = in.value<float>();
  const engine::Rect area(x, y, w, h);
  const engine::Size content(in.value<float>(), in.value<float>());

  const int bpp = std::max(1, AWTextureFilter::bytesPerPixel(format));
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(bpp);
  std::unique_ptr<uint8_t[]> input(new uint8_t[bytes]), output(new uint8_t[bytes]);
  const std::size_t rest = in.at < size ? size - in.at : 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t from = uniform ? i % std::size_t(bpp) : i;
    input[i] = rest ? data[in.at + from % rest] : uint8_t(from);
  }
  std::memset(output.get(), 0x5A, bytes);

  uint8_t* target = inPlace ? input.get() : output.get();
  std::unique_ptr<uint8_t[]> before(new uint8_t[bytes]);
  std::memcpy(before.get(), input.get(), bytes);
  AWTextureFilter::blurInput(input.get(), target, format, width, height, content, radius, area);

  if (format != PixelFormat::RGBA8888 && format != PixelFormat::A8) {
    // Nothing is written for a format that is not blurred.
    for (std::size_t i = 0; i < bytes; ++i)
      if (target[i] != (inPlace ? before[i] : 0x5A)) __builtin_trap();
    return 0;
  }
  if (!inPlace && std::memcmp(input.get(), before.get(), bytes) != 0) __builtin_trap();
  if (uniform) {
    // One colour stays that colour with the centre sample beyond the edges (RGBA), and only
    // darkens where samples are left out (A8).
    for (std::size_t i = 0; i < bytes; ++i) {
      const uint8_t was = before[i];
      if (format == PixelFormat::RGBA8888 ? target[i] != was : target[i] > was) __builtin_trap();
    }
  }
  // The other way round (in place, or not) gives the same picture.
  std::unique_ptr<uint8_t[]> again(new uint8_t[bytes]);
  std::memcpy(again.get(), before.get(), bytes);
  if (inPlace) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
    AWTextureFilter::blurInput(again.get(), out.get(), format, width, height, content, radius, area);
    if (std::memcmp(out.get(), target, bytes) != 0) __builtin_trap();
  } else {
    AWTextureFilter::blurInput(again.get(), again.get(), format, width, height, content, radius, area);
    if (std::memcmp(again.get(), target, bytes) != 0) __builtin_trap();
  }
  return 0;
}
