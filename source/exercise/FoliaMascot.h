#pragma once
// One mascot figure, the boy or the girl: four pictures of the same size stacked at the node's
// origin (neutral, happy, sad, happy-up, from "mascots/Mascot<Mood><Boy|Girl>[Up].png"), of
// which the one of the current mood shows. At creation the mood is neutral, the figure is
// shown and only the neutral picture is opaque.
//
// A mood change on a shown figure cross-fades the neutral, happy and sad pictures over 0.6 s
// so that only the mood's one ends at 255; on a hidden figure it only records the mood. The
// happy-up picture is never faded in. Every fade first stops the one its picture was running.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

class FoliaMascot : public engine::Node {
 public:
  enum Mood { kNeutral = 0, kHappy = 1, kSad = 2, kHappyUp = 3 };
  static constexpr float kMoodSeconds = 0.6f;

  // The boy figure when `boy`, else the girl. A missing picture is an empty one.
  static FoliaMascot* create(bool boy);
  using engine::Node::init;
  bool init(bool boy);
  const char* className() const override { return "FoliaMascot"; }
  // Adds "mood" (0 to 3) and "shown".
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // The picture file of a figure's mood.
  static std::string pictureName(bool boy, int mood);

  virtual void mascotHappy();
  virtual void mascotSad();
  virtual void mascotNeutral();
  // Records `shown`; the mood's picture goes to 255 (shown) or 0, faded over `duration` s, or
  // at once when the duration is 0. The node's own visibility is left alone.
  virtual void setVisible(bool shown, float duration);
  using engine::Node::setVisible;

  bool isBoy() const { return boy_; }
  int getMood() const { return mood_; }
  bool isShown() const { return shown_; }
  // The picture of `mood` (0 to 3), or null for another number.
  engine::Sprite* getPicture(int mood) const;

 private:
  void setMood(int mood);
  // Stops the picture's running fade and fades it to `opacity` (at once when `seconds` is 0).
  static void fade(engine::Sprite* picture, uint8_t opacity, float seconds);

  bool boy_ = true;
  int mood_ = kNeutral;
  bool shown_ = true;
  engine::RefPtr<engine::Sprite> pictures_[4];
};
