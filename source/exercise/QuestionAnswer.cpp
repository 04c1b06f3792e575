/*
 * Turns a question's gathered state into answer texts that can be compared character by character,
 * and into places, factors and verdicts. The functions work on their arguments alone and keep
 * nothing between calls, so a caller can judge again after each drop. List texts go through the
 * two bracketed functions, whose exact form matters: one extra space or comma would make a right
 * answer compare as wrong. readingOrder serves re-ordered fields, placeMeetsCode and the factor
 * functions read the same position codes, and selectionIsRight compares marks without building a
 * text.
 */
#include "source/exercise/QuestionAnswer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "source/exercise/PreschoolFieldDefinition.h"

std::string bracketed(const std::vector<std::string>& entries) {
  std::string out = "[";
  for (const std::string& e : entries) {
    out += e;
    out += ',';
  }
  // A text longer than the bracket alone ends in a comma. Without the check an empty list would
  // lose its opening bracket.
  if (out.size() > 1) out.pop_back();
  out += ']';
  return out;
}

std::string bracketed(const std::vector<int>& numbers) {
  // Built after every drop of a hundred fields: written in place, without a text per number.
  std::string out = "[";
  out.reserve(2 + numbers.size() * 4);
  // Sixteen characters hold a 32-bit int with its sign, 11 at most, so to_chars has room and its
  // error code is not looked at.
  char digits[16];
  for (int n : numbers) {
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
    out += ',';
  }
  if (out.size() > 1) out.pop_back();
  out += ']';
  return out;
}

std::string blackHoleAnswerText(const std::vector<int>& boxOfCopy, int boxCount) {
  // Counter 0 is for copies in no box, counter b + 1 for box b. With 2 boxes, {0, 1, 1, -1} gives
  // "[1,1,2]".
  std::vector<int> counts(size_t(1 + std::max(boxCount, 0)), 0);
  for (int box : boxOfCopy) {
    if (box >= 0 && box < boxCount) ++counts[size_t(box) + 1];
    else ++counts[0];
  }
  return bracketed(counts);
}

std::string quotedPlacesAnswerText(const std::vector<std::optional<std::string>>& placed) {
  std::string out = "\"";
  for (const std::optional<std::string>& value : placed) out += value ? innerText(*value) : std::string("-1,");
  return out + "\"";
}

std::vector<int> readingOrder(const std::vector<engine::Vec2>& positions, float top, float height) {
  double h = height > 0 ? double(height) : 1.0;
  std::vector<double> rows;
  rows.reserve(positions.size());
  // With top 100 and height 20, y 95 gives 0.25 and so row 0, while y 70 gives 1.5 and so row 2.
  for (const engine::Vec2& p : positions) rows.push_back(std::round((double(top) - double(p.y)) / h));
  // A pick by row first: comparing rows and x at once misplaces a field moved to an earlier
  // row at a larger x. Picking the first smallest (row, x) each time is a stable sort when every
  // value compares; values that do not (not finite) keep the pick's own order.
  bool finite = true;
  for (size_t i = 0; i < positions.size() && finite; ++i) finite = std::isfinite(rows[i]) && std::isfinite(positions[i].x);
  if (finite) {
    std::vector<int> order(positions.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return rows[size_t(a)] < rows[size_t(b)] ||
             (rows[size_t(a)] == rows[size_t(b)] && positions[size_t(a)].x < positions[size_t(b)].x);
    });
    return order;
  }
  std::vector<bool> placed(positions.size(), false);
  std::vector<int> order;
  order.reserve(positions.size());
  for (size_t step = 0; step < positions.size(); ++step) {
    size_t pick = positions.size();
    for (size_t i = 0; i < positions.size(); ++i) {
      if (placed[i]) continue;
      // positions.size() stands for no pick yet. A later field must be strictly smaller to replace
      // the pick, so equal places keep their order.
      if (pick == positions.size() || rows[i] < rows[pick] ||
          (rows[i] == rows[pick] && positions[i].x < positions[pick].x)) {
        pick = i;
      }
    }
    placed[pick] = true;
    order.push_back(int(pick));
  }
  return order;
}

bool placeMeetsCode(int code, engine::Vec2 drop, const engine::Rect& bounds, engine::Vec2 middle) {
  switch (code) {
    case 0:
    case 5:
    case 6:
      return bounds.containsPoint(drop);
    case 1:
      // The side comparisons are strict: a drop exactly on the middle line meets neither side.
      return drop.y > middle.y;
    case 2:
      return drop.y < middle.y;
    case 3:
      return drop.x < middle.x;
    case 4:
      return drop.x > middle.x;
    default:
      return false;
  }
}

std::optional<float> boxFitFactor(int code) {
  switch (code) {
    case 0:
      return 0.0f;
    case 5:
      return 0.4f;
    case 6:
      return 0.7f;
    default:
      return std::nullopt;
  }
}

std::vector<float> aroundFitFactors(int code, bool showingAnswer) {
  switch (code) {
    case 0:
      return {0.0f};
    case 5:
      return {0.4f, 1.0f};
    case 6:
      return {showingAnswer ? 0.7f : 1.0f};
    default:
      return {};
  }
}

bool selectionIsRight(const std::vector<int>& answer, int first, const std::vector<bool>& marked) {
  // An index written twice names one field: it must not let a second, unnamed mark pass.
  std::vector<int> named(answer);
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  size_t markedCount = size_t(std::count(marked.begin(), marked.end(), true));
  if (markedCount != named.size()) return false;
  for (int index : named) {
    // Answer {3, 5} with first 3 looks at marks 0 and 2. The counts are equal by now, so finding
    // each named mark also rules out an extra one.
    long long at = (long long)index - first;
    if (at < 0 || at >= (long long)marked.size() || !marked[size_t(at)]) return false;
  }
  return true;
}

std::string joinedSlotTexts(const std::vector<std::string>& typed, size_t slotCount) {
  std::string out;
  for (size_t i = 0; i < typed.size() && i < slotCount; ++i) out += typed[i];
  return out;
}
