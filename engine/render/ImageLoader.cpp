/*
 * Moves pictures between PNG or JPEG bytes, files and tightly packed RGBA pixels, using SDL_image
 * as the codec. Decoding first checks the signature and the size claimed in the header, and only
 * then lets the library allocate and decode; inspectPng instead walks the PNG chunks and their
 * checksums without decompressing anything. Saving and encoding wrap the caller's pixels in a
 * temporary surface, and encodePng writes through a small SDL stream into a vector. Results reach
 * the output arguments only on success.
 */
#include "engine/render/ImageLoader.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// RGBA32 names the byte order r, g, b, a in memory on every host.
constexpr Uint32 kRgba = SDL_PIXELFORMAT_RGBA32;

// A surface over caller-owned pixels; SDL only reads them while saving.
SDL_Surface* wrapPixels(int w, int h, const uint8_t* rgba) {
  // Null here makes the save and encode functions fail through their normal error path. Rows must
  // be packed, as the pitch is exactly w * 4 bytes.
  if (w <= 0 || h <= 0 || !rgba) return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, w * 4, kRgba);
}
// Pictures larger than this are refused before decoding: a small broken or hostile file can
// claim any size, and the decoder would allocate it.
constexpr long long kMaxSide = 8192;
// 33,554,432 pixels, or 128 MiB as RGBA: 8192 x 4096 just passes, while 8192 x 8192 is refused
// although each side is allowed.
constexpr long long kMaxPixels = 32ll * 1024 * 1024;

unsigned be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned long be32(const uint8_t* p) {
  return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}

// The size a PNG or JPEG header claims; false when the header does not say.
bool claimedSize(const uint8_t* d, std::size_t n, bool png, long long& w, long long& h) {
  if (png) {
    // 24 bytes cover the signature (8), the chunk length (4), the type "IHDR" (4) and then width
    // and height (4 each), hence the offsets 12, 16 and 20.
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = (long long)be32(d + 16);
    h = (long long)be32(d + 20);
    return true;
  }
  // JPEG: walk the markers up to the first start-of-frame.
  std::size_t i = 2;
  // Each step needs four bytes: the marker and its two-byte length. An APP0 segment of length 16
  // right after the start marker moves i from 2 to 20.
  while (i + 4 <= n) {
    if (d[i] != 0xff) return false;
    const uint8_t marker = d[i + 1];
    // Extra 0xff bytes may pad the space before a marker; step over one and look again.
    if (marker == 0xff) {
      ++i;
      continue;
    }
    const unsigned length = be16(d + i + 2);
    // C4, C8 and CC lie inside the start-of-frame range but do not start a frame: they are Huffman
    // tables, a reserved code and arithmetic coding conditions.
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                       marker != 0xcc;
    if (frame) {
      // After marker and length comes one byte of sample precision, then height before width, so
      // the two sizes end at offset 9.
      if (i + 9 > n) return false;
      h = be16(d + i + 5);
      w = be16(d + i + 7);
      return true;
    }
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}
}  // namespace

namespace {
// The CRC-32 that PNG uses, taking one byte at a time through a table built on the first call.
uint32_t crc32(const uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
}  // namespace

bool ImageLoader::inspectPng(const uint8_t* data, std::size_t size, int& width, int& height) {
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data || size < sizeof kPng || size > size_t(INT32_MAX) || std::memcmp(data, kPng, sizeof kPng) != 0)
    return false;
  long long w = 0, h = 0;
  if (!claimedSize(data, size, true, w, h) || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
      w * h > kMaxPixels)
    return false;
  bool first = true, sawData = false;
  std::size_t at = sizeof kPng;
  // A chunk takes at least 12 bytes: length, type and CRC. `at` never passes `size`, so the
  // subtraction cannot wrap. A 13-byte IHDR moves it from 8 to 33.
  while (size - at >= 12) {
    const unsigned long length = be32(data + at);
    // Comparing with the bytes left, instead of adding to `length`, keeps a huge claimed length
    // from overflowing.
    if (length > size - at - 12) return false;
    const uint8_t* type = data + at + 4;
    // The checksum covers the type and the data, but not the length field.
    if (crc32(type, 4 + length) != be32(type + 4 + length)) return false;
    // IHDR must be the first chunk and may not appear again; either breach makes the two sides
    // differ.
    if (first != (std::memcmp(type, "IHDR", 4) == 0)) return false;
    first = false;
    if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
    at += 12 + length;
    if (std::memcmp(type, "IEND", 4) == 0) {
      // IEND must close the file exactly, with no trailing bytes, and at least one IDAT must have
      // come before it.
      if (at != size || !sawData) return false;
      width = int(w);
      height = int(h);
      return true;
    }
  }
  return false;
}

