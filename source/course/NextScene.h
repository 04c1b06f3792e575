#pragma once
// Which scene a move through a chapter leads to, as a pure function of the move and the
// chapter's length; Application::startQuestion carries the answer out.
//
//   0 <= q < count   the question q ("chapter%d-current" = q + 1)
//   q < 0            back out of the chapter ("chapter%d-current" = -1)
//   q >= count       the chapter is done ("chapter-done-%d" = 1): its results, except when the
//                    chapter is being opened (then nothing is shown)
// A position at or past the end moves one further forwards and three further backwards, so that
// any later move from the results' question lands past the end again. Sums never overflow.

struct NextScene {
  enum class Show { Question, LeaveChapter, Results, Nothing };
  Show show = Show::Nothing;
  int question = 0;  // the position to store back
  // The value of "chapter%d-current" to store; absent (false) when the chapter is done instead.
  bool setsCurrent = false;
  int current = 0;
  bool setsDone = false;
};

NextScene chooseNextScene(bool fresh, bool backwards, int count, int question);
