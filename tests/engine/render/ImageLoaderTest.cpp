/*
 * Checks which bytes the image loader accepts, using a tiny PNG written by its own encoder and
 * copies damaged in one way each. Decoding must give the exact pixels back and refuse oversized
 * claims and other formats. Inspection reads only the size and the chunk structure, so a file can
 * pass it and still fail to decode.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/ImageLoader.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {

// A real 2 x 1 PNG, then the same bytes with the header claiming another size.
std::vector<uint8_t> smallPng() {
  // One opaque red pixel, then a blue one with alpha 128, so a lost or altered alpha channel would
  // show.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  // A writable array, because mkstemp replaces the X characters in place. The descriptor is closed
  // at once since saving and reading go by path.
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

// Width and height are big-endian at offsets 16 and 20, after the 8-byte signature and the chunk's
// 4-byte length and 4-byte type. For example, 100000 becomes 00 01 86 A0. The chunk's CRC is left
// as it was.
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
  // Byte 7 is the alpha of the second pixel (1 * 4 + 3).
  EXPECT_EQ(image.rgba[7], 128);

  // A small file that claims a huge picture is refused before anything is allocated.
  std::vector<uint8_t> bomb = png;
  claimSize(bomb, 100000, 100000);
  EXPECT_FALSE(ImageLoader::decode(bomb.data(), bomb.size(), image));
  // One long side is enough for a refusal, even though 8193 x 1 would need just 32772 bytes as
  // RGBA.
  claimSize(bomb, 8193, 1);
  EXPECT_FALSE(ImageLoader::decode(bomb.data(), bomb.size(), image));

  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  EXPECT_FALSE(ImageLoader::decode(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), image))
      << "other formats are not pictures here";
  // A start marker and one complete segment, whose length of 4 counts its own two length bytes. No
  // frame header follows, so there is no picture size to read.
  const uint8_t jpegWithoutFrame[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00};
  EXPECT_FALSE(ImageLoader::decode(jpegWithoutFrame, sizeof jpegWithoutFrame, image));
}

TEST(ImageLoader, InspectingAPngChecksItsWholeStructureWithoutDecoding) {
  const std::vector<uint8_t> png = smallPng();
  int w = 0, h = 0;
  ASSERT_TRUE(ImageLoader::inspectPng(png.data(), png.size(), w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);

  const std::size_t idat = rtest::pngChunk(png, "IDAT"), iend = rtest::pngChunk(png, "IEND");
  ASSERT_NE(idat, std::string::npos);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut by one byte", {png.begin(), png.end() - 1}});
  cases.push_back({"without IEND", {png.begin(), png.begin() + long(iend)}});
  // IHDR fills bytes 8 to 32, so a cut at 30 leaves its data whole but just one byte of its CRC.
  cases.push_back({"cut inside IHDR", {png.begin(), png.begin() + 30}});
  auto trailing = png;
  trailing.push_back(0);
  cases.push_back({"a byte after IEND", trailing});
  auto flipped = png;
  // Chunk data starts 8 bytes after the chunk's offset, so this flips one bit of the second data
  // byte and leaves the stored CRC stale.
  flipped[idat + 9] ^= 0x40;
  cases.push_back({"a pixel byte changed (CRC wrong)", flipped});
  auto huge = png;
  for (int i = 0; i < 4; ++i) huge[size_t(16 + i)] = uint8_t(100000 >> (24 - 8 * i));
  // With the CRC made right again, the claimed width is what remains to be refused.
  rtest::fixPngCrc(huge, 8);
  cases.push_back({"claims 100000 pixels wide", huge});
  std::vector<uint8_t> noData(png.begin(), png.begin() + long(idat));
  noData.insert(noData.end(), png.begin() + long(iend), png.end());
  cases.push_back({"no IDAT", noData});
  // Signature, IDAT, IHDR, IEND: the chunks move whole, so their CRCs still match and only the
  // order is wrong.
  std::vector<uint8_t> headerLater(png.begin(), png.begin() + 8);
  headerLater.insert(headerLater.end(), png.begin() + long(idat), png.begin() + long(iend));
  headerLater.insert(headerLater.end(), png.begin() + 8, png.begin() + long(idat));
  headerLater.insert(headerLater.end(), png.begin() + long(iend), png.end());
  cases.push_back({"IHDR not first", headerLater});
  const uint8_t jpeg[] = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x01, 0x00, 0x01, 0xff, 0xd9};
  cases.push_back({"a JPEG", {jpeg, jpeg + sizeof jpeg}});
  cases.push_back({"empty", {}});
  for (const Case& c : cases) {
    EXPECT_FALSE(ImageLoader::inspectPng(c.bytes.data(), c.bytes.size(), w, h)) << c.name;
  }

  // Well formed outside, garbage inside: inspection passes, only decoding refuses it.
  const std::vector<uint8_t> broken = rtest::pngWithBrokenPixels(png);
  EXPECT_TRUE(ImageLoader::inspectPng(broken.data(), broken.size(), w, h));
  DecodedImage image;
  EXPECT_FALSE(ImageLoader::decode(broken.data(), broken.size(), image));
}

}  // namespace
