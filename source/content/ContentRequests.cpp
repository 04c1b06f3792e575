/*
 * Gathers the service settings and the launch's device classification into one set of values, and
 * turns such a set into the addresses of the version, package and page requests. The address
 * builders read nothing but their arguments, so equal values give equal addresses.
 */
#include "source/content/ContentRequests.h"

#include <cstdio>

#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/shell/ServiceSettings.h"

namespace content {
namespace {

// Measures first, then writes: for "%d" and 12 the length is 2, the buffer gets 3 bytes for the
// closing zero, and the result is cut back to 2. An error or an empty result gives an empty
// string.
std::string format(const char* pattern, auto... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern, args...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

const char* deviceName(const DeviceValues& v) { return v.tablet ? "tablet" : "phone"; }

}  // namespace

// "a b/c" becomes "a%20b%2Fc"; with "/" in alsoPlain it becomes "a%20b/c".
std::string percentEncoded(std::string_view text, std::string_view alsoPlain) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 0x80 up give valid indices into hex: 0xC3 gives 12 and 3, thus
  // "%C3".
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' ||
                       alsoPlain.find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

DeviceValues currentDeviceValues() {
  DeviceValues v;
  v.app = ServiceSettings::appName();
  v.platform = Application::kivoPlatform;
  v.version = ServiceSettings::appVersion();
  v.tablet = Application::kivoEngineIsTablet == 1;
  const engine::Size frame = engine::Director::instance().getWinSize();
  v.width = frame.width;
  v.height = frame.height;
  v.lang = engine::Device::getLanguageNumber();
  return v;
}

std::string versionAddress(const std::string& base, const DeviceValues& v) {
  // %f writes six decimals, so a frame of 1024 by 768 is sent as dim=1024.000000x768.000000.
  return base + format("/V3/appdb/?app=%s&platform=%s&version=%s&device=%s&element=version&dim=%fx%f&lang=%d",
                       v.app.c_str(), v.platform.c_str(), v.version.c_str(), deviceName(v),
                       static_cast<double>(v.width), static_cast<double>(v.height), v.lang);
}

std::string packageAddress(const std::string& base, const DeviceValues& v) {
  return base + format("/V3/appdb/?app=%s&platform=%s&version=%s&device=%s&lang=%d&element=.zip", v.app.c_str(),
                       v.platform.c_str(), v.version.c_str(), deviceName(v), v.lang);
}

std::string pageAddress(const std::string& base, const DeviceValues& v, const std::string& page) {
  const std::string head =
      base + format("/V3/appdata/?app=%s&platform=%s&version=%s&device=%s&dim=%fx%f&lang=%d", v.app.c_str(),
                    v.platform.c_str(), v.version.c_str(), deviceName(v), static_cast<double>(v.width),
                    static_cast<double>(v.height), v.lang);
  // The head is passed as an argument, not as the pattern, so a percent sign in it is not taken
  // for a format code.
  return format("%s&page=%s", head.c_str(), percentEncoded(page).c_str());
}

}  // namespace content
