// The commands that open the course's menus: each pushes its page with the forward page turn,
// through a button bound to it as much as called directly.

#include <gtest/gtest.h>

#include <string>

#include "CourseTestSupport.h"
#include "engine/actions/Transitions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "source/course/FoliaIslandsPreview.h"
#include "source/course/PreschoolLevelsMenu.h"
#include "source/course/SpecialSection.h"
#include "source/course/SpecialSectionParents.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"

using namespace engine;
using namespace coursetest;

namespace {

class MenuCommandsTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    Application::db = database({2, 2, 2, 2, 2});
    runRoot();
    RefPtr<PlistDictionary> selectors = PlistDictionary::create();
    for (const char* name : {"GoToEssentials", "GoToParents", "GoToIslands"})
      selectors->setString(std::string("menu::") + name, name);
    KivoDesigner::setDictionaries(KivoDesigner::scene(), selectors.get());
  }
  // The layer with `tag` of the scene on top, once the page turn is over; checks the turn.
  Node* pushedLayer(int tag) {
    frames(1);
    auto* turn = dynamic_cast<TransitionPageTurn*>(Director::instance().getRunningScene());
    EXPECT_NE(turn, nullptr) << "a page turn";
    if (turn) {
      EXPECT_FLOAT_EQ(turn->getDuration(), 0.4f);
    }
    settle();
    Scene* top = KivoDirector::currentScene();
    return top ? top->getChildByTag(tag) : nullptr;
  }
};

TEST_F(MenuCommandsTest, EachButtonPushesItsPage) {
  sound.clearCalls();
  Application::buttonPressed("menu", "GoToEssentials", nullptr, nullptr);
  EXPECT_EQ(sound.calls().front().name, "ClickLink.mp3");
  EXPECT_NE(dynamic_cast<SpecialSection*>(pushedLayer(SpecialSection::kLayerTag)), nullptr);
  Application::buttonPressed("menu", "GoToParents", nullptr, nullptr);
  EXPECT_NE(dynamic_cast<SpecialSectionParents*>(pushedLayer(SpecialSectionParents::kLayerTag)), nullptr);
  Application::buttonPressed("menu", "GoToIslands", nullptr, nullptr);
  EXPECT_NE(dynamic_cast<FoliaIslandsPreview*>(pushedLayer(FoliaIslandsPreview::kLayerTag)), nullptr);
  EXPECT_EQ(KivoDirector::getSceneCount(), 4u);
}

TEST_F(MenuCommandsTest, TheLevelsPageOpensAtTheRelativeChapter) {
  Application::curentRelativeChapter = 2;
  Application::operationGoLevels();
  auto* levels = dynamic_cast<PreschoolLevelsMenu*>(pushedLayer(PreschoolLevelsMenu::kLayerTag));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(PreschoolLevelsMenu::_chapter, 2);
  EXPECT_EQ(Application::currentChapter, 2);
  // No command name leads there.
  EXPECT_FALSE(Application::runCommand("GoLevels", nullptr));
}

}  // namespace
