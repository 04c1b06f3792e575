#pragma once
// The content service's answer to the version request: the code is its first 32 bytes (the
// whole answer when shorter). Right after them a line break may bring the check line
// "size=N sha256=HEX" of the package (N bytes, 64 hex digits); a check line that does not read
// fails the answer, any other rest is ignored. A code that is not UTF-8, or holds control bytes
// other than tab and line feed, fails too: it goes into the settings file as text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace content {

inline constexpr std::size_t kVersionCodeBytes = 32;

struct VersionAnswer {
  bool ok = false;
  std::string error;                   // one line when !ok
  std::string code;
  std::optional<std::uint64_t> size;   // from the check line
  std::optional<std::string> sha256;   // 64 lower-case hex digits, from the check line
};

VersionAnswer parseVersionAnswer(std::string_view body);

}  // namespace content
