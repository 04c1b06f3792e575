// Where a question's fields go, from explicit sizes: the picture-answer table, the letter row
// under a narrow title, flowing lines and their breaks, rows, the puzzle grid and its places kept
// apart, boxes, dominoes, fitting the answers on the screen, the picture box's room to zoom and
// the lift above the keyboard.

#include "source/exercise/QuestionLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <vector>

using engine::Size;
using engine::Vec2;
using QuestionLayout::Item;

namespace {

// Word, picture, longLabel and scale stay as a new Item has them, so a test that needs one of them
// sets it on the item afterwards.
Item item(float w, float h, int index = 0) {
  Item i;
  i.width = w;
  i.height = h;
  i.index = index;
  return i;
}
// Marked as text for flowLines, which takes its line height from a word: beside an item 60 high, a
// word 40 high still puts the next line just 40 lower.
Item word(float w, float h) {
  Item i = item(w, h);
  i.word = true;
  return i;
}
// A field of this width ends the line and is not placed itself. Its height is 0 so that it can't
// raise a tallest height.
Item lineBreak() { return item(QuestionLayout::kLineBreakWidth, 0); }

// The reference of a 200 x 150 picture box over a node 400 high: U = 125, S = 240, T = 400.
QuestionLayout::Reference ref() { return QuestionLayout::reference(Size(200, 150), 400); }

// The box is 201 wide, not 200, so that rounding shows: the spacing is 1.2 times the width cut to
// a whole number, while the unit, 201 / 1.6 = 125.625, keeps its fraction.
TEST(QuestionLayoutReference, UnitSpacingAndTopComeFromThePictureBoxAndTheNode) {
  const QuestionLayout::Reference r = QuestionLayout::reference(Size(201, 150), 400);
  EXPECT_FLOAT_EQ(r.unit, 201 / 1.6f);
  EXPECT_FLOAT_EQ(r.spacing, 241);  // 241.2 truncated
  EXPECT_FLOAT_EQ(r.top, 400);
}

// --- picture answers --------------------------------------------------------------------------

TEST(QuestionLayoutPictures, FiveStandInTwoRowsWithTheSecondRaisedHalfAPicture) {
  // Both runs expect the same pattern; without a picture all of it sinks by 0.6 of the box height,
  // 90 here, so top becomes 310.
  for (bool picture : {true, false}) {
    SCOPED_TRACE(picture ? "with a picture" : "without");
    const std::vector<Vec2> p = QuestionLayout::pictureAnswers(5, ref(), 600, picture);
    ASSERT_EQ(p.size(), 5u);
    const float top = 400 - (picture ? 0 : 0.6f * 150);
    // Left and right in the top row, the middle one half a picture lower, then the two below.
    EXPECT_FLOAT_EQ(p[0].y, top);
    EXPECT_FLOAT_EQ(p[2].y, top);
    EXPECT_FLOAT_EQ(p[1].y, top - 75);
    EXPECT_FLOAT_EQ(p[3].y, top - 150);
    EXPECT_FLOAT_EQ(p[4].y, top - 150);
    EXPECT_FLOAT_EQ(p[0].x, -220);
    EXPECT_FLOAT_EQ(p[1].x, 0);
    EXPECT_FLOAT_EQ(p[2].x, 220);
    EXPECT_FLOAT_EQ(p[3].x, p[0].x);
    EXPECT_FLOAT_EQ(p[4].x, p[2].x);
  }
}

TEST(QuestionLayoutPictures, SevenFormTwoColumnsOfTwoAndThreeInTheMiddle) {
  const std::vector<Vec2> p = QuestionLayout::pictureAnswers(7, ref(), 600, true);
  ASSERT_EQ(p.size(), 7u);
  std::map<float, std::vector<float>> columns;  // x -> the ys standing there
  // The grouping compares x exactly, so answers of one column must share the very same float; a
  // tiny difference would add a column and fail the count below. The order of the answers is left
  // open.
  for (const Vec2& v : p) columns[v.x].push_back(v.y);
  // With the unit of 125, w is 200 and R is 112, cut from 112.5. The middle column stands at -224,
  // 0 and 224, the side ones at -112 and 112, level with the gaps between.
  const float w = std::trunc(125 * 1.6f), R = std::trunc(125 * 0.9f);
  // Checked before the lookups below, since operator[] on the map adds an empty column for a
  // missing key.
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[-w].size(), 2u);
  EXPECT_EQ(columns[w].size(), 2u);
  std::vector<float> middle = columns[0];
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (std::vector<float>{-2 * R, 0, 2 * R}));
  for (float x : {-w, w}) {
    std::vector<float> side = columns[x];
    std::sort(side.begin(), side.end());
    EXPECT_EQ(side, (std::vector<float>{-R, R})) << "column at " << x;
  }
}

