#pragma once
// The engine's readings of a text, used for property-list strings and stored settings.
// None depends on the C locale: a decimal point is always ".".

#include <string_view>

#include "engine/base/Geometry.h"

namespace engine {

// The leading integer, as atoi reads it: spaces, an optional sign, digits; 0 when there is none.
// Values beyond int's range are clamped to it.
int textToInt(std::string_view text);
// The leading number, as atof reads it (spaces, sign, digits, fraction, exponent, also "inf",
// "nan" and hexadecimal); 0 when there is none.
double textToDouble(std::string_view text);
// "", "0" and "false" read false; any other text reads true.
bool textToBool(std::string_view text);
// "{w,h}": two finite decimal numbers in braces, spaces allowed around every part. A text
// that does not parse gives 0 x 0.
Size textToSize(std::string_view text);

}  // namespace engine