bool ImageLoader::decode(const uint8_t* data, std::size_t size, DecodedImage& out) {
  if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
  // Only PNG and JPEG are pictures here: the other decoders SDL_image would try on a guess
  // widen what a downloaded file can reach (its SVG reader leaks on broken input).
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
  const char* type = nullptr;
  if (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) type = "PNG";
  if (size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0) type = "JPG";
  if (!type) return false;
  long long w = 0, h = 0;
  // Both sides are limited before they are multiplied, so w * h cannot overflow.
  if (!claimedSize(data, size, type[0] == 'P', w, h) || w <= 0 || h <= 0 || w > kMaxSide ||
      h > kMaxSide || w * h > kMaxPixels)
    return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  if (!rw) return false;
  // The 1 makes SDL_image close the stream, whether or not loading succeeds.
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type);
  if (!loaded) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, kRgba, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  bool ok = rgba->w > 0 && rgba->h > 0 && SDL_LockSurface(rgba) == 0;
  if (ok) {
    const size_t row = size_t(rgba->w) * 4;
    std::vector<uint8_t> pixels(row * size_t(rgba->h));
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because the surface's pitch may include padding that the packed output
    // must not have.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&pixels[size_t(y) * row], src + size_t(y) * size_t(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba = std::move(pixels);
  }
  SDL_FreeSurface(rgba);
  return ok;
}

bool ImageLoader::readFile(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; ferror tells them apart, so a partial read is
  // not passed off as the file.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) out = std::move(bytes);
  return ok;
}

bool ImageLoader::savePng(int w, int h, const uint8_t* rgba, const std::string& path) {
  SDL_Surface* s = wrapPixels(w, h, rgba);
  bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (s) SDL_FreeSurface(s);
  if (!ok) log("ImageLoader: cannot write PNG %s: %s", path.c_str(), SDL_GetError());
  return ok;
}

bool ImageLoader::saveJpeg(int w, int h, const uint8_t* rgba, const std::string& path,
                           int quality) {
  SDL_Surface* s = wrapPixels(w, h, rgba);
  bool ok = s && IMG_SaveJPG(s, path.c_str(), quality) == 0;
  if (s) SDL_FreeSurface(s);
  if (!ok) log("ImageLoader: cannot write JPEG %s: %s", path.c_str(), SDL_GetError());
  return ok;
}

namespace {
// An SDL stream that appends what is written to a vector.
Sint64 growSize(SDL_RWops* rw) { return Sint64(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size()); }
// The stream only appends: seeking reports failure and reading yields nothing.
Sint64 growSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t growRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t growWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // SDL counts in items of `size` bytes, so the product is the byte count while the return value
  // is in items.
  out->insert(out->end(), bytes, bytes + size * count);
  return count;
}
int growClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}
}  // namespace

bool ImageLoader::encodePng(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytes;
  SDL_Surface* s = wrapPixels(w, h, rgba);
  SDL_RWops* rw = s ? SDL_AllocRW() : nullptr;
  bool ok = false;
  if (rw) {
    rw->size = growSize;
    rw->seek = growSeek;
    rw->read = growRead;
    rw->write = growWrite;
    rw->close = growClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream borrows the local vector, which must outlive it; the save call below closes the
    // stream before the function returns.
    rw->hidden.unknown.data1 = &bytes;
    // The 1 hands the stream over to be closed, which reaches growClose and frees it, so it is not
    // freed again here.
    ok = IMG_SavePNG_RW(s, rw, 1) == 0 && !bytes.empty();
  }
  if (s) SDL_FreeSurface(s);
  if (!ok) {
    log("ImageLoader: cannot encode a PNG of %d x %d: %s", w, h, SDL_GetError());
    return false;
  }
  out = std::move(bytes);
  return true;
}

bool ImageLoader::savePng(const Texture& texture, const std::string& path) {
  return savePng(texture.width(), texture.height(), texture.pixels().data(), path);
}

}  // namespace engine
