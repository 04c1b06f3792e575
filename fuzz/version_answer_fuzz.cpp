// The content service's version answer: its code goes into the settings file as text and its
// check line decides whether a package is trusted.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "source/content/VersionAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const content::VersionAnswer a = content::parseVersionAnswer(body);
  if (!a.ok) return 0;
  if (a.code.size() > content::kVersionCodeBytes || body.substr(0, a.code.size()) != a.code) __builtin_trap();
  for (unsigned char c : a.code)
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) __builtin_trap();
  if (a.size.has_value() != a.sha256.has_value()) __builtin_trap();
  if (a.sha256) {
    if (a.sha256->size() != 64) __builtin_trap();
    for (char c : *a.sha256)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
  }
  return 0;
}
