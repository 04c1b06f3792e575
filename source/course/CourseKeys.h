#pragma once
// The stored-settings keys of the workbook courses, in one place. N is a chapter number (from
// 1), Q a question index (from 0), G a group number and S a section number (-1: none).

#include <string>

namespace CourseKeys {

// The chapter last opened from a menu (its index + 1).
std::string chapter();
// 1-based position of the question shown last in chapter N; -1 after leaving it backwards.
std::string chapterCurrent(int n);
// Correct answers given in chapter N.
std::string chapterScore(int n);
// 1 once the learner went past chapter N's last question.
std::string chapterDone(int n);
// The outcome of question Q of chapter N: 1 right, -1 wrong (or the chosen weight).
std::string question(int n, int q);

// The score store.
std::string score(int n, int q);
std::string scoreCount(int n);
std::string chapterScoreSum(int n);
std::string chapterGroupScore(int g);
std::string sectionScore(int s);
std::string time(int n);
std::string timeGroup(int g);
std::string timeSection(int s);

}  // namespace CourseKeys
