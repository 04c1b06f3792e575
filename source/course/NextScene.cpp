/*
 * Sorts a position into inside, before or past the chapter and fills in what to show and store; it
 * touches no stored state.
 */
#include "source/course/NextScene.h"

#include <climits>

namespace {
int plus(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }
}  // namespace

NextScene chooseNextScene(bool fresh, bool backwards, int count, int q) {
  NextScene next;
  // With 10 questions, position 10 becomes 11 forwards and 13 backwards.
  if (q >= count) q = plus(q, backwards ? 3 : 1);
  next.question = q;
  if (q >= 0 && q < count) {
    next.show = NextScene::Show::Question;
    next.setsCurrent = true;
    next.current = q + 1;
  } else if (q < 0) {
    next.show = NextScene::Show::LeaveChapter;
    next.setsCurrent = true;
    next.current = -1;
  } else {
    next.show = fresh ? NextScene::Show::Nothing : NextScene::Show::Results;
    next.setsDone = true;
  }
  return next;
}
