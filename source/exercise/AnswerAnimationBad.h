#pragma once
// The feedback layer of a wrong answer: the cloud burst "cloud.png" with the plate "buu.png" on
// it and the caption "main:resultanswer" / "bad" under the plate, and four small "cloud.png"
// pictures on the window's corners (tags 100 to 103: top left, top right, bottom right, bottom
// left), all of "question:badanswer". The hide runs 1.4 s after animate(): the burst shrinks to
// nothing in 0.7 s while its sprite and the caption fade out in 1.3 s (exponential ease-in);
// each small cloud fades out in 1.3 s (exponential ease-out) and shrinks to nothing in a
// random time in [0.8, 1.1) (exponential ease-in).

#include "source/exercise/AnswerAnimation.h"

class AnswerAnimationBad : public AnswerAnimation {
 public:
  static constexpr const char* kScene = "question:badanswer";
  static constexpr float kHideDelay = 1.4f;
  static constexpr const char* kCorners[] = {"{0%,0%}", "{100%,0%}", "{100%,100%}", "{0%,100%}"};

  static AnswerAnimationBad* create();
  bool init() override;
  const char* className() const override { return "AnswerAnimationBad"; }

  void prepare() override;
  void animate() override;
  void hide() override;
  // The pictures' actions and the caption's.
  void stopAllActions() override;
};
