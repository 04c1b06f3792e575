#pragma once
// The course database check: the shape of one "db-<device>.plist" and the files its questions
// name, one line a problem, in the content check's form:
//
//   <file>: question N:Q / <key>: <what is wrong>    N the chapter number from 1, Q the index from 0
//   <file>: chapterN / -: <what is wrong>
//   <file>: <top-level key> / <entry>: <what is wrong>   "index", "chapterTypes", "ani-correct", ...
//   <file>: - / -: <what is wrong>                   the file as a whole
//
// It looks at: the root dictionary; "chapter%d" arrays of question dictionaries; "index" (group
// numbers to entry lists or nested dictionaries, entries [title, kind, chapter or sub-list]
// naming chapters the course has); "chapterTypes" (chapter number to mode text); "ani-correct"
// and "ani-bad" (entries of three integer texts); each question's "type" (one of the kinds),
// its JSON texts ("questions", "answer", "sound", "explanation_sound", a "math" title), and
// the files it names: "image", the sounds, the pictures of its field definitions and of a math
// title, each refused when absolute or holding "..", and looked up as the question would load it
// ("content/<name>", or the bare name for the picture words and labels). Each question of a
// known kind is also read as the question reads it (readQuestionData): every problem it names
// ("KEY: what is wrong": a kind's shape not met, spaces in "answer") is a line, but for a value
// already named as unreadable, and for the "answer" of the kinds that never compare it.
//
// Any property-list value may be given: nothing here crashes, and the work is bounded by the
// limits below whatever the input. At most maxLines lines are given, and one more when the
// check stopped early or left problems out ("<file>: - / -: ...").

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/PlistValue.h"

namespace tools {

struct CourseCheckLimits {
  std::size_t maxValues = 2'000'000;    // property-list and JSON values looked at
  std::size_t maxLines = 1000;          // problems listed
  std::size_t maxFileLookups = 10'000;  // distinct file names looked up
};

// Whether a file (a name as the application looks it up, "content/pomme.png") is found.
using CourseFileFinder = std::function<bool(const std::string& name)>;

struct CourseCheckResult {
  std::vector<std::string> lines;  // in the order met
  int chapters = 0, questions = 0;
};

// Checks `root` (null: a file that did not read as a property list), naming it `file` in the
// lines. Without a finder no file is looked up (names are still checked).
CourseCheckResult checkCourseDatabase(const engine::PlistValue* root, const std::string& file,
                                      const CourseFileFinder& finder, const CourseCheckLimits& limits = {});

// The seventeen "type" spellings a question may have.
const std::vector<std::string>& courseQuestionKinds();

}  // namespace tools
