/*
 * Checks the desktop host at two levels. The first tests call the script-line and option parsers
 * directly and compare the resulting commands, settings and messages. The others start the built
 * program in a temporary folder, then read its exit status, its JSON dumps, its log and its
 * screenshot. In both, a failure is recognised by a piece of its message, and a run that stops on
 * a bad script line or option ends with status 2.
 */
#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/render/ImageLoader.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "hosts/HostProgram.h"

namespace {

using host::ScriptCommand;
using K = ScriptCommand::Kind;

// One script line with the outcome it must have; `errorPart` is a fragment of the message, and is
// empty for lines that parse.
struct LineCase {
  const char* line;
  bool ok;
  K kind;
  const char* errorPart;
};

TEST(ScriptLanguage, EachLineParsesToItsCommandOrGivesAReason) {
  // Several rows sit on either side of a limit: 86400 seconds pass and 86400.5 don't; chapter
  // numbers go up to 2147483647 and fail at 2147483648. "now" takes 99999999999, which is more
  // than 32 bits hold. A lone "open" appears three times because each row looks for a different
  // part of the same message.
  const LineCase cases[] = {
      {"", true, K::Nothing, ""},
      {"   # a comment", true, K::Nothing, ""},
      {"tap 10 20", true, K::TapAt, ""},
      {"tap baby start", true, K::TapElement, ""},
      {"tap 10", false, K::Nothing, "tap wants X Y or SCENE ELEMENT"},
      {"down 1.5 2", true, K::Down, ""},
      {"move 1 x", false, K::Nothing, "two numbers"},
      {"up 3 4", true, K::Up, ""},
      {"advance 61", true, K::Advance, ""},
      {"advance -1", false, K::Nothing, ">= 0"},
      {"advance nan", false, K::Nothing, ">= 0"},
      {"advance 86400", true, K::Advance, ""},
      {"advance 86400.5", false, K::Nothing, "at most 86400 seconds (one day)"},
      {"advance 1000000000", false, K::Nothing, "at most 86400 seconds (one day)"},
      {"now 99999999999", true, K::Now, ""},
      {"now 1700000000", true, K::Now, ""},
      {"screenshot a.png", true, K::Screenshot, ""},
      {"screenshot", false, K::Nothing, "FILE.png"},
      {"dump", true, K::Dump, ""},
      {"dump now", false, K::Nothing, "no arguments"},
      {"background", true, K::Background, ""},
      {"foreground", true, K::Foreground, ""},
      {"quit", true, K::Quit, ""},
      {"notify {\"element\":\"info\"}", true, K::Notify, ""},
      {"notify not json at all", true, K::Notify, ""},
      {"notify", false, K::Nothing, "notify wants JSON"},
      {"notify   \t", false, K::Nothing, "notify wants JSON"},
      {"jump 1 2", false, K::Nothing, "unknown command 'jump'"},
      {"open chapter 2", true, K::Open, ""},
      {"open chapter 2 5", true, K::Open, ""},
      {"open chapter -3 2147483647", true, K::Open, ""},
      {"open chapter", false, K::Nothing, "N [P]"},
      {"open chapter x", false, K::Nothing, "two whole numbers, got 'x'"},
      {"open chapter 1 2 3", false, K::Nothing, "N [P]"},
      {"open chapter 2147483648", false, K::Nothing, "whole numbers"},
      {"open chapter 1.5", false, K::Nothing, "whole numbers"},
      {"open level 2", false, K::Nothing, "open wants 'chapter N [P]', got 'level'"},
      {"open", false, K::Nothing, "open wants 'chapter N [P]'"},
      {"command GoHome", true, K::Command, ""},
      {"command", false, K::Nothing, "command wants NAME"},
      {"command Go Home", false, K::Nothing, "command wants NAME"},
      {"open fields /tmp/sample.json", true, K::Open, ""},
      {"open fields", false, K::Nothing, "open fields wants FILE"},
      {"open fields a.json b.json", false, K::Nothing, "open fields wants FILE"},
      {"open", false, K::Nothing, "or 'fields FILE'"},
      {"open companions /tmp/companions.json", true, K::Open, ""},
      {"open companions", false, K::Nothing, "open companions wants FILE"},
      {"open companions a.json b.json", false, K::Nothing, "open companions wants FILE"},
      {"open", false, K::Nothing, "or 'companions FILE'"},
      {"open mascot x.json", false, K::Nothing, "got 'mascot' (or 'fields FILE' or 'companions FILE')"},
      {"tap-field 200", true, K::TapField, ""},
      {"tap-field -1", true, K::TapField, ""},
      {"tap-field", false, K::Nothing, "tap-field wants TAG"},
      {"tap-field 200 201", false, K::Nothing, "tap-field wants TAG"},
      {"tap-field x", false, K::Nothing, "whole numbers for the tags, got 'x'"},
      {"tap-field 2.5", false, K::Nothing, "whole numbers"},
      {"drag-field 201 200", true, K::DragField, ""},
      {"drag-field 201 200 -5 7.5", true, K::DragField, ""},
      {"drag-field 201", false, K::Nothing, "drag-field wants TAG TARGET [DX DY]"},
      {"drag-field 201 200 5", false, K::Nothing, "drag-field wants TAG TARGET [DX DY]"},
      {"drag-field 201 x", false, K::Nothing, "whole numbers for the tags, got '201 x'"},
      {"drag-field 201 200 a 1", false, K::Nothing, "two numbers for DX DY, got 'a 1'"},
      {"drag-field 201 200 1 inf", false, K::Nothing, "two numbers for DX DY"},
      {"type 0123", true, K::Type, ""},
      {"type", false, K::Nothing, "type wants TEXT, one word"},
      {"type 1 2", true, K::Type, ""},
  };
  for (const LineCase& c : cases) {
    ScriptCommand cmd;
    std::string error;
    EXPECT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << c.line;
    // A refused line must leave the kind at Nothing, so a caller can't carry out a half-read
    // command.
    EXPECT_EQ(cmd.kind, c.kind) << c.line;
    // An empty fragment is found in any string, so this check has force for the refused lines
    // alone.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.line << " gave: " << error;
  }
  // From here on one command object is used again and again on purpose: a line that leaves out its
  // optional parts must get the defaults and not what the line before it stored.
  ScriptCommand cmd;
  std::string error;
  ASSERT_TRUE(host::parseScriptLine("tap window winbg.png", cmd, error));
  EXPECT_EQ(cmd.scene, "window");
  EXPECT_EQ(cmd.element, "winbg.png");
  ASSERT_TRUE(host::parseScriptLine("open chapter 3 7", cmd, error));
  EXPECT_EQ(cmd.open.what, "chapter");
  EXPECT_EQ(cmd.open.chapter, 3);
  EXPECT_EQ(cmd.open.question, 7);
  ASSERT_TRUE(host::parseScriptLine("open chapter 4", cmd, error));
  // The line before set question 7, so 1 here shows that the default was put back.
  EXPECT_EQ(cmd.open.question, 1) << "the first question unless told";
  ASSERT_TRUE(host::parseScriptLine("command ToogleSound", cmd, error));
  EXPECT_EQ(cmd.name, "ToogleSound");
  ASSERT_TRUE(host::parseScriptLine("open fields /tmp/my-fields.json", cmd, error));
  EXPECT_EQ(cmd.open.what, "fields");
  EXPECT_EQ(cmd.open.file, "/tmp/my-fields.json");
  ASSERT_TRUE(host::parseScriptLine("open companions /tmp/my-companions.json", cmd, error));
  EXPECT_EQ(cmd.open.what, "companions");
  EXPECT_EQ(cmd.open.file, "/tmp/my-companions.json");
  ASSERT_TRUE(host::parseScriptLine("drag-field 203 200 -12 4.5", cmd, error));
  EXPECT_EQ(cmd.tag, 203);
  EXPECT_EQ(cmd.target, 200);
  EXPECT_EQ(cmd.dx, -12);
  EXPECT_EQ(cmd.dy, 4.5);
  ASSERT_TRUE(host::parseScriptLine("drag-field 203 200", cmd, error));
  // Likewise the earlier -12 and 4.5 must be gone.
  EXPECT_EQ(cmd.dx, 0) << "the target's centre unless told";
  EXPECT_EQ(cmd.dy, 0);
  ASSERT_TRUE(host::parseScriptLine("tap-field 207", cmd, error));
  EXPECT_EQ(cmd.tag, 207);
  // The text is kept as typed, with a letter that takes more than one byte in the middle.
  ASSERT_TRUE(host::parseScriptLine("type 4é2", cmd, error));
  EXPECT_EQ(cmd.text, "4é2");

  // The payload is the rest of the line: its inner spaces stay, its ends are trimmed.
  ASSERT_TRUE(host::parseScriptLine("  notify \t{\"element\" :  \"a b\", \"n\": [1, 2]}  \r", cmd, error));
  EXPECT_EQ(cmd.payload, "{\"element\" :  \"a b\", \"n\": [1, 2]}");
  // A # opens a comment at the start of a line, but not inside a payload.
  ASSERT_TRUE(host::parseScriptLine("notify #not a comment", cmd, error));
  EXPECT_EQ(cmd.payload, "#not a comment");
}

TEST(HostOptions, DevicePresetsSizesAndBadArguments) {
  host::HostOptions o;
  std::string error;
  // A preset fills in width, height and dpi together, so no --size is needed beside it.
  ASSERT_TRUE(host::parseHostOptions({"--device", "phone-hd", "--headless"}, o, error));
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  EXPECT_EQ(o.dpi, 440);
  EXPECT_TRUE(o.headless);
  // Back to the defaults, so the values of the preset can't stand in for the ones parsed next.
  o = {};
  ASSERT_TRUE(host::parseHostOptions({"--size", "800x480", "--dpi", "240", "--now", "5"}, o, error));
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.now, 5);
  // In order: a size without a height, a device that isn't in the list, an option whose value is
  // missing, and an unknown option.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--size", "800"},
                                       {"--device", "toaster"}, {"--dpi"}, {"--frobnicate"}}) {
    host::HostOptions x;
    EXPECT_FALSE(host::parseHostOptions(bad, x, error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
  EXPECT_NE(host::hostUsage().find("tablet-wide"), std::string::npos);

  o = {};
  // A flag of its own, because an empty text can't tell "no option given" from "an empty payload
  // given"; the empty value further down relies on it.
  EXPECT_FALSE(o.hasNotification);
  ASSERT_TRUE(host::parseHostOptions({"--notification", "{\"element\": \"info\"}", "--headless"}, o, error));
  EXPECT_TRUE(o.hasNotification);
  EXPECT_EQ(o.notification, "{\"element\": \"info\"}");
  o = {};
  ASSERT_TRUE(host::parseHostOptions({"--notification", ""}, o, error)) << "an empty payload is still a payload";
  EXPECT_TRUE(o.hasNotification);
  EXPECT_FALSE(host::parseHostOptions({"--notification"}, o, error));
  EXPECT_NE(error.find("--notification needs a value"), std::string::npos) << error;
  EXPECT_NE(host::hostUsage().find("--notification JSON"), std::string::npos);
  EXPECT_NE(host::hostUsage().find("notify JSON"), std::string::npos);

  o = {};
  // The value follows the wording of the script's "open" line and fills the same kind of target,
  // with `what` and `file`.
  ASSERT_TRUE(host::parseHostOptions({"--open", "fields /tmp/f.json"}, o, error)) << error;
  EXPECT_TRUE(o.hasOpen);
  EXPECT_EQ(o.open.what, "fields");
  EXPECT_EQ(o.open.file, "/tmp/f.json");
  EXPECT_FALSE(host::parseHostOptions({"--open", "fields"}, o, error));
  // The message is the one the script line would give, with the option's name in front to say
  // where it came from.
  EXPECT_NE(error.find("--open: open fields wants FILE"), std::string::npos) << error;
  o = {};
  ASSERT_TRUE(host::parseHostOptions({"--open", "companions /tmp/c.json"}, o, error)) << error;
  EXPECT_TRUE(o.hasOpen);
  EXPECT_EQ(o.open.what, "companions");
  EXPECT_EQ(o.open.file, "/tmp/c.json");
  EXPECT_FALSE(host::parseHostOptions({"--open", "companions a.json b.json"}, o, error));
  EXPECT_NE(error.find("--open: open companions wants FILE"), std::string::npos) << error;
  // Guards the help text: a command or option must be mentioned there, not merely understood by
  // the parser.
  for (const char* part : {"--open \"fields FILE\"", "open fields FILE", "--open \"companions FILE\"",
                           "open companions FILE", "tap-field TAG",
                           "drag-field TAG TARGET [DX DY]", "type TEXT"})
    EXPECT_NE(host::hostUsage().find(part), std::string::npos) << part;
}

using HostProgram = hosttest::ProgramTest<::testing::Test>;
using hosttest::RunResult;

// The first node in a dump tree with the given class, depth-first.
const cJSON* findClass(const cJSON* node, const char* cls) {
  // Lets callers pass the result of a lookup straight in; a missing "scene" then ends as "not
  // found".
  if (!node) return nullptr;
  const cJSON* c = cJSON_GetObjectItemCaseSensitive(node, "class");
  // The node itself is tested before its children, so a parent wins over a descendant of the same
  // class.
  if (cJSON_IsString(c) && std::string(c->valuestring) == cls) return node;
  const cJSON* kids = cJSON_GetObjectItemCaseSensitive(node, "children");
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, kids) {
    if (const cJSON* f = findClass(k, cls)) return f;
  }
  return nullptr;
}

// Runs one script through touches, time, dumps and a screenshot, at a window size unlike the
// device presets tested above.
TEST_F(HostProgram, TapsAdvancesDumpsAndTakesAScreenshot) {
  // The first dump comes before any time has passed and so shows the splash; the second comes
  // after a second of frames. The dump behind "quit" must not appear.
  RunResult r = run("dump\ntap 100 100\ndown 5 5\nmove 6 6\nup 6 6\nadvance 1\ndump\nscreenshot " +
                        dir + "/shot.png\nquit\ndump\n",
                    {"--size", "640x400"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two dumps only: "quit" ends the script.
  std::istringstream lines(r.out);
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  // Each dump is a single line, so failing to read a third line proves that the script ended at
  // "quit".
  EXPECT_FALSE(std::getline(lines, third));

  cJSON* splash = cJSON_Parse(first.c_str());
  ASSERT_NE(splash, nullptr) << first;
  EXPECT_NE(findClass(cJSON_GetObjectItemCaseSensitive(splash, "scene"), "SplashScreen"), nullptr);
  cJSON_Delete(splash);

  cJSON* doc = cJSON_Parse(second.c_str());
  ASSERT_NE(doc, nullptr) << second;
  const cJSON* scene = cJSON_GetObjectItemCaseSensitive(doc, "scene");
  ASSERT_TRUE(cJSON_IsObject(scene));
  const cJSON* box = cJSON_GetObjectItemCaseSensitive(scene, "box");
  ASSERT_EQ(cJSON_GetArraySize(box), 4);
  // The third of the box's four numbers is the width, and it follows the 640 given on the command
  // line.
  EXPECT_EQ(cJSON_GetArrayItem(box, 2)->valuedouble, 640);
  const cJSON* home = findClass(scene, "Home");
  ASSERT_NE(home, nullptr) << "the splash hands over to the home scene";
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(home, "tag")->valueint, 100);
  // The overlay hangs under the dump's own "notification" member and not under "scene", so it is
  // searched for there.
  EXPECT_NE(findClass(cJSON_GetObjectItemCaseSensitive(doc, "notification"), "CollegeMenu"), nullptr)
      << "the home screen puts the menu overlay above every scene";
  cJSON_Delete(doc);

  std::vector<uint8_t> png;
  ASSERT_TRUE(engine::FileUtils::readFile(dir + "/shot.png", png));
  engine::DecodedImage image;
  // Decoding the file shows that it is a real image, and its size must be that of the window.
  ASSERT_TRUE(engine::ImageLoader::decode(png.data(), png.size(), image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 400);
}

TEST_F(HostProgram, ALaunchPayloadAndLaterNotificationsReachTheApplication) {
  // The launch payload is wrapped in single quotes for the shell, since the JSON is full of double
  // quotes. The script adds three more: a page, the home screen, and text that isn't JSON.
  RunResult r = run("advance 0.1\nnotify {\"element\": \"results\"}\nnotify {\"element\":\"home\"}\n"
                    "notify not json\ndump\n",
                    {"--notification", "'{\"element\":\"info\"}'"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t launch = r.err.find("info page info: web view at ");
  // "results" opens the section overview, which writes nothing.
  const std::size_t results = r.err.find("with notification:payload: {\"element\": \"results\"}\n"
                                         "lumaret: with notification:payload: {\"element\":\"home\"}");
  // The searched text runs across a line end, so it matches just when the two messages follow each
  // other directly. The broken payload is reported and dropped, and the run still ends with status
  // 0.
  const std::size_t broken = r.err.find("with notification:payload: not json\n"
                                        "lumaret: notification: the payload is not a JSON object; ignored");
  ASSERT_NE(launch, std::string::npos) << r.err;
  ASSERT_NE(results, std::string::npos) << r.err;
  ASSERT_NE(broken, std::string::npos) << r.err;
  // The positions in the log stand for the order in time: the launch payload is dealt with first,
  // then the script's payloads in their own order.
  EXPECT_LT(launch, results);
  EXPECT_LT(results, broken);
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  EXPECT_NE(findClass(cJSON_GetObjectItemCaseSensitive(doc, "scene"), "Home"), nullptr)
      << "\"home\" on the home scene changes nothing";
  cJSON_Delete(doc);

  // Without any payload the line itself is bad, which stops the run, unlike a payload that is
  // present but unreadable.
  r = run("notify\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: notify wants JSON"), std::string::npos) << r.err;
}

TEST_F(HostProgram, ABadLineStopsWithItsNumberAndStatusTwo) {
  RunResult r = run("advance 0.1\n\ntap 1\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 3: tap wants X Y or SCENE ELEMENT"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "nothing after the bad line runs";

  r = run("advance 1\nadvance 1000000000\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: advance wants at most 86400 seconds"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  // This line is well formed and fails when the node is looked up, yet it ends with the same
  // status and line number as a parse error.
  r = run("tap nosuch element\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: no visible laid-out node"), std::string::npos) << r.err;
}

TEST_F(HostProgram, ProfilePrintsJsonAndHelpListsTheDevices) {
  // The script is empty because the profile is printed from the options alone.
  RunResult r = run("", {"--profile", "--device", "tablet-wide"});
  ASSERT_EQ(r.status, 0) << r.err;
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(doc, "width")->valueint, 1024);
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(doc, "height")->valueint, 600);
  const cJSON* writable = cJSON_GetObjectItemCaseSensitive(doc, "writablePath");
  ASSERT_TRUE(cJSON_IsString(writable));
  // run() passes --data without a final slash; the writable path comes back with one.
  EXPECT_EQ(std::string(writable->valuestring), dir + "/data/");
  EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(doc, "kivoEngineDimensionDir")->valuestring, "tablet-small");
  EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(doc, "isWideScreen")));
  const cJSON* paths = cJSON_GetObjectItemCaseSensitive(doc, "searchPaths");
  // The order matters in a search: the customised folder for this screen class stands first and
  // the writable folder last.
  ASSERT_EQ(cJSON_GetArraySize(paths), 6);
  EXPECT_STREQ(cJSON_GetArrayItem(paths, 0)->valuestring, "custom-tablet-small");
  EXPECT_EQ(std::string(cJSON_GetArrayItem(paths, 5)->valuestring), dir + "/data/");
  cJSON_Delete(doc);

  // A bad option gives status 2, the same as a bad script line.
  r = run("", {"--bogus"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown option"), std::string::npos);
}

}  // namespace
