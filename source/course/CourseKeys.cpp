/*
 * Builds the text keys for course progress and scores by putting numbers into fixed patterns. The
 * patterns are in effect a storage format: after a change to one, values saved under the old key
 * are no longer found.
 */
#include "source/course/CourseKeys.h"

#include <cstdio>

namespace CourseKeys {
namespace {

std::string format(const char* pattern, int a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

// The result is cut at 63 characters; the patterns here stay well below that even with two
// 11-character numbers.
std::string format(const char* pattern, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

std::string chapter() { return "chapter"; }
std::string chapterCurrent(int n) { return format("chapter%d-current", n); }
std::string chapterScore(int n) { return format("chapter-score%d", n); }
std::string chapterDone(int n) { return format("chapter-done-%d", n); }
// The separator keeps number pairs apart: (1, 23) gives "question-1:23" and (12, 3) gives
// "question-12:3".
std::string question(int n, int q) { return format("question-%d:%d", n, q); }

std::string score(int n, int q) { return format("Score_%d_%d", n, q); }
std::string scoreCount(int n) { return format("ScoreCount_%d", n); }
std::string chapterScoreSum(int n) { return format("ChapterScore_%d", n); }
std::string chapterGroupScore(int g) { return format("ChapterGroupScore_%d", g); }
std::string sectionScore(int s) { return format("SectionScore_%d", s); }
std::string time(int n) { return format("Time_%d", n); }
std::string timeGroup(int g) { return format("TimeGroup_%d", g); }
std::string timeSection(int s) { return format("TimeSection_%d", s); }

}  // namespace CourseKeys
