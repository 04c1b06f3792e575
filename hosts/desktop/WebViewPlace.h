#pragma once
// What a device shows above the frame, stood in for on the desktop: the place of the web view
// (a pale panel with a border and the page's address, cut to fit), drawn over every frame the
// director draws, window and screenshots alike; and the touches that begin inside it, which a
// device's web view takes and the scene never sees.

#include <functional>
#include <optional>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/DesktopPlatformBridge.h"

namespace engine {
class Node;
class Renderer;
}  // namespace engine

namespace host {

// The desktop bridge when it is the shared one; null otherwise (a test's recording bridge).
engine::DesktopPlatformBridge* desktopBridge();

class WebViewPlace {
 public:
  // The colours, for tests that read the pixels back.
  static constexpr engine::Color4B kPanel{240, 243, 247, 255};
  static constexpr engine::Color4B kBorder{96, 108, 122, 255};
  static constexpr float kBorderWidth = 2;

  // Draws the place of `view` into a frame of size `win` (y-up window pixels), over what is there.
  void draw(engine::Renderer& renderer, const engine::DesktopWebView& view, engine::Size win);
  // For Director::setOverlayPainter: the place of the shared desktop bridge's web view, when
  // one is shown. The painter refers to this object.
  std::function<void(engine::Renderer&)> painter();
  // Lets the nodes go (before the renderer whose textures they may hold).
  void clear();

 private:
  void build(const engine::DesktopWebView& view, engine::Size win);

  engine::RefPtr<engine::Node> frame_;  // the panel and its border
  engine::RefPtr<engine::Node> text_;   // the address
  engine::Rect inside_;                 // where the address may draw (y-up)
  std::optional<engine::DesktopWebView> builtFor_;
  engine::Size builtWin_;
};

// Keeps touches that begin inside the shown web view of the shared desktop bridge from the
// scene, their moves and end with them.
class WebViewTouchGate {
 public:
  // True when the touch event at the window point (pixels, y-down) goes on to the scene.
  bool pass(engine::TouchPhase phase, float x, float y);

 private:
  bool held_ = false;  // the touch that is down began inside a web view
};

}  // namespace host
