// The shipped program and course driven by headless scripts and options: through a chapter to
// its results, back out of one, chapters that are missing or broken, a downloaded course, and
// the open and command spellings with what they refuse.
//
// A question shows as "question I/C: TYPE" (its number label and kind), the results stand-in by
// its line, the home screen as "home".

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "support/ChapterOneAnswers.h"

namespace {

using engine::PlistDictionary;
using engine::RefPtr;

using chapterone::findClass;

// The texts of every laid-out node of (scene, element), depth-first.
void textsOf(const cJSON* node, const std::string& scene, const std::string& element, std::vector<std::string>& out) {
  if (!node) return;
  const cJSON* s = cJSON_GetObjectItemCaseSensitive(node, "scene");
  const cJSON* e = cJSON_GetObjectItemCaseSensitive(node, "element");
  const cJSON* t = cJSON_GetObjectItemCaseSensitive(node, "text");
  if (cJSON_IsString(s) && cJSON_IsString(e) && cJSON_IsString(t) && scene == s->valuestring &&
      element == e->valuestring)
    out.push_back(t->valuestring);
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) textsOf(k, scene, element, out);
}

class CourseProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // What the running scene of each dump of `out` shows.
  static std::vector<std::string> shown(const std::string& out) {
    std::vector<std::string> screens;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      cJSON* dump = cJSON_Parse(line.c_str());
      const cJSON* scene = cJSON_GetObjectItemCaseSensitive(dump, "scene");
      const bool results = findClass(scene, "PreschoolCurrentResults") != nullptr;
      std::vector<std::string> home;
      textsOf(scene, "baby", "label", home);
      std::vector<std::string> number;
      const cJSON* question = findClass(scene, "Question");
      textsOf(question, "question:numbermark", "label", number);
      const cJSON* type = cJSON_GetObjectItemCaseSensitive(question, "type");
      if (question && !number.empty() && cJSON_IsString(type)) {
        screens.push_back("question " + number.front() + ": " + type->valuestring);
      } else {
        screens.push_back(results ? "chapter results" : !home.empty() ? "home" : "?");
      }
      cJSON_Delete(dump);
    }
    return screens;
  }
  int stored(const std::string& key) {
    RefPtr<PlistDictionary> settings = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const engine::PlistValue* v = settings ? settings->objectForKey(key) : nullptr;
    return v ? int(v->intValue()) : 99;
  }
  static int questionsIn(int chapter) {
    RefPtr<PlistDictionary> db =
        engine::readPlistDictionaryFile(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist");
    const engine::PlistArray* list = db ? db->arrayForKey("chapter" + std::to_string(chapter)) : nullptr;
    return list ? int(list->count()) : 0;
  }
};

TEST_F(CourseProgram, FromTheFirstQuestionToTheResults) {
  const int count = questionsIn(2);
  ASSERT_GT(count, 2);
  // The arrow judges a question before it leads on, so the moves go by the command.
  std::string script = "advance 3\nopen chapter 2\nadvance 1\ndump\n";
  for (int i = 0; i < count; ++i) script += "command GoNextQuestion\nadvance 1\n";
  script += "dump\n";
  const hosttest::RunResult r = run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> screens = shown(r.out);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].rfind("question 1/" + std::to_string(count) + ": ", 0), 0u) << screens[0];
  EXPECT_EQ(screens[1], "chapter results");
  EXPECT_EQ(stored("chapter-done-2"), 1);
  EXPECT_EQ(stored("chapter2-current"), count);
}

TEST_F(CourseProgram, BackFromTheFirstQuestionGoesHome) {
  const hosttest::RunResult r = run("advance 3\nopen chapter 1\nadvance 1\ntap navigation:back qback\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out), std::vector<std::string>{"home"});
  EXPECT_EQ(stored("chapter1-current"), -1);
  EXPECT_EQ(stored("chapter"), 1);
}

TEST_F(CourseProgram, ADownloadedCourseWinsAndBrokenChaptersGoHome) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
  std::ofstream(dir + "/data/db-tablet.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>chapter1</key><string>not a list</string>"
         "<key>chapter2</key><array><dict><key>type</key><string>Review</string></dict>"
         "<string>not a question</string></array></dict></plist>\n";
  const hosttest::RunResult r = run(
      "advance 3\nopen chapter 1\nadvance 1\ndump\n"  // a text chapter
      "open chapter 2\nadvance 1\ndump\n"             // the downloaded one
      "tap navigation:next nextBIG\nadvance 1\ndump\n"  // reaches the broken entry
      "open chapter 40\nadvance 1\ndump\n");           // missing
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out), (std::vector<std::string>{"home", "question 1/2: Review", "home", "home"}));
}

TEST_F(CourseProgram, OptionsRunOnceHomeShowsAndRefuseWhatIsNoCommand) {
  hosttest::RunResult r = run("advance 3\ndump\n", {"--open", "'chapter 3 2'", "--command", "ToogleSound"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> screens = shown(r.out);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].rfind("question 2/" + std::to_string(questionsIn(3)) + ": ", 0), 0u) << screens[0];
  EXPECT_EQ(stored("soundOn"), 0) << "the command ran too";

  // Past the end passes as it is: the chapter is done and nothing is shown.
  r = run("advance 3\nopen chapter 1 2147483647\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out), std::vector<std::string>{"home"});
  EXPECT_EQ(stored("chapter-done-1"), 1);

  const struct {
    const char* script;
    std::vector<std::string> options;
    const char* error;
  } refused[] = {
      {"advance 1\n", {"--open", "'chapter x'"}, "--open: open chapter wants N [P]"},
      {"advance 1\n", {"--command", "Bogus"}, "--command: no press command 'Bogus'"},
      {"advance 1\nopen chapter two\n", {}, "line 2: open chapter wants N [P]"},
      {"advance 1\ncommand Bogus\n", {}, "line 2: no press command 'Bogus'"},
  };
  for (const auto& c : refused) {
    r = run(c.script, c.options);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
