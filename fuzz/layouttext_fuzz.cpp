// The reading of position texts: splitting a brace text and reading each coordinate with its
// markers. Scene files from content packages are outside input.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "source/layout/KivoNode.h"
#include "source/layout/KivoPointFloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  if (KivoNode::splitWithKivo(text, parts)) {
    // The parts and their commas give back exactly the text between the first braces.
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    std::size_t open = text.find('{');
    if (text.substr(open + 1, joined.size()) != joined) __builtin_trap();
    for (const std::string& p : parts) {
      if (p.find_first_of("{}") != std::string::npos) __builtin_trap();
      (void)KivoPointFloat(p);
    }
  }
  KivoPointFloat whole(text);
  if (whole.percent != (text.find('%') != std::string_view::npos)) __builtin_trap();
  return 0;
}
