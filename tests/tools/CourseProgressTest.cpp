// The course progress of a writable directory: a known settings file over a small course, as a
// table and as JSON; missing and unreadable settings; which course is counted; and DIR is
// never written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tools/CourseProgress.h"
#include "tools/ToolsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using toolstest::listing;
using toolstest::read;
using toolstest::write;

// The body must be complete key and value pairs, already marked up, because it goes between the
// dict tags without any escaping.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// The number of questions is simply the number of dicts in the array, so chapter(1, 4) is what
// makes the tests expect "questions":4 for chapter 1. The dicts are identical because only their
// count is checked here.
std::string chapter(int n, int questions) {
  std::string xml = "<key>chapter" + std::to_string(n) + "</key><array>";
  for (int i = 0; i < questions; ++i) xml += "<dict><key>type</key><string>Review</string></dict>";
  return xml + "</array>";
}

// An index entry carries the chapter number as text in its third string. The index key under which
// the entry is placed supplies the group expected for that chapter, so entry(3) under key 2 puts
// chapter 3 in group 2.
std::string entry(int n) {
  return "<array><string>title</string><string>Questions</string><string>" + std::to_string(n) + "</string></array>";
}

// Chapters 1 and 2 in group 1, chapter 3 in group 2, chapter 4 in none.
const std::string kTabletCourse = plist(
    "<key>chapterTypes</key><dict><key>3</key><string>Weight</string></dict>"
    "<key>index</key><dict><key>1</key><array>" +
    entry(1) + entry(2) + "</array><key>2</key><array>" + entry(3) + "</array></dict>" + chapter(3, 5) + chapter(1, 4) +
    chapter(2, 2) + chapter(4, 1));
// Chapter 7 does not occur in the tablet course, so a result of {7} can only come from this one.
const std::string kPhoneCourse =
    plist("<key>index</key><dict><key>1</key><array>" + entry(7) + "</array></dict>" + chapter(7, 3));

std::string integer(const char* key, int v) {
  return "<key>" + std::string(key) + "</key><integer>" + std::to_string(v) + "</integer>\n";
}

// Each sum differs from the others, so that one read in place of another shows.
const std::string kSettings = plist(
    integer("ScoreCount_1", 4) + integer("ChapterScore_1", 4) + "<key>ScoreCount_2</key><string>1</string>\n" +
    integer("ChapterScore_2", 1) + integer("ScoreCount_3", 5) + integer("ChapterScore_3", 3) +
    integer("chapter-done-3", 1) + integer("chapter-done-1", 2) + integer("ScoreCount_4", 1) +
    integer("ChapterScore_4", 1) + integer("ChapterGroupScore_1", 5) + integer("SectionScore_1", 4) +
    integer("ChapterGroupScore_2", 3) + integer("SectionScore_2", 3) + integer("ChapterGroupScore_-1", 1) +
    integer("SectionScore_-1", 1) + integer("Time_1", 3725) + integer("Time_3", 59) + integer("TimeGroup_1", 7500) +
    integer("TimeSection_1", 120) + integer("TimeGroup_2", 600) + integer("TimeSection_2", 660) +
    integer("TimeGroup_-1", 60) + integer("TimeSection_-1", 61) + integer("isRegistered", 1));

// Gives each test two sibling directories: content, which holds the supplied courses, and app,
// which is the directory whose progress is read. Keeping them apart lets a test list app and see
// at once whether the tool added anything to it.
class CourseProgressTest : public toolstest::TempDirTest {
 protected:
  // The base SetUp has to run first, since both paths are built from dir. The app directory is
  // left empty, so a test that writes nothing there runs without settings and without a downloaded
  // course.
  void SetUp() override {
    TempDirTest::SetUp();
    content = dir + "content/";
    app = dir + "app/";
    fs::create_directories(content + "universal");
    fs::create_directories(app);
    write(content + "universal/db-tablet.plist", kTabletCourse);
    write(content + "universal/db-phone.plist", kPhoneCourse);
  }

  // Runs the command in process and returns its status. Both strings are overwritten, not appended
  // to, so a test can pass the same pair to several calls.
  int run(bool json, std::string& out, std::string& err, const std::string& device = "tablet") {
    tools::ProgressOptions o;
    o.dir = app;
    o.device = device;
    o.json = json;
    o.contentRoot = content;
    std::ostringstream o1, e1;
    const int status = tools::runProgress(o, o1, e1);
    out = o1.str();
    err = e1.str();
    return status;
  }

