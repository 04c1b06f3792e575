#include "source/content/VersionAnswer.h"

namespace content {
namespace {

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t point;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, point = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      point = (point << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
    static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool hasForbiddenControl(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return true;
  }
  return false;
}

// "size=N sha256=HEX", nothing else on the line.
bool readCheckLine(std::string_view line, VersionAnswer& answer) {
  constexpr std::string_view kSize = "size=", kSha = " sha256=";
  if (line.substr(0, kSize.size()) != kSize) return false;
  line.remove_prefix(kSize.size());
  std::size_t digits = 0;
  std::uint64_t size = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
    const std::uint64_t d = static_cast<std::uint64_t>(line[digits] - '0');
    if (size > (UINT64_MAX - d) / 10) return false;
    size = size * 10 + d;
    ++digits;
  }
  if (digits == 0 || digits > 20) return false;
  line.remove_prefix(digits);
  if (line.substr(0, kSha.size()) != kSha) return false;
  line.remove_prefix(kSha.size());
  if (line.size() != 64) return false;
  std::string hex;
  for (char c : line) {
    if (c >= '0' && c <= '9') hex += c;
    else if (c >= 'a' && c <= 'f') hex += c;
    else if (c >= 'A' && c <= 'F') hex += static_cast<char>(c - 'A' + 'a');
    else return false;
  }
  answer.size = size;
  answer.sha256 = hex;
  return true;
}

}  // namespace

VersionAnswer parseVersionAnswer(std::string_view body) {
  VersionAnswer answer;
  const std::string_view code = body.substr(0, kVersionCodeBytes);
  if (!isUtf8(code) || hasForbiddenControl(code)) {
    answer.error = "the version code is not plain UTF-8 text";
    return answer;
  }
  answer.code = std::string(code);
  std::string_view rest = body.substr(code.size());
  std::size_t lineBreak = 0;
  if (rest.substr(0, 2) == "\r\n") lineBreak = 2;
  else if (rest.substr(0, 1) == "\n") lineBreak = 1;
  if (lineBreak) {
    std::string_view line = rest.substr(lineBreak);
    const std::size_t end = line.find('\n');
    if (end != std::string_view::npos) line = line.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 5) == "size=" && !readCheckLine(line, answer)) {
      answer.error = "the check line does not read as \"size=N sha256=HEX\"";
      return answer;
    }
  }
  answer.ok = true;
  return answer;
}

}  // namespace content
