/*
 * Answers size questions about one scene dictionary: which size text applies, which canvas the
 * scene was drawn for, and how far that canvas must be scaled to the window. The static helpers
 * form a chain from designCanvas through axisFactorsFor to fitOf or fillOf and hold no state. An
 * instance binds a scene, an element name and a parent. Its setContentSize writes into the shared
 * dictionary, so later elementSize calls on that scene can see the change.
 */
#include "source/layout/KivoDesignerDimensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/TextReading.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"

using engine::PlistDictionary;
using engine::Size;

KivoDesignerDimensions* KivoDesignerDimensions::create(engine::Node* parent, PlistDictionary* scene,
                                                       const std::string& element) {
  return engine::createAutoreleased<KivoDesignerDimensions>(parent, scene, element);
}

bool KivoDesignerDimensions::init(engine::Node* parent, PlistDictionary* scene,
                                  const std::string& element) {
  parent_ = parent;
  scene_ = scene;
  element_ = element;
  return true;
}

// A narrow text that is present but empty still wins, and callers then see no default size.
std::string KivoDesignerDimensions::getSize(const PlistDictionary* scene) {
  if (!scene) return {};
  if (Application::kivoEngineIsTablet == 0 && !Application::isWideScreen) {
    if (auto* narrow = scene->objectForKey<engine::PlistString>("Size#narrowphone"))
      return narrow->value();
  }
  if (auto* size = scene->objectForKey<engine::PlistString>("Size")) return size->value();
  return {};
}

Size KivoDesignerDimensions::designCanvas(const PlistDictionary* scene) {
  if (scene) {
    if (auto* text = scene->objectForKey<engine::PlistString>("ScaleSize")) {
      // A canvas that does not parse or has a side <= 0 counts as absent: it would divide by it.
      Size s = engine::textToSize(text->value());
      if (s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height)) return s;
    }
  }
  return Application::designSize;
}

engine::Vec2 KivoDesignerDimensions::axisFactorsFor(Size c) {
  Size win = engine::Director::instance().getWinSize();
  // designCanvas checks "ScaleSize" but not the application's design size, so a zero side can
  // still arrive here.
  if (c.width <= 0 || c.height <= 0) return engine::Vec2(1, 1);
  return engine::Vec2(win.width / c.width, win.height / c.height);
}

engine::Vec2 KivoDesignerDimensions::axisFactors(const PlistDictionary* scene) {
  return axisFactorsFor(designCanvas(scene));
}

namespace {
// Zero, negative, infinite and NaN factors become 1, so setContentSize can divide by the result.
float finiteOrOne(double v) { return std::isfinite(v) && v > 0 ? float(v) : 1.0f; }
}  // namespace

// For a 480 x 320 canvas in a 960 x 480 window the axis factors are 2 and 1.5, so fit is 1.5 and
// fill is 2.
float KivoDesignerDimensions::fitOf(engine::Vec2 f) { return finiteOrOne(std::min(double(f.x), double(f.y))); }
float KivoDesignerDimensions::fillOf(engine::Vec2 f) { return finiteOrOne(std::max(double(f.x), double(f.y))); }
float KivoDesignerDimensions::fitFactor(const PlistDictionary* scene) { return fitOf(axisFactors(scene)); }
float KivoDesignerDimensions::fillFactor(const PlistDictionary* scene) { return fillOf(axisFactors(scene)); }

Size KivoDesignerDimensions::elementSize(const PlistDictionary* scene, const std::string& element) {
  if (!scene) return {};
  if (auto* sizes = scene->dictionaryForKey("Sizes")) {
    // An entry that reads as 0 x 0 falls through to the default; no "*" entry stands in here.
    if (auto* text = sizes->objectForKey<engine::PlistString>(element)) {
      Size s = engine::textToSize(text->value());
      if (!s.isZero()) return s;
    }
  }
  std::string fallback = getSize(scene);
  return fallback.empty() ? Size() : engine::textToSize(fallback);
}

float KivoDesignerDimensions::getScale() const { return fitFactor(scene_.get()); }

bool KivoDesignerDimensions::isStretched() const {
  if (!scene_) return false;
  engine::PlistValue* v = scene_->objectForKey("Stretch");
  if (!v) return false;
  if (auto* s = v->as<engine::PlistString>()) return engine::textToBool(s->value());
  return v->boolValue();
}

void KivoDesignerDimensions::setContentSize(const Size& size) { setContentSize(size, false); }

// With a fit factor of 1.5, a scaled 300 x 150 is stored as 200 x 100 design units. Where the
// scene has a default size, "Size" itself is replaced, for other elements that fall back on it
// too.
void KivoDesignerDimensions::setContentSize(const Size& size, bool scaled) {
  if (!scene_) return;
  const float s = scaled ? getScale() : 1.0f;
  char text[128];
  std::snprintf(text, sizeof text, "{%f,%f}", double(size.width / s), double(size.height / s));
  if (!getSize(scene_.get()).empty()) {
    scene_->setString("Size", text);
    return;
  }
  PlistDictionary* sizes = scene_->dictionaryForKey("Sizes");
  if (!sizes) {
    sizes = PlistDictionary::create();
    scene_->setObject(sizes, "Sizes");
  }
  sizes->setString(element_, text);
}