TEST(QuestionLayoutPictures, EightAndMoreAllStandAtTheOriginAndNoneGiveNothing) {
  for (int n : {8, 12}) {
    const std::vector<Vec2> p = QuestionLayout::pictureAnswers(n, ref(), 600, true);
    ASSERT_EQ(p.size(), std::size_t(n));
    for (const Vec2& v : p) EXPECT_EQ(v, Vec2());
  }
  EXPECT_TRUE(QuestionLayout::pictureAnswers(0, ref(), 600, true).empty());
  EXPECT_TRUE(QuestionLayout::pictureAnswers(-3, ref(), 600, true).empty());
}

TEST(QuestionLayoutPictures, FourStandInOneRowFromTheTitlesLeftHalf) {
  const std::vector<Vec2> p = QuestionLayout::pictureAnswers(4, ref(), 600, false);
  ASSERT_EQ(p.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Half the title to the left, then half a box in to the first centre: -200, 20, 240 and 460,
    // so the row is not centred on the origin.
    EXPECT_FLOAT_EQ(p[std::size_t(i)].x, -300 + 100 + float(i) * 220);
    EXPECT_FLOAT_EQ(p[std::size_t(i)].y, 400 - 0.8f * 150);
  }
}

TEST(QuestionLayoutPictures, AnswersWiderThanTheUnitShrinkToItAndNoOtherScales) {
  struct Case {
    float picture, unitWidth, scale;
  };
  // The unit width is the limit: 200 into 110 gives 110 / 200 = 0.55, and an equal width stays at
  // 1. A width of 0 on either side, or NaN, also gives 1, so the scale is never 0 or non-finite
  // here.
  for (const Case& c : {Case{200, 220, 1}, Case{200, 200, 1}, Case{200, 110, 0.55f}, Case{0, 110, 1},
                        Case{200, 0, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 110, 1}}) {
    const QuestionLayout::Reference r = QuestionLayout::reference(Size(c.unitWidth, 150), 400);
    EXPECT_FLOAT_EQ(QuestionLayout::pictureAnswerScale(c.picture, r), c.scale)
        << "picture " << c.picture << " wide, W " << c.unitWidth;
  }
  // Pictures so shrunk stand 1.1 W apart with room between them.
  const QuestionLayout::Reference r = QuestionLayout::reference(Size(110, 100), 400);
  const std::vector<Vec2> p = QuestionLayout::pictureAnswers(3, r, 600, false);
  // Centres lie 1.1 x 110 = 121 apart and a shrunk picture is 200 x 0.55 = 110 wide, which leaves
  // 11 between neighbours.
  EXPECT_GT(p[1].x - p[0].x, 200 * QuestionLayout::pictureAnswerScale(200, r));
}

// --- the letter row ---------------------------------------------------------------------------

TEST(QuestionLayoutLetters, TwelveLettersUnderANarrowTitleShrinkTheNodeAndStandCentred) {
  // Twelve slots of 80 make a row 960 wide, more than the title's 600, so the node must shrink by
  // 600 / 960 = 0.625.
  const std::vector<Item> slots(12, item(80, 100));
  const float nodeWidth = 900, title = 600;
  const QuestionLayout::LetterRow row = QuestionLayout::letterRow(slots, 400, nodeWidth, 1024, title);
  ASSERT_EQ(row.positions.size(), 12u);
  EXPECT_FLOAT_EQ(row.nodeScale, 600.0f / 960);
  // Shrunk about the node's middle, the row is no wider than the title and does not run off.
  const float left = row.positions.front().x - 40, right = row.positions.back().x + 40;
  // Positions are in the node's own unscaled coordinates: the row spans -30 to 930 around the
  // middle at 450, overhanging the node by 30 on each side until the scale brings it to 600.
  EXPECT_FLOAT_EQ((left + right) / 2, nodeWidth / 2);
  EXPECT_LE((right - left) * row.nodeScale, title + 0.01f);
  for (std::size_t i = 1; i < row.positions.size(); ++i) {
    EXPECT_FLOAT_EQ(row.positions[i].x - row.positions[i - 1].x, 80);
    EXPECT_FLOAT_EQ(row.positions[i].y, 400 - 50);
  }
}

TEST(QuestionLayoutLetters, ARowThatFitsKeepsTheNodeAndMovesByTheNodesMargins) {
  const std::vector<Item> slots(4, item(80, 100));
  const QuestionLayout::LetterRow row = QuestionLayout::letterRow(slots, 400, 900, 1024, 600);
  ASSERT_EQ(row.positions.size(), 4u);
  EXPECT_FLOAT_EQ(row.nodeScale, 1);
  // One slot width in, then (900 - 320) / 2 - (1024 - 900) / 2 - 40 further.
  EXPECT_FLOAT_EQ(row.positions[0].x, 80 + 290 - 62 - 40);
}

