#pragma once
// The mascot companion: the boy and the girl figure (FoliaMascot) in a holder laid out from
// "main:mascot:mascot" / "mascot.png" (a box with a size and no picture), with the grass
// picture "main:mascot:grass" / "grass.png" in front. The companion itself is the element
// "mascot" of the scene it is made for; made for "main:mascot" it starts happy.
//
// The figure shown follows the stored integer "mascot-gender": at construction the boy when it
// is 0 and the girl for any other value (the reset's -1 included); refresh() shows the girl
// only for 1. The gender member is the figure shown (0 boy, 1 girl).
//
// While in the running scene it takes touches (priority 0, swallowing what it accepts). A touch
// beginning inside the holder's laid-out box (kivoBoundingBox at the companion's scale):
//   - with the "next" flag set, presses "navigation:next" / "next" through
//     Application::buttonPressed and is accepted;
//   - otherwise flips the gender, stores it, stops the companion's actions, cross-fades the two
//     figures over 0.5 s, plays "Woosh6.mp3" and is not accepted (it reaches the nodes below).
// Moods go to both figures; the delegate is only stored, held weakly.

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/input/TouchDispatcher.h"
#include "source/exercise/FoliaMascot.h"
#include "source/exercise/PreschoolMascotDelegate.h"
#include "source/layout/KivoNode.h"

class PreschoolMascot : public KivoNode, public engine::TouchDelegate, public PreschoolMascotDelegate {
 public:
  static constexpr const char* kGenderKey = "mascot-gender";
  static constexpr const char* kElementName = "mascot";
  static constexpr const char* kHappyScene = "main:mascot";
  static constexpr const char* kHolderScene = "main:mascot:mascot";
  static constexpr const char* kHolderElement = "mascot.png";
  static constexpr const char* kGrassScene = "main:mascot:grass";
  static constexpr const char* kGrassElement = "grass.png";
  static constexpr const char* kFlipSound = "Woosh6.mp3";
  static constexpr float kFlipSeconds = 0.5f;
  static constexpr float kRefreshSeconds = 0.5f;

  // `unused` has no effect.
  static PreschoolMascot* create(engine::Node* parent, const std::string& sceneName, int unused);
  using KivoNode::init;
  bool init(engine::Node* parent, const std::string& sceneName, int unused);
  const char* className() const override { return "PreschoolMascot"; }
  // Adds "gender".
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // Shows the figure the stored gender names over 0.5 s (the girl only for 1).
  virtual void refresh();
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void mascotNeutral() override;
  void mascotSad() override;
  void mascotHappy() override;
  // Stored only, not retained; null for none.
  virtual void setDelegate(PreschoolMascotDelegate* delegate);

  // Nothing in the application sets the "next" flag; tests do.
  void setNextForTesting(bool next) { next_ = next; }
  bool isNext() const { return next_; }
  int getGender() const { return gender_; }
  // The delegate, or null when none is set or it has been destroyed.
  PreschoolMascotDelegate* getDelegate() const { return delegate_.get(); }
  KivoNode* getHolder() const { return holder_.get(); }
  FoliaMascot* getBoy() const { return boy_.get(); }
  FoliaMascot* getGirl() const { return girl_.get(); }
  KivoNode* getGrass() const { return grass_.get(); }

 private:
  engine::WeakPtr<PreschoolMascotDelegate> delegate_;
  engine::RefPtr<KivoNode> holder_;
  int gender_ = 0;
  engine::RefPtr<FoliaMascot> boy_;
  engine::RefPtr<FoliaMascot> girl_;
  bool next_ = false;
  engine::RefPtr<KivoNode> grass_;
};
