/*
 * Opens a chosen scene, runs press commands and starts a content update on behalf of the host,
 * either at once or when the home scene first shows. openTarget picks the branch by the target's
 * `what` text, checks what the course can confirm, then pushes a scene without a transition or
 * leaves the move to the Application. LaunchActions keeps the start-up requests until poll, called
 * repeatedly, finds the home scene running; it then carries them out once, in a fixed order.
 */
#include "hosts/desktop/LaunchActions.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "hosts/desktop/PickerHost.h"
#include "hosts/desktop/Showcase.h"
#include "source/course/AlternanceLevelsMenu.h"
#include "source/course/CourseDatabase.h"
#include "source/course/PreschoolLevelsMenu.h"
#include "source/course/PreschoolCurrentResults.h"
#include "source/course/PreschoolResults.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FieldTestScene.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/signup/KivoForms.h"
#include "source/timer/Home.h"

namespace host {
namespace {
// Turns a number counted from 1 into an index from 0: 1 gives 0, and 0 gives -1, as no range is
// checked here. The lowest int stays as it is because subtracting from it would overflow.
int lessOne(int v) { return v > INT_MIN ? v - 1 : INT_MIN; }

// Pushed over a scene change still under way, a scene would be lost when it ends; and the
// scenes opened here use the menu overlay the home screen makes.
bool homeShown(const OpenTarget& target, std::string& error) {
  // The home screen is looked for in the root scene, not the running one, so a target can still be
  // opened while other scenes lie on top of it.
  engine::Director& director = engine::Director::instance();
  engine::Scene* root = director.rootScene();
  if (!root || !root->getChildByTag(Home::kTag) ||
      dynamic_cast<engine::TransitionScene*>(director.getRunningScene()) || !Application::getMenu()) {
    error = "open " + target.what + ": the home screen has not shown yet (advance past the splash)";
    return false;
  }
  return true;
}

// Question `index` of chapter `number` as the course flow shows it; false when the course
// holds no such question.
bool openQuestion(int number, int index, std::string& error) {
  // chapterQuestions takes the chapter counted from 1, and a null list means the course has no
  // such chapter.
  const engine::PlistArray* list = CourseDatabase::chapterQuestions(Application::db.get(), number);
  const std::string pair = std::to_string(number) + ":" + std::to_string(index);
  // With 10 questions, index 9 is the last accepted and 10 is refused. A negative index is caught
  // before the cast to an unsigned type.
  if (!list || index < 0 || std::size_t(index) >= list->count()) {
    error = "open question " + pair + ": the course has no such question" +
            (list ? " (chapter " + std::to_string(number) + " has " + std::to_string(list->count()) + ")"
                  : " (no chapter " + std::to_string(number) + ")");
    return false;
  }
  if (!list->objectAtIndex<engine::PlistDictionary>(std::size_t(index))) {
    error = "open question " + pair + ": the entry is not a question dictionary";
    return false;
  }
  // loadScene counts chapters from 0, and `index` already does: question "3:0" was looked up as
  // chapter 3 and is loaded as 2, 0.
  Application::loadScene("Questions", lessOne(number), index);
  return true;
}

// The results of chapter `number` (from 1); false, naming it, when the course lacks the chapter.
bool openChapterResults(int number, std::string& error) {
  // The list is fetched only to learn whether the chapter exists; its contents are not used.
  if (!CourseDatabase::chapterQuestions(Application::db.get(), number)) {
    const std::string n = std::to_string(number);
    error = "open chapter-results " + n + ": the course has no chapter " + n;
    return false;
  }
  Application::pushNavigationScene(PreschoolCurrentResults::scene(lessOne(number), 0),
                                   Application::NavigationTransition::None);
  return true;
}
}  // namespace

// Returns false with the reason in `error`. Where homeShown is asked, it is asked before the scene
// is made, so a refusal leaves no unused scene behind.
bool openTarget(const OpenTarget& target, std::string& error) {
  if (target.what == "chapter-results")
    return homeShown(target, error) && openChapterResults(target.chapter, error);
  if (target.what == "fixed-results") {
    if (!homeShown(target, error)) return false;
    Application::pushNavigationScene(PreschoolResults::scene(), Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "question")
    return homeShown(target, error) && openQuestion(target.chapter, target.question, error);
  if (target.what == "signup") {
    if (!homeShown(target, error)) return false;
    Application::pushNavigationScene(KivoForms::scene(target.kind, target.value, nullptr, nullptr),
                                     Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "picker") {
    if (!homeShown(target, error)) return false;
    // target.file carries the picker's name here, not a path. pickerScene writes its own reason,
    // so a null scene needs no further message; the showcase branch works the same way.
    engine::Scene* scene = pickerScene(target.file, error);
    if (!scene) return false;
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "showcase") {
    if (!homeShown(target, error)) return false;
    engine::Scene* scene = showcaseScene(target.file, error);
    if (!scene) return false;
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "fields" || target.what == "companions") {
    if (!homeShown(target, error)) return false;
    // The loaders' reason is collected apart from `error` so that the final message can put the
    // kind of scene and the file name before it.
    std::string reason;
    engine::Scene* scene = target.what == "fields" ? FieldTestScene::sceneWithFile(target.file, reason)
                                                   : CompanionsTestScene::sceneWithFile(target.file, reason);
    if (!scene) {
      error = "open " + target.what + " " + target.file + ": " + reason;
      return false;
    }
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "list") {
    if (!homeShown(target, error)) return false;
    // Both numbers drop by one: "list 2 3" gives group 1 and the path {1, 2}. The group is passed
    // twice, alone and as the first step of the path.
    const int group = lessOne(target.chapter);
    Application::pushNavigationScene(AlternanceLevelsMenu::scene(group, {group, lessOne(target.question)}),
                                     Application::NavigationTransition::None);
    return true;
  }
  if (target.what == "levels") {
    if (!homeShown(target, error)) return false;
    // A given page is pushed directly, with page 1 becoming 0. Without one, the application's own
    // operation opens the levels.
    if (target.numbered) {
      Application::pushNavigationScene(PreschoolLevelsMenu::scene(lessOne(target.chapter)),
                                       Application::NavigationTransition::None);
    } else {
      Application::operationGoLevels();
    }
    return true;
  }
  // Whatever matched no branch above is taken as a chapter. Here both numbers count from 1, unlike
  // the question branch: "chapter 3 2" loads 2, 1.
  Application::loadScene("Questions", lessOne(target.chapter), lessOne(target.question));
  return true;
}

// Looks the name up without running it, so a caller can check a command beforehand.
bool isNamedCommand(const std::string& name) {
  const auto& names = Application::commandNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool runNamedCommand(const std::string& name, std::string& error) {
  if (!Application::runCommand(name, nullptr)) {
    error = "no press command '" + name + "'";
    return false;
  }
  return true;
}

bool pressBackKey() {
  engine::Director& director = engine::Director::instance();
  engine::Scene* running = director.getRunningScene();
  // While scenes are being exchanged, the running scene can be a transition or differ from the
  // director's current one. A pop at that moment would act on a stack that is still changing, so
  // the key is dropped.
  if (running != director.currentScene() || dynamic_cast<engine::TransitionScene*>(running)) {
    engine::log("back key: ignored during a scene change");
    return false;
  }
  return KivoDirector::popScene();
}

LaunchActions::LaunchActions(bool hasOpen, OpenTarget open, std::vector<std::string> commands, bool updateContent)
    : hasOpen_(hasOpen), open_(std::move(open)), commands_(std::move(commands)), updateContent_(updateContent) {
  // Reads the members, not the parameters, because `commands` has been moved from by now. With
  // nothing requested the object starts out done, and poll returns at its first line.
  done_ = !hasOpen_ && commands_.empty() && !updateContent_;
}

// True means that nothing has failed, not that the work is done: it is also the answer while still
// waiting and after finishing.
bool LaunchActions::poll(std::string& error) {
  if (done_) return true;
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (!running || !running->getChildByTag(Home::kTag)) return true;
  // Set before the actions run, so one that fails is reported once and not tried again on the next
  // frame.
  done_ = true;
  // The first failure ends the sequence: a target that cannot be opened skips the commands and the
  // update, and an unknown command skips those after it.
  if (hasOpen_ && !openTarget(open_, error)) return false;
  for (const std::string& name : commands_)
    if (!runNamedCommand(name, error)) return false;
  // Called for its effect, not for a result: this is the step that --update-content asks for. It
  // comes last, after the scene and the commands.
  if (updateContent_) Application::getAppDatabase();
  return true;
}

}  // namespace host
