/*
 * Keeps running totals in the stored settings, so that reading a chapter, group or section score
 * needs no walk over its questions. Recording a score reads the old one and moves three sums by
 * the difference; the sums stay right only while scores change through setScore. Times grow the
 * same way under three keys, with the caller holding the start reading between startTimerFor and
 * stopTimerFor. Grades divide a stored sum by a count of questions, taken from the course database
 * or from the stored answered counts.
 */
#include "source/course/KivoResultsCounter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/io/UserDefault.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseKeys.h"
#include "source/shell/Application.h"

using engine::UserDefault;

namespace {

// Several changes, one write (a reset of a chapter records many questions in one write).
using OneWrite = UserDefault::Batch;

int get(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, 0); }
void set(const std::string& key, int value) { UserDefault::instance().setIntegerForKey(key, value); }

// Totals are worked out in 64 bits and stored as int; a value out of range stops at the nearest
// limit instead of wrapping to the other sign.
int clampToInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// With a sum of 12, an old score of 3 and a new one of 5, this stores 5 + (12 - 3) = 14. The
// subtraction is done in 64 bits because a stored sum and score may lie far apart.
void replaceContribution(const std::string& key, int old, int value) {
  const int sum = get(key);
  set(key, sum != 0 ? clampToInt(int64_t(value) + (int64_t(sum) - old)) : value);
}

// Adds up over the chapters the database lists for the group: the stored "ScoreCount" values when
// `answered` is true, else the database's question counts.
int countOf(int group, bool answered) {
  int64_t total = 0;
  for (int n : CourseDatabase::groupChapters(Application::db.get(), group))
    total += answered ? get(CourseKeys::scoreCount(n)) : KivoResultsCounter::getChapterCount(n);
  return clampToInt(total);
}

// Leftover seconds are dropped: 3725 gives "1H 02min". Hours are not folded into days, and they
// are clamped to int to match the %d.
std::string hoursAndMinutes(int64_t seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%dH %02dmin", clampToInt(seconds / 3600), int((seconds / 60) % 60));
  return text;
}

// A negative stored time counts as 0, so it cannot eat into the time being added.
void addTime(const std::string& key, int64_t elapsed) {
  set(key, clampToInt(std::max(0, get(key)) + elapsed));
}

}  // namespace

void KivoResultsCounter::setScore(int n, int q, int value) {
  OneWrite once;
  // The old score must be read before the new one overwrites it, since the three sums below need
  // it to take out the earlier contribution.
  const int old = get(CourseKeys::score(n, q));
  set(CourseKeys::score(n, q), value);
  setSectionScore(getSection(n), old, value);
  setChapterGroupScore(getChapterGroup(n), old, value);
  setChapterScore(n, old, value);
  set(CourseKeys::scoreCount(n), q < INT_MAX ? q + 1 : INT_MAX);
}

int KivoResultsCounter::getQuestionScore(int n, int q) { return get(CourseKeys::score(n, q)); }

int KivoResultsCounter::getQuestionScore(int n, int q, int fallback) {
  // The fallback lets a caller tell a question with no stored score from one stored as 0, which
  // the two-argument form cannot.
  return UserDefault::instance().getIntegerForKey(CourseKeys::score(n, q), fallback);
}

int KivoResultsCounter::getChapterScore(int n) { return get(CourseKeys::chapterScoreSum(n)); }
int KivoResultsCounter::getChapterGroupScore(int group) { return get(CourseKeys::chapterGroupScore(group)); }
int KivoResultsCounter::getSectionScore(int section) { return get(CourseKeys::sectionScore(section)); }

void KivoResultsCounter::setChapterScore(int n, int old, int value) {
  replaceContribution(CourseKeys::chapterScoreSum(n), old, value);
}
void KivoResultsCounter::setChapterGroupScore(int group, int old, int value) {
  replaceContribution(CourseKeys::chapterGroupScore(group), old, value);
}
void KivoResultsCounter::setSectionScore(int section, int old, int value) {
  replaceContribution(CourseKeys::sectionScore(section), old, value);
}

