// The shipped program opening the results screens with the shipped content: a chapter's results
// (`open chapter-results N`, `--open "chapter-results N"`), the fixed results page (`open
// fixed-results`) and the section overview (`command GoToResults`), their buttons, and what the
// two open targets refuse.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"

namespace {

using engine::PlistDictionary;
using engine::RefPtr;

// What one dump shows: the class names and, by "scene/element", the texts of its nodes.
struct Shown {
  // Holds one entry per node, parents before children, including nodes without text; `texts` has
  // entries just for nodes whose "text" is a string.
  std::vector<std::string> classes;
  std::vector<std::pair<std::string, std::string>> texts;  // ("scene/element", text)

  bool has(const std::string& cls) const {
    for (const std::string& c : classes)
      if (c == cls) return true;
    return false;
  }
  // Keeps dump order and duplicates, so a test that compares the whole vector checks the number
  // and the order of the texts as well as their wording. An unknown key gives an empty vector,
  // which is how the tests show that a panel is absent.
  std::vector<std::string> textsOf(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& t : texts)
      if (t.first == key) out.push_back(t.second);
    return out;
  }
};

// Adds the node and then its children to `out`, which is never cleared here, so a fresh Shown is
// needed for each dump. A null node adds nothing.
void walk(const cJSON* node, Shown& out) {
  if (!node) return;
  using R = hosttest::DumpReading;
  out.classes.push_back(R::text(node, "class"));
  if (cJSON_IsString(R::key(node, "text")))
    out.texts.emplace_back(R::text(node, "scene") + "/" + R::text(node, "element"), R::text(node, "text"));
  const cJSON* child = nullptr;
  cJSON_ArrayForEach(child, R::key(node, "children")) walk(child, out);
}

class ResultsProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // Every dump of `out`, in order.
  static std::vector<Shown> dumps(const std::string& out) {
    // Relies on a dump being one line of JSON. A line that does not parse still adds an empty
    // Shown, so the size checks in the tests count the output lines, and a broken dump then fails
    // on its missing classes.
    std::vector<Shown> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      cJSON* dump = cJSON_Parse(line.c_str());
      Shown shown;
      walk(cJSON_GetObjectItemCaseSensitive(dump, "scene"), shown);
      all.push_back(shown);
      cJSON_Delete(dump);
    }
    return all;
  }
  // Stored settings for the run, before it starts.
  void writeSettings(const std::string& body) {
    // The folder is made first because opening the stream would not create it. The body goes in
    // unescaped and replaces any earlier settings, so it must be complete key and value pairs in
    // plist XML. Call it before the run that should read it.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
    std::ofstream(dir + "/data/UserDefault.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body << "</dict></plist>\n";
  }
  int stored(const std::string& key) {
    // -999 means that the file or the key is missing. The reset test depends on this to tell an
    // erased score from one that was set to 0.
    RefPtr<PlistDictionary> settings = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const engine::PlistValue* v = settings ? settings->objectForKey(key) : nullptr;
    return v ? int(v->intValue()) : -999;
  }
  static int questionsIn(int chapter) {
    // Counts the questions in the shipped content, so the expected totals follow the content when
    // it changes. A chapter without a list gives -1, which no results page would show as a total.
    RefPtr<PlistDictionary> db =
        engine::readPlistDictionaryFile(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist");
    const engine::PlistArray* list = db ? db->arrayForKey("chapter" + std::to_string(chapter)) : nullptr;
    return list ? int(list->count()) : -1;
  }
};

TEST_F(ResultsProgram, AChaptersResultsShowItsNumbersAndTheBackArrowGoesHome) {
  // The first dump is taken on the results page and the second after the back arrow, so one run
  // covers both screens. The tap names its target by scene and element, which keeps it independent
  // of the layout.
  const hosttest::RunResult r =
      run("advance 3\nopen chapter-results 1\nadvance 1\ndump\ntap navigation:back qbackscroll\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Shown> shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].has("PreschoolCurrentResults"));
  EXPECT_EQ(shown[0].textsOf("result-good/label"), std::vector<std::string>{"TEMPS"});
  // No settings were written for this run and no question was answered, hence zero time and a
  // score of zero out of the chapter's question count.
  EXPECT_EQ(shown[0].textsOf("result/label-result"), std::vector<std::string>{"0H 00min"});
  EXPECT_EQ(shown[0].textsOf("result-good/labelgood"), std::vector<std::string>{"RÉPONSES"});
  EXPECT_EQ(shown[0].textsOf("result/labelgood-result"),
            std::vector<std::string>{"0/" + std::to_string(questionsIn(1))});
  EXPECT_FALSE(shown[1].has("PreschoolCurrentResults"));
  EXPECT_TRUE(shown[1].has("Home"));
}

TEST_F(ResultsProgram, TheLevelTestShowsTheLevelOfItsScores) {
  // Stops here if the content has no chapter 177, since -1 fails the check; otherwise the failure
  // would appear later as a refused `open` line.
  ASSERT_GT(questionsIn(177), 0);
  const std::string script = "advance 3\nopen chapter-results 177\nadvance 1\ndump\n";
  hosttest::RunResult r = run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<Shown> shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::string> text = shown[0].textsOf("resultBox:label/resultlabel");
  ASSERT_EQ(text.size(), 1u);
  // `rfind` with position 0 matches at the start of the text or not at all, so this is a prefix
  // test. What follows the prefix is left open.
  EXPECT_EQ(text[0].rfind("RÉSULTATS:\nFélicitations !  Vous avez passé", 0), 0u) << text[0];
  // The usual time panel must be missing: the level test puts its own result box in its place.
  EXPECT_TRUE(shown[0].textsOf("result-good/label").empty());

  // The two stored parts add up to 50 + 21 = 71, the number quoted in the failure message below.
  // The same script run without stored scores gave the other wording, so the change comes from
  // these settings alone.
  writeSettings("<key>Score_177_0</key><integer>50</integer><key>Score_177_1</key><integer>21</integer>");
  r = run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 1u);
  text = shown[0].textsOf("resultBox:label/resultlabel");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].rfind("RÉSULTATS:\nVous avez passé le test", 0), 0u) << "71: " << text[0];
}

