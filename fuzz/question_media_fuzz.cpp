// The sound values of a question and the feedback lists and animation entries of a course come
// from course files: any text. Each reader gives a playable sound only of the shape it checks,
// an animation only within its bounds, and a pick only inside its list.
//
// Input: one byte of mode, then the text. Mode 0: a sound value. Mode 1: an animation entry,
// its values separated by newlines. Mode 2: a feedback list of names, one a line, and a pick.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "source/exercise/QuestionData.h"
#include "source/exercise/QuestionMedia.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size() && out.size() < 16) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

long g_draw = 0;
long draw() { return g_draw; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  if (mode == 0) {
    std::vector<std::string> problems;
    const QuestionSound s = readQuestionSound(text, "sound", problems);
    if (s.playable && (!isCourseFileName(s.file) || s.seconds < 0)) __builtin_trap();
    return 0;
  }

  engine::RefPtr<engine::PlistArray> list = engine::PlistArray::create();
  for (const std::string& line : lines(text)) list->addObject(engine::PlistString::create(line));

  if (mode == 1) {
    FeedbackAnimation a;
    if (readFeedbackAnimation(list.get(), a)) {
      if (a.frames < 1 || a.frames > kMaxAnimationFrames || a.fps < 1 || a.repeats < 0 ||
          a.repeats > kMaxAnimationRepeats)
        __builtin_trap();
      if (feedbackFrameName(true, a.frames, a.frames).size() > 40) __builtin_trap();
    }
    return 0;
  }

  const int count = feedbackListCount(list.get());
  for (int i = -1; i <= count; ++i) {
    const std::string name = feedbackSoundName(list.get(), i);
    if (!name.empty() && !isCourseFileName(name)) __builtin_trap();
  }
  g_draw = long(text.size() * 2654435761u % 2147483648u);
  const int last = text.empty() ? -1 : int(static_cast<unsigned char>(text[0])) % (count + 2) - 1;
  const int pick = pickAvoidingLast(count, last, &draw);
  if (count == 0 ? pick != -1 : (pick < 0 || pick >= count)) __builtin_trap();
  if (count > 1 && pick == last) __builtin_trap();
  return 0;
}
