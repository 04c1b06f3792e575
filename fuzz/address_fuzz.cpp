// The address check before the browser opens anything, and the locale reading: both see
// texts from outside (page links, notification payloads, the environment).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/Device.h"
#include "engine/platform/PlatformBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (engine::PlatformBridge::isOpenableAddress(text)) {
    // Only the three schemes pass, and never with a control character.
    std::string lower;
    for (char c : text.substr(0, 8)) lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower.rfind("http:", 0) != 0 && lower.rfind("https:", 0) != 0 && lower.rfind("file:", 0) != 0)
      __builtin_trap();
    for (unsigned char c : text)
      if (c < 0x20 || c == 0x7f) __builtin_trap();
  }
  (void)engine::PlatformBridge::loggableAddress(text);
  int n = engine::Device::languageNumberForLocale(text);
  if (n < 0 || n > 11) __builtin_trap();
  return 0;
}
