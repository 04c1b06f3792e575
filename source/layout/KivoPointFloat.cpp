/*
 * Sorts the markers of a position text into flags by their side of the number, then has strtod
 * read from the first digit or minus sign on. "#50%@" gives value 50 with clampLow, percent and
 * atAfter set.
 */
#include "source/layout/KivoPointFloat.h"

#include <cstdlib>
#include <string>

KivoPointFloat::KivoPointFloat(std::string_view text) {
  std::size_t prefix = 0;
  bool started = false;
  for (char c : text) {
    if (c == '@') {
      if (started) {
        atAfter = true;
      } else {
        atBefore = true;
        ++prefix;
      }
    } else if (c == '#') {
      if (started) {
        clampHigh = true;
      } else {
        clampLow = true;
        ++prefix;
      }
    } else if (c == '%') {
      percent = true;
      if (!started) ++prefix;
    } else if (!started) {
      if ((c >= '0' && c <= '9') || c == '-') {
        started = true;
      } else {
        ++prefix;
      }
    }
  }
  // strtod needs a terminated copy; it stops at the first character that is not a number.
  std::string_view rest = text.substr(prefix < text.size() ? prefix : text.size());
  char small[64];
  // Strictly less, so the terminator fits too: the stack buffer takes up to 63 characters.
  if (rest.size() < sizeof small) {
    rest.copy(small, rest.size());
    small[rest.size()] = '\0';
    value = float(std::strtod(small, nullptr));
  } else {
    value = float(std::strtod(std::string(rest).c_str(), nullptr));
  }
}
