// The reset dialog and the showcases through the shipped program: "GoResetQuestions" opens the
// dialog over the home screen (from a chapter too), a tap on "Valider." clears the stored
// progress, and `open showcase widgets|alert` shows what no screen places.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "support/ChapterOneAnswers.h"

namespace {

using hosttest::DumpReading;

// Every node of a dump below `node` for which `want` holds, depth first.
void collect(const cJSON* node, const std::function<bool(const cJSON*)>& want, std::vector<const cJSON*>& out) {
  // A null node ends the walk, so a dump that did not parse or has no "scene" leaves `out` empty
  // instead of crashing. cJSON's lookup and its array loop both accept null, so a node without
  // "children" needs no check of its own.
  if (!node) return;
  if (want(node)) out.push_back(node);
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) collect(k, want, out);
}

class ResetProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // The centre of the dialog button titled `title` in the last dump of `out`, as "X Y".
  static std::string buttonAt(const std::string& out, const std::string& title) {
    // Finds the button by class and title in the parsed dump and turns its box into the point that
    // a `tap X Y` line takes. Text that does not parse falls through as null to an empty result,
    // which the caller must test for before building a script from it.
    cJSON* dump = cJSON_Parse(out.c_str());
    std::string at;
    std::vector<const cJSON*> buttons;
    collect(cJSON_GetObjectItemCaseSensitive(dump, "scene"), [&](const cJSON* n) {
      return DumpReading::text(n, "class") == "ControlButton" && DumpReading::text(n, "title") == title;
    }, buttons);
    // A title found twice is as useless as one not found, since the tap could land on the wrong
    // button; both cases return an empty string.
    if (buttons.size() == 1) {
      // The box reads as left, top, width, height. For 100, 40, 60, 20 the result is "130 50";
      // fractions are cut off by the int conversion, which still leaves the point well inside a
      // button.
      const std::vector<double> box = DumpReading::numbers(buttons[0], "box");
      if (box.size() == 4)
        at = std::to_string(int(box[0] + box[2] / 2)) + " " + std::to_string(int(box[1] + box[3] / 2));
    }
    // The collected nodes point into this tree, so it may be freed only once `at` has been built.
    cJSON_Delete(dump);
    return at;
  }
  // Replaces the whole settings file with known progress. The values are chosen to differ from
  // what a reset leaves, so an untouched key cannot pass for a cleared one, and some keys are
  // there because the reset must spare them. An ASSERT failing in here leaves this helper but not
  // the calling test.
  void seed() {
    engine::RefPtr<engine::PlistDictionary> s = engine::PlistDictionary::create();
    s->setInteger("chapter", 4);
    s->setInteger("chapter1-current", 3);
    s->setInteger("chapter-score1", 5);
    s->setInteger("question-1:0", 1);
    s->setInteger("chapter101-current", 3);
    s->setInteger("chapter-done-1", 1);
    s->setInteger("mascot-gender", 1);
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
    std::ofstream(dir + "/data/UserDefault.plist") << engine::writePlistXml(s.get());
  }
  // Reads the file afresh on each call, so it sees what the last run of the program wrote. -999
  // stands for a missing file or key and cannot be confused with the 0 and -1 that the reset
  // stores.
  int stored(const std::string& key) const {
    engine::RefPtr<engine::PlistDictionary> s = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const auto* n = s ? s->objectForKey<engine::PlistInteger>(key) : nullptr;
    return n ? int(n->value()) : -999;
  }
};

