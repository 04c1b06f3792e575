// The strings-file reading: the files ship with the content, but a translator's editor or a
// damaged download can put any bytes in them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "source/shell/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto pairs = parseStringsFile(text);

  // At most one pair per line; keys stay on their line, come from lines without comment marks
  // and lose their quotes; values lose their leading and trailing quotes.
  size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
  if (pairs.size() > lines) __builtin_trap();
  for (const auto& [key, value] : pairs) {
    std::string_view k(key);
    if (k.find('\n') != k.npos) __builtin_trap();
    if (k.find("//") != k.npos || k.find("/*") != k.npos || k.find("*/") != k.npos)
      __builtin_trap();
    if (!k.empty() && (k.front() == '"' || k.back() == '"')) __builtin_trap();
    if (!value.empty() && (value.front() == '"' || value.back() == '"')) __builtin_trap();
    if (key.size() >= size || value.size() >= size) __builtin_trap();
  }
  return 0;
}