int KivoResultsCounter::getChapterCount(int n) { return CourseDatabase::chapterCount(Application::db.get(), n); }
int KivoResultsCounter::getChapterGroupCount(int group) { return countOf(group, false); }
int KivoResultsCounter::getSectionAll(int group) { return countOf(group, false); }
int KivoResultsCounter::getSectionCount(int section) { return countOf(section, true); }

std::string KivoResultsCounter::computeGrade(int score, int count) {
  if (count == 0) return "C";
  // The division is done in double, as int division would drop the fraction. A score of 4 out of 5
  // is exactly the 0.8 limit and so gives "B".
  const double ratio = double(score) / double(count);
  if (ratio > 0.8) return "A";
  if (ratio > 0.5) return "B";
  return "C";
}

std::string KivoResultsCounter::getChapterGrade(int n) { return computeGrade(getChapterScore(n), getChapterCount(n)); }
std::string KivoResultsCounter::getChapterGroupGrade(int group) {
  return computeGrade(getChapterGroupScore(group), getChapterGroupCount(group));
}
// Divides by the answered questions, where the chapter and group grades divide by all of them.
// With a score of 4, 5 answered and 20 in the database, the section gets 0.8 and "B", the group
// 0.2 and "C".
std::string KivoResultsCounter::getSectionGrade(int section) {
  return computeGrade(getSectionScore(section), getSectionCount(section));
}

int KivoResultsCounter::getSectionScoreGood(int) { return 0; }
int KivoResultsCounter::getSectionScoreBad(int) { return 0; }
int KivoResultsCounter::getChapterGroupScoreGood(int) { return 0; }
int KivoResultsCounter::getChapterGroupScoreBad(int) { return 0; }

int64_t KivoResultsCounter::startTimerFor(int) { return engine::Clock::current().now(); }

void KivoResultsCounter::stopTimerFor(int n, int64_t start) {
  // A start of 0 or less means no timer is running, so nothing is written.
  if (start <= 0) return;
  const int64_t elapsed = engine::Clock::current().now() - start;
  if (elapsed <= 0) return;
  OneWrite once;
  addTime(CourseKeys::time(n), elapsed);
  addTime(CourseKeys::timeGroup(getChapterGroup(n)), elapsed);
  addTime(CourseKeys::timeSection(getSection(n)), elapsed);
}

void KivoResultsCounter::stopTimers() {
  for (int i = 0; i <= 99; ++i) stopTimerFor(i, 0);
}

std::string KivoResultsCounter::getTime(int64_t a, int64_t b) {
  // |a - b| in 64 bits cannot overflow for any two clock readings an int64 holds in practice.
  const int64_t d = a > b ? a - b : b - a;
  return hoursAndMinutes(d < 0 ? INT64_MAX : d);
}

std::string KivoResultsCounter::getSectionTime(int section) { return hoursAndMinutes(get(CourseKeys::timeSection(section))); }
std::string KivoResultsCounter::getChapterGroupTime(int group) { return hoursAndMinutes(get(CourseKeys::timeGroup(group))); }

int KivoResultsCounter::getChapterGroup(int n) { return CourseDatabase::chapterGroup(Application::db.get(), n); }
// Section and group share a number but not their stored keys, so each score and each stretch of
// time is added to both tallies.
int KivoResultsCounter::getSection(int n) { return getChapterGroup(n); }

void KivoResultsCounter::resetChapterScore(int n) {
  OneWrite once;
  const int count = getChapterCount(n);
  // Going through setScore takes each old score out of the three sums. Each call also sets
  // "ScoreCount" to q + 1, so the count can be cleared only after the loop.
  for (int q = 0; q < count; ++q) setScore(n, q, 0);
  set(CourseKeys::scoreCount(n), 0);
}

void KivoResultsCounter::removeAll() {
  OneWrite once;
  // The list names what survives; a new setting that must outlive a reset has to be added here.
  UserDefault::instance().removeAllExcept({"isRegistered", "curr", "current-version-code", "downloaded-version-code"});
}