TEST_F(ResetProgram, ValiderFromAChapterClearsTheProgressAndAnnulerKeepsIt) {
  // From a chapter: the dialog opens over the home screen.
  const hosttest::RunResult opened = run("advance 3\nopen chapter 1\nadvance 2\ncommand GoResetQuestions\nadvance 1\ndump\n");
  ASSERT_EQ(opened.status, 0) << opened.err;
  cJSON* dump = cJSON_Parse(opened.out.c_str());
  ASSERT_NE(dump, nullptr);
  EXPECT_NE(chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), "Home"), nullptr);
  EXPECT_EQ(chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), "Question"), nullptr);
  cJSON_Delete(dump);
  // These points come from the first run and are reused in the two later ones. That works because
  // the dialog lies over the home screen in each of them, and so has the same layout.
  const std::string confirm = buttonAt(opened.out, "Valider."), cancel = buttonAt(opened.out, "Annuler.");
  ASSERT_FALSE(confirm.empty()) << opened.out;
  ASSERT_FALSE(cancel.empty());

  seed();  // opening the chapter wrote its own progress

  // Cancelling is tried first because it must leave the seeded file as it was; the confirming run
  // then starts from that same progress without a second seed.
  const hosttest::RunResult kept = run("advance 3\ncommand GoResetQuestions\nadvance 1\ntap " + cancel + "\nadvance 1\n");
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(stored("chapter1-current"), 3);
  EXPECT_EQ(stored("mascot-gender"), 1);

  const hosttest::RunResult reset = run("advance 3\ncommand GoResetQuestions\nadvance 1\ntap " + confirm + "\nadvance 1\n");
  ASSERT_EQ(reset.status, 0) << reset.err;
  EXPECT_EQ(stored("chapter"), 0);
  EXPECT_EQ(stored("chapter1-current"), 0);
  EXPECT_EQ(stored("chapter-score1"), 0);
  EXPECT_EQ(stored("question-1:0"), 0);
  // The seed has no such key, so 0 rather than -999 shows that the reset writes zeros instead of
  // removing keys. Together with chapter101-current, which keeps its 3, it marks chapter 100 as
  // the last one cleared.
  EXPECT_EQ(stored("chapter100-current"), 0);
  EXPECT_EQ(stored("chapter101-current"), 3);
  EXPECT_EQ(stored("chapter-done-1"), 1);
  // The mascot choice goes back to -1, not 0, so it needs its own expected value.
  EXPECT_EQ(stored("mascot-gender"), -1);
}

TEST_F(ResetProgram, TheShowcasesShowTheirWidgets) {
  // The two rows reach a showcase by different routes: a script line and the --open option. The
  // single quotes inside the option keep its two words together as one value.
  const struct {
    std::vector<std::string> options;
    const char* script;
    std::vector<std::string> classes;
  } cases[] = {
      {{}, "advance 3\nopen showcase widgets\nadvance 1\ndump\n",
       {"KivoLoadingBar", "KivoLoadingIndicator", "DrawCircleSprite", "WindEffect", "DairyTextField", "Sprite"}},
      {{"--open", "'showcase alert'"}, "advance 4\ndump\n", {"ControlButton", "NineSliceSprite"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const hosttest::RunResult r = run(c.script, c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    cJSON* dump = cJSON_Parse(r.out.c_str());
    ASSERT_NE(dump, nullptr) << r.out;
    for (const std::string& cls : c.classes)
      EXPECT_NE(chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), cls), nullptr) << cls;
    EXPECT_EQ(chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), "Home"), nullptr)
        << "the showcase is pushed over the home screen";
    cJSON_Delete(dump);
  }
}

TEST(ShowcaseScript, OpenShowcaseNamesOneOfTwo) {
  // A missing word, an unknown word and a surplus word are refused alike, and the reason must name
  // both accepted words.
  for (const auto& [line, ok] : {std::pair{"open showcase widgets", true}, std::pair{"open showcase alert", true},
                                 std::pair{"open showcase", false}, std::pair{"open showcase other", false},
                                 std::pair{"open showcase widgets alert", false}}) {
    SCOPED_TRACE(line);
    host::ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(line, cmd, error), ok) << error;
    if (ok) EXPECT_EQ(cmd.open.what, "showcase");
    else EXPECT_NE(error.find("open showcase wants 'widgets' or 'alert'"), std::string::npos) << error;
  }
  // The usage text is checked beside the parser, so that renaming a showcase in one place and not
  // the other fails here.
  for (const char* part : {"--open \"showcase widgets\"", "open showcase widgets|alert"})
    EXPECT_NE(host::hostUsage().find(part), std::string::npos) << part;
}

}  // namespace
