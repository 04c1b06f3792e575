// The answer texts, the reading order of re-ordered fields, the places around a box and the
// selection verdict, as the question's checking computes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "source/exercise/QuestionAnswer.h"

using engine::Rect;
using engine::Vec2;

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// The brackets stand even with nothing between them, so an empty list gives "[]" rather than an
// empty text. A comma goes between two entries and never after the last: {-1, 0, 12} gives
// "[-1,0,12]". The answer comparisons rest on this exact spelling, without blanks.
TEST(AnswerTexts, BracketedListsDropTheLastComma) {
  EXPECT_EQ(bracketed(Strings{}), "[]");
  EXPECT_EQ(bracketed(Ints{}), "[]");
  EXPECT_EQ(bracketed(Strings{"a"}), "[a]");
  EXPECT_EQ(bracketed(Ints{-1, 0, 12}), "[-1,0,12]");
  EXPECT_EQ(targetsAnswerText({2, -1, 0}), "[2,-1,0]");
  // Value texts keep their quotes, so the list reads as the course writes "answer".
  EXPECT_EQ(orderTextsAnswerText({"\"lundi\"", "\"mardi\""}), R"(["lundi","mardi"])");
}

// The first number counts the copies outside, and the count of each box follows in box order. With
// two boxes, {0, 0, -1} has one copy outside, two in box 0 and none in box 1, which gives
// "[1,2,0]". The length therefore follows the number of boxes, not of copies, and zero or negative
// boxes leave the outside count alone.
TEST(AnswerTexts, BlackHoleCountsComeFromWhereEachCopyLies) {
  struct Case {
    Ints boxOfCopy;
    int boxes;
    const char* text;
  };
  for (const Case& c : {Case{{0, 0, -1}, 2, "[1,2,0]"},
                        Case{{}, 2, "[0,0,0]"},
                        Case{{1, 1, 1}, 2, "[0,0,3]"},
                        Case{{0, 2, 5, -3}, 2, "[3,1,0]"},  // no such box: outside
                        Case{{0, 1}, 0, "[2]"},
                        Case{{0}, -1, "[1]"}}) {
    EXPECT_EQ(blackHoleAnswerText(c.boxOfCopy, c.boxes), c.text) << c.text;
  }
}

// Each text loses its first and last character before the joining, and one pair of quotes goes
// around the whole. An empty place writes "-1," with its comma, while two filled places have
// nothing between them, so {nullopt, "lit"} becomes "-1,lit" but {"dort", "lit"} becomes
// "dortlit".
TEST(AnswerTexts, PlacedTextsAreQuotedWithoutTheirOwnQuotes) {
  using Placed = std::vector<std::optional<std::string>>;
  struct Case {
    Placed placed;
    const char* text;
  };
  for (const Case& c : {Case{{"\"dort\"", "\"lit\""}, R"("dortlit")"},
                        Case{{std::nullopt, "\"lit\""}, R"("-1,lit")"},
                        Case{{std::nullopt, std::nullopt}, R"("-1,-1,")"},
                        Case{{"\"\"", "\"lit\""}, R"("lit")"},
                        Case{{"x", ""}, R"("")"},  // under two characters: nothing
                        Case{{"\"bébé\""}, R"("bébé")"},
                        Case{{}, R"("")"}}) {
    EXPECT_EQ(quotedPlacesAnswerText(c.placed), c.text) << c.text;
  }
}

// --- reading order -----------------------------------------------------------------------------

struct OrderCase {
  const char* name;
  std::vector<Vec2> positions;
  // Rows are counted downwards from `top` in steps of `height`, with y growing upwards. With top
  // 200 and height 50, y 150 is (200 - 150) / 50 = row 1 and y 100 is row 2.
  float top, height;
  // Indexes into `positions` in the order they are read, not a rank for each position: {1, 2, 0}
  // means that the second position comes first.
  Ints order;
};

class ReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrder, TakesRowsFirstThenX) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(readingOrder(c.positions, c.top, c.height), c.order);
}

