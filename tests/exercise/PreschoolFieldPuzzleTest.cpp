// Puzzle pieces: the place each piece reads its size from, the scale of its picture, pictures
// that do not load or are named outside the content folders, and what a piece keeps of the
// field.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FieldFixture.h"
#include "source/exercise/PreschoolFieldPuzzle.h"

using namespace engine;

namespace {

class PuzzleTest : public fieldtest::FieldTest {
 protected:
  // Six places, place n being (100 n) x (50 + n) (fit 1 on this window), and a piece picture
  // twice as wide as place 2.
  void SetUp() override {
    FieldTest::SetUp();
    std::string places;
    for (int n = 1; n <= 6; ++n)
      places += dict(PreschoolFieldPuzzle::placeSceneName(n),
                     dict("Sizes", str("puzzle", "{" + std::to_string(100 * n) + "," + std::to_string(50 + n) + "}")));
    bootFields(2048, 1536, 160, places);
    writeRgbaPicture("content/piece.png", 400, 90, [](int, int) { return Color4B(10, 200, 10, 255); });
  }
  static std::string picture(const std::string& name) { return "[\"image\", \"" + name + "\"]"; }
};

TEST_F(PuzzleTest, EachPieceTakesTheSizeOfItsPlace) {
  struct Case {
    int number;
    bool base;
    int place;
  };
  // Movable pieces are numbered after the six bases, so both run over places 1 to 6.
  const Case cases[] = {{0, true, 1}, {2, true, 3}, {5, true, 6}, {6, false, 1}, {8, false, 3}, {11, false, 6}};
  for (const Case& c : cases) {
    RefPtr<PreschoolFieldPuzzle> piece = PreschoolFieldPuzzle::create(c.number, picture("piece.png"), 6, c.base);
    ASSERT_NE(piece, nullptr) << c.number;
    const Size expected(float(100 * c.place), float(50 + c.place));
    EXPECT_EQ(piece->getContentSize(), expected) << "piece " << c.number;
    EXPECT_EQ(piece->getPictureSize(), expected) << "piece " << c.number;
    EXPECT_EQ(piece->getNumber(), c.number);
    EXPECT_EQ(piece->getIdNumber(), c.number);
    EXPECT_EQ(piece->getPieceCount(), 6);
    EXPECT_EQ(PreschoolFieldPuzzle::placeIndex(c.number, 6, c.base), c.place);
  }
}

TEST_F(PuzzleTest, ThePictureIsScaledToThePlacesWidthOnBothAxes) {
  // Place 3 is 300 wide: a 400-wide picture shows at 0.75; place 2 (200 wide) halves it,
  // whatever the place's height.
  struct Case {
    int number;
    float scale;
  };
  for (const Case& c : {Case{1, 0.5f}, Case{2, 0.75f}, Case{7, 0.5f}}) {
    const bool base = c.number < 6;
    RefPtr<PreschoolFieldPuzzle> piece = PreschoolFieldPuzzle::create(c.number, picture("piece.png"), 6, base);
    ASSERT_NE(piece, nullptr);
    SpriteContainer* bg = piece->getBackground();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(piece->getChildByTag(PreschoolField::kBackgroundTag), bg);
    EXPECT_EQ(pictureOf(bg), "piece.png");
    EXPECT_FLOAT_EQ(bg->getScaleX(), c.scale) << c.number;
    EXPECT_FLOAT_EQ(bg->getScaleY(), c.scale) << c.number;
    EXPECT_FLOAT_EQ(piece->getInsideValue(), c.scale);
    EXPECT_EQ(bg->getPosition(), Vec2(0, 0));
    EXPECT_EQ(piece->getBackgroundPosition(), Vec2(0, 0));
  }
}

TEST_F(PuzzleTest, APictureThatDoesNotShowKeepsScaleOne) {
  // Missing, named outside the search folders, or absolute (a real file there stays unread).
  const std::string absolute = content + "universal/content/piece.png";
  for (const std::string& name : {std::string("missing.png"), std::string("../piece.png"), absolute}) {
    RefPtr<PreschoolFieldPuzzle> piece = PreschoolFieldPuzzle::create(7, picture(name), 6, false);
    ASSERT_NE(piece, nullptr) << name;
    SpriteContainer* bg = piece->getBackground();
    ASSERT_NE(bg, nullptr) << name;
    EXPECT_EQ(bg->getContentSize(), Size()) << name;
    EXPECT_EQ(bg->getScaleX(), 1.0f) << name;
    EXPECT_EQ(bg->getScaleY(), 1.0f) << name;
    EXPECT_EQ(piece->getInsideValue(), 1.0f) << name;
    EXPECT_EQ(piece->getContentSize(), Size(200, 52)) << "the place's size all the same";
  }
}

TEST_F(PuzzleTest, APieceIsAPlainPictureFieldWithItsCount) {
  RefPtr<PreschoolFieldPuzzle> piece = PreschoolFieldPuzzle::create(8, picture("piece.png"), 6, false);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->getType(), "");
  EXPECT_EQ(piece->getValue(), "");
  EXPECT_EQ(piece->getSlotNumber(), -1);
  EXPECT_TRUE(piece->isClickable());
  EXPECT_EQ(piece->getSavedContentSize(), piece->getContentSize()) << "restoreMe gives the place's width back";
  auto dump = dumpOf(piece.get());
  ASSERT_NE(dump, nullptr);
  const cJSON* count = cJSON_GetObjectItemCaseSensitive(dump.get(), "pieceCount");
  ASSERT_TRUE(cJSON_IsNumber(count));
  EXPECT_EQ(count->valueint, 6);

  // A definition that does not read builds nothing; one of any kind names the picture.
  EXPECT_EQ(PreschoolFieldPuzzle::create(8, "[\"image\"]", 6, false), nullptr);
  EXPECT_EQ(PreschoolFieldPuzzle::create(8, "not json", 6, false), nullptr);
  RefPtr<PreschoolFieldPuzzle> other = PreschoolFieldPuzzle::create(8, "[\"box\", \"piece.png\"]", 6, false);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(pictureOf(other->getBackground()), "piece.png");
}

TEST_F(PuzzleTest, PlacesOutsideTheSceneFileGiveSizeZeroAndNoOverflow) {
  // Extreme numbers from data: the place index saturates instead of overflowing.
  EXPECT_EQ(PreschoolFieldPuzzle::placeIndex(2147483647, 6, true), 2147483647);
  EXPECT_EQ(PreschoolFieldPuzzle::placeIndex(-2147483647 - 1, 6, false), -2147483647 - 1);
  RefPtr<PreschoolFieldPuzzle> piece = PreschoolFieldPuzzle::create(40, picture("piece.png"), 6, false);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->getContentSize(), Size());
  EXPECT_TRUE(std::isfinite(piece->getBackground()->getScaleX()));
}

}  // namespace
