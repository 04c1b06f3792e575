#include "source/signup/ZYWebView.h"

#include "engine/platform/PlatformBridge.h"

ZYWebView* ZYWebView::create() { return engine::createAutoreleased<ZYWebView>(); }

void ZYWebView::showWebView(const std::string& address, double x, double y, double width, double height) {
  // The view is placed first, so that the address loads where it is seen.
  engine::PlatformBridge::shared().showWebView(float(int(x)), float(int(y)), float(int(width)), float(int(height)));
  updateURL(address);
}

void ZYWebView::updateURL(const std::string& address) { engine::PlatformBridge::shared().updateWebViewUrl(address); }

void ZYWebView::removeWebView() { engine::PlatformBridge::shared().removeWebView(); }
