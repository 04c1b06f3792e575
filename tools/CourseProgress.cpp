/*
 * Works out a learner's progress by pointing the engine's process-wide state at a temporary copy
 * of the stored files and asking KivoResultsCounter for every number. readProgress reads and
 * checks the learner's directory first, then lets Scratch hold the temporary state while the
 * course is loaded, and fill gathers the figures. Application::db, the writable path and the
 * settings must be in place before fill runs, and the results hold only plain numbers and texts,
 * so they outlive Scratch. runProgress checks the options, calls readProgress and prints the
 * result as a table or as JSON.
 */
#include "tools/CourseProgress.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "hosts/desktop/HostOptions.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseKeys.h"
#include "source/course/KivoResultsCounter.h"
#include "source/shell/Application.h"
#include "tools/ToolSession.h"

namespace tools {

using namespace engine;

namespace {

// The engine pointed at a temporary writable folder of our own while the progress is read;
// everything set is put back, and the folder removed, at the end.
class Scratch {
 public:
  explicit Scratch(bool verbose) {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array. When it fails,
    // dir_ stays empty, which readProgress tests before using the folder.
    char pattern[] = "/tmp/lumaret-progress-XXXXXX";
    if (mkdtemp(pattern)) dir_ = std::string(pattern) + "/";
    if (verbose) {
      setLogSink([](const std::string& line) { std::cerr << line << '\n'; });
    } else {
      setLogSink([](const std::string&) {});
    }
    UserDefault::reset();
  }
  // Runs on every return of readProgress after the object is made, failures included.
  // Application::db is given up here, so nothing that points into the course may leave
  // readProgress.
  ~Scratch() {
    UserDefault::reset();
    Application::resetState();
    FileUtils::reset();
    setLogSink(nullptr);
    if (!dir_.empty()) {
      // The error_code overload reports a failed removal instead of throwing from a destructor.
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  // A copy would undo the engine state and remove the same folder a second time.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// The chapter numbers of the course's "chapter%d" keys, ascending.
std::vector<int> chapterNumbers(const PlistDictionary* db) {
  std::vector<int> out;
  if (!db) return out;
  for (const auto& entry : *db) {
    const std::string& key = entry.key;
    if (key.size() <= 7 || key.compare(0, 7, "chapter") != 0) continue;
    int n = 0;
    const char* first = key.data() + 7;
    const char* last = key.data() + key.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    // The number must fill the rest of the key and spell it back exactly: "chapter7" is taken,
    // while "chapter07", "chapter3b", "chapterTypes", "chapter0" and an overflowing number are
    // passed over.
    if (ec == std::errc() && end == last && n >= 1 && "chapter" + std::to_string(n) == key) out.push_back(n);
  }
  // Sorted as numbers, so chapter 10 comes after chapter 2.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void fill(CourseProgress& progress) {
  const UserDefault& settings = UserDefault::instance();
  // The sets drop repeats and keep the numbers ascending: chapters of groups 1, 1 and -1 give two
  // rows, -1 first.
  std::set<int> groups, sections;
  for (int n : chapterNumbers(Application::db.get())) {
    ChapterProgress c;
    c.chapter = n;
    c.group = KivoResultsCounter::getChapterGroup(n);
    c.questions = KivoResultsCounter::getChapterCount(n);
    c.answered = settings.getIntegerForKey(CourseKeys::scoreCount(n), 0);
    c.score = KivoResultsCounter::getChapterScore(n);
    c.grade = KivoResultsCounter::getChapterGrade(n);
    c.time = KivoResultsCounter::getTime(settings.getIntegerForKey(CourseKeys::time(n), 0), 0);
    // Only a stored 1 counts as done; a missing key or another number does not.
    c.done = settings.getIntegerForKey(CourseKeys::chapterDone(n), 0) == 1;
    progress.chapters.push_back(c);
    groups.insert(c.group);
    sections.insert(KivoResultsCounter::getSection(n));
  }
  for (int g : groups) {
    // The values follow the member order of GroupProgress. Its first three are all int, so a
    // swapped pair would still compile.
    progress.groups.push_back({g, KivoResultsCounter::getChapterGroupCount(g),
                               KivoResultsCounter::getChapterGroupScore(g), KivoResultsCounter::getChapterGroupGrade(g),
                               KivoResultsCounter::getChapterGroupTime(g)});
  }
  for (int s : sections) {
    // The second value lands in "answered" here, where the group row above has "questions".
    progress.sections.push_back({s, KivoResultsCounter::getSectionCount(s), KivoResultsCounter::getSectionScore(s),
                                 KivoResultsCounter::getSectionGrade(s), KivoResultsCounter::getSectionTime(s)});
  }
}

// Columns separated by two spaces; numbers to the right, texts to the left.
std::string table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& right) {
  // Widths are counted in bytes. A row may have no more cells than the header, and `right` needs a
  // flag for each column, as the indexes are not checked.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) widths[i] = header[i].size();
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string out;
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The subtraction cannot wrap, because each width is the largest size in its column. Under
      // "chapter" (7), the cell "12" gets five blanks in front.
      const std::string pad(widths[i] - cells[i].size(), ' ');
      if (i > 0) text += "  ";
      text += right[i] ? pad + cells[i] : cells[i] + pad;
    }
    // Drops the padding after a left-aligned last column. For a line of blanks only, npos + 1 is 0
    // and the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "\n";
  };
  line(header);
  for (const auto& row : rows) line(row);
  return out;
}

std::string number(int n) { return std::to_string(n); }
// Used for section numbers too; the JSON keeps the negative number itself.
std::string group(int g) { return g < 0 ? "none" : std::to_string(g); }

}  // namespace

bool readProgress(const ProgressOptions& options, CourseProgress& progress, std::string& error) {
  // Cleared first, and filled only after the last failure return, so a false result leaves it
  // empty.
  progress = CourseProgress();
  const host::DevicePreset* preset = host::findDevicePreset(options.device);
  if (!preset) {
    error = "unknown device '" + options.device + "'";
    return false;
  }
  std::string dir = options.dir;
  if (dir.empty() || !FileUtils::isDirectoryExist(dir)) {
    error = "no directory at '" + options.dir + "'";
    return false;
  }
  if (dir.back() != '/') dir += '/';
  if (!FileUtils::isDirectoryExist(options.contentRoot)) {
    error = "no content folder at " + options.contentRoot;
    return false;
  }

  // Everything of DIR is read before the engine sees it, and only copies are handed on.
  const std::string settingsPath = dir + UserDefault::kFileName;
  std::vector<uint8_t> settings;
  const bool hasSettings = FileUtils::readFile(settingsPath, settings);
  // Only a missing file means no progress. Another error, such as a refused permission, stops here
  // rather than showing zeros for a learner who has results; errno must be read before another
  // call changes it.
  if (!hasSettings && errno != ENOENT) {
    error = "cannot read " + settingsPath + ": " + std::strerror(errno);
    return false;
  }
  if (hasSettings) {
    // Parsed only as a check; the raw bytes are what is copied for the engine.
    RefPtr<PlistValue> root = parsePlist(settings.data(), settings.size());
    if (!root || !root->is<PlistDictionary>()) {
      error = settingsPath + " is not a property-list dictionary; it was left as it is";
      return false;
    }
  }
  const bool tablet = readsTabletCourse(*preset);
  const std::string courseName = CourseDatabase::fileName(tablet);
  const std::string downloaded = dir + courseName;
  std::error_code ec;
  // Kept apart from downloadedRead, so that a file which exists but cannot be read still leads to
  // the note further down.
  const bool hasDownloaded = std::filesystem::is_regular_file(downloaded, ec);
  std::vector<uint8_t> course;
  const bool downloadedRead = hasDownloaded && FileUtils::readFile(downloaded, course);

  Scratch scratch(options.verbose);
  if (scratch.dir().empty()) {
    error = "cannot make a temporary directory in /tmp";
    return false;
  }
  FileUtils& files = FileUtils::instance();
  files.setResourceRoot(options.contentRoot);
  files.setWritablePath(scratch.dir());
  const std::string copy = scratch.dir() + courseName;
  if ((hasSettings &&
       !FileUtils::writeFileAtomically(scratch.dir() + UserDefault::kFileName, settings.data(), settings.size())) ||
      (downloadedRead && !FileUtils::writeFileAtomically(copy, course.data(), course.size()))) {
    error = "cannot copy into " + scratch.dir();
    return false;
  }
  // Comes after both roots are set and the copies are written, and before the course is loaded.
  Application::applySearchPaths();
  UserDefault::reset();

  // The application's own choice between the downloaded course and the shipped one.
  const CourseDatabase::Loaded loaded = CourseDatabase::load(tablet, scratch.dir());
  if (loaded.path.empty()) {
    error = "no course could be read (" + downloaded + ", " + courseName + " in " + options.contentRoot + ")";
    return false;
  }
  // The path tells which course won: anything but the copy means that the downloaded one was
  // passed over. This compares texts, so `copy` must be spelled as load() builds it from the same
  // folder.
  if (hasDownloaded && loaded.path != copy) {
    progress.notes.push_back(downloaded + " does not read as a property-list dictionary: the course the content " +
                             "ships is counted instead, as the application would (the file was left as it is)");
  }
  // The copy vanishes with Scratch, so the learner's own file is named in its place.
  progress.database = loaded.path == copy ? downloaded : loaded.path;
  progress.settings = hasSettings ? settingsPath : std::string();
  Application::db = loaded.db;
  fill(progress);
  return true;
}

std::string progressText(const CourseProgress& p) {
  std::string out = "course: " + p.database + "\n";
  out += p.settings.empty() ? "settings: none (no progress yet)\n" : "settings: " + p.settings + "\n";
  std::vector<std::vector<std::string>> rows;
  for (const ChapterProgress& c : p.chapters) {
    // Cells, header and alignment flags are matched by position; a new column has to be added to
    // all three.
    rows.push_back({number(c.chapter), group(c.group), number(c.questions), number(c.answered), number(c.score),
                    c.grade, c.time, c.done ? "yes" : "no"});
  }
  out += "\n" + table({"chapter", "group", "questions", "answered", "score", "grade", "time", "done"}, rows,
                      {true, true, true, true, true, false, false, false});
  rows.clear();
  for (const GroupProgress& g : p.groups)
    rows.push_back({group(g.group), number(g.questions), number(g.score), g.grade, g.time});
  out += "\n" + table({"group", "questions", "score", "grade", "time"}, rows, {true, true, true, false, false});
  rows.clear();
  for (const SectionProgress& s : p.sections)
    rows.push_back({group(s.section), number(s.answered), number(s.score), s.grade, s.time});
  out += "\n" + table({"section", "answered", "score", "grade", "time"}, rows, {true, true, true, false, false});
  return out;
}

// The lists alone are written; the two file paths appear only in the text form, and the notes go
// to standard error.
std::string progressJson(const CourseProgress& p) {
  JsonWriter w;
  w.beginObject();
  w.key("chapters").beginArray();
  for (const ChapterProgress& c : p.chapters) {
    w.beginObject();
    w.key("chapter").value(c.chapter).key("group").value(c.group).key("questions").value(c.questions);
    w.key("answered").value(c.answered).key("score").value(c.score).key("grade").value(c.grade);
    w.key("time").value(c.time).key("done").value(c.done);
    w.endObject();
  }
  w.endArray();
  w.key("groups").beginArray();
  for (const GroupProgress& g : p.groups) {
    w.beginObject();
    w.key("group").value(g.group).key("questions").value(g.questions).key("score").value(g.score);
    w.key("grade").value(g.grade).key("time").value(g.time);
    w.endObject();
  }
  w.endArray();
  w.key("sections").beginArray();
  for (const SectionProgress& s : p.sections) {
    w.beginObject();
    w.key("section").value(s.section).key("answered").value(s.answered).key("score").value(s.score);
    w.key("grade").value(s.grade).key("time").value(s.time);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  return w.str() + "\n";
}

int runProgress(const ProgressOptions& options, std::ostream& out, std::ostream& err) {
  if (options.dir.empty()) {
    err << "lumaret-tools progress: which directory?\n";
    return 2;
  }
  std::vector<host::DevicePreset> presets;
  std::string error;
  // The list of presets is not used afterwards. The call makes an unknown device a bad option (2)
  // before readProgress would report it as unreadable input (1).
  if (!selectPresets({options.device}, presets, error)) {
    err << "lumaret-tools progress: " << error << '\n';
    return 2;
  }
  CourseProgress progress;
  if (!readProgress(options, progress, error)) {
    err << "lumaret-tools progress: " << error << '\n';
    return 1;
  }
  // Notes keep to the error stream, so the JSON on `out` stays parseable.
  for (const std::string& note : progress.notes) err << "lumaret-tools progress: " << note << '\n';
  out << (options.json ? progressJson(progress) : progressText(progress));
  // Flushed before the test, so that a write failing late, on a full disk for instance, still
  // gives status 1.
  out.flush();
  return out ? 0 : 1;
}

}  // namespace tools
