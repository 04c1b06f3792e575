// The headless `type` and `key` lines against edit boxes, run in-process through the runner.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/Script.h"
#include "hosts/HostProgram.h"

using namespace engine;

namespace {

using host::ScriptCommand;
using K = ScriptCommand::Kind;

// One row per script line; `text` is compared in full when the line parses, and as a fragment of
// the message when it doesn't.
struct KeyLineCase {
  const char* line;
  bool ok;
  K kind;
  const char* text;  // Type: the text; Key: the key; else the error part
};

TEST(EditBoxScript, TypeTakesTheRestOfTheLineAndKeyOnlyReturnOrBackspace) {
  // The second row fixes the trimming: the blanks and tab before the text go, and so do the spaces
  // and carriage return at the end, while the double space inside "a  b" stays. The two bytes of
  // the accented letter pass through unchanged. "#1 rue" shows that a # after the command word is
  // text and not a comment.
  const KeyLineCase cases[] = {
      {"type jean dupont", true, K::Type, "jean dupont"},
      {"  type \t a  b\xC3\xA9  \r", true, K::Type, "a  b\xC3\xA9"},
      {"type #1 rue", true, K::Type, "#1 rue"},
      {"type", false, K::Nothing, "type wants TEXT"},
      {"type   ", false, K::Nothing, "type wants TEXT"},
      {"key return", true, K::Key, "return"},
      {"key backspace", true, K::Key, "backspace"},
      {"key", false, K::Nothing, "key wants 'return' or 'backspace'"},
      {"key escape", false, K::Nothing, "key wants 'return' or 'backspace', got 'escape'"},
      {"key Return", false, K::Nothing, "got 'Return'"},
      {"key return return", false, K::Nothing, "key wants 'return' or 'backspace'"},
  };
  for (const KeyLineCase& c : cases) {
    // Command and error are new for each row, so a kind or message left by an earlier line can't
    // satisfy the checks.
    ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << c.line;
    EXPECT_EQ(cmd.kind, c.kind) << c.line;
    if (!c.ok) {
      // A search, not an equality: "key Return" needs just "got 'Return'", which also shows that
      // the key names are case sensitive.
      EXPECT_NE(error.find(c.text), std::string::npos) << c.line << " gave: " << error;
    } else {
      // The text and the key travel in separate members of the command, so the kind picks which
      // one to compare.
      EXPECT_EQ(c.kind == K::Type ? cmd.text : cmd.key, c.text) << c.line;
    }
  }
}

// Writes each delegate call as "event tag" into one list, so the order of events across both boxes
// can be compared in a single check.
struct Recorder : EditBoxDelegate {
  std::vector<std::string> calls;
  void editBoxEditingDidBegin(EditBox* b) override { calls.push_back("begin " + std::to_string(b->getTag())); }
  void editBoxEditingDidEnd(EditBox* b) override { calls.push_back("end " + std::to_string(b->getTag())); }
  void editBoxReturn(EditBox* b) override {
    // Box 1 finds the child with tag 2 and hands it the focus. Box 2 looks for tag 3, which the
    // scene doesn't have, so the cast gives null and nothing is focused. The push above comes
    // first, which puts "return 1" ahead of the "end 1" and "begin 2" that focus() sets off.
    calls.push_back("return " + std::to_string(b->getTag()));
    // As the sign-up form does: on to the next field.
    if (auto* next = dynamic_cast<EditBox*>(b->getParent()->getChildByTag(b->getTag() + 1))) next->focus();
  }
};

// Two boxes placed from "forms:input" (the second masked) in a running scene, and a runner.
class EditBoxKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    Director::instance().setFrameSize(Size(1024, 768));
    // The sink captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    setLogSink([this](const std::string& line) { logs.push_back(line); });
    Scene* scene = Scene::create();
    email = addBox(scene, 1, "email", 600);
    password = addBox(scene, 2, "password", 500);
    password->setMasked(true);
    password->setReturnType(EditBoxReturnType::Done);
    Director::instance().runWithScene(scene);
    // One pass of the loop puts the scene in place before a script looks for boxes in it.
    Director::instance().mainLoop(0);
  }
  void TearDown() override {
    Director::reset();
    AutoreleasePool::current().drain();
    setLogSink({});
  }
  EditBox* addBox(Scene* scene, int tag, const char* element, float y) {
    EditBox* box = EditBox::create(Size(300, 50), nullptr);
    box->setTag(tag);
    box->setPosition(512, y);
    // These two names are what "tap forms:input email" is matched against; the tag serves the
    // recorder and its step to the next box.
    box->setLayoutNames("forms:input", element);
    box->setDelegate(&recorder);
    scene->addChild(box);
    return box;
  }
  int run(const std::string& script) {
    // Each call gets a new runner without hooks, so line numbers in messages start again at 1. The
    // clock and both streams belong to the fixture and carry over, which is why a test that runs
    // several scripts empties `err` between them.
    host::HeadlessRunner runner(clock, {}, out, err);
    std::istringstream in(script);
    return runner.run(in);
  }

  Recorder recorder;
  std::vector<std::string> logs;
  EditBox* email = nullptr;
  EditBox* password = nullptr;
  ManualClock clock{1000};
  std::ostringstream out, err;
};

