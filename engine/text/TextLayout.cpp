/*
 * Splits text into lines by widths that a caller-supplied function measures, and holds the UTF-8
 * helpers this needs. wrapText cuts at "\n" and measures each non-empty paragraph whole; one that
 * is too wide for a positive width goes to a ParagraphBreaker, which appends its lines to the same
 * vector. The breaker keeps one open line and closes it when the next word does not fit. Widths
 * come from measuring whole candidate strings, not from adding up word widths, so kerning across a
 * join is counted if the measure does so.
 */
#include "engine/text/TextLayout.h"

namespace engine {
namespace {

bool isBreakSpace(char c) { return c == ' ' || c == '\t'; }

// Greedy filling of one paragraph (no "\n" in it) into lines of at most maxWidth.
class ParagraphBreaker {
 public:
  // Keeps references to `measure` and `out`, so both must outlive the breaker; wrapText uses it as
  // a temporary within one statement.
  ParagraphBreaker(int maxWidth, const MeasureLine& measure, std::vector<TextLine>& out)
      : maxWidth_(maxWidth), measure_(measure), out_(out) {}

  // Takes a run of spaces and the word after it at each step. With 10 pixels a character and
  // maxWidth 50, "ab cdef gh" gives "ab" (20), "cdef" (40) and "gh" (20), since "ab cdef" and
  // "cdef gh" both measure 70.
  void run(std::string_view paragraph) {
    std::size_t i = 0, n = paragraph.size();
    bool first = true;
    while (i < n) {
      std::size_t spaceStart = i;
      while (i < n && isBreakSpace(paragraph[i])) ++i;
      std::size_t wordStart = i;
      while (i < n && !isBreakSpace(paragraph[i])) ++i;
      std::string_view gap = paragraph.substr(spaceStart, wordStart - spaceStart);
      std::string_view word = paragraph.substr(wordStart, i - wordStart);
      // The paragraph's leading spaces belong to its first word; after a break they go.
      addWord(gap, word, first);
      first = false;
    }
    flush(true);
  }

 private:
  void addWord(std::string_view gap, std::string_view word, bool keepGap) {
    if (!line_.empty() || keepGap) {
      std::string candidate = line_;
      candidate.append(gap).append(word);
      int w = measure_(candidate);
      if (w <= maxWidth_) {
        line_ = std::move(candidate);
        width_ = w;
        return;
      }
      if (word.empty()) return;  // trailing spaces that do not fit are dropped
      // The word goes to a new line without the spaces before it (leading spaces of a
      // paragraph included when they are what does not fit).
      flush(false);
    }
    if (word.empty()) return;
    std::string alone(word);
    int w = measure_(alone);
    if (w <= maxWidth_) {
      line_ = std::move(alone);
      width_ = w;
      return;
    }
    // The open line is empty here: it was either flushed above or had nothing in it. breakLongWord
    // overwrites line_, so text left there would be lost.
    breakLongWord(word);
  }

  // Fills lines character by character; the last piece stays open for the next words.
  void breakLongWord(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size()) {
      std::string piece;
      int pieceWidth = 0;
      while (i < word.size()) {
        std::size_t len = utf8SequenceLength(word, i);
        std::string longer = piece;
        longer.append(word.substr(i, len));
        int w = measure_(longer);
        // The test for an empty piece lets one character through even when it is wider than
        // maxWidth; without it `i` would not advance and the loop would not end. With 10 pixels a
        // character and maxWidth 25, "abcde" gives "ab", "cd" and an open "e".
        if (w > maxWidth_ && !piece.empty()) break;
        piece = std::move(longer);
        pieceWidth = w;
        i += len;
      }
      line_ = std::move(piece);
      width_ = pieceWidth;
      if (i < word.size()) flush(false);
    }
  }

  void flush(bool paragraphEnd) {
    if (line_.empty() && !paragraphEnd) return;
    // A paragraph of nothing but spaces too wide to fit reaches this point with no line emitted,
    // and still gets its one empty line.
    if (line_.empty() && paragraphEnd && emitted_) return;  // nothing after the last break
    out_.push_back({std::move(line_), width_});
    line_.clear();
    width_ = 0;
    emitted_ = true;
  }

  int maxWidth_;
  const MeasureLine& measure_;
  std::vector<TextLine>& out_;
  std::string line_;
  int width_ = 0;
  bool emitted_ = false;
};

}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80          ? 1
                    : (c >> 5) == 0x6   ? 2
                    : (c >> 4) == 0xE   ? 3
                    : (c >> 3) == 0x1E  ? 4
                                        : 1;
  // A cut-off or broken sequence counts as one byte, so a caller stepping by the result still
  // moves on. Overlong forms such as C0 80 pass as two bytes here; isWellFormedUtf8 is the
  // stricter test.
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

std::vector<TextLine> wrapText(std::string_view text, int maxWidth, const MeasureLine& measure) {
  std::vector<TextLine> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (maxWidth <= 0) {
      std::string line(paragraph);
      int w = line.empty() ? 0 : measure(line);
      lines.push_back({std::move(line), w});
    } else if (paragraph.empty()) {
      lines.push_back({});
    } else {
      std::string whole(paragraph);
      int w = measure(whole);
      if (w <= maxWidth) {
        lines.push_back({std::move(whole), w});
      } else {
        ParagraphBreaker(maxWidth, measure, lines).run(paragraph);
      }
    }
    if (end == std::string_view::npos) break;
    // After a final "\n", start equals text.size(); substr allows that and gives the empty last
    // line.
    start = end + 1;
  }
  return lines;
}

bool isWellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. C0 AF decodes to 0x2F, below 0x80, so
    // it is refused as overlong; ED A0 80 decodes to 0xD800, a surrogate.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace engine
