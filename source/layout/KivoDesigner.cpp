/*
 * Holds the scene and selector dictionaries and the screen scale factors as shared static state,
 * and answers lookups of sizes, positions, press selectors and sprite rectangles from them. create
 * computes the factors and then loads both files; until create, reloadSceneFile or setDictionaries
 * has run, scene lookups find nothing, and reset goes back to that state. Lookups by scene name
 * pass through findScene, which prefers the wide variant on wide screens. Gaps met by findScene
 * and checkElement go through report to the miss sink; with no sink set they pass silently.
 */
#include "source/layout/KivoDesigner.h"

#include <algorithm>
#include <cmath>

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/TextReading.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesignerDimensions.h"
#include "source/layout/KivoNode.h"
#include "source/shell/Application.h"

using engine::PlistDictionary;
using engine::RefPtr;

engine::RefPtr<PlistDictionary> KivoDesigner::scene_;
engine::RefPtr<PlistDictionary> KivoDesigner::selectors_;

namespace {
engine::Vec2 scalePoint, fullScaleRatioPoint, relativeScalePoint;
std::string sceneFile;
KivoDesigner::MissSink& missSink() {
  // Built on first use and left alive at exit, so a lookup during static initialisation or
  // shutdown still finds a valid object.
  static KivoDesigner::MissSink* sink = new KivoDesigner::MissSink();  // never destroyed
  return *sink;
}

// A downloaded copy in the writable directory wins over the one found through the search paths.
std::string findFile(const char* name) {
  engine::FileUtils& files = engine::FileUtils::instance();
  std::string writable = files.getWritablePath() + name;
  // Looked up anew on each load, so a copy that arrives while the program runs takes effect at the
  // next reloadSceneFile.
  return files.isFileExist(writable) ? writable : std::string(name);
}

RefPtr<PlistDictionary> load(const char* name, std::string* fullPath = nullptr) {
  const std::string file = findFile(name);
  // Set before the read, so sceneFilePath names the file even when it could not be parsed.
  if (fullPath) *fullPath = engine::FileUtils::instance().fullPathForFilename(file);
  RefPtr<PlistDictionary> dict = engine::readPlistDictionaryFile(file);
  if (!dict) dict = PlistDictionary::create();  // every lookup then finds nothing
  return dict;
}
}  // namespace

namespace {
// frame / canvas per axis; a zero or non-finite ratio gives 1 (nothing divides by zero).
engine::Vec2 ratio(engine::Size frame, engine::Size canvas) {
  auto one = [](float a, float b) {
    float r = b > 0 ? a / b : 1.0f;
    // The r > 0 test also turns a frame side of 0 into 1, so the factors made here can be divided
    // by.
    return std::isfinite(r) && r > 0 ? r : 1.0f;
  };
  return engine::Vec2(one(frame.width, canvas.width), one(frame.height, canvas.height));
}
}  // namespace

void KivoDesigner::create(engine::Size frameSize, engine::Size designSize,
                          engine::Size designPositioningSize) {
  // Pictures made at design size are scaled by the fit factor of the design canvas.
  fullScaleRatioPoint = ratio(frameSize, designSize);
  // The smaller ratio keeps a picture inside the frame on both axes: a 1024 x 768 frame with a
  // 2048 x 1024 design gives 0.5 and 0.75, so both axes use 0.5.
  const float fit = float(std::min(double(fullScaleRatioPoint.x), double(fullScaleRatioPoint.y)));
  scalePoint = engine::Vec2(fit, fit);
  // Unlike the fit factor, this keeps a separate ratio for each axis, so positions can stretch
  // with the frame.
  relativeScalePoint = ratio(frameSize, designPositioningSize);
  reloadSceneFile();
}

void KivoDesigner::reloadSceneFile() {
  // Dimension objects retain the dictionary they read, so replacing ours frees nothing in use.
  scene_ = load(kSceneFile, &sceneFile);
  selectors_ = load(kSelectorFile);
}

// The miss sink stays set. A null scene_ makes findScene return before it reports, whereas an
// empty dictionary would report each named scene as missing.
void KivoDesigner::reset() {
  scalePoint = fullScaleRatioPoint = relativeScalePoint = engine::Vec2();
  scene_ = nullptr;
  selectors_ = nullptr;
  sceneFile.clear();
}