  // Reads the progress without formatting it and keeps the chapter numbers in the order reported,
  // so comparisons check order too. EXPECT_TRUE is used because the ASSERT macros return without a
  // value and cannot be used in a function that returns a vector.
  std::vector<int> chapters(const std::string& device = "tablet") {
    tools::ProgressOptions o;
    o.dir = app;
    o.device = device;
    o.contentRoot = content;
    tools::CourseProgress progress;
    std::string error;
    EXPECT_TRUE(tools::readProgress(o, progress, error)) << error;
    std::vector<int> numbers;
    for (const auto& c : progress.chapters) numbers.push_back(c.chapter);
    return numbers;
  }

  // Runs the built program through the shell, which covers the option parsing that run() bypasses.
  // The arguments are inserted as given, so callers quote their own paths. Output goes to files in
  // dir, not in app, to keep it out of the listings of app, and each call replaces the output of
  // the one before.
  int program(const std::string& args) {
    const std::string command = std::string("'") + LUMARET_TOOLS_BINARY + "' progress " + args + " --content '" +
                                content + "' >'" + dir + "out.txt' 2>'" + dir + "err.txt'";
    // std::system returns a wait status, not the exit code, so it must be unpacked; WEXITSTATUS
    // has a meaning only if the process exited normally.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
  }

  // Both end in a slash, so file names are appended to them directly.
  std::string content, app;
};

