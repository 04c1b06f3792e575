#pragma once
// The addresses of the content service's requests, and the values that tell the service which
// application and device asks: pure, so that every address can be checked without a device.

#include <string>
#include <string_view>

namespace content {

struct DeviceValues {
  std::string app = "Pebblet";
  std::string platform = "android";
  std::string version = "1.0";
  bool tablet = true;            // "tablet", else "phone"
  float width = 0, height = 0;   // the frame, in points
  int lang = 0;                  // the engine's language number of the system language
};

// `text` with every byte outside A-Z a-z 0-9 - . _ ~ (and the bytes of `alsoPlain`) as %XX,
// upper-case hex.
std::string percentEncoded(std::string_view text, std::string_view alsoPlain = {});

// This device, as the launch classified it.
DeviceValues currentDeviceValues();

// `base` without a trailing slash, as the settings keep it.
std::string versionAddress(const std::string& base, const DeviceValues& values);
std::string packageAddress(const std::string& base, const DeviceValues& values);
// The page name goes into the query as it is when it is made of A-Z a-z 0-9 - . _ ~, and
// percent-encoded otherwise, so that no name can add or change a query key.
std::string pageAddress(const std::string& base, const DeviceValues& values, const std::string& page);

}  // namespace content
