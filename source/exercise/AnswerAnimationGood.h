#pragma once
// The feedback layer of a right answer: the star burst "bravostar.png" with the plate
// "bravo.png" on it and the caption "main:resultanswer" / "good" under the plate, and eleven
// small "star.png" pictures around it (tags 100 to 110), all of "question:goodanswer". The
// stars stand at fixed places in percent of the window, turned and some of them scaled down
// (kStars). The hide runs 1.6 s after animate(): the burst falls by its height in 1.1 s, and
// each star by ten times its height in a random time in [1.0, 1.4), its drift ended first so
// that it stays down.

#include "source/exercise/AnswerAnimation.h"

class AnswerAnimationGood : public AnswerAnimation {
 public:
  static constexpr const char* kScene = "question:goodanswer";
  static constexpr float kHideDelay = 1.6f;

  struct Star {
    const char* position;  // a position text in percent of the window
    float rotation;        // degrees
    float scale;           // the star's own scale; 0: the layout's (the node's scale stays 1)
  };
  static constexpr Star kStars[] = {
      {"{26%,8%}", 75, 0},    {"{16%,8%}", 65, 0.5f},  {"{8%,60%}", 70, 0.7f},
      {"{17%,65%}", -55, 0.5f}, {"{9%,80%}", -25, 0},   {"{76%,8%}", 85, 0},
      {"{86%,8%}", 55, 0.5f},  {"{90%,72%}", -72, 0},   {"{85%,86%}", 72, 0.7f},
      {"{95%,85%}", 40, 0.5f}, {"{95%,62%}", 60, 0.7f},
  };

  static AnswerAnimationGood* create();
  bool init() override;
  const char* className() const override { return "AnswerAnimationGood"; }

  void prepare() override;
  void animate() override;
  void hide() override;
  // The pictures' actions; the caption's go on.
  void stopAllActions() override;
};
