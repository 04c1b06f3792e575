/*
 * Checks line breaking and UTF-8 character counting against a made-up font in which each character
 * is 10 pixels wide. The table cases pass a text, a width and the measuring function to `wrapText`
 * and compare the returned lines with a hand-written list. The later tests use broken UTF-8 and
 * random text, where they check properties of the result instead of exact lines. Widths and
 * character counts both rest on `utf8SequenceLength`, so its results for malformed bytes are
 * pinned separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/text/TextLayout.h"

namespace engine {
namespace {

// Every character (code point) is 10 pixels wide, so expected breaks are plain to read.
int fixedAdvance(const std::string& line) {
  int n = 0;
  // The step must be at least 1 for each index inside the line, or this loop would never end. A
  // malformed byte therefore counts as one character: "a\xc4" measures 20.
  for (std::size_t i = 0; i < line.size(); i += utf8SequenceLength(line, i)) ++n;
  return n * 10;
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& l : lines) out.push_back(l.text);
  return out;
}

struct WrapCase {
  const char* name;
  std::string text;
  // 0 means no box: then only line breaks in the text split it.
  int maxWidth;
  std::vector<std::string> lines;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, BreaksAsExpected) {
  const WrapCase& c = GetParam();
  std::vector<TextLine> lines = wrapText(c.text, c.maxWidth, fixedAdvance);
  EXPECT_EQ(texts(lines), c.lines);
  for (const TextLine& l : lines) {
    EXPECT_EQ(l.width, fixedAdvance(l.text)) << l.text;
    // A line of one character is exempt because it can't be broken further: "abc" at width 5 gives
    // three lines, each 10 wide.
    if (c.maxWidth > 0 && fixedAdvance(l.text) > 10) {
      EXPECT_LE(l.width, c.maxWidth) << l.text;
    }
  }
}

// Once a long word has been cut, its remainder shares a line with what follows: "x abcdefg y" at
// 30 gives "x", "abc", "def" and then "g y", which is exactly 30 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(
        WrapCase{"Empty", "", 0, {}},
        WrapCase{"EmptyInBox", "", 50, {}},
        WrapCase{"OneLineNoBox", "one two three", 0, {"one two three"}},
        WrapCase{"NewlineWithoutBox", "a\nb c", 0, {"a", "b c"}},
        WrapCase{"CrLfIsOneBreak", "a\r\nb", 0, {"a", "b"}},
        WrapCase{"TrailingNewline", "a\n", 0, {"a", ""}},
        WrapCase{"BlankLineKept", "a\n\nb", 40, {"a", "", "b"}},
        WrapCase{"FitsWhole", "ab cd", 50, {"ab cd"}},
        WrapCase{"BreaksAtSpaces", "aa bb cc dd", 50, {"aa bb", "cc dd"}},
        WrapCase{"SpacesAtBreakDropped", "aa    bb", 40, {"aa", "bb"}},
        WrapCase{"InnerSpacesKept", "a  b cccc", 40, {"a  b", "cccc"}},
        WrapCase{"LeadingSpacesKept", "  ab cd", 50, {"  ab", "cd"}},
        WrapCase{"TrailingSpacesDropped", "abcd    ", 50, {"abcd"}},
        WrapCase{"LongWordBreaksByCharacter", "abcdefgh", 30, {"abc", "def", "gh"}},
        WrapCase{"LongWordAfterShort", "x abcdefg y", 30, {"x", "abc", "def", "g y"}},
        WrapCase{"NarrowerThanOneCharacter", "abc", 5, {"a", "b", "c"}},
        WrapCase{"NewlineAndWrap", "aaa bbb\nc", 50, {"aaa", "bbb", "c"}},
        WrapCase{"Utf8NotSplit", "ąęłńóśźż", 30, {"ąęł", "ńóś", "źż"}},
        WrapCase{"NoBreakSpaceHolds", "ab\xc2\xa0" "cd ef", 50, {"ab\xc2\xa0" "cd", "ef"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(Utf8SequenceLength, MalformedBytesCountOneEach) {
  EXPECT_EQ(utf8SequenceLength("a", 0), 1u);
  EXPECT_EQ(utf8SequenceLength("\xc4\x85", 0), 2u);      // ą
  EXPECT_EQ(utf8SequenceLength("\xe2\x82\xac", 0), 3u);  // €
  EXPECT_EQ(utf8SequenceLength("\xf0\x9f\x98\x80", 0), 4u);
  EXPECT_EQ(utf8SequenceLength("\xc4", 0), 1u);      // cut short
  // The literal is in two parts because `a` is a hex digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(utf8SequenceLength("\xc4" "a", 0), 1u);  // no continuation
  EXPECT_EQ(utf8SequenceLength("\x85", 0), 1u);      // stray continuation
  EXPECT_EQ(utf8SequenceLength("a", 3), 0u);
}

TEST(WrapText, MalformedUtf8StillBreaksAndKeepsEveryByte) {
  // Five characters by the counting above: three lone lead bytes, one valid pair and one stray
  // continuation byte. That makes 50 pixels, too much for a single line of 20.
  std::string text = "\xc4\xc4\xc4\xc4\x85\x85";
  std::vector<TextLine> lines = wrapText(text, 20, fixedAdvance);
  std::string joined;
  for (const TextLine& l : lines) joined += l.text;
  EXPECT_EQ(joined, text);
  EXPECT_GT(lines.size(), 1u);
}

// Random texts of words, spaces, breaks, Polish letters and broken UTF-8: whatever the width,
// only spaces and breaks go missing, and a line overflows only when it is one character.
TEST(WrapText, RandomTextsKeepEveryLetterAndTheWidth) {
  const std::vector<std::string> pieces = {"a", "bb", "ccccccc", " ", "  ", "\n",
                                           "\xc5\xbc", "\xc4", "\x85", "\t"};
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  // Comparing single bytes is enough here, since no byte of a multi-byte UTF-8 character equals a
  // space, tab or newline.
  auto letters = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ' && c != '\t' && c != '\n') out += c;
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int count = int(random() % 30);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    // The range 0 to 79 takes in both no box at all and boxes narrower than one character.
    int maxWidth = int(random() % 80);
    std::vector<TextLine> lines = wrapText(text, maxWidth, fixedAdvance);
    std::string joined;
    for (const TextLine& l : lines) {
      joined += l.text;
      EXPECT_EQ(l.text.find('\n'), std::string::npos);
      if (maxWidth > 0 && l.width > maxWidth) {
        EXPECT_EQ(utf8SequenceLength(l.text, 0), l.text.size()) << "overflowing line " << l.text;
      }
    }
    ASSERT_EQ(letters(joined), letters(text)) << "text \"" << text << "\" width " << maxWidth;
    std::size_t breaks = std::count(text.begin(), text.end(), '\n');
    // Empty text is left out because it gives no lines, while "a\n" has one break and gives two.
    if (!text.empty()) {
      EXPECT_GE(lines.size(), breaks + 1);
    }
  }
}

}  // namespace
}  // namespace engine
