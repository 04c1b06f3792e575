// What the question flow reads to play: the spoken sound values, the feedback lists and frame
// animations of the course, the pick that avoids repeating the last one, and the keyboard a
// typing answer asks for.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "source/exercise/QuestionData.h"
#include "source/exercise/QuestionMedia.h"

using namespace engine;

namespace {

TEST(QuestionSoundValue, OnlyAFullArrayWithAFileAndANumberPlays) {
  const struct {
    const char* text;
    bool playable;
    // Filled in even for some values that do not play: a name refused for its path is still read
    // out, while a missing or non-string element 1 leaves it empty.
    const char* file;
    double seconds;
  } cases[] = {
      {R"(["voix","q1.mp3",2.2])", true, "q1.mp3", 2.2},
      {R"([0,"sub/q1.mp3",3,"more"])", true, "sub/q1.mp3", 3},
      {R"(["voix","q1.mp3",-4])", true, "q1.mp3", 0},  // a negative duration counts as 0
      {R"(["voix","q1.mp3"])", false, "q1.mp3", 0},    // short
      {R"(["voix"])", false, "", 0},
      {R"([])", false, "", 0},
      {R"(["voix",12,2])", false, "", 2},                // element 1 no string
      {R"(["voix","q1.mp3","2"])", false, "q1.mp3", 0},  // element 2 no number
      {R"(["voix","../q1.mp3",2])", false, "../q1.mp3", 2},
      {R"(["voix","a/../../q1.mp3",2])", false, "a/../../q1.mp3", 2},
      {R"(["voix","/etc/q1.mp3",2])", false, "/etc/q1.mp3", 2},
      {R"(["voix","",2])", false, "", 2},
      {R"({"file":"q1.mp3"})", false, "", 0},
      {R"(q1.mp3)", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    // Each element is read on its own, so file and seconds are compared for refused values too:
    // with 12 as the name, the 2 seconds are still kept.
    const QuestionSound s = readQuestionSound(c.text, "sound", problems);
    EXPECT_EQ(s.playable, c.playable);
    EXPECT_EQ(s.file, c.file);
    EXPECT_DOUBLE_EQ(s.seconds, c.seconds);
  }
}

TEST(CourseFileName, StaysBelowTheContentFolders) {
  // Two dots are refused just as a whole path part: ..a.mp3 and a..b/c pass, a/.. does not. A
  // backslash counts as a separator like the slash. The last name needs its length of 3, since a
  // plain literal would end at the zero byte and become a harmless a.
  const std::map<std::string, bool> names = {
      {"a.mp3", true},   {"sub/a.mp3", true},   {"..a.mp3", true},  {"a..b/c", true},
      {"", false},       {"/a.mp3", false},     {"\\a.mp3", false}, {"../a.mp3", false},
      {"a/../b", false}, {"a\\..\\b", false},   {"..", false},      {"a/..", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, ok] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(isCourseFileName(name), ok);
  }
}

// Builds a list of texts alone; the tests keep the raw pointer in a RefPtr and add entries of
// other kinds themselves.
PlistArray* texts(std::initializer_list<const char*> values) {
  PlistArray* a = PlistArray::create();
  for (const char* v : values) a->addObject(PlistString::create(v));
  return a;
}

TEST(FeedbackLists, ANameMustBeATextBelowTheContent) {
  RefPtr<PlistArray> list = texts({"good-1.mp3", "../x.mp3", "/abs.mp3"});
  list->addObject(PlistInteger::create(4));
  // Unusable entries count as well, so an index within the count can still give an empty name, and
  // a caller must expect that.
  EXPECT_EQ(feedbackListCount(list.get()), 4);
  EXPECT_EQ(feedbackSoundName(list.get(), 0), "good-1.mp3");
  EXPECT_EQ(feedbackSoundName(list.get(), 1), "");
  EXPECT_EQ(feedbackSoundName(list.get(), 2), "");
  EXPECT_EQ(feedbackSoundName(list.get(), 3), "");
  EXPECT_EQ(feedbackSoundName(list.get(), 4), "");
  EXPECT_EQ(feedbackSoundName(list.get(), -1), "");
  RefPtr<PlistString> notAList = PlistString::create("good-1.mp3");
  EXPECT_EQ(feedbackListCount(notAList.get()), 0);
  EXPECT_EQ(feedbackSoundName(notAList.get(), 0), "");
  EXPECT_EQ(feedbackListCount(nullptr), 0);
}

TEST(FeedbackAnimationEntry, IsReadOrRefused) {
  const struct {
    std::vector<const char*> values;
    bool ok;
    // The zeros of a refused row are never compared. Too large a frame or repeat count is cut to
    // its limit, but a number too long for an integer refuses the entry.
    int frames, fps, repeats;
  } cases[] = {
      {{"3", "12", "1"}, true, 3, 12, 1},
      {{"16", "24", "0"}, true, 16, 24, 0},
      {{"3", "12", "-2"}, true, 3, 12, 0},  // fewer than no repeats is none
      {{"3", "12", "1", "extra"}, true, 3, 12, 1},
      {{"100000", "12", "1"}, true, kMaxAnimationFrames, 12, 1},
      {{"3", "12", "100000"}, true, 3, 12, kMaxAnimationRepeats},
      {{"10", "0", "1"}, false, 0, 0, 0},
      {{"0", "12", "1"}, false, 0, 0, 0},
      {{"-3", "12", "1"}, false, 0, 0, 0},
      {{"3", "-12", "1"}, false, 0, 0, 0},
      {{"3", "12"}, false, 0, 0, 0},
      {{}, false, 0, 0, 0},
      {{"3x", "12", "1"}, false, 0, 0, 0},
      {{" 3", "12", "1"}, false, 0, 0, 0},
      {{"3", "1.5", "1"}, false, 0, 0, 0},
      {{"3", "", "1"}, false, 0, 0, 0},
      {{"99999999999999999999", "12", "1"}, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string name;
    // Brackets make an empty text or a leading space visible in the trace.
    for (const char* v : c.values) name += std::string("[") + v + "]";
    SCOPED_TRACE(name);
    RefPtr<PlistArray> entry = PlistArray::create();
    for (const char* v : c.values) entry->addObject(PlistString::create(v));
    FeedbackAnimation a;
    EXPECT_EQ(readFeedbackAnimation(entry.get(), a), c.ok);
    if (c.ok) {
      EXPECT_EQ(a.frames, c.frames);
      EXPECT_EQ(a.fps, c.fps);
      EXPECT_EQ(a.repeats, c.repeats);
    }
  }
  // Numbers do as well as integer texts; anything else in a slot refuses the entry.
  RefPtr<PlistArray> numbers = PlistArray::create();
  for (int v : {4, 10, 2}) numbers->addObject(PlistInteger::create(v));
  FeedbackAnimation a;
  EXPECT_TRUE(readFeedbackAnimation(numbers.get(), a));
  EXPECT_EQ(a.frames, 4);
  RefPtr<PlistArray> mixed = texts({"3", "12"});
  mixed->addObject(PlistArray::create());
  EXPECT_FALSE(readFeedbackAnimation(mixed.get(), a));
  EXPECT_FALSE(readFeedbackAnimation(nullptr, a));
}

TEST(FeedbackAnimationEntry, FramesAreNamedByKindEntryAndNumber) {
  // The entry index counts from 0 and the folder from 1, while the frame number goes in as given,
  // padded to four digits.
  EXPECT_EQ(feedbackFrameName(true, 0, 1), "yes1/0001.png");
  EXPECT_EQ(feedbackFrameName(false, 1, 12), "no2/0012.png");
  EXPECT_EQ(feedbackFrameName(true, 9, 240), "yes10/0240.png");
}

// A scripted draw: the values in turn, then the last one again.
std::vector<long> g_draws;
// The draw is passed as a plain function without arguments, so its state has to live in globals,
// and each case must reset both.
std::size_t g_next = 0;
// g_draws must hold at least one value: with none, size() - 1 wraps round and the index runs past
// the end.
long scripted() { return g_draws[std::min(g_next++, g_draws.size() - 1)]; }

TEST(PickAvoidingLast, NeverRepeatsWhenAnotherExists) {
  const struct {
    const char* name;
    // A last of -1 means nothing was picked yet; a value outside the list bars nothing either.
    // With 3 entries, last 1 and draw 1, the candidates are 0 and 2, and 1 % 2 = 1 takes the
    // second, 2. With last 9, 5 % 3 = 2 is taken directly.
    int count, last;
    std::vector<long> draws;
    int expected;
  } cases[] = {
      {"an empty list plays nothing", 0, -1, {0}, -1},
      {"one entry, always it", 1, 0, {5}, 0},
      {"one entry, a last out of range", 1, 7, {5}, 0},
      {"two alternate (last 0)", 2, 0, {0}, 1},
      {"two alternate (last 1)", 2, 1, {0}, 0},
      {"two alternate, any draw", 2, 1, {12345}, 0},
      {"none yet: the draw decides", 3, -1, {2}, 2},
      {"a last out of range blocks nothing", 3, 9, {5}, 2},
      {"the others in turn: below the last", 3, 1, {0}, 0},
      {"the others in turn: above the last", 3, 1, {1}, 2},
      {"a large draw", 3, 0, {2147483647}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_draws = c.draws;
    g_next = 0;
    EXPECT_EQ(pickAvoidingLast(c.count, c.last, &scripted), c.expected);
  }
}

TEST(PickAvoidingLast, SeededDrawsSpreadOverTheOthers) {
  srand48(7);
  std::map<int, int> seen;
  // last runs through 0 to 3, so each entry is barred in 100 of the 400 rounds and can come up in
  // the other 300.
  for (int i = 0; i < 400; ++i) {
    const int last = i % 4;
    const int pick = pickAvoidingLast(4, last);
    ASSERT_NE(pick, last);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 4);
    ++seen[pick];
  }
  EXPECT_EQ(seen.size(), 4u) << "every entry comes up";
}

TEST(TypingKeyboard, DigitsOnlyForNumbersCommasAndPoints) {
  const struct {
    const char* answer;
    // An empty answer passes because nothing in it is a non-digit; a space, a minus sign or a
    // letter, accented or not, turns the digits off.
    bool digits;
  } cases[] = {{"47", true}, {"4,5", true}, {"3.5", true}, {"", true},
               {"a4", false}, {"4 5", false}, {"é", false}, {"4-5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(answerTypesDigits(c.answer), c.digits);
  }
}

}  // namespace
