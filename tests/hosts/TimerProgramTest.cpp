// The shipped program and content, driven by a headless script as a person would use them.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hosts/HostProgram.h"

namespace {

// The text of the first laid-out node with that scene and element, depth-first; null if none.
const char* laidOutText(const cJSON* node, const char* scene, const char* element) {
  // The text returned belongs to the cJSON tree and dies with it, so callers must finish with it
  // before deleting the dump.
  if (!node) return nullptr;
  const cJSON* s = cJSON_GetObjectItemCaseSensitive(node, "scene");
  const cJSON* e = cJSON_GetObjectItemCaseSensitive(node, "element");
  const cJSON* t = cJSON_GetObjectItemCaseSensitive(node, "text");
  // The type checks come first because `valuestring` is null for a node that is not a string, and
  // a std::string must not be built from null. A node with the right names but no text is passed
  // over and its children are still searched.
  if (cJSON_IsString(s) && cJSON_IsString(e) && cJSON_IsString(t) && std::string(s->valuestring) == scene &&
      std::string(e->valuestring) == element)
    return t->valuestring;
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) {
    if (const char* found = laidOutText(k, scene, element)) return found;
  }
  return nullptr;
}

class TimerProgram : public hosttest::ProgramTest<::testing::TestWithParam<const char*>> {
 protected:
  // Runs the program on `script` at the device preset, from a fixed wall clock.
  hosttest::RunResult runAtPreset(const std::string& script) {
    // The fixed start time makes the stored times predictable: 1766397597 plus the 3 seconds of
    // splash puts the first tap at 1766397600.
    return run(script, {"--device", GetParam(), "--now", "1766397597"});
  }
};

TEST_P(TimerProgram, FourRegularContractionsBringTheVerdictAndTheHistoryKeepsThem) {
  std::string script = "advance 3\n";  // past the splash
  // One round is a 60 s contraction and a 240 s pause, so the starts lie 60 + 240 = 300 s apart.
  // That gives the "5 min." and "60 sek." expected below, and leaves 240 s on the running clock
  // after the fourth round.
  for (int i = 0; i < 4; ++i) script += "tap baby button.png\nadvance 60\ntap baby button.png\nadvance 240\n";
  script += "dump\ntap menu list.png\nadvance 2\ntap window check.png\nadvance 2\ndump\n";
  const hosttest::RunResult result = runAtPreset(script);
  ASSERT_EQ(result.status, 0) << result.err;

  std::istringstream dumps(result.out);
  std::string line;
  // The first line is the dump taken before the history was opened; the second, read further down,
  // shows that the program was still running after it closed.
  ASSERT_TRUE(std::getline(dumps, line));
  cJSON* dump = cJSON_Parse(line.c_str());
  ASSERT_NE(dump, nullptr) << line.substr(0, 200);
  const cJSON* scene = cJSON_GetObjectItemCaseSensitive(dump, "scene");
  const char* headline = laidOutText(scene, "baby", "label");
  const char* intervals = laidOutText(scene, "baby", "timeDiff");
  const char* durations = laidOutText(scene, "baby", "timeLong");
  ASSERT_NE(headline, nullptr);
  EXPECT_STREQ(headline, "Możliwe, że to już!");
  ASSERT_NE(intervals, nullptr);
  EXPECT_STREQ(intervals, "skurcze co:\n5 min.");
  ASSERT_NE(durations, nullptr);
  EXPECT_STREQ(durations, "czas trwania:\n60 sek.");
  const char* clock = laidOutText(scene, "baby", "last");
  ASSERT_NE(clock, nullptr);
  // Counted from the last end tap, 240 s ago; it ticks every 0.5 s.
  EXPECT_TRUE(std::string(clock) == "00:03:59" || std::string(clock) == "00:04:00") << clock;
  // Comes after the last use of the headline, interval, duration and clock texts, which point into
  // this tree.
  cJSON_Delete(dump);
  ASSERT_TRUE(std::getline(dumps, line)) << "the history opened and closed without a failure";

  // Read from disk after the program has ended, so the readings must really have been saved and
  // not just shown.
  const std::string store = slurp(dir + "/data/dbc.plist");
  for (const char* key : {"reading0", "reading1", "reading2", "reading3"})
    EXPECT_NE(store.find(std::string("<key>") + key + "</key>"), std::string::npos) << key;
  // The first contraction as start and end: 1766397600 + 60 = 1766397660.
  EXPECT_NE(store.find("<string>{1766397600.000000,1766397660.000000}</string>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Presets, TimerProgram, ::testing::Values("tablet", "phone", "tablet-wide"),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "tablet-wide" becomes "tablet_wide". The program itself still gets
                           // the preset with its hyphen through GetParam().
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
