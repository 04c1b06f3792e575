#include "source/layout/KivoDesigner.h"

#include <algorithm>
#include <cmath>

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/TextReading.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesignerDimensions.h"
#include "source/shell/Application.h"

using engine::PlistDictionary;
using engine::RefPtr;

engine::RefPtr<PlistDictionary> KivoDesigner::scene_;
engine::RefPtr<PlistDictionary> KivoDesigner::selectors_;

namespace {
engine::Vec2 scalePoint, fullScaleRatioPoint, relativeScalePoint;

// A downloaded copy in the writable directory wins over the one found through the search paths.
std::string findFile(const char* name) {
  engine::FileUtils& files = engine::FileUtils::instance();
  std::string writable = files.getWritablePath() + name;
  return files.isFileExist(writable) ? writable : std::string(name);
}

RefPtr<PlistDictionary> load(const char* name) {
  RefPtr<PlistDictionary> dict = engine::readPlistDictionaryFile(findFile(name));
  if (!dict) dict = PlistDictionary::create();  // every lookup then finds nothing
  return dict;
}
}  // namespace

namespace {
// frame / canvas per axis; a zero or non-finite ratio gives 1 (nothing divides by zero).
engine::Vec2 ratio(engine::Size frame, engine::Size canvas) {
  auto one = [](float a, float b) {
    float r = b > 0 ? a / b : 1.0f;
    return std::isfinite(r) && r > 0 ? r : 1.0f;
  };
  return engine::Vec2(one(frame.width, canvas.width), one(frame.height, canvas.height));
}
}  // namespace

void KivoDesigner::create(engine::Size frameSize, engine::Size designSize,
                          engine::Size designPositioningSize) {
  // Pictures made at design size are scaled by the fit factor of the design canvas.
  fullScaleRatioPoint = ratio(frameSize, designSize);
  const float fit = float(std::min(double(fullScaleRatioPoint.x), double(fullScaleRatioPoint.y)));
  scalePoint = engine::Vec2(fit, fit);
  relativeScalePoint = ratio(frameSize, designPositioningSize);
  reloadSceneFile();
}

void KivoDesigner::reloadSceneFile() {
  // Dimension objects retain the dictionary they read, so replacing ours frees nothing in use.
  scene_ = load(kSceneFile);
  selectors_ = load(kSelectorFile);
}

void KivoDesigner::reset() {
  scalePoint = fullScaleRatioPoint = relativeScalePoint = engine::Vec2();
  scene_ = nullptr;
  selectors_ = nullptr;
}

void KivoDesigner::setDictionaries(PlistDictionary* scene, PlistDictionary* selectors) {
  scene_ = scene ? scene : PlistDictionary::create();
  selectors_ = selectors ? selectors : PlistDictionary::create();
}

PlistDictionary* KivoDesigner::sceneDictionary(const std::string& name) {
  if (!scene_) return nullptr;
  if (Application::isWideScreen) {
    if (PlistDictionary* wide = scene_->dictionaryForKey(name + "#wide")) return wide;
  }
  return scene_->dictionaryForKey(name);
}

KivoDesignerDimensions* KivoDesigner::getNodeDimensions(engine::Node* parent, const std::string& sceneName,
                                                        const std::string& elementName) {
  return KivoDesignerDimensions::create(parent, sceneDictionary(sceneName), elementName);
}

engine::Size KivoDesigner::getNodeSize(const std::string& sceneName, const std::string& elementName) {
  PlistDictionary* scene = sceneDictionary(sceneName);
  const engine::Size s = KivoDesignerDimensions::elementSize(scene, elementName);
  const float f = KivoDesignerDimensions::fitFactor(scene);
  return engine::Size(f * s.width, f * s.height);
}

std::string KivoDesigner::getPressSelector(const std::string& sceneName, const std::string& elementName) {
  if (!selectors_) return {};
  auto* command = selectors_->objectForKey<engine::PlistString>(sceneName + "::" + elementName);
  return command ? command->value() : std::string();
}

engine::Rect KivoDesigner::getNodeSprite9Rect(const std::string& sceneName,
                                              const std::string& elementName) {
  PlistDictionary* scene = sceneDictionary(sceneName);
  if (!scene) return {};
  PlistDictionary* insets9 = scene->dictionaryForKey("Sizes9");
  auto* insetText = insets9 ? insets9->objectForKey<engine::PlistString>(elementName) : nullptr;
  if (!insetText) return {};
  const engine::Size inset = engine::textToSize(insetText->value());
  engine::Size full = KivoDesignerDimensions::elementSize(scene, elementName);
  if (full.isZero()) {
    if (auto* text = scene->objectForKey<engine::PlistString>("Size9Size"))
      full = engine::textToSize(text->value());
  }
  const float l = inset.width, t = inset.height;
  // Insets wider than half the picture would give a negative centre; it shrinks to nothing.
  const float w = std::max(0.0f, std::min(2 * l, full.width - 2 * l));
  const float h = std::max(0.0f, std::min(2 * t, full.height - 2 * t));
  return engine::Rect(l, t, w, h);
}

engine::Vec2 KivoDesigner::getScale() { return scalePoint; }
engine::Vec2 KivoDesigner::getFullScaleRatio() { return fullScaleRatioPoint; }
engine::Vec2 KivoDesigner::getRelativeScale() { return relativeScalePoint; }