TEST(QuestionLayoutLetters, SlotsOfNoWidthNeverScaleByANonFiniteFactor) {
  // The row and the title are both 0 wide, so a plain title / row quotient would be 0 / 0, which
  // is NaN.
  const QuestionLayout::LetterRow row = QuestionLayout::letterRow(std::vector<Item>(3, item(0, 0)), 400, 900, 1024, 0);
  EXPECT_FLOAT_EQ(row.nodeScale, 1);
  EXPECT_TRUE(QuestionLayout::letterRow({}, 400, 900, 1024, 600).positions.empty());
}

// --- flowing lines ----------------------------------------------------------------------------

struct FlowCase {
  // Shown when a case fails. It holds spaces, which a GoogleTest name may not, so the test names
  // are built from the case's index.
  const char* name;
  std::vector<Item> fields;
  float width;
  std::vector<Vec2> expected;  // per field; a line break's place is not checked
};
// GoogleTest finds this through the type's namespace, so it must stay beside FlowCase; without it
// a failing case would be printed as raw bytes.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class FlowingLines : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowingLines, PlaceEachFieldOnItsLine) {
  const FlowCase& c = GetParam();
  const QuestionLayout::Flow flow = QuestionLayout::flowLines(c.fields, 400, c.width, 1000, 125);
  // Line breaks keep their slot, so the result can be indexed by field. A shorter result must stop
  // the test before the loop reads past its end.
  ASSERT_EQ(flow.positions.size(), c.fields.size());
  for (std::size_t i = 0; i < c.fields.size(); ++i) {
    if (QuestionLayout::isLineBreak(c.fields[i])) {
      EXPECT_FALSE(flow.placed[i]) << "a line break is not placed";
      continue;
    }
    EXPECT_TRUE(flow.placed[i]);
    EXPECT_FLOAT_EQ(flow.positions[i].x, c.expected[i].x) << "field " << i;
    EXPECT_FLOAT_EQ(flow.positions[i].y, c.expected[i].y) << "field " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    QuestionLayout, FlowingLines,
    ::testing::Values(
        // The first centre line half the first field below T; lines a word's height apart.
        FlowCase{"a width-10000 field breaks the line",
                 {word(100, 40), item(100, 60), lineBreak(), word(100, 40)},
                 600,
                 {Vec2(50, 380), Vec2(150, 380), Vec2(), Vec2(50, 340)}},
        FlowCase{"a field that would pass the width starts a line",
                 {word(300, 40), word(200, 40), word(200, 40)},
                 600,
                 {Vec2(150, 380), Vec2(400, 380), Vec2(100, 340)}},
        FlowCase{"without a word the tallest field gives the line height",
                 {item(300, 40), item(400, 90), item(100, 20)},
                 600,
                 {Vec2(150, 380), Vec2(200, 290), Vec2(450, 290)}},
        FlowCase{"an over-wide field stands alone on its line",
                 {word(100, 40), word(900, 40), word(100, 40)},
                 600,
                 {Vec2(50, 380), Vec2(450, 340), Vec2(50, 300)}},
        FlowCase{"a single line is centred in the node",
                 {word(100, 40), word(200, 40)},
                 600,
                 {Vec2(350 + 50, 380), Vec2(350 + 200, 380)}}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return "case" + std::to_string(info.index); });

TEST(QuestionLayoutFlow, TheTextAreaSpansTheWidestLineDownToTheLowestAndNothingFlowsWithoutFields) {
  const QuestionLayout::Flow flow =
      QuestionLayout::flowLines({word(300, 40), word(200, 40), word(200, 40)}, 400, 600, 1000, 125);
  EXPECT_EQ(flow.lines, 2);
  EXPECT_FLOAT_EQ(flow.textArea.origin.y, 125);
  EXPECT_FLOAT_EQ(flow.textArea.size.width, 500);
  EXPECT_FLOAT_EQ(flow.textArea.size.height, 125 - 340);

  const QuestionLayout::Flow none = QuestionLayout::flowLines({}, 400, 600, 1000, 125);
  EXPECT_TRUE(none.positions.empty());
  EXPECT_EQ(none.lines, 0);
  EXPECT_FLOAT_EQ(none.lowestLine, 400);
}

