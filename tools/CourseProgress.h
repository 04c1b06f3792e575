#pragma once
// A learner's progress through the workbook course, as the results screens count it: the
// scores, grades and times of KivoResultsCounter over the stored settings of a writable
// directory of the application (DIR/UserDefault.plist) and the course the application would
// load there (a downloaded DIR/db-<device>.plist first, else the one the content ships).
//
// DIR is only read: the settings and a downloaded course are copied into a temporary folder of
// our own, which the engine's writable path points to while they are read and which is removed
// afterwards. No settings file means no progress (all zeros); one that does not read as a
// property-list dictionary is reported and left exactly as it was. A downloaded course that does
// not read gives way to the shipped one, as in the application (with a note), but stays in DIR.
//
// JSON, one object, every list ascending by number:
//   {"chapters":[{"chapter":1,"group":1,"questions":17,"answered":3,"score":2,"grade":"C",
//                 "time":"0H 05min","done":false}, ...],
//    "groups":[{"group":1,"questions":22,"score":2,"grade":"C","time":"0H 05min"}, ...],
//    "sections":[{"section":1,"answered":3,"score":2,"grade":"B","time":"0H 05min"}, ...]}
// "chapters" are every "chapter%d" of the course; "answered" its "ScoreCount", "done" its
// "chapter-done-%d" being 1. "groups" and "sections" are those of the chapters (-1 holds what
// chapters of no group recorded).

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct ProgressOptions {
  std::string dir;                // the application's writable directory
  std::string device = "tablet";  // a device preset: it picks the tablet or the phone course
  bool json = false;
  std::string contentRoot;  // where the shipped course is found
  bool verbose = false;     // the engine's log lines to standard error
};

struct ChapterProgress {
  int chapter = 0, group = -1, questions = 0, answered = 0, score = 0;
  std::string grade, time;
  bool done = false;
};

struct GroupProgress {
  int group = 0, questions = 0, score = 0;
  std::string grade, time;
};

struct SectionProgress {
  int section = 0, answered = 0, score = 0;
  std::string grade, time;
};

struct CourseProgress {
  std::vector<ChapterProgress> chapters;
  std::vector<GroupProgress> groups;
  std::vector<SectionProgress> sections;
  std::string settings;            // the settings file read; empty when DIR has none
  std::string database;            // the course read
  std::vector<std::string> notes;  // for standard error (a downloaded course that did not read)
};

// False with the reason when DIR, its settings or every course cannot be read, or the device is
// no preset.
bool readProgress(const ProgressOptions& options, CourseProgress& progress, std::string& error);

// A table of the chapters, then of the groups, then of the sections, under the two files read.
std::string progressText(const CourseProgress& progress);
std::string progressJson(const CourseProgress& progress);

// Exit status: 0 shown, 1 unreadable input, 2 bad options.
int runProgress(const ProgressOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
