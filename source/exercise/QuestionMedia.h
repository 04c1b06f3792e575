#pragma once
// What the question flow reads from course data to play: the spoken sounds of a question, the
// feedback sounds and frame animations of the course, and the pick that avoids repeating the
// last one. Pure functions; the flow (QuestionFlow.cpp) plays what they give.

#include <string>
#include <vector>

#include "engine/io/PlistValue.h"

// A name from course data stays below the content folders: not empty, not absolute, and no
// ".." component (either slash counts).
bool isCourseFileName(const std::string& name);

// Entry `index` of a feedback sound list ("sounds-correct", "sounds-bad"): its name when it is a
// text that passes isCourseFileName, "" otherwise.
std::string feedbackSoundName(const engine::PlistValue* list, int index);
// The number of entries of a list, 0 when it is not an array.
int feedbackListCount(const engine::PlistValue* list);

// An entry of "ani-correct" / "ani-bad": [frames F, frames per second R, repeats P], each an
// integer text (or number). Refused when shorter than 3, when a value is no integer, F <= 0 or
// R <= 0; P < 0 counts as 0. F and P are bounded so that a typing slip cannot load thousands
// of pictures or loop for days.
struct FeedbackAnimation {
  int frames = 0;
  int fps = 0;
  int repeats = 0;
};
constexpr int kMaxAnimationFrames = 240;
constexpr int kMaxAnimationRepeats = 100;
bool readFeedbackAnimation(const engine::PlistArray* entry, FeedbackAnimation& out);
// Frame `frame` (from 1) of entry `index` (from 0): "yes1/0001.png", "no2/0012.png".
std::string feedbackFrameName(bool correct, int index, int frame);

// The index to play of a list of `count` entries, never `last` when another exists: 0 for one
// entry, -1 for none; a `last` outside the list blocks nothing. `draw` gives values from 0 to
// 2^31 - 1 (lrand48 by default, as the rest of the framework's randomness).
int pickAvoidingLast(int count, int last, long (*draw)() = nullptr);
