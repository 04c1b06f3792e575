// lumaret-jpeg IN.png OUT.jpg [QUALITY]: writes the opaque PNG picture IN as a JPEG file at
// QUALITY (1 to 100, 85 unless given). Exit status 0 when written, 1 when the picture cannot be
// read or written, 2 for a wrong command line.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/ImageLoader.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: lumaret-jpeg IN.png OUT.jpg [QUALITY 1-100]\n");
  return 2;
}

bool parseQuality(const char* text, int& quality) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 100) return false;
  quality = int(value);
  return true;
}

// A JPEG keeps no alpha: a see-through pixel would come out as whatever colour lies under it
// (black from rsvg-convert), so the author has to paint the whole canvas.
bool findSeeThrough(const engine::DecodedImage& image, int& x, int& y) {
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column)
      if (image.rgba[(size_t(row) * size_t(image.width) + size_t(column)) * 4 + 3] != 255) {
        x = column;
        y = row;
        return true;
      }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const std::string in = argv[1], out = argv[2];
  int quality = 85;
  if (argc == 4 && !parseQuality(argv[3], quality)) return usage();

  std::vector<uint8_t> bytes;
  engine::DecodedImage image;
  if (!engine::ImageLoader::readFile(in, bytes)) {
    std::fprintf(stderr, "lumaret-jpeg: cannot read %s\n", in.c_str());
    return 1;
  }
  if (!engine::ImageLoader::decode(bytes.data(), bytes.size(), image)) {
    std::fprintf(stderr, "lumaret-jpeg: %s is not a PNG or JPEG picture\n", in.c_str());
    return 1;
  }
  int x = 0, y = 0;
  if (findSeeThrough(image, x, y)) {
    std::fprintf(stderr, "lumaret-jpeg: %s is not opaque at (%d, %d); a JPEG keeps no transparency\n",
                 in.c_str(), x, y);
    return 1;
  }
  if (!engine::ImageLoader::saveJpeg(image.width, image.height, image.rgba.data(), out, quality)) {
    // A part-written file would be newer than its source and pass for up to date.
    std::remove(out.c_str());
    return 1;
  }
  return 0;
}
