#pragma once
// The learner's scores and times per question, chapter, chapter group and section, kept in the
// stored settings (keys in CourseKeys.h), and the grades made of them. Class-level only.
//
// Chapters are numbers from 1; a chapter's group is found in the course database's "index"
// (CourseDatabase::chapterGroup, -1 when none) and its section is the same number. Counts of
// questions come from the database Application holds. Every operation that changes several
// values writes the settings file once.

#include <cstdint>
#include <string>

class KivoResultsCounter {
 public:
  // Records question Q of chapter N: its score, the three sums (section, group, chapter) with
  // the question's old score replaced, and "ScoreCount" = Q + 1.
  static void setScore(int n, int q, int value);
  static int getQuestionScore(int n, int q);
  static int getQuestionScore(int n, int q, int fallback);

  static int getChapterScore(int n);
  static int getChapterGroupScore(int group);
  static int getSectionScore(int section);
  // Replace one question's contribution `old` by `value` in a stored sum S: value + (S - old),
  // or value alone when S is 0.
  static void setChapterScore(int n, int old, int value);
  static void setChapterGroupScore(int group, int old, int value);
  static void setSectionScore(int section, int old, int value);

  // Questions of chapter N in the database (0 when missing).
  static int getChapterCount(int n);
  // Questions of all the group's chapters (two names, one count).
  static int getChapterGroupCount(int group);
  static int getSectionAll(int group);
  // Answered questions ("ScoreCount") over the section's chapters.
  static int getSectionCount(int section);

  // "C" without questions; above 0.8 of them "A", above 0.5 "B", else "C" (both strict).
  static std::string computeGrade(int score, int count);
  static std::string getChapterGrade(int n);
  static std::string getChapterGroupGrade(int group);
  static std::string getSectionGrade(int section);
  static int getSectionScoreGood(int section);
  static int getSectionScoreBad(int section);
  static int getChapterGroupScoreGood(int group);
  static int getChapterGroupScoreBad(int group);

  // The clock's whole seconds now (nothing is stored).
  static int64_t startTimerFor(int n);
  // Adds the whole seconds since `start` (> 0) to the chapter's, group's and section's times.
  // A clock set back adds nothing.
  static void stopTimerFor(int n, int64_t start);
  static void stopTimers();
  // |a - b| seconds as "%dH %02dmin".
  static std::string getTime(int64_t a, int64_t b);
  static std::string getSectionTime(int section);
  static std::string getChapterGroupTime(int group);

  static int getChapterGroup(int n);
  static int getSection(int n);

  // Every question of chapter N back to score 0 (the sums drop by what they held), and its
  // answered count to 0.
  static void resetChapterScore(int n);
  // Erases all progress: every course, score and time key goes. The sign-up state and what
  // other parts keep ("isRegistered", the timer's "curr", the content package's version codes)
  // stay.
  static void removeAll();
};
