#pragma once
// The section page ("GoToEssentials"): the learner picks one of two levels and gets its list,
// then goes back to the pictures with the back arrow or leaves with the home arrow. Only one way
// back shows at a time, so that a tap can never close the list and leave the page at once.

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