TEST(QuestionLayoutPlaces, AWidth10000FieldBreaksTheFormatAndTheAnswersStandTwoHeightsBelow) {
  const QuestionLayout::PlaceFlow flow = QuestionLayout::placeFlow(
      {item(100, 40), item(200, 60), lineBreak(), item(100, 40)}, {item(120, 50), item(80, 50)}, 400, 1000);
  ASSERT_EQ(flow.format.size(), 4u);
  EXPECT_EQ(flow.format[0], Vec2(50, 380));
  EXPECT_EQ(flow.format[1], Vec2(200, 380));
  // The next line lies lower by the tallest height met (60).
  EXPECT_EQ(flow.format[3], Vec2(50, 320));
  // Two of the tallest heights, 2 x 60, below the last format line at 320. The answers are centred
  // on this y and run from x = 0 without gaps: 120 / 2 = 60, then 120 + 40 = 160.
  EXPECT_FLOAT_EQ(flow.looseRowY, 320 - 120);
  ASSERT_EQ(flow.answers.size(), 2u);
  EXPECT_EQ(flow.answers[0], Vec2(60, 200));
  EXPECT_EQ(flow.answers[1], Vec2(160, 200));
}

TEST(QuestionLayoutPlaces, WithoutAFormatTheAnswersStillStandBelowTheTop) {
  const QuestionLayout::PlaceFlow flow = QuestionLayout::placeFlow({}, {item(120, 50)}, 400, 1000);
  ASSERT_EQ(flow.answers.size(), 1u);
  EXPECT_LT(flow.answers[0].y + 25, 400);
}

// --- rows -------------------------------------------------------------------------------------

TEST(QuestionLayoutOrder, RowsBreakAtTheWidthAndAnOverWideFieldStandsAlone) {
  const std::vector<Vec2> p =
      QuestionLayout::orderRows({item(200, 50), item(300, 50), item(700, 60), item(100, 40)}, 400, 600);
  ASSERT_EQ(p.size(), 4u);
  // Here y is the top less the whole height, 400 - 50, not half of it. The next x follows without
  // a gap: 200 + 150 = 350.
  EXPECT_EQ(p[0], Vec2(100, 350));
  EXPECT_EQ(p[1], Vec2(350, 350));
  // Wider than the row: a new row 1.1 of its height lower, alone on it.
  EXPECT_EQ(p[2], Vec2(350, 400 - 66 - 60));
  // The over-wide field has filled its row, so this one starts another, lower by 1.1 of its own
  // height: the row base goes 400, 334, 290, and y is 290 - 40 = 250.
  EXPECT_EQ(p[3], Vec2(50, 400 - 66 - 44 - 40));
}

TEST(QuestionLayoutOrder, TheRightAnswerAdvancesByATenthMore) {
  const std::vector<Vec2> p = QuestionLayout::orderRows({item(100, 50), item(100, 50)}, 400, 600, 1.1f);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(p[1].x - p[0].x, 110);
}

TEST(QuestionLayoutTextAnswers, TwoToARowAndALongLabelEndsItsRow) {
  Item longOne = item(400, 60, 2);
  longOne.longLabel = true;
  const std::vector<Vec2> p =
      QuestionLayout::textAnswers({item(200, 50, 0), item(200, 50, 1), longOne, item(200, 50, 3)}, 400, 0.5f);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], Vec2(100, 375));
  EXPECT_EQ(p[1], Vec2(220 + 100, 375));
  EXPECT_EQ(p[2], Vec2(200, 400 - 62.5f - 30));
  // Without the long label before it, this answer would stand beside field 2. Each row drops by
  // its height plus 12.5, so the bases are 400, 337.5 and 265.
  EXPECT_EQ(p[3], Vec2(100, 400 - 62.5f - 72.5f - 25));
}

// --- the puzzle, boxes and dominoes -----------------------------------------------------------

TEST(QuestionLayoutPuzzle, SixPlacesInTwoRowsShiftedByTheirScaledOffsets) {
  std::vector<Item> pieces(6, item(100, 100));
  for (Item& p : pieces) p.scale = 0.5f;
  const std::vector<Vec2> p = QuestionLayout::puzzlePlaces(pieces, 125);
  ASSERT_EQ(p.size(), 6u);
  // The product is cut before it is multiplied: 4 x 112 = 448, not 450.
  const float x0 = -200, y0 = 4 * std::trunc(125 * 0.9f);
  // An offset can show up again in the places after it, as the 38 does. The first row's centres
  // come to x = -162, -138 and -52, closer than the pieces' width of 100, so these places cover
  // one another until keepPuzzlePlacesApart spreads them.
  EXPECT_EQ(p[0], Vec2(x0 + 38, y0));
  EXPECT_EQ(p[1], Vec2(x0 + 100 - 38, y0 + 25));
  EXPECT_EQ(p[2], Vec2(x0 + 200 - 38 - 14, y0 - 1));
  EXPECT_EQ(p[3], Vec2(x0 + 15, y0 - 100 + 4));
  EXPECT_EQ(p[4], Vec2(x0 + 100 - 15 + 21, y0 - 100 - 66));
  EXPECT_EQ(p[5], Vec2(x0 + 200 - 15 - 21 - 31, y0 - 100 + 14));
  EXPECT_EQ(QuestionLayout::puzzlePieceStart(125), Vec2(0, -250));
}

