// The shipped program and content driving the companions test scene through headless scripts:
// the picture zoomed in and out, the explanation panel opened and closed (by its button and by
// the command), the sound area's tap, the mascot flipped and still the girl after a restart, and
// files that do not read.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/HostProgram.h"

namespace {

// One dump line, parsed, with the first node of a class or of a scene and element found by a
// walk in child order.
class Dump : public hosttest::DumpReading {
 public:
  explicit Dump(const std::string& line) : doc_(cJSON_Parse(line.c_str())) {}
  ~Dump() { cJSON_Delete(doc_); }
  Dump(const Dump&) = delete;
  Dump& operator=(const Dump&) = delete;

  bool ok() const { return doc_ != nullptr; }
  const cJSON* ofClass(const char* cls) const { return find(scene(), [&](const cJSON* n) { return text(n, "class") == cls; }); }
  const cJSON* element(const char* sceneName, const char* elementName) const {
    return find(scene(), [&](const cJSON* n) { return text(n, "scene") == sceneName && text(n, "element") == elementName; });
  }
  // The mascot figure whose pictures are the girl's (or the boy's).
  const cJSON* figure(bool girl) const {
    return find(scene(), [&](const cJSON* n) {
      if (text(n, "class") != "FoliaMascot") return false;
      const cJSON* picture = cJSON_GetArrayItem(key(n, "children"), 0);
      return (text(picture, "texture").find("Girl") != std::string::npos) == girl;
    });
  }


 private:
  const cJSON* scene() const { return key(doc_, "scene"); }
  template <class Match>
  static const cJSON* find(const cJSON* node, const Match& match) {
    if (!node) return nullptr;
    if (match(node)) return node;
    const cJSON* c = nullptr;
    cJSON_ArrayForEach(c, key(node, "children")) {
      if (const cJSON* f = find(c, match)) return f;
    }
    return nullptr;
  }
  cJSON* doc_;
};

using D = Dump;

class CompanionsProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // Writes FILE, runs `script` once the home screen has shown and the file is open, and returns
  // the run; `dumps` gets each dump line.
  hosttest::RunResult runCompanions(const std::string& json, const std::string& script) {
    std::ofstream(dir + "/companions.json") << json;
    hosttest::RunResult r = run("advance 3\nopen companions " + dir + "/companions.json\nadvance 1\n" + script);
    dumps.clear();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) dumps.push_back(line);
    return r;
  }
  hosttest::RunResult runSample(const std::string& script) {
    return runCompanions(slurp(std::string(LUMARET_CONTENT_DIR) + "universal/companions-sample.json"), script);
  }
  std::vector<std::string> dumps;
};

