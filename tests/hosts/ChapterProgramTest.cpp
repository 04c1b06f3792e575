// A chapter played through the shipped program: `--open "chapter 1"`, each question answered
// with the headless commands and the big arrow pressed twice (the verdict, then the way on),
// to the chapter's results; then the settings file it wrote and the texts its dump shows.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "support/ChapterOneAnswers.h"

namespace {

// Every "text" of the dump's running scene, depth-first.
void textsOf(const cJSON* node, std::vector<std::string>& out) {
  if (!node) return;
  const cJSON* t = cJSON_GetObjectItemCaseSensitive(node, "text");
  if (cJSON_IsString(t)) out.push_back(t->valuestring);
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) textsOf(k, out);
}

class ChapterProgram : public hosttest::ProgramTest<::testing::Test> {};

TEST_F(ChapterProgram, ChapterOneToItsResultsThroughAScript) {
  // The table's right answers; the puzzle's drops need the question's own layout, so it is
  // left untouched: wrong.
  std::string script;
  int right = 0;
  for (const chapterone::Answering& a : chapterone::kChapterOne) {
    const std::string actions = a.right;
    const bool puzzle = actions.find("drop ") != std::string::npos;
    script += "advance 3\n" + (puzzle ? std::string() : actions) + "advance 1\ntap navigation:next nextBIG\n";
    if (!a.movesOn) {
      right += puzzle ? 0 : 1;
      script += "advance 4\ntap navigation:next nextBIG\n";
    }
    script += "advance 1\n";
  }
  script += "advance 1\ndump\n";
  const hosttest::RunResult r = run(script, {"--open", "'chapter 1'"});
  ASSERT_EQ(r.status, 0) << r.err;

  cJSON* dump = cJSON_Parse(r.out.c_str());
  ASSERT_NE(dump, nullptr) << r.out;
  std::vector<std::string> texts;
  textsOf(cJSON_GetObjectItemCaseSensitive(dump, "scene"), texts);
  cJSON_Delete(dump);
  const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("TEMPS"));
  EXPECT_TRUE(has("RÉPONSES"));
  EXPECT_TRUE(has(std::to_string(right) + "/19")) << "right answers of the 19";

  engine::RefPtr<engine::PlistDictionary> settings = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
  ASSERT_NE(settings, nullptr);
  const auto stored = [&](const std::string& key) {
    const engine::PlistValue* v = settings->objectForKey(key);
    return v ? int(v->intValue()) : 99;
  };
  EXPECT_EQ(stored("chapter-done-1"), 1);
  EXPECT_EQ(stored("chapter-score1"), right);
  EXPECT_EQ(stored("ScoreCount_1"), 19);
  for (const chapterone::Answering& a : chapterone::kChapterOne) {
    SCOPED_TRACE(a.type);
    const std::string q = std::to_string(a.index);
    const bool puzzle = std::string(a.right).find("drop ") != std::string::npos;
    EXPECT_EQ(stored("question-1:" + q), a.movesOn ? 99 : puzzle ? -1 : 1);
    EXPECT_EQ(stored("Score_1_" + q), a.movesOn ? 99 : puzzle ? 0 : 1);
  }
  EXPECT_NE(stored("lastgoodsound"), 99);
  EXPECT_NE(stored("lastbadsound"), 99);
}

}  // namespace
