// The shipped program and content driving the field test scene through headless scripts: ticking
// and judging, a label into a box and out again, linking connect items, typing into letter
// slots, a puzzle piece onto its place, and lists and files that are damaged.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/HostProgram.h"

namespace {

// One dump line, parsed; the answer fields in it by tag.
class Dump : public hosttest::DumpReading {
 public:
  // Text that doesn't parse leaves `doc_` null and the map empty, so ok() must be checked before
  // an absent field is taken to mean anything.
  explicit Dump(const std::string& line) : doc_(cJSON_Parse(line.c_str())) {
    if (doc_) collect(cJSON_GetObjectItemCaseSensitive(doc_, "scene"));
  }
  ~Dump() { cJSON_Delete(doc_); }
  // The map points into the tree that the destructor frees, so a copy would free the tree twice.
  Dump(const Dump&) = delete;
  Dump& operator=(const Dump&) = delete;

  bool ok() const { return doc_ != nullptr; }
  // Null for an unknown tag; the readers in DumpReading turn that into their "no such value"
  // results, so a missing field fails a comparison instead of crashing.
  const cJSON* field(int tag) const {
    auto it = fields_.find(tag);
    return it == fields_.end() ? nullptr : it->second;
  }
  std::vector<int> tags() const {
    std::vector<int> out;
    // The map is ordered by tag, so the list comes out ascending whatever the order of the nodes
    // in the tree.
    for (const auto& [tag, node] : fields_) out.push_back(tag);
    return out;
  }
  // The child of `node` with `tag`, or null.
  static const cJSON* child(const cJSON* node, int tag) {
    const cJSON* c = nullptr;
    cJSON_ArrayForEach(c, key(node, "children")) {
      if (number(c, "tag") == tag) return c;
    }
    return nullptr;
  }

 private:
  // Walks the whole tree and takes a node for an answer field when it has a "kind" member. Two
  // fields with the same tag would leave just the later one in the map.
  void collect(const cJSON* node) {
    if (!node) return;
    if (key(node, "kind")) fields_[number(node, "tag")] = node;
    const cJSON* c = nullptr;
    cJSON_ArrayForEach(c, key(node, "children")) collect(c);
  }
  cJSON* doc_;
  std::map<int, const cJSON*> fields_;
};

class FieldProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // Writes FILE, runs `script` after the home screen has shown and the file is open, and
  // returns the run; `dumps` gets each dump line.
  hosttest::RunResult runFields(const std::string& json, const std::string& script) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts to read it.
    std::ofstream(dir + "/fields.json") << json;
    hosttest::RunResult r = run("advance 3\nopen fields " + dir + "/fields.json\nadvance 1\n" + script);
    // Emptied for each run, so after a run that stops early an empty list means that this run
    // dumped nothing.
    dumps.clear();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) dumps.push_back(line);
    return r;
  }
  std::vector<std::string> dumps;
};

using D = Dump;

