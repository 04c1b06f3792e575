#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/ImageLoader.h"

using namespace engine;

namespace {

// A real 2 x 1 PNG, then the same bytes with the header claiming another size.
std::vector<uint8_t> smallPng() {
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  char path[] = "/tmp/lumaret-png-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(ImageLoader::savePng(2, 1, rgba.data(), path));
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ImageLoader::readFile(path, bytes));
  std::remove(path);
  return bytes;
}

void claimSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[size_t(16 + i)] = uint8_t(w >> (24 - 8 * i));
    png[size_t(20 + i)] = uint8_t(h >> (24 - 8 * i));
  }
}

TEST(ImageLoader, DecodesOnlyPngAndJpegOfASaneSize) {
  std::vector<uint8_t> png = smallPng();
  DecodedImage image;
  ASSERT_TRUE(ImageLoader::decode(png.data(), png.size(), image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.rgba[7], 128);

  // A small file that claims a huge picture is refused before anything is allocated.
  std::vector<uint8_t> bomb = png;
  claimSize(bomb, 100000, 100000);
  EXPECT_FALSE(ImageLoader::decode(bomb.data(), bomb.size(), image));
  claimSize(bomb, 8193, 1);
  EXPECT_FALSE(ImageLoader::decode(bomb.data(), bomb.size(), image));

  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  EXPECT_FALSE(ImageLoader::decode(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), image))
      << "other formats are not pictures here";
  const uint8_t jpegWithoutFrame[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00};
  EXPECT_FALSE(ImageLoader::decode(jpegWithoutFrame, sizeof jpegWithoutFrame, image));
}

}  // namespace
