// The course's menus through the shipped program: the `open list G [E]` and `open levels [P]`
// spellings, the three commands that open the pages, and a row of a list played into its
// chapter and back out.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "support/ChapterOneAnswers.h"

namespace {

using host::ScriptCommand;

// Each row feeds one script line to the parser. Accepted rows check the parsed fields, and
// rejected rows check only a fragment of the error, so their zeros are fillers. A bare "open list
// 1" yields question 0, and "open levels" falls back to chapter 1, with numbered telling a page
// that was given from that default.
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
    // Declared inside the loop so that a value or message left by the previous row cannot satisfy
    // this one.
    ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(cmd.open.chapter, c.chapter);
      EXPECT_EQ(cmd.open.question, c.question);
      EXPECT_EQ(cmd.open.numbered, c.numbered);
    } else {
      // A rejected row needs a non-empty errorPart, because find("") succeeds on any message.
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

// Adds to the program fixture a reader that turns a run's output into one class name per dump, in
// output order, so a test can compare a whole visit to several pages with one vector.
class MenuProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // The class of the layer each dump's running scene shows first among `classes`.
  static std::vector<std::string> shown(const std::string& out, const std::vector<std::string>& classes) {
    std::vector<std::string> screens;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      // A last line without a newline ends at the end of the output; start then becomes size + 1
      // and the loop stops.
      if (end == std::string::npos) end = out.size();
      cJSON* dump = cJSON_Parse(out.substr(start, end - start).c_str());
      start = end + 1;
      // Output lines that are not JSON add no entry.
      if (!dump) continue;
      // A dump with none of the classes still adds an entry, so positions in the result keep
      // matching the dumps.
      std::string found = "?";
      // The order of `classes` decides, not the order in the scene: with "Question" listed first,
      // a scene holding both a question and a list reports "Question".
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
  // Option values with a space carry their own single quotes here, whereas parseHostOptions above
  // receives the bare text.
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
    // Comparing whole vectors also requires exactly one dump from the run.
    EXPECT_EQ(shown(r.out, classes), std::vector<std::string>{c.page});
  }
}

// All three dumps come from a single run, so the list seen last is the one the back button led to,
// not a freshly opened one.
TEST_F(MenuProgram, ARowOpensItsChapterAndQbackReturnsToTheList) {
  const std::vector<std::string> classes = {"Question", "AlternanceLevelsMenu"};
  const hosttest::RunResult r =
      run("advance 3\nopen list 1\nadvance 1\ndump\ntap list:label label\nadvance 2\ndump\n"
          "tap navigation:back qback\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, classes), (std::vector<std::string>{"AlternanceLevelsMenu", "Question", "AlternanceLevelsMenu"}));
}

}  // namespace

namespace {

// Every list label of the dump's running scene: the centre of its box, in window pixels.
void rowCentres(const cJSON* node, std::vector<std::pair<float, float>>& out) {
  if (!node) return;
  const cJSON* scene = cJSON_GetObjectItemCaseSensitive(node, "scene");
  const cJSON* box = cJSON_GetObjectItemCaseSensitive(node, "box");
  // The size check also covers a missing box, since cJSON gives a null array size 0, and it guards
  // the four item reads below. A box of [100, 40, 60, 20] gives the centre (130, 50).
  if (cJSON_IsString(scene) && std::string(scene->valuestring) == "list:label" && cJSON_GetArraySize(box) == 4) {
    const float x = float(cJSON_GetArrayItem(box, 0)->valuedouble), y = float(cJSON_GetArrayItem(box, 1)->valuedouble);
    const float w = float(cJSON_GetArrayItem(box, 2)->valuedouble), h = float(cJSON_GetArrayItem(box, 3)->valuedouble);
    out.emplace_back(x + w / 2, y + h / 2);
  }
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) rowCentres(k, out);
}

