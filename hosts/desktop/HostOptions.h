#pragma once
// The desktop host's command line.

#include <string>
#include <vector>

#include "hosts/desktop/Script.h"

namespace host {

struct DevicePreset {
  const char* name;
  int width, height, dpi;
  const char* description;
};

// The phones and tablets the desktop can pose as.
const std::vector<DevicePreset>& devicePresets();
// The preset of that name, or null.
const DevicePreset* findDevicePreset(const std::string& name);

struct HostOptions {
  int width = 1024, height = 768, dpi = 160;
  std::string device;
  std::string dataDir, contentDir;
  bool headless = false;
  std::string scriptFile;  // empty: standard input
  bool hasNow = false;
  double now = 0;
  bool profile = false;
  std::string termsAddress;  // empty: the build's
  // The services: one https base for all, the CA bundle to trust, a file holding the pass
  // (never the pass itself: a command line is visible to every user). Empty: the build's.
  std::string servicesBase, caFile, servicePassFile;
  bool hasNotification = false;
  std::string notification;  // the payload handed to the launch
  // Run once the home scene shows, in this order: --open, every --command, --update-content.
  bool hasOpen = false;
  OpenTarget open;
  std::vector<std::string> commands;
  bool updateContent = false;
  bool help = false;
};

// Fills `out`; on a bad argument returns false with the reason in `error`.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error);
std::string hostUsage();
// Hands --services, --ca-file and --service-pass-file (its first line) to the service settings
// and the HTTP client; false with the reason (never the pass) when a file cannot be read.
bool applyServiceOptions(const HostOptions& options, std::string& error);

}  // namespace host