// The half-row cases pin the rounding. At y 175 the row is 0.5, which rounds to 1 and joins the
// field at y 150, so the smaller x wins. At y 225 it is -0.5, which rounds to -1 and comes before
// row 0 although its x is larger. Rounding towards zero would swap both results.
INSTANTIATE_TEST_SUITE_P(
    Drops, ReadingOrder,
    ::testing::Values(
        OrderCase{"OneRow", {{30, 150}, {10, 150}, {20, 150}}, 200, 50, {1, 2, 0}},
        // The first field stays on the second row; the second is moved to the first row, to
        // the right of where the first stood.
        OrderCase{"MovedToAnEarlierRowAtALargerX", {{10, 100}, {300, 150}}, 200, 50, {1, 0}},
        OrderCase{"TwoRows", {{10, 100}, {90, 150}, {50, 100}, {10, 150}}, 200, 50, {3, 1, 0, 2}},
        // 0.4 of a row below the first row's line joins it; 0.6 joins the next.
        OrderCase{"BetweenRowsJoinsTheNearest", {{50, 180}, {10, 170}, {0, 150}}, 200, 50, {0, 2, 1}},
        OrderCase{"HalfARowRoundsAway", {{50, 175}, {10, 150}}, 200, 50, {1, 0}},
        OrderCase{"HalfARowAboveRoundsAway", {{50, 225}, {10, 200}}, 200, 50, {0, 1}},
        OrderCase{"ZeroHeightCountsAsOne", {{50, 199.6f}, {10, 199.4f}}, 200, 0, {0, 1}},
        OrderCase{"NegativeHeightCountsAsOne", {{50, 199.6f}, {10, 199.4f}}, 200, -30, {0, 1}},
        OrderCase{"EqualPlacesKeepTheirOrder", {{10, 150}, {10, 150}, {5, 150}}, 200, 50, {2, 0, 1}},
        OrderCase{"FarAwayStillPlaced", {{2e6f, 150}, {10, -2e6f}}, 200, 50, {0, 1}},
        OrderCase{"None", {}, 200, 50, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A NaN compares false with everything, so sorting directly on such coordinates would break the
// strict weak ordering that std::sort requires. No particular order is expected here, just that
// the result is a permutation of the indexes.
TEST(ReadingOrderOfBrokenPositions, PlacesEachFieldOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Vec2> positions = {{nan, 150}, {10, nan}, {inf, -inf}, {5, 150}, {nan, nan}};
  for (float height : {50.0f, nan, inf, 0.0f}) {
    Ints order = readingOrder(positions, 200, height);
    ASSERT_EQ(order.size(), positions.size());
    Ints sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Ints{0, 1, 2, 3, 4})) << height;
  }
}

// --- around a box ------------------------------------------------------------------------------

struct PlaceCase {
  // Code 0 needs a drop within the bounds, edges included. Codes 1 to 4 look at one coordinate
  // against the middle: above, below, left and right of it.
  int code;
  Vec2 drop;
  bool met;
};

class AroundTheBox : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AroundTheBox, IsJudgedAgainstBoundsAndMiddle) {
  const PlaceCase& c = GetParam();
  // The box's bounds and middle need not agree (the middle is of its inner bounds).
  const Rect bounds(100, 100, 200, 100);
  const Vec2 middle(200, 150);
  EXPECT_EQ(placeMeetsCode(c.code, c.drop, bounds, middle), c.met)
      << c.code << " at " << c.drop.x << "," << c.drop.y;
}

// Code 1 accepts (900, 400), far from the box, because x plays no part in it. The middle itself
// meets none of the codes 1 to 4, as those comparisons are strict. Codes 5 and 6 still need the
// drop within the bounds, and the unknown codes 7 and -1 are never met.
INSTANTIATE_TEST_SUITE_P(Codes, AroundTheBox,
                         ::testing::Values(PlaceCase{0, {200, 150}, true}, PlaceCase{0, {300, 200}, true},
                                           PlaceCase{0, {301, 150}, false}, PlaceCase{0, {200, 99}, false},
                                           PlaceCase{5, {120, 110}, true}, PlaceCase{5, {20, 110}, false},
                                           PlaceCase{6, {290, 190}, true}, PlaceCase{6, {290, 210}, false},
                                           PlaceCase{1, {200, 151}, true}, PlaceCase{1, {900, 400}, true},
                                           PlaceCase{1, {200, 150}, false}, PlaceCase{1, {200, 120}, false},
                                           PlaceCase{2, {200, 149}, true}, PlaceCase{2, {200, 160}, false},
                                           PlaceCase{3, {199, 150}, true}, PlaceCase{3, {250, 150}, false},
                                           PlaceCase{4, {201, 150}, true}, PlaceCase{4, {150, 150}, false},
                                           PlaceCase{7, {200, 150}, false}, PlaceCase{-1, {200, 150}, false}));

