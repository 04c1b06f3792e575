/*
 * Reads ints, doubles, booleans and sizes out of text. textToInt and textToBool work on the
 * characters directly, while textToDouble gives the whole text to strtodC. textToSize carries one
 * position through the text, passing it between expect for the marks and readFinite for the
 * numbers.
 */
#include "engine/io/TextReading.h"

#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpaces(std::string_view text, size_t pos) {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  return pos;
}

// strtod in the "C" locale, whatever locale the host has set.
double strtodC(const std::string& text, char** end) {
  // Made on the first call and kept from then on, so later readings pay nothing for it.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return c ? strtod_l(text.c_str(), end, c) : strtod(text.c_str(), end);
}

// Length of a plain decimal number at `pos` (sign, digits, fraction, exponent), 0 when none.
size_t scanDecimal(std::string_view text, size_t pos) {
  size_t i = pos;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or dot is no number, but "5." and ".5" are.
  if (digits == 0) return 0;
  // An exponent counts only with a digit in it: "2e-3" has length 4, while "2e" has length 1 and
  // its "e" is left unread.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  return i - pos;
}

// A finite decimal number at `pos`; advances `pos` past it.
bool readFinite(std::string_view text, size_t& pos, float& out) {
  size_t n = scanDecimal(text, pos);
  if (n == 0) return false;
  double value = strtodC(std::string(text.substr(pos, n)), nullptr);
  // Checked while still a double, because converting a value outside float's range is undefined.
  // "1e39" fails here.
  if (!std::isfinite(value) || std::fabs(value) > double(3.4028234663852886e38)) return false;
  out = float(value);
  pos += n;
  return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
  pos = skipSpaces(text, pos);
  if (pos >= text.size() || text[pos] != c) return false;
  pos = skipSpaces(text, pos + 1);
  return true;
}

}  // namespace

int textToInt(std::string_view text) {
  size_t i = skipSpaces(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // One above INT_MAX is kept so that "-2147483648" comes out exactly. Clamping at each digit
    // also keeps the multiplication within int64_t.
    if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;  // saturate, keep reading
  }
  if (negative) return int(-value);
  return value > INT_MAX ? INT_MAX : int(value);
}

double textToDouble(std::string_view text) {
  std::string copy(text);  // strtod needs the terminating NUL
  return strtodC(copy, nullptr);
}

// Compares exactly, without trimming or folding case: "False" and " 0" read true.
bool textToBool(std::string_view text) { return !(text.empty() || text == "0" || text == "false"); }

Size textToSize(std::string_view text) {
  size_t pos = 0;
  float w = 0, h = 0;
  // " { 3 , 4.5 } " gives 3 x 4.5; anything but spaces after the closing brace fails the last
  // test.
  if (!expect(text, pos, '{') || !readFinite(text, pos, w) || !expect(text, pos, ',') ||
      !readFinite(text, pos, h) || !expect(text, pos, '}') || pos != text.size()) {
    return Size();
  }
  return Size(w, h);
}

}  // namespace engine