TEST_F(ResultsProgram, TheOverviewsResetErasesTheResultsAndGoesHome) {
  // Two keys belong to the results and must go; isRegistered does not, and shows that the reset
  // leaves other settings in the same file alone.
  writeSettings("<key>Score_1_0</key><integer>1</integer><key>ScoreCount_1</key><integer>1</integer>"
                "<key>isRegistered</key><integer>1</integer>");
  const hosttest::RunResult r =
      run("advance 3\ncommand GoToResults\nadvance 1\ndump\ntap main:menubutton reset\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Shown> shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].has("Results"));
  EXPECT_EQ(shown[0].textsOf("result-good/labelgray").size(), 4u) << "four panels with a total";
  EXPECT_FALSE(shown[1].has("Results"));
  EXPECT_TRUE(shown[1].has("Home"));
  // The keys must be gone from the file, not set to 0, which would read back as 0 here.
  EXPECT_EQ(stored("Score_1_0"), -999);
  EXPECT_EQ(stored("ScoreCount_1"), -999);
  EXPECT_EQ(stored("isRegistered"), 1);
}

TEST_F(ResultsProgram, TheOpenOptionShowsBothPagesOnceHomeShows) {
  // The script has no `open` line, so the page in the dump can come only from the option, which is
  // held back until the home screen is up.
  hosttest::RunResult r = run("advance 3\ndump\n", {"--open", "'chapter-results 2'"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<Shown> shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].has("PreschoolCurrentResults"));
  EXPECT_EQ(shown[0].textsOf("result/labelgood-result"),
            std::vector<std::string>{"0/" + std::to_string(questionsIn(2))});

  r = run("advance 3\ndump\n", {"--open", "fixed-results"});
  ASSERT_EQ(r.status, 0) << r.err;
  shown = dumps(r.out);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].has("PreschoolResults"));
  // Comparing whole vectors fixes both the labels and their order, C before B.
  EXPECT_EQ(shown[0].textsOf("results:buttons/label"), (std::vector<std::string>{"C", "B"}));
}

TEST_F(ResultsProgram, WhatTheResultsTargetsRefuse) {
  // Covers three kinds of refusal: a chapter that the course does not have, a target opened before
  // the home screen shows, and words that do not parse. A script error carries its line number, 2
  // where `advance 3` comes first; a malformed option is reported under --open instead.
  const struct {
    const char* script;
    std::vector<std::string> options;
    const char* error;
  } refused[] = {
      {"advance 3\nopen chapter-results 99\n", {}, "line 2: open chapter-results 99: the course has no chapter 99"},
      {"advance 3\nopen chapter-results 0\n", {}, "line 2: open chapter-results 0: the course has no chapter 0"},
      {"advance 3\n", {"--open", "'chapter-results 99'"}, "open chapter-results 99: the course has no chapter 99"},
      {"open fixed-results\n", {}, "line 1: open fixed-results: the home screen has not shown yet"},
      {"open chapter-results 1\n", {}, "line 1: open chapter-results: the home screen has not shown yet"},
      {"open chapter-results\n", {}, "line 1: open chapter-results wants N (the chapter from 1), one whole number"},
      {"open chapter-results two\n", {}, "one whole number, got 'two'"},
      {"open chapter-results 1 2\n", {}, "one whole number, got '1 2'"},
      {"open fixed-results 2\n", {}, "line 1: open fixed-results wants no more words"},
      {"advance 1\n", {"--open", "'chapter-results x'"}, "--open: open chapter-results wants N"},
      {"advance 1\n", {"--open", "'fixed-results now'"}, "--open: open fixed-results wants no more words"},
  };
  for (const auto& c : refused) {
    const hosttest::RunResult r = run(c.script, c.options);
    // Status 2 is the refusal itself, as opposed to a crash or a normal end. The message is
    // searched for within stderr because other output may surround it.
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