// Works in two runs: the first dumps every list to learn where its rows stand, the second taps
// those rows. The chapters named in the course data are then looked up in the settings the second
// run saved.
TEST_F(MenuProgram, EveryRowOfEveryListReachesItsChapterAndEveryChapterIsReached) {
  engine::RefPtr<engine::PlistDictionary> db =
      engine::readPlistDictionaryFile(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist");
  ASSERT_NE(db, nullptr);
  const engine::PlistDictionary* index = db->dictionaryForKey("index");
  ASSERT_NE(index, nullptr);
  // The lists: each group's top list and the sub-lists of its "Section" rows.
  std::vector<std::string> lists;
  for (const std::string& group : index->allKeys()) {
    lists.push_back(group);
    const engine::PlistArray* top = index->arrayForKey(group);
    // The command counts rows from 1 while e counts from 0: a "Section" entry at e = 2 of group
    // "1" adds "1 3", later sent as "open list 1 3".
    for (std::size_t e = 0; top && e < top->count(); ++e) {
      const engine::PlistArray* entry = top->objectAtIndex<engine::PlistArray>(e);
      if (entry && entry->count() >= 3 && entry->objectAtIndex(1)->is<engine::PlistString>() &&
          entry->objectAtIndex<engine::PlistString>(1)->value() == "Section")
        lists.push_back(group + " " + std::to_string(e + 1));
    }
  }
  // Where each list's rows stand, then a run tapping each row (a section row opens its sub-list,
  // whose own rows are tapped as a list of their own), home after each.
  std::string look = "advance 3\n";
  // One dump per list, in the order of `lists`; the pairing by listIndex below depends on it.
  for (const std::string& l : lists) look += "open list " + l + "\nadvance 1\ndump\ncommand GoHome\nadvance 1\n";
  const hosttest::RunResult first = run(look);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string play = "advance 3\n";
  std::size_t start = 0, listIndex = 0;
  while (start < first.out.size() && listIndex < lists.size()) {
    std::size_t end = first.out.find('\n', start);
    if (end == std::string::npos) end = first.out.size();
    cJSON* dump = cJSON_Parse(first.out.substr(start, end - start).c_str());
    start = end + 1;
    // Skipping without advancing listIndex keeps other output lines from shifting the pairing.
    if (!dump) continue;
    std::vector<std::pair<float, float>> rows;
    rowCentres(cJSON_GetObjectItemCaseSensitive(dump, "scene"), rows);
    cJSON_Delete(dump);
    // Each tap leaves the list and GoHome follows, so the list is opened again for every row.
    // Centres are cut to whole pixels, 130.5 becoming 130.
    for (const auto& [x, y] : rows)
      play += "open list " + lists[listIndex] + "\nadvance 1\ntap " + std::to_string(int(x)) + " " +
              std::to_string(int(y)) + "\nadvance 2\ncommand GoHome\nadvance 1\n";
    ++listIndex;
  }
  // Fewer dumps than lists would leave some rows untapped, so the test stops here.
  ASSERT_EQ(listIndex, lists.size());
  const hosttest::RunResult r = run(play);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each chapter opened from a list left its position in the settings.
  engine::RefPtr<engine::PlistDictionary> settings = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
  ASSERT_NE(settings, nullptr);
  int chapters = 0;
  for (const std::string& key : db->allKeys()) {
    // Keeps keys made of "chapter" (7 characters) and digits only: "chapter12" passes,
    // "chapter1-x" does not. Bare "chapter" has no non-digit after position 7 either, hence the
    // separate size test.
    if (key.rfind("chapter", 0) != 0 || key.find_first_not_of("0123456789", 7) != std::string::npos || key.size() == 7)
      continue;
    ++chapters;
    EXPECT_NE(settings->objectForKey(key + "-current"), nullptr) << key << " is reached from no list";
  }
  // Without a minimum, a course file with no matching keys would pass the loop above unchecked.
  EXPECT_GE(chapters, 9) << "the sample course's chapters, 177 among them";
}

}  // namespace
