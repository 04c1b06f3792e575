#pragma once
// Breaking a UTF-8 text into lines. Pure: widths come from a measuring function, so the rules
// hold for any font (and tests can use a fixed-advance one).
//
// Rules: "\n" always ends a line ("\r\n" counts as one break). With a positive `maxWidth`
// a line breaks at the last space or tab that keeps it within the width; the spaces at a
// break are dropped, spaces inside a line are kept. A word wider than `maxWidth` on its own
// breaks between characters (never inside a UTF-8 sequence), at least one character a line.
// Without a width, lines are the "\n"-separated pieces as they are.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextLine {
  std::string text;
  int width = 0;  // as the measuring function gave it
};

// Width in pixels of one line of text (no line breaks in it).
using MeasureLine = std::function<int(const std::string& line)>;

// The lines of `text`; an empty text gives no lines, a text ending in "\n" an empty last one.
std::vector<TextLine> wrapText(std::string_view text, int maxWidth, const MeasureLine& measure);

// Byte length of the UTF-8 sequence starting at `s[i]`; malformed bytes count one each.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// Well-formed UTF-8 only: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isWellFormedUtf8(std::string_view s);

}  // namespace engine
