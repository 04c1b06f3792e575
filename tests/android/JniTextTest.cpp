/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, with one table of cases for
 * each direction. The two suites share a case type: each feeds one field to the function under
 * test and compares the result with the other field. Besides ordinary text, the tables pin how
 * ill-formed input is cut into pieces, because the number of U+FFFD characters in the result is
 * part of the expectation.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/android/JniText.h"

namespace android {
namespace {

// The first suite reads utf8 as input and utf16 as the expected result, the second the other way
// round. Ill-formed cases therefore do not round-trip: a lone 0xD83D expects the bytes EF BF BD,
// which are U+FFFD.
struct TextCase {
  const char* name;
  // The nul case passes an explicit length of 3, since a plain literal would end at the zero byte.
  std::string utf8;
  std::u16string utf16;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in a
// failure.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class Utf16FromUtf8 : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf16FromUtf8, ConvertsOrReplacesEachIllFormedPiece) {
  EXPECT_EQ(utf16FromUtf8(GetParam().utf8), GetParam().utf16);
}

// Replacement counts follow Unicode's maximal-subpart practice (as ICU and browsers do).
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16FromUtf8,
    ::testing::Values(
        TextCase{"empty", "", u""},
        TextCase{"ascii", "https://example.org/a?b=c", u"https://example.org/a?b=c"},
        TextCase{"nul kept", std::string("x\0y", 3), std::u16string(u"x\0y", 3)},
        TextCase{"polish", "Zażółć gęślą jaźń", u"Zażółć gęślą jaźń"},
        TextCase{"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        TextCase{"emoji as a surrogate pair", "a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
        TextCase{"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        TextCase{"stray continuation", "a\x80z", u"a\uFFFDz"},
        TextCase{"lone lead at the end", "a\xC3", u"a\uFFFD"},
        TextCase{"cut four-byte sequence", "\xF0\x9F\x98z", u"\uFFFDz"},
        TextCase{"lead then ascii", "\xE2(z", u"\uFFFD(z"},
        TextCase{"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        TextCase{"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        TextCase{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        TextCase{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        TextCase{"bytes never used", "\xFE\xFF", u"\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name, so "nul kept"
      // becomes nul_kept. Names must stay unique within the suite after this replacement.
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

// Java's answers come back as UTF-16, which may hold surrogates that pair with nothing.
class Utf8FromUtf16 : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8FromUtf16, ConvertsOrReplacesEachUnpairedSurrogate) {
  EXPECT_EQ(utf8FromUtf16(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8FromUtf16,
    ::testing::Values(
        TextCase{"empty", "", u""},
        TextCase{"nul kept", std::string("x\0y", 3), std::u16string(u"x\0y", 3)},
        TextCase{"polish", "Zażółć gęślą jaźń", u"Zażółć gęślą jaźń"},
        TextCase{"last two-byte and first three-byte", "\xDF\xBF\xE0\xA0\x80", u"\u07FF\u0800"},
        TextCase{"emoji from a surrogate pair", "a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
        TextCase{"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        TextCase{"high surrogate at the end", "a\xEF\xBF\xBD", u"a\xD83D"},
        TextCase{"high surrogate before a letter", "\xEF\xBF\xBDz", u"\xD83Dz"},
        TextCase{"low surrogate alone", "a\xEF\xBF\xBDz", u"a\xDE00z"},
        TextCase{"pair in the wrong order", "\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDE00\xD83D"},
        TextCase{"two highs then a low", "\xEF\xBF\xBD\xF0\x9F\x98\x80", u"\xD83D\xD83D\xDE00"}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

}  // namespace
}  // namespace android