// Some rows are chosen for their edges. Time_1 is 3725 seconds, which is 1 hour, 2 minutes and 5
// seconds and shows as "1H 02min"; the 59 seconds of chapter 3 show as no minutes. A chapter-done
// value of 1 gives "yes" while the 2 of chapter 1 gives "no". ScoreCount_2 is stored as a string
// and still counts as 1. Group 1 has 4 + 2 = 6 questions, but its score of 5 is the stored
// ChapterGroupScore_1.
TEST_F(CourseProgressTest, KnownSettingsGiveTheirTable) {
  write(app + "UserDefault.plist", kSettings);
  std::string out, err;
  ASSERT_EQ(run(false, out, err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "course: " + content +
                     "universal/db-tablet.plist\n"
                     "settings: " +
                     app +
                     "UserDefault.plist\n"
                     "\n"
                     "chapter  group  questions  answered  score  grade  time      done\n"
                     "      1      1          4         4      4  A      1H 02min  no\n"
                     "      2      1          2         1      1  C      0H 00min  no\n"
                     "      3      2          5         5      3  B      0H 00min  yes\n"
                     "      4   none          1         1      1  A      0H 00min  no\n"
                     "\n"
                     "group  questions  score  grade  time\n"
                     " none          0      1  C      0H 01min\n"
                     "    1          6      5  A      2H 05min\n"
                     "    2          5      3  B      0H 10min\n"
                     "\n"
                     "section  answered  score  grade  time\n"
                     "   none         0      1  C      0H 01min\n"
                     "      1         5      4  B      0H 02min\n"
                     "      2         5      3  B      0H 11min\n");
  EXPECT_EQ(listing(app), std::vector<std::string>{"UserDefault.plist"});
  EXPECT_EQ(read(app + "UserDefault.plist"), kSettings);
}

// Same figures as the table, but a missing group or section is the number -1 instead of "none",
// and done is a boolean.
TEST_F(CourseProgressTest, KnownSettingsGiveTheirJson) {
  write(app + "UserDefault.plist", kSettings);
  std::string out, err;
  ASSERT_EQ(run(true, out, err), 0) << err;
  EXPECT_EQ(out,
            "{\"chapters\":["
            "{\"chapter\":1,\"group\":1,\"questions\":4,\"answered\":4,\"score\":4,\"grade\":\"A\","
            "\"time\":\"1H 02min\",\"done\":false},"
            "{\"chapter\":2,\"group\":1,\"questions\":2,\"answered\":1,\"score\":1,\"grade\":\"C\","
            "\"time\":\"0H 00min\",\"done\":false},"
            "{\"chapter\":3,\"group\":2,\"questions\":5,\"answered\":5,\"score\":3,\"grade\":\"B\","
            "\"time\":\"0H 00min\",\"done\":true},"
            "{\"chapter\":4,\"group\":-1,\"questions\":1,\"answered\":1,\"score\":1,\"grade\":\"A\","
            "\"time\":\"0H 00min\",\"done\":false}],"
            "\"groups\":["
            "{\"group\":-1,\"questions\":0,\"score\":1,\"grade\":\"C\",\"time\":\"0H 01min\"},"
            "{\"group\":1,\"questions\":6,\"score\":5,\"grade\":\"A\",\"time\":\"2H 05min\"},"
            "{\"group\":2,\"questions\":5,\"score\":3,\"grade\":\"B\",\"time\":\"0H 10min\"}],"
            "\"sections\":["
            "{\"section\":-1,\"answered\":0,\"score\":1,\"grade\":\"C\",\"time\":\"0H 01min\"},"
            "{\"section\":1,\"answered\":5,\"score\":4,\"grade\":\"B\",\"time\":\"0H 02min\"},"
            "{\"section\":2,\"answered\":5,\"score\":3,\"grade\":\"B\",\"time\":\"0H 11min\"}]}\n");
  EXPECT_EQ(listing(app), std::vector<std::string>{"UserDefault.plist"});
}

// The rows come from the course, so they all appear even without settings, with zero figures and
// grade C. Status 0 sets this case apart from a settings file that exists but cannot be read.
TEST_F(CourseProgressTest, MissingSettingsAreNoProgress) {
  std::string out, err;
  ASSERT_EQ(run(true, out, err), 0) << err;
  EXPECT_EQ(out,
            "{\"chapters\":["
            "{\"chapter\":1,\"group\":1,\"questions\":4,\"answered\":0,\"score\":0,\"grade\":\"C\","
            "\"time\":\"0H 00min\",\"done\":false},"
            "{\"chapter\":2,\"group\":1,\"questions\":2,\"answered\":0,\"score\":0,\"grade\":\"C\","
            "\"time\":\"0H 00min\",\"done\":false},"
            "{\"chapter\":3,\"group\":2,\"questions\":5,\"answered\":0,\"score\":0,\"grade\":\"C\","
            "\"time\":\"0H 00min\",\"done\":false},"
            "{\"chapter\":4,\"group\":-1,\"questions\":1,\"answered\":0,\"score\":0,\"grade\":\"C\","
            "\"time\":\"0H 00min\",\"done\":false}],"
            "\"groups\":["
            "{\"group\":-1,\"questions\":0,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"},"
            "{\"group\":1,\"questions\":6,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"},"
            "{\"group\":2,\"questions\":5,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"}],"
            "\"sections\":["
            "{\"section\":-1,\"answered\":0,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"},"
            "{\"section\":1,\"answered\":0,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"},"
            "{\"section\":2,\"answered\":0,\"score\":0,\"grade\":\"C\",\"time\":\"0H 00min\"}]}\n");
  // Only the table is checked for the missing settings, as the JSON expected above has no field
  // that mentions them.
  ASSERT_EQ(run(false, out, err), 0) << err;
  EXPECT_NE(out.find("settings: none (no progress yet)\n"), std::string::npos) << out;
  // Nothing was made in DIR, not even the settings file a read of the store would start.
  EXPECT_TRUE(listing(app).empty());
}

struct Unreadable {
  const char* name;
  const char* bytes;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Unreadable. Without it, a failure would print the raw bytes of the struct instead of the case
// name.
void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }

