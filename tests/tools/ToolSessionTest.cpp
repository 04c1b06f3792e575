// The tools' field screens: each field sample in the field test scene over the home screen, idle,
// with what a tap selects selected, and judged as the "right" button judges.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hosts/desktop/HostOptions.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/PreschoolField.h"
#include "source/shell/Application.h"
#include "tools/ToolSession.h"

namespace {

// The kinds a tap selects in the field test scene. The others are dragged (connect items,
// draggable labels, puzzle pieces), are places (boxes, holes, puzzle places) or only show
// (words, pictures of words, line breaks).
bool tapSelects(const std::string& kind) {
  static const std::set<std::string> kinds = {"label",  "imglabel", "longlabel", "wordselectable",    "empty",
                                              "letter", "keysholder", "keysholderbig", "domino", "dominoplaceholder",
                                              "image",  "imagesound"};
  return kinds.count(kind) > 0;
}

TEST(ToolSessionFields, EachStateShowsWhatTapsAndTheRightButtonWould) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  int fieldScreens = 0;
  for (const char* device : {"tablet", "phone-small"}) {
    const host::DevicePreset* preset = host::findDevicePreset(device);
    ASSERT_NE(preset, nullptr);
    for (const tools::Screen& screen : tools::bootableScreens()) {
      if (screen.kind != tools::Screen::Kind::Fields) continue;
      ++fieldScreens;
      const std::string where = screen.name + " at " + device;
      session.launch(*preset, "en");
      std::string error;
      ASSERT_TRUE(session.show(screen, error)) << where << ": " << error;
      // Opened over the home screen, whose overlay holds the keyboard the slots type on.
      EXPECT_NE(Application::getMenu(), nullptr) << where;
      FieldTestScene* scene = tools::Session::runningFieldTestScene();
      ASSERT_NE(scene, nullptr) << where;
      const FieldTestFile& file = scene->getFile();
      // Every entry of our samples is built (a puzzle adds its six places).
      EXPECT_EQ(scene->getFields().size(), file.definitions.size() + (file.puzzle ? 6u : 0u)) << where;
      const bool selected = screen.fieldState != tools::Screen::FieldState::Idle;
      const bool judged = screen.fieldState == tools::Screen::FieldState::Judged;
      int chosen = 0;
      for (const auto& field : scene->getFields()) {
        const std::string what = where + ": field " + std::to_string(field->getTag()) + " " + field->getType();
        const bool expected = selected && tapSelects(field->getType());
        chosen += expected;
        EXPECT_EQ(field->getCheck(), expected) << what;
        EXPECT_EQ(field->isJudged(), expected && judged) << what;
        if (field->isJudged()) {
          EXPECT_TRUE(field->getCorrect()) << what;
        }
      }
      // The list sample has fields of every selectable kind; a puzzle has none.
      if (file.puzzle) {
        EXPECT_EQ(chosen, 0) << where;
      } else if (selected) {
        EXPECT_GE(chosen, 12) << where;
      }
    }
  }
  EXPECT_EQ(fieldScreens, 2 * 6);
}

}  // namespace
