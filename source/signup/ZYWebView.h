#pragma once
// The application's one web view, a thin wrapper over the platform bridge (which logs and
// skips a call the platform cannot make). Holds no state: the platform keeps the view.

#include <string>

#include "engine/base/Ref.h"

class ZYWebView : public engine::Ref {
 public:
  static ZYWebView* create();
  bool init() { return true; }
  const char* className() const { return "ZYWebView"; }

  // Shows the web view over the rectangle (window pixels from the top left, each value
  // truncated to an integer), then loads `address` in it.
  virtual void showWebView(const std::string& address, double x, double y, double width, double height);
  // Loads `address` in the web view shown.
  virtual void updateURL(const std::string& address);
  virtual void removeWebView();
};