class UnreadableSettingsTest : public CourseProgressTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableSettingsTest, GiveStatusOneAndStayByteForByte) {
  const std::string bytes = GetParam().bytes;
  const std::string path = app + "UserDefault.plist";
  write(path, bytes);
  // Equal contents alone would not reveal a rewrite with the same bytes. A file replaced by
  // renaming gets another inode, and one written in place gets a new modification time, so both
  // are recorded before the run.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::string out, err;
  // EXPECT rather than ASSERT, so that the checks on the file still run when the status is wrong.
  EXPECT_EQ(run(false, out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(listing(app), std::vector<std::string>{"UserDefault.plist"});
  EXPECT_EQ(read(path), bytes);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The cases fail at different depths: plain text, XML that breaks off, well-formed XML whose root
// is an array instead of a dict, and no bytes at all. An empty file is thus an error, unlike an
// absent one. The names become part of the test names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Settings, UnreadableSettingsTest,
    ::testing::Values(Unreadable{"Garbage", "these are not settings\n"},
                      Unreadable{"Truncated",
                                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ScoreCount_1</key>"},
                      Unreadable{"ArrayRoot", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
                      Unreadable{"Empty", ""}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST_F(CourseProgressTest, TheDownloadedCourseWins) {
  // Chapter 11 comes before 10 in the file and only 11 is in the index, yet {10, 11} is expected:
  // chapters are reported in ascending order, whether indexed or not.
  const std::string downloaded = plist("<key>index</key><dict><key>1</key><array>" + entry(11) + "</array></dict>" +
                                       chapter(11, 2) + chapter(10, 1));
  write(app + "db-tablet.plist", downloaded);
  write(app + "db-phone.plist", kPhoneCourse);  // another device's: not read on a tablet
  EXPECT_EQ(chapters(), (std::vector<int>{10, 11}));
  std::string out, err;
  ASSERT_EQ(run(false, out, err), 0) << err;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(out.rfind("course: " + app + "db-tablet.plist\n", 0), 0u) << out;
  EXPECT_EQ(listing(app), (std::vector<std::string>{"db-phone.plist", "db-tablet.plist"}));
  EXPECT_EQ(read(app + "db-tablet.plist"), downloaded);
}

// A broken course is only reported on the error stream: the status stays 0 and the chapters come
// from the supplied course. Broken settings, by contrast, end the run with status 1.
TEST_F(CourseProgressTest, ABrokenDownloadedCourseGivesWayAndStaysWhereItIs) {
  write(app + "db-tablet.plist", "not a course");
  std::string out, err;
  ASSERT_EQ(run(true, out, err), 0) << err;
  EXPECT_NE(err.find(app + "db-tablet.plist"), std::string::npos) << err;
  EXPECT_EQ(chapters(), (std::vector<int>{1, 2, 3, 4}));
  // The application would move it aside; the tool leaves it.
  EXPECT_EQ(listing(app), std::vector<std::string>{"db-tablet.plist"});
  EXPECT_EQ(read(app + "db-tablet.plist"), "not a course");
}

// Variants of a device share its course: the three tablet names give the tablet chapters and the
// three phone names give chapter 7.
TEST_F(CourseProgressTest, TheDeviceChoosesTheCourse) {
  const struct {
    const char* device;
    std::vector<int> chapters;
  } cases[] = {
      {"tablet", {1, 2, 3, 4}}, {"tablet-wide", {1, 2, 3, 4}}, {"tablet-hd", {1, 2, 3, 4}}, {"phone", {7}},
      {"phone-hd", {7}},        {"phone-small", {7}},
  };
  for (const auto& c : cases) EXPECT_EQ(chapters(c.device), c.chapters) << c.device;
}

// Status 2 is for a command line that cannot be accepted: an unknown device, a repeated option
// even if both values are valid, no directory, or two. Status 1 is for acceptable options whose
// input cannot be read, such as a directory that does not exist.
TEST_F(CourseProgressTest, TheProgramTellsBadOptionsFromUnreadableInput) {
  write(app + "UserDefault.plist", kSettings);
  EXPECT_EQ(program("'" + app + "' --json"), 0);
  EXPECT_EQ(read(dir + "out.txt").rfind("{\"chapters\":[{\"chapter\":1,", 0), 0u);
  EXPECT_EQ(program("'" + app + "' --device watch"), 2);
  EXPECT_EQ(program("'" + app + "' --device tablet --device phone"), 2);
  EXPECT_EQ(program(""), 2);
  EXPECT_EQ(program("'" + app + "' '" + app + "'"), 2);
  EXPECT_EQ(program("'" + dir + "missing/'"), 1);
  write(app + "UserDefault.plist", "garbage");
  EXPECT_EQ(program("'" + app + "'"), 1);
  // err.txt holds only the last run, the one on the garbage settings.
  EXPECT_NE(read(dir + "err.txt").find("left as it is"), std::string::npos);
  EXPECT_EQ(read(app + "UserDefault.plist"), "garbage");
}

}  // namespace
