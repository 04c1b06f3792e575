// lumaret-tools blur, run as the program: a tiny picture in, its blur out.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolsTestSupport.h"
#include "engine/render/ImageLoader.h"

namespace {

using toolstest::TempDirTest;

constexpr int kWidth = 6, kHeight = 4;

class BlurToolTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Blue, with a red column at x = 2 and the alpha falling row by row from the top.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels.insert(pixels.end(), {uint8_t(x == 2 ? 255 : 0), 0, uint8_t(x == 2 ? 0 : 255), uint8_t(255 - 60 * y)});
    ASSERT_TRUE(engine::ImageLoader::savePng(kWidth, kHeight, pixels.data(), dir + "in.png"));
  }

  int tool(const std::string& args) {
    const std::string command =
        std::string("'") + LUMARET_TOOLS_BINARY + "' blur " + args + " >'" + dir + "out.txt' 2>'" + dir + "err.txt'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
  }

  std::vector<uint8_t> result() {
    std::vector<uint8_t> png;
    engine::DecodedImage image;
    EXPECT_TRUE(engine::ImageLoader::readFile(dir + "out.png", png));
    EXPECT_TRUE(engine::ImageLoader::decode(png.data(), png.size(), image));
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image.rgba;
  }

  // Channel c of pixel (x, y), y from the top.
  static int at(const std::vector<uint8_t>& rgba, int x, int y, int c) {
    return rgba[(std::size_t(y) * kWidth + std::size_t(x)) * 4 + std::size_t(c)];
  }

  std::vector<uint8_t> pixels;
};

// Radius 1 along a row: the red column spreads a third to each side; the edge columns take
// their own colour for the sample beyond the picture.
TEST_F(BlurToolTest, BlursThePictureAtTheRadiusGiven) {
  ASSERT_EQ(tool("'" + dir + "in.png' '" + dir + "out.png' --radius 1"), 0) << toolstest::read(dir + "err.txt");
  const std::vector<uint8_t> out = result();
  const int red[kWidth] = {0, 85, 85, 85, 0, 0};
  const int blue[kWidth] = {255, 170, 170, 170, 255, 255};
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(at(out, x, 3, 0), red[x]) << x;
    EXPECT_EQ(at(out, x, 3, 2), blue[x]) << x;
  }
  // The alpha of rows 255, 195, 135, 75: the middle rows take the mean of their neighbours.
  EXPECT_EQ(at(out, 0, 0, 3), 235);
  EXPECT_EQ(at(out, 0, 1, 3), 195);
  EXPECT_EQ(at(out, 0, 3, 3), 95);

  // The default radius is 4: the red reaches the first column.
  ASSERT_EQ(tool("'" + dir + "in.png' '" + dir + "out.png'"), 0);
  EXPECT_GT(at(result(), 0, 0, 0), 0);
}

// The area counts rows from the top of the picture: only the top row's first three columns
// change, with the column beyond the area lending the centre sample.
TEST_F(BlurToolTest, TheAreaIsInPixelsFromTheTopLeft) {
  ASSERT_EQ(tool("'" + dir + "in.png' '" + dir + "out.png' --radius 1 --area 0,0,3,1"), 0)
      << toolstest::read(dir + "err.txt");
  const std::vector<uint8_t> out = result();
  EXPECT_EQ(at(out, 1, 0, 0), 85);
  EXPECT_EQ(at(out, 2, 0, 0), 170);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 4; ++c)
        if (y > 0 || x > 2) {
          EXPECT_EQ(at(out, x, y, c), at(pixels, x, y, c)) << x << ", " << y;
        }
}

// --a8: the alpha alone, its samples beyond the picture left out, so the top and bottom rows
// fade; the colours stay.
TEST_F(BlurToolTest, A8BlursTheAlphaAndKeepsTheColours) {
  ASSERT_EQ(tool("'" + dir + "in.png' '" + dir + "out.png' --radius 1 --a8"), 0)
      << toolstest::read(dir + "err.txt");
  const std::vector<uint8_t> out = result();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(at(out, x, y, c), at(pixels, x, y, c));
  // A row: (2 / 3) or (3 / 3) of it; then the column: rows 255 and 195 at the top edge.
  EXPECT_EQ(at(out, 0, 0, 3), (255 * 2 / 3 + 195 * 2 / 3) / 3);
  EXPECT_EQ(at(out, 1, 1, 3), (255 + 195 + 135) / 3);
}

TEST_F(BlurToolTest, BadArgumentsGiveTwoAndUnreadablePicturesOne) {
  const std::string in = "'" + dir + "in.png' ", out = "'" + dir + "out.png'";
  for (const std::string& bad :
       {in + out + " --radius 0", in + out + " --radius 249", in + out + " --radius 3.5", in + out + " --radius",
        in + out + " --area 1,2,3", in + out + " --area 1,2,3,4,5", in + out + " --area 1,2,-3,4",
        in + out + " --area a,b,c,d", in + out + " --area 1,,3,4", in, in + out + " extra.png"}) {
    EXPECT_EQ(tool(bad), 2) << bad;
    EXPECT_NE(toolstest::read(dir + "err.txt"), "") << bad;
  }
  toolstest::write(dir + "text.png", "not a picture");
  EXPECT_EQ(tool("'" + dir + "missing.png' " + out), 1);
  EXPECT_EQ(tool("'" + dir + "text.png' " + out), 1);
  EXPECT_NE(toolstest::read(dir + "err.txt").find("not a PNG or JPEG picture"), std::string::npos);
  EXPECT_FALSE(toolstest::fs::exists(dir + "out.png"));
}

}  // namespace
