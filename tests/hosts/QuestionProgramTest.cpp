// One question of the shipped course opened by the host: the `question N:Q` spellings of `open`
// and `--open`, every sample question of chapter 1 answered right and wrong through the
// headless commands and judged by the big arrow, pairs the course does not hold, and
// `show-answer`.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "support/ChapterOneAnswers.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"

namespace {

using namespace chapterone;
using host::ScriptCommand;
using K = ScriptCommand::Kind;

TEST(QuestionScript, OpenQuestionAndShowAnswerParseOrGiveAReason) {
  const struct {
    const char* line;
    bool ok;
    int chapter, question;
    const char* errorPart;
  } cases[] = {
      {"open question 1:4", true, 1, 4, ""},
      {"open question 177:0", true, 177, 0, ""},
      {"open question -2:-1", true, -2, -1, ""},  // the course decides what it holds
      {"open question 1:", false, 0, 0, "open question wants N:Q"},
      {"open question :3", false, 0, 0, "got ':3'"},
      {"open question 1", false, 0, 0, "got '1'"},
      {"open question 1 4", false, 0, 0, "got '1 4'"},
      {"open question 1:4:2", false, 0, 0, "N:Q"},
      {"open question 1.5:2", false, 0, 0, "N:Q"},
      {"open question 1:2147483648", false, 0, 0, "N:Q"},
      {"open question", false, 0, 0, "got ''"},
      {"open", false, 0, 0, "or 'question N:Q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(cmd.kind, K::Open);
      EXPECT_EQ(cmd.open.what, "question");
      EXPECT_EQ(cmd.open.chapter, c.chapter);
      EXPECT_EQ(cmd.open.question, c.question);
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }

  ScriptCommand cmd;
  std::string error;
  EXPECT_TRUE(host::parseScriptLine("show-answer", cmd, error));
  EXPECT_EQ(cmd.kind, K::ShowAnswer);
  EXPECT_FALSE(host::parseScriptLine("show-answer now", cmd, error));
  EXPECT_NE(error.find("show-answer wants no arguments"), std::string::npos) << error;

  host::HostOptions o;
  ASSERT_TRUE(host::parseHostOptions({"--open", "question 1:4"}, o, error)) << error;
  EXPECT_TRUE(o.hasOpen);
  EXPECT_EQ(o.open.what, "question");
  EXPECT_EQ(o.open.chapter, 1);
  EXPECT_EQ(o.open.question, 4);
  EXPECT_FALSE(host::parseHostOptions({"--open", "question one:4"}, o, error));
  EXPECT_NE(error.find("--open: open question wants N:Q"), std::string::npos) << error;
  for (const char* part : {"--open \"question N:Q\"", "open question N:Q", "show-answer"})
    EXPECT_NE(host::hostUsage().find(part), std::string::npos) << part;
}

// --- the program ----------------------------------------------------------------------------

// The least opacity `node` and what it holds show; -1 without a node.
int leastOpacity(const cJSON* node) {
  if (!node) return -1;
  const cJSON* o = cJSON_GetObjectItemCaseSensitive(node, "opacity");
  int least = cJSON_IsNumber(o) ? o->valueint : 255;
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) least = std::min(least, leastOpacity(k));
  return least;
}

// What one dump says of its running question.
struct Shown {
  bool question = false;
  std::string type;
  int tag = 0;  // the question's tag: its index + 100
  bool success = false, answered = false;
  std::vector<const cJSON*> fields;
};

class QuestionProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  void TearDown() override {
    for (cJSON* d : dumps_) cJSON_Delete(d);
    hosttest::ProgramTest<::testing::Test>::TearDown();
  }
  // The running question of every dump line of `out`.
  std::vector<Shown> shown(const std::string& out) {
    std::vector<Shown> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      cJSON* dump = cJSON_Parse(line.c_str());
      if (!dump) continue;
      dumps_.push_back(dump);
      Shown s;
      const cJSON* q = findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), "Question");
      if (q) {
        s.question = true;
        const cJSON* type = cJSON_GetObjectItemCaseSensitive(q, "type");
        s.type = cJSON_IsString(type) ? type->valuestring : "";
        s.tag = cJSON_GetObjectItemCaseSensitive(q, "tag")->valueint;
        s.success = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(q, "success"));
        s.answered = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(q, "answered"));
        fieldsOf(q, s.fields);
      }
      all.push_back(s);
    }
    return all;
  }
  static std::string withDrops(const std::string& actions, const Shown& opened) {
    return chapterone::withDrops(actions, opened.fields);
  }
  // `actions` with each "out TAG" line written out as a drag-field of TAG to the point of the
  // window farthest from every field of `opened` (no place lies there), aimed from the picture
  // of field 200, which stands still in the kinds played with (a box, a base piece, the first
  // word of a text); "" when there is no field 200.
  static std::string withOuts(const std::string& actions, const Shown& opened, const Box& window) {
    float bx = 0, by = 0, best = -1;
    for (int i = 1; i < 20; ++i) {
      for (int j = 1; j < 20; ++j) {
        const float px = window.x + window.w * float(i) / 20, py = window.y + window.h * float(j) / 20;
        float nearest = 1e9f;
        for (const cJSON* f : opened.fields) {
          const Box b = boxOf(f);
          const float dx = std::max({b.x - px, 0.0f, px - (b.x + b.w)});
          const float dy = std::max({b.y - py, 0.0f, py - (b.y + b.h)});
          nearest = std::min(nearest, dx * dx + dy * dy);
        }
        if (nearest > best) {
          best = nearest;
          bx = px;
          by = py;
        }
      }
    }
    const cJSON* first = nullptr;
    for (const cJSON* f : opened.fields)
      if (cJSON_GetObjectItemCaseSensitive(f, "tag")->valueint == 200) first = childTagged(f, 1);
    if (!first) return "";
    const Box p = boxOf(first);
    const float dx = bx - (p.x + p.w / 2), dy = by - (p.y + p.h / 2);
    std::istringstream in(actions);
    std::string out;
    for (std::string line; std::getline(in, line);) {
      int tag = 0;
      if (std::sscanf(line.c_str(), "out %d", &tag) != 1) {
        out += line + "\n";
        continue;
      }
      out += "drag-field " + std::to_string(tag) + " 200 " + std::to_string(dx) + " " + std::to_string(dy) + "\n";
    }
    return out;
  }
  // The dumps read so far (the last is the newest).
  const std::vector<cJSON*>& dumpsSoFar() const { return dumps_; }
  static std::string typeOf(int chapter, int index) {
    engine::RefPtr<engine::PlistDictionary> db =
        engine::readPlistDictionaryFile(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist");
    const engine::PlistArray* list = db ? db->arrayForKey("chapter" + std::to_string(chapter)) : nullptr;
    const engine::PlistDictionary* q =
        list && std::size_t(index) < list->count() ? list->objectAtIndex<engine::PlistDictionary>(std::size_t(index))
                                                   : nullptr;
    return q ? q->valueForKey("type") : "";
  }

 private:
  std::vector<cJSON*> dumps_;
};

