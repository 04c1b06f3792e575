/*
 * Turns the raw bytes of a version answer into a code and, when the next line carries them, the
 * package's size and hash. The code is cut off and checked first; then only the line directly
 * after it is looked at. Each failure returns early with `error` set and `ok` still false, so `ok`
 * becomes true only at the very end.
 */
#include "source/content/VersionAnswer.h"

#include "engine/text/TextLayout.h"

namespace content {
namespace {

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
    // Tested before multiplying, so the sum cannot wrap: 18446744073709551615 is read, while
    // 18446744073709551616 is refused at its last digit.
    if (size > (UINT64_MAX - d) / 10) return false;
    size = size * 10 + d;
    ++digits;
  }
  // The length limit also stops long runs of leading zeros, which never trip the overflow test.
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
  // Stored only after the whole line has read well, so a refused line leaves both fields unset.
  answer.size = size;
  answer.sha256 = hex;
  return true;
}

}  // namespace

VersionAnswer parseVersionAnswer(std::string_view body) {
  VersionAnswer answer;
  const std::string_view code = body.substr(0, kVersionCodeBytes);
  // A multi-byte character split by the 32-byte cut is refused here too.
  if (!engine::isWellFormedUtf8(code) || hasForbiddenControl(code)) {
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
