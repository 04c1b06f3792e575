#pragma once
// Picture files in and out: PNG and JPEG bytes decode to RGBA pixels (rows from the top, not
// premultiplied), and RGBA pixels encode to PNG or JPEG files. Nothing here needs a display.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture;

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

class ImageLoader {
 public:
  // Decodes PNG or JPEG bytes; false (output untouched) when they are not a picture.
  static bool decode(const uint8_t* data, std::size_t size, DecodedImage& out);
  // True when `data` is a whole PNG file within the size limits decode() keeps: the signature,
  // IHDR first, at least one IDAT, IEND last and every chunk's length and CRC right. Gives the
  // claimed size. Cheap (no inflating): what passes decodes unless its compressed stream itself
  // is broken, which only a faulty encoder writes.
  static bool inspectPng(const uint8_t* data, std::size_t size, int& width, int& height);
  // Reads a whole file; false when it cannot be read (no log line: callers say why they read it).
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);
  // Writes `rgba` (width * height * 4 bytes, rows from the top) to `path`; false with one log
  // line when that fails.
  static bool savePng(int width, int height, const uint8_t* rgba, const std::string& path);
  static bool saveJpeg(int width, int height, const uint8_t* rgba, const std::string& path,
                       int quality = 90);
  static bool savePng(const Texture& texture, const std::string& path);
  // The PNG file of `rgba` as bytes (for writing it atomically); false with one log line.
  static bool encodePng(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& out);
};

}  // namespace engine
