#include "hosts/desktop/WebViewPlace.h"

#include <algorithm>

#include "engine/platform/PlatformBridge.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

namespace host {

using namespace engine;

namespace {
constexpr const char* kFont = "DejaVuSans.ttf";  // shipped with the content; the system's stands in
constexpr Color3B kText{40, 48, 58};

bool sameView(const DesktopWebView& a, const DesktopWebView& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.address == b.address;
}
}  // namespace

// Null when the shared bridge is of another type, so callers test the result.
DesktopPlatformBridge* desktopBridge() { return dynamic_cast<DesktopPlatformBridge*>(&PlatformBridge::shared()); }

// With a window 600 high, a view at y 50 and 200 high gets its lower edge at 600 - 50 - 200 = 350.
void WebViewPlace::build(const DesktopWebView& view, Size win) {
  // y-down box to the engine's y-up space.
  const Rect box(view.x, win.height - view.y - view.height, view.width, view.height);
  frame_ = Node::create();
  LayerColor* panel = LayerColor::create(kPanel, box.size.width, box.size.height);
  panel->setPosition(box.origin);
  frame_->addChild(panel);
  // Held to half the box, so that opposite edges of a very small view do not cross.
  const float b = std::min({kBorderWidth, box.size.width / 2, box.size.height / 2});
  const Rect edges[] = {{box.minX(), box.minY(), box.size.width, b},
                        {box.minX(), box.maxY() - b, box.size.width, b},
                        {box.minX(), box.minY(), b, box.size.height},
                        {box.maxX() - b, box.minY(), b, box.size.height}};
  for (const Rect& e : edges) {
    LayerColor* line = LayerColor::create(kBorder, e.size.width, e.size.height);
    line->setPosition(e.origin);
    frame_->addChild(line);
  }
  const float pad = b + 6;
  // A box smaller than the padding gives size 0 here instead of a negative one, and draw() then
  // skips the text.
  inside_ = Rect(box.minX() + pad, box.minY() + pad, std::max(0.0f, box.size.width - 2 * pad),
                 std::max(0.0f, box.size.height - 2 * pad));
  // Cleared first, so that a view without an address does not keep the label of the previous one.
  text_ = nullptr;
  if (!view.address.empty()) {
    // A shorter side of 360 gives 15; 240 would give 10 and is raised to 11.
    const float size = std::clamp(std::min(box.size.width, box.size.height) / 24, 11.0f, 20.0f);
    if (Label* address = Label::create(view.address, kFont, size)) {
      address->setColor(kText);
      address->setAnchorPoint(Vec2(0, 1));
      address->setPosition(inside_.minX(), inside_.maxY());
      text_ = address;
    }
  }
  builtFor_ = view;
  builtWin_ = win;
}

void WebViewPlace::draw(Renderer& renderer, const DesktopWebView& view, Size win) {
  if (view.width <= 0 || view.height <= 0) return;
  if (!builtFor_ || !sameView(*builtFor_, view) || builtWin_.width != win.width || builtWin_.height != win.height)
    build(view, win);
  const AffineTransform identity;
  frame_->visit(renderer, identity);
  if (text_ && inside_.size.width > 0 && inside_.size.height > 0) {
    // A long address is cut at the panel's edge, as the page would be.
    renderer.pushScissor(inside_);
    text_->visit(renderer, identity);
    renderer.popScissor();
  }
}

// The function holds `this`, so the WebViewPlace must outlive every use of it.
std::function<void(Renderer&)> WebViewPlace::painter() {
  return [this](Renderer& renderer) {
    const DesktopPlatformBridge* bridge = desktopBridge();
    if (!bridge || !bridge->webView()) return;
    draw(renderer, *bridge->webView(), Director::instance().getWinSize());
  };
}

void WebViewPlace::clear() {
  frame_ = nullptr;
  text_ = nullptr;
  // Without this reset, draw() could take the old build as current and visit a null frame.
  builtFor_.reset();
}

// The touch's start decides for its whole course: one that begins on the view is withheld even
// after it moves off, and one that begins outside passes even over the view.
bool WebViewTouchGate::pass(TouchPhase phase, float x, float y) {
  if (phase == TouchPhase::Began) {
    const DesktopPlatformBridge* bridge = desktopBridge();
    held_ = bridge && bridge->webViewCovers(x, y);
    return !held_;
  }
  if (!held_) return true;
  // Any phase but Moved ends the hold, yet that last event is still withheld, as its beginning
  // was.
  if (phase != TouchPhase::Moved) held_ = false;
  return false;
}

}  // namespace host