// Null becomes an empty dictionary. The path given by sceneFilePath is left as the last load set
// it.
void KivoDesigner::setDictionaries(PlistDictionary* scene, PlistDictionary* selectors) {
  scene_ = scene ? scene : PlistDictionary::create();
  selectors_ = selectors ? selectors : PlistDictionary::create();
}

PlistDictionary* KivoDesigner::sceneDictionary(const std::string& name) { return findScene(name, std::string()); }

PlistDictionary* KivoDesigner::findScene(const std::string& name, const std::string& element) {
  if (!scene_) return nullptr;
  if (Application::isWideScreen) {
    // The wide variant replaces the plain scene as a whole: an entry it lacks is not looked for in
    // the plain one.
    if (PlistDictionary* wide = scene_->dictionaryForKey(name + "#wide")) return wide;
  }
  PlistDictionary* found = scene_->dictionaryForKey(name);
  // A node of no scene is placed by code: nothing is missing for it.
  if (!found && !name.empty() && missSink()) report(nullptr, name, element, "scene");
  return found;
}

KivoDesignerDimensions* KivoDesigner::getNodeDimensions(engine::Node* parent, const std::string& sceneName,
                                                        const std::string& elementName) {
  return KivoDesignerDimensions::create(parent, findScene(sceneName, elementName), elementName);
}

// The size from the file times the scene's fit factor: 200 x 100 at a factor of 0.5 gives 100 x
// 50. A missing scene is reported without the element, because sceneDictionary passes an empty
// element name.
engine::Size KivoDesigner::getNodeSize(const std::string& sceneName, const std::string& elementName) {
  PlistDictionary* scene = sceneDictionary(sceneName);
  const engine::Size s = KivoDesignerDimensions::elementSize(scene, elementName);
  const float f = KivoDesignerDimensions::fitFactor(scene);
  return engine::Size(f * s.width, f * s.height);
}

// Keys read "scene::element" with the plain scene name, so a wide variant shares its selectors. No
// entry gives an empty string and reports nothing.
std::string KivoDesigner::getPressSelector(const std::string& sceneName, const std::string& elementName) {
  if (!selectors_) return {};
  auto* command = selectors_->objectForKey<engine::PlistString>(sceneName + "::" + elementName);
  return command ? command->value() : std::string();
}

// The result stays in the file's own units; the fit factor that getNodeSize applies is not used
// here.
engine::Rect KivoDesigner::getNodeSprite9Rect(const std::string& sceneName,
                                              const std::string& elementName) {
  PlistDictionary* scene = sceneDictionary(sceneName);
  if (!scene) return {};
  PlistDictionary* insets9 = scene->dictionaryForKey("Sizes9");
  auto* insetText = insets9 ? insets9->objectForKey<engine::PlistString>(elementName) : nullptr;
  if (!insetText) return {};
  const engine::Size inset = engine::textToSize(insetText->value());
  engine::Size full = KivoDesignerDimensions::elementSize(scene, elementName);
  // An element without its own size takes the size shared by the scene.
  if (full.isZero()) {
    if (auto* text = scene->objectForKey<engine::PlistString>("Size9Size"))
      full = engine::textToSize(text->value());
  }
  const float l = inset.width, t = inset.height;
  // Insets wider than half the picture would give a negative centre; it shrinks to nothing.
  const float w = std::max(0.0f, std::min(2 * l, full.width - 2 * l));
  // Width and height follow one rule. For an inset of 20, a side of 100 gives min(40, 60) = 40, a
  // side of 50 gives 10, and a side of 30 gives -10, raised to 0.
  const float h = std::max(0.0f, std::min(2 * t, full.height - 2 * t));
  return engine::Rect(l, t, w, h);
}

const std::string& KivoDesigner::sceneFilePath() { return sceneFile; }

// --- content checks -----------------------------------------------------------------------------

void KivoDesigner::setMissSink(MissSink sink) { missSink() = std::move(sink); }

void KivoDesigner::report(const PlistDictionary* scene, const std::string& sceneName,
                          const std::string& element, std::string what) {
  MissSink& sink = missSink();
  if (!sink) return;
  // Name the dictionary that was read, so that a gap of the wide variant is found there.
  std::string key = sceneName;
  // Compares pointers, not contents: only the very dictionary stored under the wide key adds the
  // suffix. A null scene keeps the plain name.
  if (scene && scene_ && scene_->dictionaryForKey(sceneName + "#wide") == scene) key += "#wide";
  sink(Miss{std::move(key), element, std::move(what)});
}