TEST_F(FieldProgram, ATappedFieldIsSelectedAndTheButtonsJudgeIt) {
  // Fields get tags from 200 up in list order, so "un" is 200, "deux" 201 and the image 202. The
  // script dumps after ticking 200 and 202, after the "wrong" button, and after 202 is tapped
  // again and everything is disabled.
  const auto r = runFields(R"([["label","un"], ["label","deux"], ["image","pomme.png"]])",
                           "tap-field 200\ntap-field 202\nadvance 1\ndump\n"
                           "tap fieldtest wrong\nadvance 1\ndump\ntap-field 202\nadvance 1\n"
                           "tap fieldtest disable\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 3u);
  Dump ticked(dumps[0]), judged(dumps[1]), disabled(dumps[2]);
  ASSERT_TRUE(ticked.ok() && judged.ok() && disabled.ok());
  EXPECT_EQ(ticked.tags(), (std::vector<int>{200, 201, 202}));
  EXPECT_TRUE(D::flag(ticked.field(200), "checked"));
  EXPECT_FALSE(D::flag(ticked.field(201), "checked"));
  EXPECT_TRUE(cJSON_IsNull(D::key(ticked.field(200), "correct"))) << "not judged yet";

  // "correct" has three states in the dump: null until judged, then true or false. That is why
  // these checks ask for false itself and not merely for "not true".
  EXPECT_TRUE(cJSON_IsFalse(D::key(judged.field(200), "correct")));
  EXPECT_TRUE(cJSON_IsFalse(D::key(judged.field(202), "correct")));
  EXPECT_TRUE(cJSON_IsNull(D::key(judged.field(201), "correct"))) << "only what is chosen is judged";
  // The judged label's text takes the wrong colour.
  const cJSON* label = D::child(judged.field(200), 15);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(D::numbers(label, "color"), (std::vector<double>{226, 0, 85}));

  EXPECT_FALSE(D::flag(disabled.field(202), "checked")) << "a second tap unselects";
  for (int tag : {200, 201, 202}) EXPECT_TRUE(D::flag(disabled.field(tag), "disabled")) << tag;
}

TEST_F(FieldProgram, ALabelGoesIntoABoxAndBackToItsPlace) {
  // The last drag names 201 as its own target with an offset of 0, 1000. It is dropped 1000 away
  // from its own centre, which is outside the box, and so it leaves the box.
  const auto r = runFields(R"([["box","Fruits"], ["draglabel","pomme"], ["draglabel","poire"]])",
                           "dump\ndrag-field 201 200\nadvance 1\ndrag-field 202 200\nadvance 1\ndump\n"
                           "drag-field 201 201 0 1000\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 3u);
  Dump before(dumps[0]), in(dumps[1]), out(dumps[2]);
  EXPECT_EQ(D::number(in.field(201), "target"), 200);
  EXPECT_EQ(D::number(in.field(202), "target"), 200);
  // The link is kept at both ends: each label names the box as its target, and the box lists its
  // labels in the order they arrived.
  EXPECT_EQ(D::numbers(in.field(200), "attached"), (std::vector<double>{201, 202}));
  EXPECT_TRUE(D::flag(in.field(200), "checked")) << "a box holding labels shows its border";
  EXPECT_NE(D::numbers(in.field(201), "position"), D::numbers(before.field(201), "position"));

  // -1 stands for "no target"; a member missing from the dump would read as -999 and fail here.
  EXPECT_EQ(D::number(out.field(201), "target"), -1);
  EXPECT_EQ(D::numbers(out.field(200), "attached"), (std::vector<double>{202}));
  EXPECT_EQ(D::numbers(out.field(201), "position"), D::numbers(before.field(201), "position"))
      << "back where the scene put it";
  EXPECT_EQ(D::number(out.field(202), "target"), 200);
}

TEST_F(FieldProgram, ConnectItemsAreLinkedAcrossTheColumns) {
  // The left column is 200 and 201, the right one 202 and 203. Both drags end on 203, so the
  // second has to take it away from 200.
  const auto r = runFields(R"([["labelLeft","chat"], ["labelLeft","chien"], ["labelRight","cat"], ["labelRight","dog"]])",
                           "drag-field 200 203\nadvance 1\ndump\ndrag-field 201 203\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 2u);
  Dump first(dumps[0]), second(dumps[1]);
  // Each partner names the other as its target, whichever of them was dragged.
  EXPECT_EQ(D::number(first.field(200), "target"), 203);
  EXPECT_EQ(D::number(first.field(203), "target"), 200);
  EXPECT_TRUE(cJSON_IsObject(D::key(first.field(200), "line"))) << "the dragged item draws the line";
  EXPECT_TRUE(cJSON_IsNull(D::key(first.field(203), "line")));
  // The item that draws the line is raised above its partner, 2 against 1.
  EXPECT_EQ(D::number(first.field(200), "z"), 2);
  EXPECT_EQ(D::number(first.field(203), "z"), 1);

  EXPECT_EQ(D::number(second.field(201), "target"), 203);
  // An item has one partner at a time: 203 now points to 201, and 200 falls back to -1 and loses
  // its line.
  EXPECT_EQ(D::number(second.field(203), "target"), 201);
  EXPECT_EQ(D::number(second.field(200), "target"), -1) << "the earlier partner lets go";
  EXPECT_TRUE(cJSON_IsNull(D::key(second.field(200), "line")));
}

TEST_F(FieldProgram, DigitsTypedOnTheKeyboardFillTheSlots) {
  // The word takes tag 201, so the slots are 200, 202 and 203.
  const std::string slots = R"([["letter",""], ["word","et"], ["letter",""], ["letter",""]])";
  // "4" fills the tapped slot 202 and the input moves on by itself, so "2" lands in 203. The half
  // second after the tap comes before typing because type fails while the keyboard is not shown.
  auto r = runFields(slots, "tap-field 202\nadvance 0.5\ntype 42\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 1u);
  Dump typed(dumps[0]);
  EXPECT_EQ(D::text(typed.field(202), "value"), "4");
  EXPECT_EQ(D::text(typed.field(203), "value"), "2");
  EXPECT_EQ(D::text(typed.field(200), "value"), "") << "the slot before the tapped one stays empty";

  // Three opening lines, the tap and the advance make the type line number 6. The run stops there,
  // so the dump after it prints nothing.
  r = runFields(slots, "tap-field 200\nadvance 0.5\ntype 4x\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 6: type: no key 'x' on the keyboard"), std::string::npos) << r.err;
  EXPECT_TRUE(dumps.empty());

  // Without a tap on a slot the keyboard stays away, and the very first line of the script fails.
  r = runFields(slots, "type 1\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 4: type: the keyboard is not shown"), std::string::npos) << r.err;
}

TEST_F(FieldProgram, TheShippedSampleBuildsEveryEntry) {
  const std::string sample = slurp(std::string(LUMARET_CONTENT_DIR) + "universal/fields-sample.json");
  // Parsed here just to count the entries, so the sample can grow without a change to this test.
  cJSON* list = cJSON_Parse(sample.c_str());
  ASSERT_TRUE(cJSON_IsArray(list)) << sample;
  const int entries = cJSON_GetArraySize(list);
  cJSON_Delete(list);
  const auto r = runFields(sample, "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 1u);
  std::vector<int> tags;
  for (int t = 200; t < 200 + entries; ++t) tags.push_back(t);
  // A skipped entry would leave a gap in the tags, so an unbroken run from 200 shows that each
  // entry was built.
  EXPECT_EQ(Dump(dumps[0]).tags(), tags);
  EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
}

TEST_F(FieldProgram, APuzzlePieceLiesOnItsPlace) {
  // Both pieces are dropped on place 202, one after the other, to see that the second is turned
  // away.
  const auto r = runFields(slurp(std::string(LUMARET_CONTENT_DIR) + "universal/fields-puzzle.json"),
                           "drag-field 208 202\nadvance 1\ndrag-field 209 202\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 1u);
  Dump d(dumps[0]);
  std::vector<int> tags;
  for (int t = 200; t < 212; ++t) tags.push_back(t);
  EXPECT_EQ(d.tags(), tags);
  // The piece carries the number of pieces in the puzzle, while the tags above run over twelve
  // fields, 200 to 211.
  EXPECT_EQ(D::number(d.field(208), "pieceCount"), 6);
  EXPECT_EQ(D::number(d.field(208), "target"), 202);
  EXPECT_EQ(D::numbers(d.field(208), "position"), D::numbers(d.field(202), "position"));
  EXPECT_EQ(D::number(d.field(209), "target"), -1) << "a place takes one piece";
  // Piece 8 is shown at the size of place 3, as base 2 is.
  EXPECT_EQ(D::numbers(d.field(208), "size"), D::numbers(d.field(202), "size"));
  const std::vector<double> scale = D::numbers(D::child(d.field(208), 1), "scale");
  ASSERT_EQ(scale.size(), 2u);
  // Equal factors above zero mean the picture is resized without being distorted.
  EXPECT_GT(scale[0], 0);
  EXPECT_EQ(scale[0], scale[1]);
}

TEST_F(FieldProgram, DamagedEntriesAreSkippedAndDamagedFilesStopTheRun) {
  // A skipped entry still uses up its tag: "un" at index 1 is 201 and "deux" at index 4 is 204.
  // The run itself goes on and ends with status 0.
  auto r = runFields(R"([7, ["word","un"], ["domino"], ["imagesound","x.png"], ["label","deux"]])", "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(Dump(dumps[0]).tags(), (std::vector<int>{201, 204}));
  for (const char* line : {"fieldtest: entry 0 skipped: not a JSON array", "fieldtest: entry 2 skipped",
                           "fieldtest: entry 3 skipped"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << " in " << r.err;

  struct Case {
    std::string json;
    const char* reason;
  };
  // One file per stage of reading: an array without its closing bracket, a puzzle object with too
  // few definitions, and valid JSON that is a plain string. Here the whole file is refused, where
  // a bad entry inside a good list is just skipped.
  const Case bad[] = {{"[[\"word\",\"un\"]", "not JSON"},
                      {"{\"puzzle\": [[\"image\",\"a.png\"]]}", "a puzzle wants six definitions, got 1"},
                      {"\"fields\"", "neither an array"}};
  for (const Case& c : bad) {
    r = runFields(c.json, "dump\n");
    EXPECT_EQ(r.status, 2) << c.json;
    EXPECT_NE(r.err.find("line 2: open fields " + dir + "/fields.json: " + c.reason), std::string::npos) << r.err;
    EXPECT_TRUE(dumps.empty()) << c.json;
  }
  r = run("advance 3\nopen fields " + dir + "/none.json\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: open fields " + dir + "/none.json: cannot read the file"), std::string::npos) << r.err;

  // Before the home screen there is no keyboard overlay to type on.
  std::ofstream(dir + "/fields.json") << "[]";
  r = run("open fields " + dir + "/fields.json\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: open fields: the home screen has not shown yet"), std::string::npos) << r.err;

  // The launch option waits for the home screen, then stops the run on a bad file.
  std::ofstream(dir + "/fields.json") << "{";
  // The inner single quotes are for the shell: "fields" and the path must arrive as one value of
  // --open.
  r = run("advance 3\ndump\n", {"--open", "'fields " + dir + "/fields.json'"});
  EXPECT_EQ(r.status, 2);
  // The file came from an option and not from a script line, so the message starts with the
  // program's name instead of a line number.
  EXPECT_NE(r.err.find("lumaret: open fields " + dir + "/fields.json: not JSON"), std::string::npos) << r.err;
  std::ofstream(dir + "/fields.json") << R"([["label","un"]])";
  r = run("advance 3\ndump\n", {"--open", "'fields " + dir + "/fields.json'"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The script dumps once, so the whole output can be parsed as one document.
  EXPECT_EQ(Dump(r.out).tags(), (std::vector<int>{200}));
}

}  // namespace
