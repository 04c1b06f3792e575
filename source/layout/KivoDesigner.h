#pragma once
// The scene-description store: "Scenes2.plist" (positions, sizes, styles, nine-slice insets of
// every element, by scene name and element name) and "Selectors.plist" (press commands).
// Class-level; loaded at launch and reloaded when content changes.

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

 private:
  static engine::RefPtr<engine::PlistDictionary> scene_;
  static engine::RefPtr<engine::PlistDictionary> selectors_;
};