const PlistDictionary* KivoDesigner::positionEntry(const PlistDictionary* scene, const std::string& element) {
  const PlistDictionary* positions = scene ? scene->dictionaryForKey("Positions") : nullptr;
  if (!positions) return nullptr;
  const PlistDictionary* entry = positions->dictionaryForKey(element);
  // "*" serves only elements with no entry at all; an entry that lacks the device's text does not
  // fall back to it.
  return entry ? entry : positions->dictionaryForKey("*");
}

const engine::PlistString* KivoDesigner::positionString(const PlistDictionary* entry) {
  if (!entry) return nullptr;
  // A tablet falls back to the phone text, but a phone never reads the tablet one.
  if (Application::kivoEngineIsTablet) {
    if (const auto* tablet = entry->objectForKey<engine::PlistString>("tablet")) return tablet;
  }
  return entry->objectForKey<engine::PlistString>("phone");
}

// Null passes through both helpers, so no scene, no entry and an empty text all come back as an
// empty string.
std::string KivoDesigner::positionText(const PlistDictionary* scene, const std::string& element) {
  const engine::PlistString* text = positionString(positionEntry(scene, element));
  return text ? text->value() : std::string();
}

// Only reports; it changes nothing. The bits of needs are tested independently, so one call can
// report several gaps, but a missing scene or style ends the check since nothing below it could be
// read.
void KivoDesigner::checkElement(const PlistDictionary* scene, const std::string& sceneName,
                                const std::string& element, unsigned needs) {
  if (!missSink() || sceneName.empty()) return;
  if (!scene) {
    report(nullptr, sceneName, element, "scene");
    return;
  }
  const std::string device = Application::kivoEngineIsTablet ? "tablet" : "phone";
  if (needs & kNeedsPosition) {
    const std::string text = positionText(scene, element);
    std::vector<std::string> parts;
    if (text.empty()) {
      report(scene, sceneName, element, "position for " + device);
    } else if (!KivoNode::splitWithKivo(text, parts) || parts.size() != 2) {
      report(scene, sceneName, element, "position for " + device + " that reads as {x,y} (has \"" + text + "\")");
    }
  }
  if ((needs & kNeedsSize) && KivoDesignerDimensions::elementSize(scene, element).isZero())
    report(scene, sceneName, element, "size");
  if (needs & kNeedsStyle) {
    const PlistDictionary* styles = scene->dictionaryForKey("Style");
    const PlistDictionary* style = styles ? styles->dictionaryForKey(element) : nullptr;
    if (!style && styles) style = styles->dictionaryForKey("*");
    if (!style) {
      report(scene, sceneName, element, "style");
      return;
    }
    if (!style->objectForKey("color")) report(scene, sceneName, element, "style \"color\"");
    // Both tests are needed: the first catches a font that is absent or not a text, the second one
    // that is present but empty.
    if (!style->objectForKey<engine::PlistString>("font") || style->valueForKey("font").empty())
      report(scene, sceneName, element, "style \"font\"");
    // A phone without its entry uses the default size; a tablet falls back to "phone".
    const PlistDictionary* sizes = style->dictionaryForKey("size");
    const engine::PlistValue* size = sizes ? sizes->objectForKey(device) : nullptr;
    if (!size && sizes && Application::kivoEngineIsTablet) size = sizes->objectForKey("phone");
    if (!size) {
      if (Application::kivoEngineIsTablet) report(scene, sceneName, element, "style \"size\" for tablet");
    } else {
      const double v = size->doubleValue();
      // Written as !(v > 0) so that NaN is caught too; infinity needs the second test. The report
      // names the tablet even when the value came from the phone entry.
      if (!(v > 0) || !std::isfinite(v)) report(scene, sceneName, element, "style \"size\" for " + device + " above 0");
    }
  }
}

engine::Vec2 KivoDesigner::getScale() { return scalePoint; }
engine::Vec2 KivoDesigner::getFullScaleRatio() { return fullScaleRatioPoint; }
engine::Vec2 KivoDesigner::getRelativeScale() { return relativeScalePoint; }