// Whether two centred boxes of these sizes cover each other (touching edges do not).
bool overlap(Vec2 a, const Item& ia, Vec2 b, const Item& ib) {
  return std::abs(a.x - b.x) < (ia.width + ib.width) / 2 && std::abs(a.y - b.y) < (ia.height + ib.height) / 2;
}

TEST(QuestionLayoutPuzzle, PlacesKeptApartNeverCoverEachOtherAndKeepTheirOrder) {
  struct Case {
    const char* name;
    // The size serves as width and height. The scale shrinks the offsets of puzzlePlaces but not
    // the grid step, so small pieces still get shifts that are large for them.
    float size, scale;
  };
  // The sample's square tiles at the tablet's piece scale, pieces at their own size, and pieces
  // far smaller than their offsets.
  for (const Case& c : {Case{"tiles", 150, 0.5f}, Case{"unscaled", 60, 1.0f}, Case{"small", 10, 0.5f}}) {
    SCOPED_TRACE(c.name);
    std::vector<Item> pieces(6, item(c.size, c.size));
    for (Item& p : pieces) p.scale = c.scale;
    const std::vector<Vec2> literal = QuestionLayout::puzzlePlaces(pieces, 125);
    const std::vector<Vec2> kept = QuestionLayout::keepPuzzlePlacesApart(literal, pieces);
    ASSERT_EQ(kept.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = i + 1; j < 6; ++j)
        EXPECT_FALSE(overlap(kept[i], pieces[i], kept[j], pieces[j])) << "places " << i << " and " << j;
    // Places 0 and 3 start a row and have no left neighbour to compare with.
    for (std::size_t i : {1u, 2u, 4u, 5u}) {
      EXPECT_GT(kept[i].x, kept[i - 1].x) << "left to right, place " << i;
      // Never more than the seam apart where they were moved: a moved place only touches.
      if (kept[i].x != literal[i].x) {
        EXPECT_LE(kept[i].x - kept[i - 1].x, c.size * (1 + QuestionLayout::kPuzzleSeam) + 0.01f) << "place " << i;
      }
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(kept[i].y, literal[i].y) << "the first row keeps its heights";
    // The shift of the row's first place is the measure for all three. Equal drops keep the second
    // row's heights relative to each other.
    const float drop = literal[3].y - kept[3].y;
    for (std::size_t i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(literal[i].y - kept[i].y, drop) << "the second row moves as one";
  }
  // Apart already, nothing moves.
  const std::vector<Item> pieces(6, item(10, 10));
  const std::vector<Vec2> apart = {Vec2(0, 100), Vec2(20, 105), Vec2(40, 95), Vec2(0, 50), Vec2(30, 40), Vec2(50, 60)};
  EXPECT_EQ(QuestionLayout::keepPuzzlePlacesApart(apart, pieces), apart);
  EXPECT_TRUE(QuestionLayout::keepPuzzlePlacesApart({}, pieces).empty());
}

TEST(QuestionLayoutBoxes, TextBoxesAreCentredAndPictureBoxesStartFromTheSpacing) {
  const QuestionLayout::BoxRow text = QuestionLayout::boxRow({item(200, 100), item(200, 100)}, false, 3, ref(), 800);
  ASSERT_EQ(text.positions.size(), 2u);
  // The centres are 290 and 510: 1.1 x 200 apart and, as their sum is the full 800, equally far
  // from the node's two edges.
  EXPECT_FLOAT_EQ(text.positions[0].x + text.positions[1].x, 800);
  EXPECT_FLOAT_EQ(text.positions[1].x - text.positions[0].x, 220);
  EXPECT_FLOAT_EQ(text.positions[0].y, 400 - 125);
  EXPECT_FLOAT_EQ(text.top, 400 - 125 - 100);
  EXPECT_FLOAT_EQ(text.looseStartX, 0);

  const QuestionLayout::BoxRow pictures =
      QuestionLayout::boxRow({item(200, 100), item(200, 100), item(200, 100)}, true, 3, ref(), 800);
  ASSERT_EQ(pictures.positions.size(), 3u);
  // Picture boxes take no account of the node's width: the first one's left edge is at minus the
  // spacing, and the step is the spacing of 240, not 1.1 widths.
  EXPECT_FLOAT_EQ(pictures.positions[0].x, -240 + 100);
  EXPECT_FLOAT_EQ(pictures.positions[1].x - pictures.positions[0].x, 240);
  EXPECT_FLOAT_EQ(pictures.looseStartX, -240);

  const QuestionLayout::BoxRow none = QuestionLayout::boxRow({}, false, 2, ref(), 800);
  EXPECT_TRUE(none.positions.empty());
}

TEST(QuestionLayoutBoxes, BlackHoleBoxesAndCopiesStandSpacedAroundTheOrigin) {
  const std::vector<Vec2> boxes = QuestionLayout::blackHoleBoxes(2, ref());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], Vec2(-240, 187.5f));
  EXPECT_EQ(boxes[1], Vec2(0, 187.5f));
  const std::vector<Vec2> copies = QuestionLayout::blackHoleCopies(3, ref(), false);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0], Vec2(-240, -87.5f));
  EXPECT_EQ(copies[2], Vec2(240, -87.5f));
  EXPECT_FLOAT_EQ(QuestionLayout::blackHoleCopies(1, ref(), true)[0].y, -62.5f);
}

