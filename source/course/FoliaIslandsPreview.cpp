/*
 * Builds one page in init: the background, then the home button, then the islands in a loop. A
 * child that cannot be created is left out and init still succeeds, so getIsland, which finds
 * islands by tag, can give null even for a valid number.
 */
#include "source/course/FoliaIslandsPreview.h"

#include <string>

#include "engine/scene/Director.h"
#include "source/course/FoliaIsland.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

Scene* FoliaIslandsPreview::scene() { return sceneWith(create(), kLayerTag); }

FoliaIslandsPreview* FoliaIslandsPreview::create() { return createAutoreleased<FoliaIslandsPreview>(); }

bool FoliaIslandsPreview::init() {
  if (!KivoLayer::init()) return false;
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.png", true))
    addChild(background, 0, kBackgroundTag);
  if (KivoMenuButton* home = KivoMenuButton::create(this, "navigation:back", "backhome")) addChild(home, 0, kHomeTag);
  for (int i = 1; i <= kIslandCount; ++i) {
    FoliaIsland* island = FoliaIsland::create(this, kIslandScene, "chapter" + std::to_string(i), i, 0, true, false,
                                              true, -1);
    // The tag is 10 + i, so island 1 gets 11 and island 4 gets 14; getIsland repeats this sum.
    if (island) addChild(island, 0, kFirstIslandTag + i - 1);
  }
  return true;
}

FoliaIsland* FoliaIslandsPreview::getIsland(int n) const {
  // The cast turns a node of another type into null: n = -8 gives tag 2, the home button.
  return dynamic_cast<FoliaIsland*>(getChildByTag(kFirstIslandTag + n - 1));
}