TEST_F(EditBoxKeys, TapFocusesABoxByItsLayoutNamesAndTypeAndKeyGoToIt) {
  EXPECT_EQ(host::HeadlessRunner::findLaidOutNode("forms:input", "password"), password);
  // The two backspaces take "fr" off the address and leave "jean dupont@exemple.". The first
  // return moves the focus, so the next type line lands in the password box without a second tap.
  ASSERT_EQ(run("tap forms:input email\n"
                "type jean dupont@exemple.fr\n"
                "key backspace\nkey backspace\n"
                "key return\n"
                "type mot de passe\n"
                "key return\n"
                "dump\n"),
            0)
      << err.str();
  EXPECT_EQ(email->getText(), "jean dupont@exemple.");
  EXPECT_EQ(password->getText(), "mot de passe");
  // The tap gives "begin 1". Return on box 1 gives "return 1", then the move gives "end 1" and
  // "begin 2". Return on box 2 finds no next box, and its Done type closes with "end 2".
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"begin 1", "return 1", "end 1", "begin 2", "return 2", "end 2"}))
      << "return moves on; Done on the last field ends the editing";
  EXPECT_EQ(EditBox::focused(), nullptr);

  const std::string dump = out.str();
  EXPECT_NE(dump.find("\"class\":\"EditBox\""), std::string::npos);
  EXPECT_NE(dump.find("\"scene\":\"forms:input\",\"element\":\"email\",\"text\":\"jean dupont@exemple.\""),
            std::string::npos)
      << dump;
  EXPECT_EQ(dump.find("mot de passe"), std::string::npos) << "the masked box shows dots";
  // The typed password must stay out of the log as well as out of the dump.
  for (const std::string& line : logs) EXPECT_EQ(line.find("mot de"), std::string::npos) << line;
}

TEST_F(EditBoxKeys, KeysWithoutAFocusedBoxFailTheLineWithStatusTwo) {
  EXPECT_EQ(run("key return\n"), 2);
  EXPECT_NE(err.str().find("line 1: key return: no edit box has focus"), std::string::npos) << err.str();
  err.str("");
  EXPECT_EQ(run("tap forms:input email\nkey return\nkey return\nkey backspace\n"), 2);
  EXPECT_NE(err.str().find("line 4: key backspace: no edit box has focus"), std::string::npos)
      << "Done on the last box let go of the focus: " << err.str();
  err.str("");
  // No box focused, no on-screen keyboard (no application here): type fails as it always did.
  EXPECT_EQ(run("type abc\n"), 2);
  EXPECT_NE(err.str().find("line 1: type: no on-screen keyboard"), std::string::npos) << err.str();
}

using ShippedProgram = hosttest::ProgramTest<::testing::Test>;

TEST_F(ShippedProgram, KeysWithNoEditBoxOnTheHomeScreenStopTheRunAndHelpNamesThem) {
  hosttest::RunResult r = run("advance 3\nkey return\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: key return: no edit box has focus"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  r = run("", {"--help"});
  EXPECT_NE(r.out.find("key return|backspace"), std::string::npos) << r.out;
}

}  // namespace
