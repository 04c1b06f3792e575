#pragma once
// An island of the island map: a disc picture ("vinyl.png", tag 100) that turns very slowly
// and bobs for ever, the ribbon "chapters/rib-chapter<n>.png" naming its chapter (tag 99) and
// an optional row of five score marks (tags 120 to 124). The map uses it with fixed settings
// (ribbon, not touchable, enabled, no score row).
//
// Children: the holder (sprite()), centred in the island, holds the disc holder and the
// ribbon (z 100); the disc holder bobs and holds the disc and the marks. Both holders are
// plain nodes: an engine sprite without a picture would draw its box. The holder is drawn at
// the island's layout scale, so what it holds is counted in design units (the pictures are
// drawn for the 2048 x 1536 design) and looks alike on every screen; at a layout scale of 1
// it is the island's own size. The disc's centre is the holder's origin, the island's
// lower left corner.
//
// Times: the disc rotates to 36000 degrees over 2900 s, again and again (after the first
// round it stands still there); the disc holder moves down by d1 disc heights in 4.5 s and up
// to d2 disc heights above its place in 5.5 s, for ever (d1 0.02 and d2 0.014 when not
// touchable, 0.005 and 0.004 when touchable).
//
// The stored integer "total-score" is read at creation and by setScoreNumber, never written;
// what shows does not depend on it. A touchable island (one without ribbon) registers for
// touches on enter (priority 0, swallowing what it claims) and unregisters on exit and when
// destroyed.

#include <cstdint>
#include <string>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"

class Question;

class FoliaIsland : public KivoNode, public engine::TouchDelegate {
 public:
  static constexpr int kRibbonTag = 99;
  static constexpr int kRibbonZ = 100;
  static constexpr int kDiscTag = 100;
  static constexpr int kFirstMarkTag = 120;
  static constexpr int kMarkCount = 5;
  static constexpr int kLastFadedTag = 149;  // the children setOpacity, fadeTo and stopActions reach
  static constexpr int kWonZ = 1001;
  static constexpr const char* kDiscPicture = "vinyl.png";
  static constexpr const char* kTotalScoreKey = "total-score";
  static constexpr float kTurnSeconds = 2900;
  static constexpr float kTurnDegrees = 36000;
  static constexpr float kDownSeconds = 4.5f;
  static constexpr float kUpSeconds = 5.5f;
  // The ribbon's height fraction above the island's bottom edge, tablets and phones.
  static constexpr double kRibbonTablet = 0.7, kRibbonPhone = 0.4;
  // Bobbing, in disc heights: down, then up, for an island that is not touchable / touchable.
  static constexpr double kDownFixed = 0.02, kUpFixed = 0.014;
  static constexpr double kDownTouchable = 0.005, kUpTouchable = 0.004;
  // The disc width at which a score mark is drawn at its own size.
  static constexpr double kMarkDesignDisc = 480;

  // `value` is not used. Null only when the engine's init fails.
  static FoliaIsland* create(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
                             int islandNumber, int value, bool withRibbon, bool createdBig, bool enabled,
                             int scoreCount);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName, int islandNumber,
            int value, bool withRibbon, bool createdBig, bool enabled, int scoreCount);
  ~FoliaIsland() override;
  const char* className() const override { return "FoliaIsland"; }

  // The ribbon and the disc holder's children with tags 100 to 149 take `value`, low 8 bits.
  virtual void setOpacity(int value);
  // Stores `total` and (score count 0 or more) rebuilds the five marks, each keeping the
  // opacity of the one it replaces.
  virtual void setScore(int total);
  // Flashes "main:bg" / "soundWon.png" over the island (z 1001 at the disc's centre): opacity 0,
  // to 255 in 0.6 s, 1.5 s held, to 0 in 1.4 s; the picture stays, transparent.
  virtual void iterate();
  // setScoreNumber(), then setScore(total score).
  virtual void refresh();
  // Reads "total-score" (default 0) into the total score.
  virtual void setScoreNumber();
  // The ribbon, disc and marks fade to `opacity` over `duration` s. The opacity is truncated to
  // a whole number (NaN gives 0, beyond the int range the nearest end) and its low 8 bits
  // taken: 300 fades to 44, -1 to 255.
  virtual void fadeTo(float opacity, float duration);
  // The ribbon, disc and marks stop their actions (the bobbing goes on).
  virtual void stopActions();
  // The holder.
  virtual engine::Node* sprite() const { return holder_.get(); }
  // Only stored; not retained.
  virtual void setQuestionContainer(Question* question) { question_ = question; }
  // Remembers the island's position; the factor is not used.
  virtual void setScaled(float factor);
  // A touchable, enabled island: in the big state the touch ends it (or is refused when the
  // island was created big); otherwise a touch on the disc's area stops the island's actions
  // and goes big.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch*, engine::Event*) override {}
  void ccTouchCancelled(engine::Touch*, engine::Event*) override {}
  // When enabled, big; the flag does not matter.
  virtual void goBig(bool flag);

  void onEnter() override;
  void onExit() override;

  // Truncated toward zero into the int range (NaN gives 0), the one way this island turns a
  // float into a whole number.
  static int wholeNumber(double value);
  // The low 8 bits of `value`, without converting a negative number to an unsigned one.
  static uint8_t low8(int value) { return uint8_t(unsigned(value) & 0xFFu); }

  int getIslandNumber() const { return islandNumber_; }
  int getScoreCount() const { return scoreCount_; }
  int getTotalScore() const { return totalScore_; }
  bool hasRibbon() const { return withRibbon_; }
  bool isTouchable() const { return touchable_; }
  bool isEnabled() const { return enabled_; }
  bool isCreatedBig() const { return createdBig_; }
  bool isBig() const { return big_; }
  float getScaled() const { return scaled_; }
  engine::Vec2 getSavedPosition() const { return savedPosition_; }
  Question* getQuestionContainer() const { return question_; }
  engine::Node* getDiscHolder() const { return discHolder_.get(); }
  engine::Sprite* getDisc() const { return disc_.get(); }
  // Null without ribbon.
  engine::Sprite* getRibbon() const { return ribbon_.get(); }
  // The mark with tag 120 + k, or null.
  engine::Sprite* getMark(int k) const;

 private:
  // The children setOpacity, fadeTo and stopActions reach, in tag order.
  template <class F>
  void forFaded(F&& f);

  int islandNumber_ = 0;
  int scoreCount_ = -1;
  bool withRibbon_ = false;
  bool touchable_ = true;
  bool enabled_ = false;
  bool createdBig_ = false;
  bool big_ = false;
  int totalScore_ = 0;
  engine::RefPtr<engine::Node> holder_;
  engine::RefPtr<engine::Node> discHolder_;
  engine::RefPtr<engine::Sprite> disc_;
  engine::RefPtr<engine::Sprite> ribbon_;
  float scaled_ = 0;
  engine::Vec2 savedPosition_;
  Question* question_ = nullptr;
};
