#pragma once
// The scene-description store: "Scenes2.plist" (positions, sizes, styles, nine-slice insets of
// every element, by scene name and element name) and "Selectors.plist" (press commands).
// Class-level; loaded at launch and reloaded when content changes.

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace engine {
class Node;
}
class KivoDesignerDimensions;

class KivoDesigner {
 public:
  static constexpr const char* kSceneFile = "Scenes2.plist";
  static constexpr const char* kSelectorFile = "Selectors.plist";

  // Loads both files. The sizes are handed over by the launch; nothing keeps them.
  static void create(engine::Size frameSize, engine::Size designSize,
                     engine::Size designPositioningSize);
  // Loads or reloads both files; a copy in the writable directory wins over the shipped one. A
  // file that cannot be read gives an empty dictionary.
  static void reloadSceneFile();
  // Forgets both files (tests).
  static void reset();
  // Uses the given dictionaries as the two files (tests and fuzzing); null reads as empty.
  static void setDictionaries(engine::PlistDictionary* scene, engine::PlistDictionary* selectors);

  // The scene's dictionary: "<name>#wide" on a wide screen when present, else "<name>"; null
  // when missing.
  static engine::PlistDictionary* sceneDictionary(const std::string& sceneName);
  static KivoDesignerDimensions* getNodeDimensions(engine::Node* parent, const std::string& sceneName,
                                                   const std::string& elementName);
  // The element's on-screen size without making a node.
  static engine::Size getNodeSize(const std::string& sceneName, const std::string& elementName);
  // The command stored for "<scene>::<element>", or empty when there is none.
  static std::string getPressSelector(const std::string& sceneName, const std::string& elementName);
  // The centre rectangle of a nine-slice picture (never negative), or the zero rectangle.
  static engine::Rect getNodeSprite9Rect(const std::string& sceneName, const std::string& elementName);

  static engine::Vec2 getScale();
  static engine::Vec2 getFullScaleRatio();
  static engine::Vec2 getRelativeScale();

  static engine::PlistDictionary* scene() { return scene_.get(); }
  static engine::PlistDictionary* selectors() { return selectors_.get(); }
  // The full path the scene file was read from; empty when none was found.
  static const std::string& sceneFilePath();

  // --- content checks -------------------------------------------------------------------------
  // An entry a node needs that the scene file does not give. `scene` is the key that was read
  // ("baby#wide" where the wide variant stood in); `element` is empty when the scene itself is
  // missing. `what`: "scene", "position for tablet", "size", "style", "style \"color\"", ...
  struct Miss {
    std::string scene, element, what;
  };
  using MissSink = std::function<void(const Miss&)>;
  // Receives every miss from now on; an empty function (the default) stops the reporting, and
  // the lookups then cost what they did before.
  static void setMissSink(MissSink sink);

  enum Needs : unsigned { kNeedsPosition = 1, kNeedsSize = 2, kNeedsStyle = 4 };
  // Reports to the sink what a node bound to `element` of `scene` (the dictionary it reads,
  // null when its scene is missing) needs and does not find, by the rules the nodes lay
  // themselves out with. Only required entries count: the "*" entries stand in for elements,
  // "phone" stands in for "tablet" on tablets, and what has a defined default ("#wide",
  // "ScaleSize", "Stretch", "overscaley", "glow", "coloron", a phone style's "size") is never
  // reported. kNeedsPosition: a position text for the device class that reads as {x,y};
  // kNeedsSize: a size that is not 0 x 0; kNeedsStyle: a style with "color", a "font" text
  // and, on tablets, a "size" (a size given for the device class must be positive). A node of
  // no scene name is placed by code and never misses anything; nor does a probe of "".
  static void checkElement(const engine::PlistDictionary* scene, const std::string& sceneName,
                           const std::string& element, unsigned needs);
  // The element's position entry in "Positions": its own, else "*"; null when there is none.
  static const engine::PlistDictionary* positionEntry(const engine::PlistDictionary* scene,
                                                      const std::string& element);
  // The entry's text for the device class: "tablet", else "phone", on tablets; "phone" on
  // phones. Null when there is none.
  static const engine::PlistString* positionString(const engine::PlistDictionary* entry);
  // positionString of the element's entry as a text; empty when there is none.
  static std::string positionText(const engine::PlistDictionary* scene, const std::string& element);

 private:
  // sceneDictionary, reporting a missing scene for `element` (empty: the scene itself).
  static engine::PlistDictionary* findScene(const std::string& sceneName, const std::string& element);
  static void report(const engine::PlistDictionary* scene, const std::string& sceneName,
                     const std::string& element, std::string what);

  static engine::RefPtr<engine::PlistDictionary> scene_;
  static engine::RefPtr<engine::PlistDictionary> selectors_;
};
