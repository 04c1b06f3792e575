#pragma once
// The section page ("GoToEssentials"): a white page with the background "main:bg" / "bg.png",
// two level pictures "level1.png" (tag 10) and "level2.png" (tag 11) of the scene
// "main:levels" on tablets and "main:levelsphone" on phones, the back arrow
// "navigation:back" / "qback", hidden, and the home arrow "navigation:back" / "back" (tag 20),
// hidden while a level list is open.
//
// A touch on either picture (whatever its opacity) chooses that level; both choose alike: the
// pictures fade out (0.5 s), the arrow shows and a level list (tag 100) is shown, an empty
// node in a list scaleRatio x 1500 wide and 10 high, in a vertical scroll view as high as the
// page, centred across it and scrolled to its top. "qback" while the arrow shows removes the
// list, clicks, fades the pictures back in (0.5 s) and hides the arrow; hidden, it does nothing.
// Each choice adds a list of its own: the arrow removes one.
//
// On enter the page takes touches (priority 0, swallowing what it claims) and turns the menu
// overlay's view on and its back button off; it unregisters on exit and when destroyed.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoButton;
class KivoSpriteNode;

class SpecialSection : public engine::LayerColor, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 100;  // in its scene
  static constexpr int kHomeTag = 20;    // the home arrow
  static constexpr int kFirstLevelTag = 10;
  static constexpr int kSecondLevelTag = 11;
  static constexpr int kListTag = 100;
  static constexpr float kListDesignWidth = 1500;
  static constexpr float kListHeight = 10;
  static constexpr float kFadeSeconds = 0.5f;

  // One page serves every name it is opened with ("essentials").
  static engine::Scene* scene(const std::string& name);
  static SpecialSection* create();
  bool init() override;
  ~SpecialSection() override;
  const char* className() const override { return "SpecialSection"; }
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // Opens the level list; both levels (0 and 1) open the same list.
  virtual void initiateChapter(int level);

  // The scene the level pictures are laid out in on this device.
  static const char* levelScene();

  KivoSpriteNode* getFirstLevel() const { return first_.get(); }
  KivoSpriteNode* getSecondLevel() const { return second_.get(); }
  KivoButton* getBackButton() const { return back_.get(); }

 private:
  // Closes the level list ("qback").
  void closeList();

  engine::RefPtr<KivoSpriteNode> first_;
  engine::RefPtr<KivoSpriteNode> second_;
  engine::RefPtr<KivoButton> back_;
};