TEST_F(QuestionProgram, EverySampleQuestionOfChapterOneIsJudgedRightAndWrong) {
  for (const Answering& a : kChapterOne) {
    ASSERT_EQ(typeOf(1, a.index), a.type) << "question 1:" << a.index << " is not the one this table answers";
    for (const bool right : {true, false}) {
      if (!(right ? a.right : a.wrong)) continue;
      const std::string open = "'question 1:" + std::to_string(a.index) + "'";
      SCOPED_TRACE(std::string(right ? "right: " : "wrong: ") + open + " " + a.type);
      std::string actions = right ? a.right : a.wrong;
      if (actions.find("drop ") != std::string::npos) {
        const hosttest::RunResult first = run("advance 3\ndump\n", {"--open", open});
        ASSERT_EQ(first.status, 0) << first.err;
        const std::vector<Shown> opened = shown(first.out);
        ASSERT_EQ(opened.size(), 1u);
        actions = withDrops(actions, opened[0]);
        ASSERT_FALSE(actions.empty()) << "a place every place before it covers";
      }
      const hosttest::RunResult r = run(std::string("advance 3\n") + actions +
                                            "advance 1\ndump\ntap navigation:next nextBIG\nadvance 1\ndump\n",
                                        {"--open", open});
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<Shown> s = shown(r.out);
      ASSERT_EQ(s.size(), 2u);
      ASSERT_TRUE(s[0].question);
      EXPECT_EQ(s[0].type, a.type);
      EXPECT_EQ(s[0].tag, 100 + a.index);
      EXPECT_EQ(s[0].success, right) << "before the arrow";
      EXPECT_FALSE(s[0].answered) << "before the arrow";
      ASSERT_TRUE(s[1].question);
      if (a.movesOn) {
        EXPECT_EQ(s[1].tag, 100 + a.index + 1) << "the arrow leads on";
      } else {
        EXPECT_EQ(s[1].tag, 100 + a.index) << "the arrow judges and stays";
        EXPECT_TRUE(s[1].answered);
        EXPECT_EQ(s[1].success, right);
      }
    }
  }
}

