// The course's menus through the shipped program: the `open list G [E]` and `open levels [P]`
// spellings, the three commands that open the pages, and a row of a list played into its
// chapter and back out.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/HostProgram.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "support/ChapterOneAnswers.h"

namespace {

using host::ScriptCommand;

TEST(MenuScript, OpenListAndLevelsParseOrGiveAReason) {
  const struct {
    const char* line;
    bool ok;
    int chapter, question;
    bool numbered;
    const char* errorPart;
  } cases[] = {
      {"open list 1", true, 1, 0, false, ""},
      {"open list 2 3", true, 2, 3, false, ""},
      {"open list -4 0", true, -4, 0, false, ""},  // the course decides what it holds
      {"open list", false, 0, 0, false, "open list wants G [E]"},
      {"open list 1 2 3", false, 0, 0, false, "got '1 2 3'"},
      {"open list one", false, 0, 0, false, "got 'one'"},
      {"open levels", true, 1, 1, false, ""},
      {"open levels 3", true, 3, 1, true, ""},
      {"open levels 1.5", false, 0, 0, false, "open levels wants [P]"},
      {"open levels 1 2", false, 0, 0, false, "got '1 2'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(cmd.open.chapter, c.chapter);
      EXPECT_EQ(cmd.open.question, c.question);
      EXPECT_EQ(cmd.open.numbered, c.numbered);
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  host::HostOptions o;
  std::string error;
  ASSERT_TRUE(host::parseHostOptions({"--open", "list 1 3"}, o, error)) << error;
  EXPECT_EQ(o.open.what, "list");
  for (const char* part : {"--open \"list G [E]\"", "--open \"levels [P]\"", "open list G [E]", "open levels [P]"})
    EXPECT_NE(host::hostUsage().find(part), std::string::npos) << part;
}

class MenuProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // The class of the layer each dump's running scene shows first among `classes`.
  static std::vector<std::string> shown(const std::string& out, const std::vector<std::string>& classes) {
    std::vector<std::string> screens;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      cJSON* dump = cJSON_Parse(out.substr(start, end - start).c_str());
      start = end + 1;
      if (!dump) continue;
      std::string found = "?";
      for (const std::string& c : classes)
        if (chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), c)) {
          found = c;
          break;
        }
      screens.push_back(found);
      cJSON_Delete(dump);
    }
    return screens;
  }
};

TEST_F(MenuProgram, TheTargetsAndCommandsReachTheirPages) {
  const std::vector<std::string> classes = {"Question", "AlternanceLevelsMenu", "PreschoolLevelsMenu",
                                            "SpecialSectionParents", "SpecialSection", "FoliaIslandsPreview"};
  const struct {
    std::vector<std::string> options;
    const char* script;
    const char* page;
  } cases[] = {
      {{"--open", "'list 1'"}, "advance 3\nadvance 1\ndump\n", "AlternanceLevelsMenu"},
      {{}, "advance 3\nopen list 1 3\nadvance 1\ndump\n", "AlternanceLevelsMenu"},
      {{}, "advance 3\nopen levels\nadvance 1\ndump\n", "PreschoolLevelsMenu"},
      {{"--open", "'levels 2'"}, "advance 3\nadvance 1\ndump\n", "PreschoolLevelsMenu"},
      {{"--command", "GoToEssentials"}, "advance 3\nadvance 1\ndump\n", "SpecialSection"},
      {{"--command", "GoToParents"}, "advance 3\nadvance 1\ndump\n", "SpecialSectionParents"},
      {{"--command", "GoToIslands"}, "advance 3\nadvance 1\ndump\n", "FoliaIslandsPreview"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const hosttest::RunResult r = run(c.script, c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, classes), std::vector<std::string>{c.page});
  }
}

TEST_F(MenuProgram, ARowOpensItsChapterAndQbackReturnsToTheList) {
  const std::vector<std::string> classes = {"Question", "AlternanceLevelsMenu"};
  const hosttest::RunResult r =
      run("advance 3\nopen list 1\nadvance 1\ndump\ntap list:label label\nadvance 2\ndump\n"
          "tap navigation:back qback\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, classes), (std::vector<std::string>{"AlternanceLevelsMenu", "Question", "AlternanceLevelsMenu"}));
}

}  // namespace
