// The shipped program's French letter keys: at every device preset the letter set wears the
// shipped key-cap pictures with characters a finger can read, and `type` cuts its text into
// UTF-8 characters, an accented letter being one key and one slot, up to the question's verdict.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/HostProgram.h"
#include "hosts/desktop/HostOptions.h"

namespace {

const cJSON* member(const cJSON* node, const char* name) { return cJSON_GetObjectItemCaseSensitive(node, name); }
std::string text(const cJSON* node, const char* name) {
  const cJSON* v = member(node, name);
  return cJSON_IsString(v) ? v->valuestring : "<none>";
}
double number(const cJSON* node, const char* name) {
  const cJSON* v = member(node, name);
  return cJSON_IsNumber(v) ? v->valuedouble : -1;
}
std::vector<double> numbers(const cJSON* node, const char* name) {
  std::vector<double> out;
  const cJSON* v = nullptr;
  cJSON_ArrayForEach(v, member(node, name)) out.push_back(v->valuedouble);
  return out;
}
std::vector<const cJSON*> children(const cJSON* node) {
  std::vector<const cJSON*> out;
  const cJSON* c = nullptr;
  cJSON_ArrayForEach(c, member(node, "children")) out.push_back(c);
  return out;
}
const cJSON* childWithTag(const cJSON* node, int tag) {
  for (const cJSON* c : children(node))
    if (number(c, "tag") == tag) return c;
  return nullptr;
}
// The first node of `cls`, depth-first.
const cJSON* find(const cJSON* node, const std::string& cls) {
  if (!node) return nullptr;
  if (text(node, "class") == cls) return node;
  for (const cJSON* c : children(node))
    if (const cJSON* found = find(c, cls)) return found;
  return nullptr;
}

// The letter set as it should read, tags from 100: four rows of ten, from the top.
const char* const kLetters[] = {"é", "è", "ê", "ë", "à", "â", "î", "ï", "ô", "û", "a", "z", "e", "r",
                                "t", "y", "u", "i", "o", "p", "q", "s", "d", "f", "g", "h", "j", "k",
                                "l", "m", "w", "x", "c", "v", "b", "n", "ç", "ù", "'", "-"};

class PresetLetters : public hosttest::ProgramTest<::testing::TestWithParam<host::DevicePreset>> {};

TEST_P(PresetLetters, TheLetterSetWearsTheShippedCapsWithReadableCharacters) {
  const host::DevicePreset& preset = GetParam();
  const hosttest::RunResult r = run("advance 3\ndump\n", {"--device", preset.name});
  ASSERT_EQ(r.status, 0) << r.err;
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  const cJSON* keyboard = find(member(doc, "notification"), "PreschoolKeyboard");
  ASSERT_NE(keyboard, nullptr);
  // Frame, panel, letter set, numeric set; the overlay's keyboard starts on the letters.
  const std::vector<const cJSON*> sets = children(keyboard);
  ASSERT_EQ(sets.size(), 4u);
  const cJSON* letters = sets[2];
  EXPECT_TRUE(cJSON_IsTrue(member(letters, "visible")));
  ASSERT_EQ(children(letters).size(), std::size(kLetters));
  const std::vector<double> panel = numbers(keyboard, "box");
  ASSERT_EQ(panel.size(), 4u);

  for (int i = 0; i < int(std::size(kLetters)); ++i) {
    const cJSON* key = childWithTag(letters, 100 + i);
    ASSERT_NE(key, nullptr) << "tag " << 100 + i;
    const cJSON* face = childWithTag(key, 1);
    const cJSON* cap = childWithTag(key, 2);
    const cJSON* pressed = childWithTag(key, 3);
    ASSERT_TRUE(face && cap && pressed) << kLetters[i];
    SCOPED_TRACE(kLetters[i]);
    EXPECT_EQ(text(face, "text"), kLetters[i]);
    EXPECT_EQ(text(cap, "texture"), "keycap.png");
    EXPECT_EQ(text(pressed, "texture"), "keycap-on.png");
    EXPECT_FALSE(cJSON_IsTrue(member(pressed, "visible")));

    // The cap lies on the keyboard's panel; the character is at least 2.5 mm high at the
    // preset's density and its line fits the cap.
    const std::vector<double> capBox = numbers(cap, "box"), faceBox = numbers(face, "box");
    ASSERT_EQ(capBox.size(), 4u);
    ASSERT_EQ(faceBox.size(), 4u);
    EXPECT_GE(capBox[0], panel[0] - 0.5);
    EXPECT_LE(capBox[0] + capBox[2], panel[0] + panel[2] + 0.5);
    EXPECT_GE(capBox[1], panel[1] - 0.5);
    EXPECT_LE(capBox[1] + capBox[3], panel[1] + panel[3] + 0.5);
    EXPECT_GE(number(face, "size") / preset.dpi * 25.4, 2.5);
    EXPECT_LE(number(face, "size") * 1.3, capBox[3]);
  }
  cJSON_Delete(doc);
}

INSTANTIATE_TEST_SUITE_P(Devices, PresetLetters, ::testing::ValuesIn(host::devicePresets()),
                         [](const ::testing::TestParamInfo<host::DevicePreset>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

class TypeLetters : public hosttest::ProgramTest<::testing::Test> {};

// On the digits a letter has no key: the refusal names the whole character, not a byte of it,
// after the digits before it were typed.
TEST_F(TypeLetters, ACharacterWithoutAKeyIsNamedWhole) {
  std::ofstream(dir + "/slots.json") << R"([["letter",""], ["letter",""], ["letter",""]])";
  const std::string open = "advance 3\nopen fields " + dir + "/slots.json\nadvance 1\ntap-field 200\nadvance 0.5\n";
  const struct {
    const char* typed;
    const char* refused;
  } cases[] = {{"4é", "é"}, {"ç", "ç"}, {"1€", "€"}, {"2😀", "😀"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const hosttest::RunResult r = run(open + "type " + c.typed + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 6: type: no key '" + std::string(c.refused) + "' on the keyboard"), std::string::npos)
        << r.err;
  }
}

// A course of typed letter answers, as a downloaded course in the data folder.
const char* const kLetterCourse = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>chapter1</key><array>
<dict><key>type</key><string>TypeOnKeyboard</string><key>title</key><string>Quand ?</string>
<key>questions</key><string>[]</string>
<key>answer</key><string>["aujourd'hui",11,["a","u","j","o","u","r","d","'","h","u","i"]]</string></dict>
<dict><key>type</key><string>TypeOnKeyboard</string><key>title</key><string>Qui ?</string>
<key>questions</key><string>[]</string>
<key>answer</key><string>["éléphant",8,["é","l","é","p","h","a","n","t"]]</string></dict>
<dict><key>type</key><string>FillEmptyPlaces</string><key>title</key><string>Complète.</string>
<key>questions</key><string>[["word","Léa"],["word","va"],["keysholder","à"],["word","Tom"],["keysholder","a"]]</string>
<key>answer</key><string>["àa",2]</string></dict>
</array></dict></plist>
)";

// The question's verdict and the slots' values, from a dump line.
struct Answered {
  bool found = false, success = false;
  std::vector<std::string> slots;
};
void collect(const cJSON* node, Answered& out) {
  if (!node) return;
  if (text(node, "class") == "Question") {
    out.found = true;
    out.success = cJSON_IsTrue(member(node, "success"));
  }
  const std::string kind = text(node, "kind");
  if (kind == "letter" || kind == "keysholder" || kind == "keysholderbig") out.slots.push_back(text(node, "value"));
  for (const cJSON* c : children(node)) collect(c, out);
}

TEST_F(TypeLetters, AccentedWordsTypedIntoAQuestionFillOneSlotPerCharacter) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
  const struct {
    int question;
    const char* before;  // taps that open the keyboard
    const char* typed;
    std::vector<std::string> slots;
    bool right;
  } cases[] = {
      {0, "", "aujourd'hui", {"a", "u", "j", "o", "u", "r", "d", "'", "h", "u", "i"}, true},
      {0, "", "aujourd-hui", {"a", "u", "j", "o", "u", "r", "d", "-", "h", "u", "i"}, false},
      {1, "", "éléphant", {"é", "l", "é", "p", "h", "a", "n", "t"}, true},
      {1, "", "elephant", {"e", "l", "e", "p", "h", "a", "n", "t"}, false},
      {2, "tap-field 202\nadvance 0.5\n", "àa", {"à", "a"}, true},
      {2, "tap-field 202\nadvance 0.5\n", "aà", {"a", "à"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::ofstream(dir + "/data/db-tablet.plist") << kLetterCourse;
    const hosttest::RunResult r = run("advance 3\nopen question 1:" + std::to_string(c.question) +
                                      "\nadvance 1\n" + c.before + "type " + c.typed + "\nadvance 1\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    cJSON* doc = cJSON_Parse(r.out.c_str());
    ASSERT_NE(doc, nullptr) << r.out;
    Answered answered;
    collect(member(doc, "scene"), answered);
    cJSON_Delete(doc);
    ASSERT_TRUE(answered.found) << r.out;
    EXPECT_EQ(answered.slots, c.slots);
    EXPECT_EQ(answered.success, c.right);
  }
}

}  // namespace
