/*
 * Checks course plist values and turns them into feedback sound names, animation timings, frame
 * picture names and a random index that differs from the last one. No state is kept between calls.
 * The count from feedbackListCount is what pickAvoidingLast takes, and the index it returns fits
 * feedbackSoundName and feedbackFrameName. A value of the wrong type ends as an empty name, a
 * count of 0 or a refusal.
 */
#include "source/exercise/QuestionMedia.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

using namespace engine;

namespace {

// A whole integer text ("12", " 3" is not one) or an integer number.
bool integerOf(const PlistValue* value, long long& out) {
  if (const auto* n = plistCast<PlistInteger>(value)) {
    out = n->value();
    return true;
  }
  const auto* text = plistCast<PlistString>(value);
  if (!text || text->value().empty()) return false;
  const std::string& s = text->value();
  const char* begin = s.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it; a stale ERANGE would refuse a good number.
  errno = 0;
  const long long v = std::strtoll(begin, &end, 10);
  // strtoll skips leading spaces and takes a plus sign, so the first character is tested too; the
  // end test refuses "12a" and a lone "-", where nothing was converted.
  if (errno == ERANGE || end != begin + s.size() || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
  out = v;
  return true;
}

}  // namespace

bool isCourseFileName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

int feedbackListCount(const PlistValue* list) {
  const auto* array = plistCast<PlistArray>(list);
  return array && array->count() <= std::size_t(INT_MAX) ? int(array->count()) : 0;
}

std::string feedbackSoundName(const PlistValue* list, int index) {
  const auto* array = plistCast<PlistArray>(list);
  if (!array || index < 0) return {};
  const auto* name = array->objectAtIndex<PlistString>(std::size_t(index));
  return name && isCourseFileName(name->value()) ? name->value() : std::string();
}

bool readFeedbackAnimation(const PlistArray* entry, FeedbackAnimation& out) {
  if (!entry || entry->count() < 3) return false;
  long long f = 0, r = 0, p = 0;
  if (!integerOf(entry->objectAtIndex(0), f) || !integerOf(entry->objectAtIndex(1), r) ||
      !integerOf(entry->objectAtIndex(2), p))
    return false;
  if (f <= 0 || r <= 0) return false;
  // Clamped while still long long, since narrowing first could wrap a huge count into range.
  out.frames = f > kMaxAnimationFrames ? kMaxAnimationFrames : int(f);
  out.fps = r > INT_MAX ? INT_MAX : int(r);
  out.repeats = p < 0 ? 0 : p > kMaxAnimationRepeats ? kMaxAnimationRepeats : int(p);
  return true;
}

std::string feedbackFrameName(bool correct, int index, int frame) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d/%04d.png", correct ? "yes" : "no", index < INT_MAX ? index + 1 : INT_MAX,
                frame);
  return name;
}

int pickAvoidingLast(int count, int last, long (*draw)()) {
  if (count <= 0) return -1;
  if (count == 1) return 0;
  if (!draw) draw = &lrand48;
  // Drawing among the others is what drawing again until it differs gives, in one draw.
  const bool blocks = last >= 0 && last < count;
  const int choices = blocks ? count - 1 : count;
  long r = draw();
  // Adding 1 before negating keeps the lowest long from overflowing.
  if (r < 0) r = -(r + 1);
  int index = int(r % choices);
  // With count 4 and last 1, draws of 0, 1 and 2 become 0, 2 and 3.
  if (blocks && index >= last) ++index;
  return index;
}