TEST(QuestionLayoutBoxes, ItemsFlowInRowsFromTheLooseStart) {
  const std::vector<Vec2> p = QuestionLayout::itemRows({item(300, 50), item(300, 50), item(300, 50)}, 200, -100, 500);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0], Vec2(50, 175));
  // This item's right edge is 500, exactly the limit, and it still fits; the third would end at
  // 800. The limit is an edge, not a width: the row is 600 long from -100.
  EXPECT_EQ(p[1], Vec2(350, 175));
  EXPECT_EQ(p[2], Vec2(50, 125));
}

TEST(QuestionLayoutDomino, AnswersWrapToTheLeftEdgeRowAfterRow) {
  const std::vector<Item> pieces(8, item(200, 100));
  const float shade = QuestionLayout::dominoShade(1024, pieces[0], 0.5f).size.height;
  EXPECT_FLOAT_EQ(shade, 240);
  // A step is 1.4 widths, 280. Left edges run -300, -20, 260 and 540; the fifth piece would end at
  // 1020, past 1000, so it wraps to 0. The second row holds 0, 280 and 560, and the eighth piece,
  // due at 840, wraps again.
  const std::vector<Vec2> p = QuestionLayout::dominoAnswers(pieces, shade, 1000);
  ASSERT_EQ(p.size(), 8u);
  // From (1000 - 8 x 200) / 2 = -300, 280 apart; each wrapped row starts at the left edge.
  const float y0 = 120 - 100 / 2.1f;
  const Vec2 expected[] = {Vec2(-200, y0), Vec2(100, y0 - shade), Vec2(100, y0 - 2 * shade)};
  const std::size_t at[] = {0, 4, 7};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p[at[k]].x, expected[k].x) << "piece " << at[k];
    EXPECT_FLOAT_EQ(p[at[k]].y, expected[k].y) << "piece " << at[k];
  }
  for (const Vec2& v : p) EXPECT_LE(v.x + 100, 1000) << "no piece runs past the node";
}

TEST(QuestionLayoutDomino, FormatPiecesOverlapByATenthAndStandCentred) {
  const std::vector<Vec2> p = QuestionLayout::dominoFormat({item(100, 50), item(100, 50), item(100, 50)}, 400, 800);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_FLOAT_EQ(p[1].x - p[0].x, 90);
  EXPECT_FLOAT_EQ((p[0].x - 50 + p[2].x + 50) / 2, 400);
  EXPECT_FLOAT_EQ(p[0].y, 350);
  EXPECT_FLOAT_EQ(QuestionLayout::dominoTop(400, 400, true), 360);
  EXPECT_FLOAT_EQ(QuestionLayout::dominoTop(400, 400, false), 280);
}

TEST(QuestionLayoutConnect, ColumnsHugTheNodesEdgesAndPicturesStartHigher) {
  Item picture = item(100, 160);
  picture.picture = true;
  const std::vector<Vec2> left = QuestionLayout::connectColumn({item(200, 80), item(200, 80)}, true, 400, 800);
  const std::vector<Vec2> right = QuestionLayout::connectColumn({picture, picture}, false, 400, 800);
  // The left column's left edges are at 0 and the right column's right edges at 800, so x follows
  // from each item's half width. Text starts a full height down, 400 - 80, and steps by 1.2
  // heights, 96.
  EXPECT_EQ(left[0], Vec2(100, 320));
  EXPECT_EQ(left[1], Vec2(100, 320 - 96));
  // By the text rule a picture 160 high would begin at 240; it begins at 300 instead. The step is
  // still 1.2 heights, 192.
  EXPECT_EQ(right[0], Vec2(750, 300));
  EXPECT_EQ(right[1], Vec2(750, 300 - 192));
}

// --- the frame --------------------------------------------------------------------------------

TEST(QuestionLayoutFrame, PicturesAreTallAboveSixTenthsAndOneOfNoWidthIsNot) {
  struct Case {
    Size picture;
    bool tall;
  };
  // The limit is height over width, and 0.6 itself is not tall. A plain 100 / 0 would be infinite
  // and count as tall, so a width of 0 needs its own answer.
  for (const Case& c : {Case{Size(100, 61), true}, Case{Size(100, 60), false}, Case{Size(0, 100), false},
                        Case{Size(0, 0), false}})
    EXPECT_EQ(QuestionLayout::isTallPicture(c.picture), c.tall) << c.picture.width << " x " << c.picture.height;
}