TEST_F(QuestionProgram, OpensOnlyWhatTheCourseHolds) {
  const struct {
    const char* how;  // "script" or "option"
    const char* pair;
    const char* error;
  } cases[] = {
      {"script", "1:19", "open question 1:19: the course has no such question (chapter 1 has 19)"},
      {"script", "1:-1", "open question 1:-1: the course has no such question"},
      {"script", "9:0", "open question 9:0: the course has no such question (no chapter 9)"},
      {"option", "1:400", "lumaret: open question 1:400: the course has no such question"},
      {"option", "0:0", "lumaret: open question 0:0: the course has no such question (no chapter 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.pair);
    const bool script = std::string(c.how) == "script";
    const hosttest::RunResult r =
        script ? run(std::string("advance 3\nopen question ") + c.pair + "\n")
               : run("advance 3\ndump\n", {"--open", std::string("'question ") + c.pair + "'"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    if (script) {
      EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
    }
  }

  // Before the home screen the course is not loaded and there is no keyboard: refused too.
  hosttest::RunResult r = run("open question 1:0\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: open question: the home screen has not shown yet"), std::string::npos) << r.err;

  // The same pair by both spellings shows the question as the course flow does.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--open", "'question 2:3'"}}) {
    r = run(options.empty() ? "advance 3\nopen question 2:3\nadvance 1\ndump\n" : "advance 3\nadvance 1\ndump\n",
            options);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Shown> s = shown(r.out);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_TRUE(s[0].question);
    EXPECT_EQ(s[0].type, typeOf(2, 3));
    EXPECT_EQ(s[0].tag, 103);
  }
}

TEST_F(QuestionProgram, ShowAnswerNeedsAQuestionAndShowsItsAnswer) {
  // At home, and once a chapter opened past its end has shown nothing.
  for (const char* script :
       {"advance 3\nshow-answer\n", "advance 3\nopen chapter 1 2147483647\nadvance 1\nshow-answer\n"}) {
    const hosttest::RunResult r = run(script);
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_NE(r.err.find("show-answer: no question is shown"), std::string::npos) << r.err;
  }

  // The letters of "chat" in the slots of a question nothing was typed into, shown right.
  const hosttest::RunResult r = run("advance 3\nshow-answer\nadvance 1\ndump\n", {"--open", "'question 1:14'"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Shown> s = shown(r.out);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_TRUE(s[0].question);
  std::string letters;
  int correct = 0;
  for (const cJSON* f : s[0].fields) {
    const cJSON* kind = cJSON_GetObjectItemCaseSensitive(f, "kind");
    if (!cJSON_IsString(kind) || std::string(kind->valuestring) != "letter") continue;
    const cJSON* value = cJSON_GetObjectItemCaseSensitive(f, "value");
    if (cJSON_IsString(value)) letters += value->valuestring;
    if (cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(f, "correct"))) ++correct;
  }
  EXPECT_EQ(letters, "chat");
  EXPECT_EQ(correct, 4);
}

// Quick drops (no time between them), answers taken back out of their places, and the shown
// answer: each answer a container holds stands on it, and the verdict follows.
struct Placing {
  int index;
  const char* type;
  const char* actions;  // as kChapterOne's, plus "out TAG" (let go where no place is)
  bool right;
};

const Placing kPlacings[] = {
    {3, "PutInBox", "drag-field 202 200\ndrag-field 203 201\ndrag-field 204 200\ndrag-field 205 201\n", true},
    {3, "PutInBox", "drag-field 202 201\nadvance 0.2\nshow-answer\n", false},
    {3, "PutInBox", "drag-field 202 201\nadvance 0.2\nout 202\nadvance 0.2\ndrag-field 202 200\n", false},
    // One copy is left out: all four in, one taken back out.
    {5, "PutInBlackHoleBox",
     "drag-field 202 200\ndrag-field 203 200\ndrag-field 204 201\ndrag-field 205 201\nadvance 1\nout 205\n", true},
    {5, "PutInBlackHoleBox", "drag-field 202 201\nshow-answer\n", false},
    // "poisson" belongs on no place: put on one, taken out for "chien".
    {10, "PutOnPlace", "drag-field 208 205\nadvance 0.2\nout 208\ndrag-field 207 205\ndrag-field 209 201\n", true},
    {10, "PutOnPlace", "drag-field 209 205\nadvance 0.2\ndrag-field 209 201\ndrag-field 207 205\n", true},
    {11, "PutOnPlace[AnswerText]", "drag-field 210 202\ndrag-field 208 205\n", true},
    // Every place taken with two pieces swapped: one comes out, and both go right.
    {6, "Puzzle",
     "drop 206 201\ndrop 207 200\ndrop 208 202\ndrop 209 203\ndrop 210 204\ndrop 211 205\nadvance 1\nout 207\n"
     "advance 1\ndrop 206 200\nadvance 1\ndrop 207 201\n",
     true},
};

TEST_F(QuestionProgram, EachAnswerStandsOnThePlaceThatHoldsIt) {
  for (const Placing& p : kPlacings) {
    ASSERT_EQ(typeOf(1, p.index), p.type) << "question 1:" << p.index << " is not the one this table plays";
    const std::string open = "'question 1:" + std::to_string(p.index) + "'";
    SCOPED_TRACE(open + " " + p.actions);
    const hosttest::RunResult first = run("advance 3\ndump\n", {"--open", open});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<Shown> opened = shown(first.out);
    ASSERT_EQ(opened.size(), 1u);
    const cJSON* question = nullptr;
    for (cJSON* d : dumpsSoFar()) question = findClass(cJSON_GetObjectItemCaseSensitive(d, "scene"), "Question");
    ASSERT_NE(question, nullptr);
    std::string actions = withOuts(p.actions, opened[0], boxOf(question));
    ASSERT_FALSE(actions.empty());
    if (actions.find("drop ") != std::string::npos) actions = withDrops(actions, opened[0]);
    ASSERT_FALSE(actions.empty());

    const hosttest::RunResult r = run("advance 3\n" + actions + "advance 2\ndump\n", {"--open", open});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Shown> s = shown(r.out);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].success, p.right);
    std::map<int, const cJSON*> byTag;
    for (const cJSON* f : s[0].fields) byTag[cJSON_GetObjectItemCaseSensitive(f, "tag")->valueint] = f;
    int held = 0;
    for (const auto& [tag, container] : byTag) {
      const cJSON* t = nullptr;
      cJSON_ArrayForEach(t, cJSON_GetObjectItemCaseSensitive(container, "attached")) {
        ASSERT_TRUE(byTag.count(t->valueint)) << t->valueint;
        const Box place = boxOf(container), field = boxOf(byTag[t->valueint]);
        const bool overlaps = field.x < place.x + place.w && place.x < field.x + field.w &&
                              field.y < place.y + place.h && place.y < field.y + field.h;
        EXPECT_TRUE(overlaps) << "field " << t->valueint << " held by " << tag << " stands off it";
        // A label over a hole lets its background go; a piece's background is its picture.
        if (std::string(p.type) == "Puzzle") {
          EXPECT_EQ(leastOpacity(childTagged(byTag[t->valueint], 1)), 255)
              << "piece " << t->valueint << " on its place is not shown";
        }
        ++held;
      }
    }
    EXPECT_GT(held, 0) << "something is held";
  }
}

// The domino pieces' pictures stand on their boxes at every preset.
TEST_F(QuestionProgram, DominoPicturesStandOnTheirBoxes) {
  for (const char* device : {"tablet", "tablet-hd", "phone", "phone-small"}) {
    SCOPED_TRACE(device);
    const hosttest::RunResult r = run("advance 3\ndump\n", {"--open", "'question 1:2'", "--device", device});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Shown> s = shown(r.out);
    ASSERT_EQ(s.size(), 1u);
    int dominoes = 0;
    for (const cJSON* f : s[0].fields) {
      const cJSON* picture = childTagged(f, 1);
      ASSERT_NE(picture, nullptr);
      const Box box = boxOf(f), shownBox = boxOf(picture);
      EXPECT_NEAR(shownBox.x + shownBox.w / 2, box.x + box.w / 2, 1.0) << cJSON_GetObjectItemCaseSensitive(f, "tag")->valueint;
      EXPECT_NEAR(shownBox.y + shownBox.h / 2, box.y + box.h / 2, 1.0) << cJSON_GetObjectItemCaseSensitive(f, "tag")->valueint;
      ++dominoes;
    }
    EXPECT_EQ(dominoes, 6);
  }
}

}  // namespace
