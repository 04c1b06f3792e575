#include "engine/platform/PlatformBridge.h"

#include "engine/platform/DesktopPlatformBridge.h"

namespace engine {
namespace {
PlatformBridge* current = nullptr;

PlatformBridge& desktop() {
  // Never destroyed: the bridge may be asked for while statics are torn down.
  static DesktopPlatformBridge* bridge = new DesktopPlatformBridge();
  return *bridge;
}

bool sameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}
}  // namespace

PlatformBridge& PlatformBridge::shared() { return current ? *current : desktop(); }

void PlatformBridge::setShared(PlatformBridge* bridge) { current = bridge; }

bool PlatformBridge::isOpenableAddress(std::string_view address) {
  std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon + 1 == address.size()) return false;
  std::string_view scheme = address.substr(0, colon);
  if (!sameLetters(scheme, "http") && !sameLetters(scheme, "https") && !sameLetters(scheme, "file"))
    return false;
  // A browser given a control character may read it as the end of the address or a new command.
  for (char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::string PlatformBridge::loggableAddress(std::string_view address) {
  return std::string(address.substr(0, address.find_first_of("?#")));
}

}  // namespace engine