TEST(QuestionLayoutFrame, AMathTitlePictureShrinksToThePanelAndNeverScalesByANonFiniteValue) {
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(200, 600, 0.5f, true), 0.5f);
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(200, 600, 0.5f, false), 0.25f);
  // At 0.5 a picture 2000 wide would take 1000, so the panel decides: 600 / 2000 = 0.3.
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(2000, 600, 0.5f, true), 0.3f);
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(0, 600, 0.5f, true), 0.5f);
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(200, 600, std::numeric_limits<float>::infinity(), true), 1.0f);
  EXPECT_FLOAT_EQ(QuestionLayout::mathTitleScale(200, 600, std::numeric_limits<float>::quiet_NaN(), true), 1.0f);
}

TEST(QuestionLayoutFrame, TheBarHangsBelowTheTopByTheDevicesMargin) {
  const engine::Rect tabletBar = QuestionLayout::navigationBar(1024, 768, 0.5f, true);
  EXPECT_FLOAT_EQ(tabletBar.size.height, 80);
  // Heights count from the bottom and the origin is the bar's lower edge, so the bar's own height
  // comes off too: 768 - 38 - 80 = 650.
  EXPECT_FLOAT_EQ(tabletBar.origin.y, 768 - 38 - 80);
  EXPECT_FLOAT_EQ(QuestionLayout::navigationBar(960, 640, 0.5f, false).origin.y, 640 - 18 - 80);
}

TEST(QuestionLayoutFrame, NumbersOfMoreThanThreeDigitsHalveTheFont) {
  EXPECT_FALSE(QuestionLayout::halvesNumberFont(999));
  EXPECT_TRUE(QuestionLayout::halvesNumberFont(1000));
}

// --- fitting the answers on the screen --------------------------------------------------------

TEST(QuestionLayoutFit, TheAreaLiesInsideTheMarginsBelowTheTopAndAPictureBoxSplitsIt) {
  using engine::Rect;
  const Size frame(1000, 800);
  EXPECT_EQ(QuestionLayout::answerAreas(frame, 600, Rect(), 10), (std::vector<Rect>{Rect(10, 10, 980, 580)}));
  // A picture above the area leaves it whole.
  EXPECT_EQ(QuestionLayout::answerAreas(frame, 600, Rect(800, 650, 150, 100), 10).size(), 1u);
  // One at the right: the part left of it, then the part below it.
  const std::vector<Rect> split = QuestionLayout::answerAreas(frame, 600, Rect(800, 400, 150, 250), 10);
  // The picture spans 800 to 950 across and starts at 400. Beside it 800 - 10 - 10 = 780 of width
  // remain, below it 400 - 10 - 10 = 380 of height. The two parts overlap, since a block goes into
  // one of them.
  EXPECT_EQ(split, (std::vector<Rect>{Rect(10, 10, 780, 580), Rect(10, 10, 980, 380)}));
  // One at the left: the part right of it.
  EXPECT_EQ(QuestionLayout::answerAreas(frame, 600, Rect(20, 400, 150, 250), 10).front(), Rect(180, 10, 810, 580));
  // Nothing below a top at the margin.
  EXPECT_TRUE(QuestionLayout::answerAreas(frame, 15, Rect(), 10).empty());
}

struct FitCase {
  // Also used as the test's name, so it must have no spaces and be unique within the suite.
  const char* name;
  engine::Rect block;
  std::vector<engine::Rect> areas;
  bool moves;
  float scale;
  Vec2 centre;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FittingABlock : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingABlock, StaysInsideOrShrinksCentredAcrossAndMovesTheLeastUpOrDown) {
  const FitCase& c = GetParam();
  const QuestionLayout::BlockFit fit = QuestionLayout::fitBlock(c.block, c.areas);
  EXPECT_EQ(fit.moves, c.moves);
  EXPECT_FLOAT_EQ(fit.scale, c.scale);
  EXPECT_FLOAT_EQ(fit.centre.x, c.centre.x);
  EXPECT_FLOAT_EQ(fit.centre.y, c.centre.y);
  // A block that stays may lie outside, as the empty one does, and without areas there is nothing
  // to lie in.
  if (fit.moves && !c.areas.empty()) {
    // What it becomes lies inside one of the areas.
    const float w = c.block.size.width * fit.scale / 2, h = c.block.size.height * fit.scale / 2;
    bool inside = false;
    for (const engine::Rect& a : c.areas)
      inside = inside || (fit.centre.x - w >= a.minX() - 0.01f && fit.centre.x + w <= a.maxX() + 0.01f &&
                          fit.centre.y - h >= a.minY() - 0.01f && fit.centre.y + h <= a.maxY() + 0.01f);
    EXPECT_TRUE(inside);
  }
}

