#pragma once
// The island map: on the background "main:bg" / "bg.png" (tag 1), the menu button
// "navigation:back" / "backhome" (tag 2, no delegate: its press runs the selector file's
// command for that pair, home) and the four islands "main:chapters" / "chapter1" to
// "chapter4" (tags 11 to 14), each with its ribbon, not touchable, enabled, not big and
// without score row. The islands open nothing; touches on them reach what lies below.

#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"

class FoliaIsland;

class FoliaIslandsPreview : public KivoLayer {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kBackgroundTag = 1;
  static constexpr int kHomeTag = 2;
  static constexpr int kFirstIslandTag = 11;
  static constexpr int kIslandCount = 4;
  static constexpr const char* kIslandScene = "main:chapters";

  static engine::Scene* scene();
  static FoliaIslandsPreview* create();
  bool init() override;
  const char* className() const override { return "FoliaIslandsPreview"; }

  // Island n (1 to 4), or null.
  FoliaIsland* getIsland(int n) const;
};