TEST(BoxFitting, FactorsFollowTheCodes) {
  struct Case {
    int code;
    // The optional keeps "no factor" apart from the factor 0, which code 0 really has.
    std::optional<float> inBox;
    // `around` is expected when the second argument is false and `aroundShown` when it is true.
    // Code 6 tells them apart: 1.0 against 0.7.
    std::vector<float> around, aroundShown;
  };
  for (const Case& c : {Case{0, 0.0f, {0.0f}, {0.0f}}, Case{5, 0.4f, {0.4f, 1.0f}, {0.4f, 1.0f}},
                        Case{6, 0.7f, {1.0f}, {0.7f}}, Case{1, std::nullopt, {}, {}},
                        Case{4, std::nullopt, {}, {}}, Case{-1, std::nullopt, {}, {}}}) {
    EXPECT_EQ(boxFitFactor(c.code), c.inBox) << c.code;
    EXPECT_EQ(aroundFitFactors(c.code, false), c.around) << c.code;
    EXPECT_EQ(aroundFitFactors(c.code, true), c.aroundShown) << c.code;
  }
}

// --- selection ---------------------------------------------------------------------------------

TEST(Selection, IsRightWhenExactlyTheNamedCandidatesAreMarked) {
  struct Case {
    Ints answer;
    // The field index of the first candidate; `marked` starts there. Index 5 with first 3 looks at
    // marked[2], and index 1 with first 3 falls before the candidates and cannot be right. The
    // INT_MIN and INT_MAX cases would overflow if that subtraction were done in int.
    int first;
    std::vector<bool> marked;
    bool right;
  };
  for (const Case& c : {
           Case{{2}, 0, {false, false, true}, true},
           Case{{0, 2}, 0, {true, true, true}, false},  // three marked for two indexes
           Case{{0, 2}, 0, {true, false, true}, true},
           Case{{0, 2}, 0, {true, false, false}, false},
           Case{{5}, 3, {false, false, true}, true},     // domino pieces after three format pieces
           Case{{1}, 3, {true, false, false}, false},    // a format piece is no candidate
           Case{{9}, 0, {false, false}, false},
           Case{{-1}, 0, {false}, false},
           Case{{INT_MIN}, 3, {false}, false},
           Case{{INT_MAX}, -5, {true}, false},
           Case{{1, 1}, 0, {false, true, true}, false},  // a repeated index does not cover a second mark
           Case{{1, 1}, 0, {false, true, false}, true},
       }) {
    EXPECT_EQ(selectionIsRight(c.answer, c.first, c.marked), c.right)
        << ::testing::PrintToString(c.answer) << " from " << c.first << " " << ::testing::PrintToString(c.marked);
  }
}

// How the letters are spread over the slots does not matter: {"ch", "at", "", ""} and {"c", "h",
// "a", "t"} both give "chat". Texts past the slot count are dropped, and fewer texts than slots
// are joined as they are. The slots count texts, not bytes, so a two-byte "é" fills one.
TEST(TypedSlots, OnlyTheTextsJoinedInSlotOrderCount) {
  struct Case {
    Strings typed;
    size_t slots;
    const char* joined;
  };
  for (const Case& c : {Case{{"c", "h", "a", "t"}, 4, "chat"}, Case{{"ch", "at", "", ""}, 4, "chat"},
                        Case{{"", "c", "hat", ""}, 4, "chat"}, Case{{"c", "h", "a", "t", "s"}, 4, "chat"},
                        Case{{"c", "h"}, 4, "ch"}, Case{{"é", "t", "é"}, 3, "été"}, Case{{"a"}, 0, ""}}) {
    EXPECT_EQ(joinedSlotTexts(c.typed, c.slots), c.joined) << c.joined;
  }
}

}  // namespace