const engine::Rect kArea(0, 0, 1000, 500);

// In these cases a block that moves is centred across, while its y changes as little as it can.
// justUnderTheTitle ends at 380 + 140 = 520, 20 too high, so its centre goes from 450 to 430.
// tooWide shrinks by 1000 / 2000 and keeps its centre at 150; tooTall shrinks by 500 / 1000 and
// fills the height. In theLargerChoice the second area needs no shrinking, so it wins, and the
// block's top comes down from 400 to 250.
INSTANTIATE_TEST_SUITE_P(
    QuestionLayoutFit, FittingABlock,
    ::testing::Values(
        FitCase{"insideStays", engine::Rect(100, 100, 300, 200), {kArea}, false, 1, Vec2(250, 200)},
        FitCase{"edgesCountAsInside", engine::Rect(0, 0, 1000, 500), {kArea}, false, 1, Vec2(500, 250)},
        // Its top just over the area's: moved down only that much, and centred across.
        FitCase{"justUnderTheTitle", engine::Rect(0, 380, 400, 140), {kArea}, true, 1, Vec2(500, 430)},
        // Below the screen: up to the bottom edge.
        FitCase{"belowTheScreen", engine::Rect(300, -300, 200, 100), {kArea}, true, 1, Vec2(500, 50)},
        FitCase{"tooWide", engine::Rect(-100, 100, 2000, 100), {kArea}, true, 0.5f, Vec2(500, 150)},
        FitCase{"tooTall", engine::Rect(400, -600, 100, 1000), {kArea}, true, 0.5f, Vec2(500, 250)},
        // Inside the second choice: it stays.
        FitCase{"insideALaterArea", engine::Rect(100, 10, 800, 100),
                {engine::Rect(0, 0, 600, 500), engine::Rect(0, 0, 1000, 200)}, false, 1, Vec2(500, 60)},
        // The choice that keeps it largest: beside the picture it would shrink to 0.6, below it
        // not at all.
        FitCase{"theLargerChoice", engine::Rect(0, 300, 1000, 100),
                {engine::Rect(0, 0, 600, 500), engine::Rect(0, 0, 1000, 250)}, true, 1, Vec2(500, 200)},
        FitCase{"noArea", engine::Rect(0, 0, 10, 10), {}, false, 1, Vec2(5, 5)},
        FitCase{"emptyBlock", engine::Rect(-50, -50, 0, 0), {kArea}, false, 1, Vec2(-50, -50)}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(QuestionLayoutFit, APictureBoxStandsLowEnoughForItsZoomedPictureAndNoFurther) {
  struct Case {
    // Lower is the expected move down. A picture zoomed to 400 at 500 needs 500 + 333.3 + 8 =
    // 841.3, which is 73.3 over 768. At 100 with 800 the zoom asks for 6.7, but the frame allows
    // 100 - 90 - 8 = 2. At 50 that allowance is negative and counts as 0.
    float origin, zoomed, lower;
  };
  // A screen 768 high, frame 90 around the origin, margin 8: the zoomed picture's top stands
  // five sixths of its height above the origin.
  // Low enough already; lowered as far as the zoom needs; as far as the frame allows; a frame at
  // the bottom already.
  for (const Case& c : {Case{400, 300, 0}, Case{500, 400, 500 + 400 * 5.0f / 6 + 8 - 768}, Case{100, 800, 2},
                        Case{50, 900, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 400, 0}})
    EXPECT_NEAR(QuestionLayout::pictureBoxLowering(c.origin, c.zoomed, 90, 768, 8), c.lower, 0.01f)
        << "origin " << c.origin << ", zoomed " << c.zoomed;
}

// --- the keyboard -----------------------------------------------------------------------------

TEST(QuestionLayoutKeyboard, AFieldBelowTheKeyboardLiftsTheQuestionAndOneAboveDoesNot) {
  struct Case {
    float y, height, keyboard, lift;
  };
  // The field's lower edge is y less the whole height: 300 - 100 = 200, so a keyboard 384 high
  // needs a lift of 184. 484 - 100 = 384 just clears it and lifts nothing. A NaN y must give 0, or
  // the lift itself would be no number.
  for (const Case& c : {Case{300, 100, 384, 184}, Case{200, 50, 256, 106}, Case{500, 100, 384, 0},
                        Case{484, 100, 384, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 100, 384, 0}})
    EXPECT_FLOAT_EQ(QuestionLayout::keyboardLift(c.y, c.height, c.keyboard), c.lift)
        << "field at " << c.y << ", " << c.height << " high, keyboard " << c.keyboard;
}

}  // namespace
