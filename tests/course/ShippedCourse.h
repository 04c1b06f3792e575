#pragma once
// The shipped content booted as the learner finds it: a tools session launched at a preset
// (French device), the course database loaded and the home screen running, whose menu overlay
// the course's screens use.

#include <memory>
#include <string>

#include "hosts/desktop/HostOptions.h"
#include "source/shell/Application.h"
#include "tools/ToolSession.h"

namespace coursetest {

// Null, with the reason in `error`, when the session or the home screen could not be made.
inline std::unique_ptr<tools::Session> shippedAtHome(const host::DevicePreset& preset, std::string& error) {
  auto session = std::make_unique<tools::Session>(LUMARET_CONTENT_DIR, false);
  if (!session->ok()) {
    error = session->error();
    return nullptr;
  }
  session->launch(preset, "fr");
  Application::initiateDatabase();
  tools::Screen home;
  home.kind = tools::Screen::Kind::Home;
  if (!session->show(home, error)) return nullptr;
  return session;
}

}  // namespace coursetest
