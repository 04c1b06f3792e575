// The encoding of typed text for form bodies and the address picker's query: which bytes stay,
// how the rest is written, that what is written decodes back, and the query's pairs.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "source/signup/FormEncoding.h"

namespace {

// Runs a table of texts through urlEncode and urlDecode, then tries the decoder on broken input
// and addressQuery on whole queries. Each case holds a text and its exact encoded form, and one
// test body checks both directions.
struct EncodingCase {
  const char* name;
  std::string text, encoded;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class UrlEncode : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(UrlEncode, WritesEachByteAsFormBodiesCarryIt) {
  const EncodingCase& c = GetParam();
  EXPECT_EQ(urlEncode(c.text), c.encoded);
  std::string back;
  // Decodes the expected text, not urlEncode's result, so a fault in one direction does not hide
  // one in the other.
  ASSERT_TRUE(urlDecode(c.encoded, back));
  EXPECT_EQ(back, c.text);
}

// The explicit length 4 keeps the leading zero byte, which would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncode,
    ::testing::Values(EncodingCase{"Empty", "", ""},
                      EncodingCase{"KeptAsIs", "Az09*-._", "Az09*-._"},
                      EncodingCase{"SpaceIsPlus", "12 rue Pasteur", "12+rue+Pasteur"},
                      EncodingCase{"PairSeparators", "a&b=c", "a%26b%3Dc"},
                      EncodingCase{"PlusAndPercent", "1+1=2 %", "1%2B1%3D2+%25"},
                      EncodingCase{"OtherPunctuation", "~!'()/?#[]@", "%7E%21%27%28%29%2F%3F%23%5B%5D%40"},
                      EncodingCase{"Utf8BytesUpperHex", "Séjour à Nîmes", "S%C3%A9jour+%C3%A0+N%C3%AEmes"},
                      EncodingCase{"ControlsAndHighBytes", std::string("\0\n\x7f\xff", 4), "%00%0A%7F%FF"}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(UrlDecode, RefusesAPercentWithoutTwoHexDigits) {
  std::string out;
  // Covers a percent at the end, one digit short, and a wrong digit in either place.
  for (const char* bad : {"%", "%4", "abc%", "%G1", "%1G", "a%2"}) EXPECT_FALSE(urlDecode(bad, out)) << bad;
  // Digits of either case are read: e9 is 14 * 16 + 9 = 233.
  ASSERT_TRUE(urlDecode("%e9%E9", out));
  EXPECT_EQ(out, "\xe9\xe9");
}

TEST(AddressQuery, NothingTypedOrTickedGivesEmptyValuesAndZeros) {
  EXPECT_EQ(addressQuery("", "", "", false, false, false),
            "city=&postal=&address=&opts[lang]=0&opts[students]=0&opts[adults]=0");
}

TEST(AddressQuery, EncodesEachTextInItsOwnPairAndSetsTheTickedOptions) {
  EXPECT_EQ(addressQuery("Saint-Denis & Co", "93=200", "1 place d'Armes", true, false, true),
            "city=Saint-Denis+%26+Co&postal=93%3D200&address=1+place+d%27Armes"
            "&opts[lang]=1&opts[students]=0&opts[adults]=1");
}

}  // namespace
