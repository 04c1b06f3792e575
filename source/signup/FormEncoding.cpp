/*
 * Encodes and decodes form text byte by byte and builds the address query from it. Encoding cannot
 * fail, while decoding stops with false at the first malformed escape.
 */
#include "source/signup/FormEncoding.h"

namespace {

bool keptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three characters per byte is the worst case, so the string does not grow again in the loop.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and give a wrong table index; as
    // unsigned, 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (keptAsIs(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool urlDecode(std::string_view text, std::string& out) {
  // After a failure, out keeps what was decoded before the bad escape, so use it only when the
  // result is true.
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // The escape needs three characters, counting the percent sign: in "ab%4" only two remain at
      // i = 2, so it is refused.
      if (text.size() - i < 3) return false;
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      // For "%2B" this is 2 * 16 + 11 = 43, a plus sign.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

std::string addressQuery(std::string_view city, std::string_view postal, std::string_view address,
                         bool linguistics, bool students, bool adults) {
  std::string query = "city=";
  query += urlEncode(city);
  query += "&postal=";
  query += urlEncode(postal);
  query += "&address=";
  query += urlEncode(address);
  // The brackets belong to the fixed field names and go out unencoded; only the three text values
  // pass through urlEncode().
  query += "&opts[lang]=";
  query += linguistics ? '1' : '0';
  query += "&opts[students]=";
  query += students ? '1' : '0';
  query += "&opts[adults]=";
  query += adults ? '1' : '0';
  return query;
}
