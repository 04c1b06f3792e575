/*
 * Checks how text is read as integers, doubles, booleans and sizes, and how plist values of one
 * kind answer when asked for another. Tables pair an input with the results expected of it, and a
 * loop feeds the rows to the readers, with SCOPED_TRACE naming the text of a row that fails. The
 * locale test is the one that touches process-wide state, so it puts the old setting back.
 */
#include <clocale>
#include <cmath>
#include <climits>

#include <gtest/gtest.h>

#include "engine/io/PlistValue.h"
#include "engine/io/TextReading.h"

using namespace engine;

namespace {

struct NumberCase {
  const char* text;
  int asInt;
  double asDouble;
  bool asBool;
};

// The integer reader stops where the digits end, while the double reader also takes fractions,
// exponents and a hex prefix: "1e3" gives 1 and 1000, "0x10" gives 0 and 16. Integers out of range
// clamp to INT_MAX or INT_MIN. The boolean does not follow the number: "", "0" and "false" are
// false, but "00", "False" and "abc" are true.
const NumberCase kNumbers[] = {
    {"", 0, 0, false},
    {"0", 0, 0, false},
    {"false", 0, 0, false},
    {"true", 0, 0, true},
    {"False", 0, 0, true},
    {"00", 0, 0, true},
    {" ", 0, 0, true},
    {"42", 42, 42, true},
    {"  -17 apples", -17, -17, true},
    {"+8", 8, 8, true},
    {"\t\n 3.75", 3, 3.75, true},
    {"-0.5", 0, -0.5, true},
    {".5", 0, 0.5, true},
    {"1e3", 1, 1000, true},
    {"2.5E-1x", 2, 0.25, true},
    {"abc", 0, 0, true},
    {"- 5", 0, 0, true},
    {"+-5", 0, 0, true},
    {"99999999999", INT_MAX, 99999999999.0, true},
    {"-99999999999", INT_MIN, -99999999999.0, true},
    {"2147483647", INT_MAX, 2147483647.0, true},
    {"-2147483648", INT_MIN, -2147483648.0, true},
    {"0x10", 0, 16, true},
    {"12abc", 12, 12, true},
};

TEST(TextReadingTest, NumbersAndBooleansReadLikeTheCLibrary) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textToInt(c.text), c.asInt);
    EXPECT_DOUBLE_EQ(textToDouble(c.text), c.asDouble);
    EXPECT_EQ(textToBool(c.text), c.asBool);
  }
  EXPECT_TRUE(std::isinf(textToDouble("inf")));
  EXPECT_TRUE(std::isnan(textToDouble("nan")));
  // Only the part before a NUL counts.
  EXPECT_EQ(textToInt(std::string_view("12\0" "34", 5)), 12);
}

TEST(TextReadingTest, DecimalPointIgnoresTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale() call may overwrite the string the pointer refers to.
  std::string saved = previous ? previous : "C";
  // A failed setlocale() leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_DOUBLE_EQ(textToDouble("1.5"), 1.5);
  EXPECT_EQ(textToSize("{1.5, 2.25}"), Size(1.5f, 2.25f));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct SizeCase {
  const char* text;
  Size size;
};

// A size is read whole or not at all: "{1,}" gives a default Size, not a width of 1. Hex, inf and
// nan are refused here although textToDouble() takes them, and so is 1e39, which is beyond the
// largest float.
const SizeCase kSizes[] = {
    {"{320,480}", {320, 480}},
    {"{ 10 , 20 }", {10, 20}},
    {"  {1.5,2.25}\n", {1.5f, 2.25f}},
    {"{-3,+4}", {-3, 4}},
    {"{.5,5.}", {0.5f, 5}},
    {"{1e2,2E1}", {100, 20}},
    {"{0,0}", {0, 0}},
    // Texts that do not parse.
    {"", {}},
    {"{}", {}},
    {"{1}", {}},
    {"{1,}", {}},
    {"{,2}", {}},
    {"1,2", {}},
    {"{1,2", {}},
    {"{1,2}}", {}},
    {"{1,2} x", {}},
    {"{1;2}", {}},
    {"{a,b}", {}},
    {"{1,2,3}", {}},
    {"{0x10,2}", {}},
    {"{inf,2}", {}},
    {"{nan,2}", {}},
    {"{1e39,2}", {}},
    {"{1 2,3}", {}},
};

TEST(TextReadingTest, SizeTextsTable) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.text);
    Size s = textToSize(c.text);
    EXPECT_FLOAT_EQ(s.width, c.size.width);
    EXPECT_FLOAT_EQ(s.height, c.size.height);
  }
}

TEST(TextReadingTest, ValuesReadAcrossKinds) {
  // Reals lose their fraction toward zero as integers (2.9 gives 2) and clamp at the 64-bit
  // limits. NaN gives 0 as an integer yet true as a boolean.
  struct Case {
    RefPtr<PlistValue> value;
    int64_t asInt;
    double asDouble;
    bool asBool;
  } cases[] = {
      {RefPtr<PlistValue>(PlistInteger::create(-3)), -3, -3, true},
      {RefPtr<PlistValue>(PlistReal::create(2.9)), 2, 2.9, true},
      {RefPtr<PlistValue>(PlistReal::create(-1e300)), INT64_MIN, -1e300, true},
      {RefPtr<PlistValue>(PlistReal::create(NAN)), 0, NAN, true},
      {RefPtr<PlistValue>(PlistReal::create(0)), 0, 0, false},
      {RefPtr<PlistValue>(PlistBoolean::create(true)), 1, 1, true},
      {RefPtr<PlistValue>(PlistString::create("12.5kg")), 12, 12.5, true},
      {RefPtr<PlistValue>(PlistString::create("false")), 0, 0, false},
      {RefPtr<PlistValue>(PlistData::create({1})), 0, 0, false},
      {RefPtr<PlistValue>(PlistDictionary::create()), 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value->intValue(), c.asInt);
    // NaN is unequal to itself, so EXPECT_DOUBLE_EQ would fail on it.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(c.value->doubleValue()));
    } else {
      EXPECT_DOUBLE_EQ(c.value->doubleValue(), c.asDouble);
    }
    EXPECT_EQ(c.value->boolValue(), c.asBool);
  }
  AutoreleasePool::current().drain();
}

}  // namespace