TEST_F(CompanionsProgram, ThePictureZoomsInAndOutAndTheButtonsOfferTheOtherWay) {
  const auto r = runSample("dump\ntap question:menubutton zoomin\nadvance 1\ndump\n"
                           "tap question:menubutton zoomout\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 3u);
  const Dump before(dumps[0]), zoomed(dumps[1]), after(dumps[2]);
  ASSERT_TRUE(before.ok() && zoomed.ok() && after.ok());
  struct Expect {
    const Dump& dump;
    bool zoomed;
  };
  for (const Expect& e : {Expect{before, false}, Expect{zoomed, true}, Expect{after, false}}) {
    const cJSON* box = e.dump.ofClass("FoliaImageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(D::flag(box, "zoomed"), e.zoomed);
    EXPECT_EQ(D::flag(e.dump.element("question:menubutton", "zoomin"), "visible"), !e.zoomed);
    EXPECT_EQ(D::flag(e.dump.element("question:menubutton", "zoomout"), "visible"), e.zoomed);
  }
  // The zoomed picture is larger than the framed one, and comes back to its size.
  auto pictureWidth = [](const Dump& d) {
    const cJSON* c = nullptr;
    cJSON_ArrayForEach(c, D::key(d.ofClass("FoliaImageBox"), "children")) {
      if (D::number(c, "tag") == 2) return D::numbers(c, "box").at(2);
    }
    return -1.0;
  };
  EXPECT_GT(pictureWidth(zoomed), pictureWidth(before) * 1.5);
  EXPECT_EQ(pictureWidth(after), pictureWidth(before));
}

TEST_F(CompanionsProgram, ThePanelOpensUnderTheButtonsNameAndClosesByItsButtonAndTheCommand) {
  const auto r = runSample(
      "tap question:menubutton explanationicon\nadvance 1\ndump\n"
      "tap question:menubutton close-button\nadvance 1.5\ndump\n"
      "tap question:menubutton clueicon\nadvance 1\ndump\n"
      "command GoCloseExplanation\nadvance 1.5\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 4u);
  struct Expect {
    bool open;
    const char* name;
  };
  const Expect expected[] = {{true, "explanation"}, {false, ""}, {true, "clue"}, {false, ""}};
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    const Dump d(dumps[i]);
    const cJSON* panel = d.ofClass("FoliaExplanation");
    ASSERT_NE(panel, nullptr) << i;
    EXPECT_EQ(D::flag(panel, "open"), expected[i].open) << i;
    EXPECT_EQ(D::text(panel, "name"), expected[i].name) << i;
  }
  // The open panel shows the file's text.
  const std::string sample = slurp(std::string(LUMARET_CONTENT_DIR) + "universal/companions-sample.json");
  cJSON* file = cJSON_Parse(sample.c_str());
  ASSERT_NE(file, nullptr);
  const std::string clue = cJSON_GetObjectItemCaseSensitive(file, "clue")->valuestring;
  cJSON_Delete(file);
  EXPECT_EQ(D::text(Dump(dumps[2]).element("explanationlabel", "label"), "text"), clue);
  EXPECT_EQ(r.err.find("no explanation panel"), std::string::npos) << r.err;
}

TEST_F(CompanionsProgram, TheSoundAreaPlaysTheFilesSound) {
  const auto r = runSample("dump\ntap question:soundplaying trumpet\nadvance 0.5\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(D::number(Dump(dumps[0]).ofClass("CompanionsTestScene"), "soundTapped"), 0);
  EXPECT_EQ(D::number(Dump(dumps[1]).ofClass("CompanionsTestScene"), "soundTapped"), 1);
  EXPECT_NE(r.err.find("Play content/potager.mp3"), std::string::npos) << r.err;
  const Dump tapped(dumps[1]);
  const cJSON* area = tapped.element("question:soundplaying", "trumpet");
  ASSERT_NE(area, nullptr);
  const cJSON* debugBox = nullptr;
  const cJSON* c = nullptr;
  cJSON_ArrayForEach(c, D::key(area, "children")) {
    if (D::number(c, "tag") == 555) debugBox = c;
  }
  ASSERT_NE(debugBox, nullptr);
  EXPECT_TRUE(D::flag(debugBox, "visible"));
}

TEST_F(CompanionsProgram, TheFlippedMascotIsStillTheGirlAfterARestart) {
  auto r = runSample("dump\ntap main:mascot:mascot mascot.png\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 2u);
  const Dump boy(dumps[0]), girl(dumps[1]);
  EXPECT_EQ(D::number(boy.ofClass("PreschoolMascot"), "gender"), 0) << "a fresh data folder shows the boy";
  EXPECT_TRUE(D::flag(boy.figure(false), "shown"));
  EXPECT_FALSE(D::flag(boy.figure(true), "shown"));
  EXPECT_EQ(D::number(girl.ofClass("PreschoolMascot"), "gender"), 1);
  EXPECT_TRUE(D::flag(girl.figure(true), "shown"));
  EXPECT_FALSE(D::flag(girl.figure(false), "shown"));

  // The same --data: the stored gender is read at construction.
  r = runSample("dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(dumps.size(), 1u);
  const Dump again(dumps[0]);
  EXPECT_EQ(D::number(again.ofClass("PreschoolMascot"), "gender"), 1);
  EXPECT_TRUE(D::flag(again.figure(true), "shown"));
  EXPECT_FALSE(D::flag(again.figure(false), "shown"));
  EXPECT_EQ(D::number(again.figure(true), "mood"), 1) << "made for main:mascot it is happy";
}

TEST_F(CompanionsProgram, FilesThatDoNotReadStopTheRun) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case bad[] = {{"{\"picture\": ", "not JSON"},
                      {"[\"potager.png\"]", "not a JSON object"},
                      {"{\"sound\": 3}", "\"sound\" wants a text"},
                      {"{\"picture\": \"../Selectors.plist\"}", "\"picture\" names a file outside the content folders"}};
  for (const Case& c : bad) {
    const auto r = runCompanions(c.json, "dump\n");
    EXPECT_EQ(r.status, 2) << c.json;
    EXPECT_NE(r.err.find("line 2: open companions " + dir + "/companions.json: " + c.reason), std::string::npos)
        << r.err;
    EXPECT_TRUE(dumps.empty()) << c.json;
  }
  auto r = run("advance 3\nopen companions " + dir + "/none.json\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: open companions " + dir + "/none.json: cannot read the file"), std::string::npos)
      << r.err;

  // Before the home screen there is no overlay whose slots the scene fills.
  std::ofstream(dir + "/companions.json") << "{}";
  r = run("open companions " + dir + "/companions.json\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: open companions: the home screen has not shown yet"), std::string::npos) << r.err;

  // The launch option waits for the home screen, then opens the file or stops on a bad one.
  r = run("advance 3\nadvance 1\ndump\n", {"--open", "'companions " + dir + "/companions.json'"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Dump(r.out).ofClass("CompanionsTestScene"), nullptr);
  std::ofstream(dir + "/companions.json") << "7";
  r = run("advance 3\ndump\n", {"--open", "'companions " + dir + "/companions.json'"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("lumaret: open companions " + dir + "/companions.json: not a JSON object"), std::string::npos)
      << r.err;
}

}  // namespace
