// The tools' test-scene screens over the home screen: each field sample in the field test scene,
// idle, with what a tap selects selected, and judged as the "right" button judges; the
// companions sample in the companions test scene in each state its taps reach.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/io/UserDefault.h"
#include "hosts/desktop/HostOptions.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/FoliaMascot.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoLabelNode.h"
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

// What each companions screen shows, one row a state.
struct CompanionsExpectation {
  tools::Screen::CompanionsState state;
  bool zoomed;
  const char* panel;  // the name it is open under; "" closed
  bool picture;       // the panel shows a picture (else its text, when open)
  int gender;
};

TEST(ToolSessionCompanions, EachStateShowsWhatItsTapReachesAndNoneLeaksIntoTheNext) {
  using State = tools::Screen::CompanionsState;
  const CompanionsExpectation rows[] = {
      {State::Idle, false, "", false, 0},           {State::Zoomed, true, "", false, 0},
      {State::Text, false, "explanation", false, 0}, {State::Picture, false, "explanation", true, 0},
      {State::Girl, false, "", false, 1},
  };
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  int companionsScreens = 0;
  // Every preset: the panel and the zoom must reach their state at every size, and each
  // preset's idle screen comes after the previous preset's girl.
  for (const host::DevicePreset& preset : host::devicePresets()) {
    for (const tools::Screen& screen : tools::bootableScreens()) {
      if (screen.kind != tools::Screen::Kind::Companions) continue;
      ++companionsScreens;
      const std::string where = screen.name + " at " + preset.name;
      const CompanionsExpectation* row = nullptr;
      for (const auto& r : rows)
        if (r.state == screen.companionsState) row = &r;
      ASSERT_NE(row, nullptr) << where;
      session.launch(preset, "en");
      std::string error;
      ASSERT_TRUE(session.show(screen, error)) << where << ": " << error;
      CompanionsTestScene* scene = tools::Session::runningCompanionsTestScene();
      ASSERT_NE(scene, nullptr) << where;
      EXPECT_EQ(scene->getImageBox()->isZoomed(), row->zoomed) << where;
      FoliaExplanation* panel = scene->getPanel();
      EXPECT_EQ(panel->isOpen(), *row->panel != '\0') << where;
      EXPECT_EQ(panel->getOpenName(), row->panel) << where;
      EXPECT_EQ(panel->getPicture() != nullptr, row->picture) << where;
      if (panel->isOpen() && !row->picture) {
        EXPECT_TRUE(panel->getTextLabel()->isVisible()) << where;
        EXPECT_EQ(panel->getTextLabel()->getString(), scene->getFile().explanation) << where;
        EXPECT_FALSE(scene->getFile().explanation.empty()) << where;
      }
      const PreschoolMascot* mascot = scene->getMascot();
      EXPECT_EQ(mascot->getGender(), row->gender) << where;
      EXPECT_EQ(mascot->getGirl()->isShown(), row->gender == 1) << where;
      EXPECT_EQ(mascot->getBoy()->isShown(), row->gender == 0) << where;
      // The girl is the stored choice, as a learner's tap leaves it.
      EXPECT_EQ(engine::UserDefault::instance().getIntegerForKey(PreschoolMascot::kGenderKey, 0), row->gender)
          << where;
      // The overlay holds the scene's panel, as a question's.
      ASSERT_NE(Application::getMenu(), nullptr) << where;
      EXPECT_EQ(Application::getMenu()->getExplanationPanel(), panel) << where;
    }
  }
  EXPECT_EQ(companionsScreens, 5 * int(host::devicePresets().size()));
}

}  // namespace
