// The press commands of the selector file, the navigation operations behind them and the
// redirection a notification payload asks for.

#include <cjson/cJSON.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/actions/Transitions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/course/FoliaIslandsPreview.h"
#include "source/course/PreschoolLevelsMenu.h"
#include "source/course/Results.h"
#include "source/course/SpecialSection.h"
#include "source/course/SpecialSectionParents.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/layout/KivoDesigner.h"
#include "source/share/ShareMe.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/shell/KivoSoundSwitchDelegate.h"
#include "source/signup/KivoForms.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/widgets/KivoHandleReset.h"


using namespace engine;

namespace {

constexpr float kTransitionSeconds = 0.4f;

// The information pages open without a transition; each shows its web view once entered.
void openInfoPage(const char* page) {
  Application::pushNavigationScene(PreschoolInfoCat::scene(page), Application::NavigationTransition::None);
}

// The sound toggle changes the icon of the menu button that was pressed, if it was one.
KivoSoundSwitchDelegate* asSoundSwitch(Node* node) { return dynamic_cast<KivoSoundSwitchDelegate*>(node); }

void goNextQuestion() {
  // Stops at INT_MAX because signed overflow is undefined. A step past the last question is not
  // caught here; startQuestion gets the index as it is.
  if (Application::currentQuestion < INT_MAX) ++Application::currentQuestion;
  Application::startQuestion(false, false, true);
}

// The name is kept as a pointer, so it must be a literal or outlive the table. Plain function
// pointers work because the lambdas capture nothing.
struct Command {
  const char* name;
  // `node` is the pressed widget or null; of the commands below, "ToogleSound" alone looks at it.
  void (*run)(Node* node);
};

// Compared exactly, first match wins. "ToogleSound" is spelled as the scene files spell it.
const Command kCommands[] = {
    {"GoBack", [](Node*) { Application::operationGoBack(); }},
    {"GoHome", [](Node*) { Application::operationGoHome(); }},
    {"ShareApp", [](Node*) { Application::operationShareApp(); }},
    {"ShareFacebook", [](Node*) { ShareMe::operationShareOn(1); }},
    {"ShareTwitter", [](Node*) { ShareMe::operationShareOn(2); }},
    {"ShareMail", [](Node*) { ShareMe::operationShareOn(3); }},
    {"GoToInfo", [](Node*) { Application::operationGoToInfo(); }},
    {"GoToInfoExpressions", [](Node*) { Application::operationGoToInfoExpressions(); }},
    {"GoToInfoVerbes", [](Node*) { Application::operationGoToInfoVerbes(); }},
    {"GoToAgenda", [](Node*) { Application::operationGoToAgenda(); }},
    {"GoToIntro", [](Node*) { Application::operationGoToIntro(); }},
    {"GoToCatalog", [](Node*) { Application::operationGoToCatalog(); }},
    {"ToogleSound", [](Node* node) { Application::operationToogleSound(asSoundSwitch(node), true); }},
    {"GoNextQuestion", [](Node*) { goNextQuestion(); }},
    {"GoNextQuestionR", [](Node*) { goNextQuestion(); }},
    {"GoResetQuestions", [](Node*) { Application::resetQuestions(); }},
    {"GoToGlossary", [](Node*) { Application::operationGoToGlossary(); }},
    {"GoToResults", [](Node*) { Application::operationGoToResults(); }},
    {"GoToEssentials", [](Node*) { Application::operationGoToEssentials(); }},
    {"GoToParents", [](Node*) { Application::operationGoToParents(); }},
    {"GoToIslands", [](Node*) { Application::operationGoToIslands(); }},
    {"GoCloseExplanation", [](Node*) { Application::operationGoCloseExplanation(); }},
};

struct Redirection {
  // The quotes belong to the text, as printJson leaves them on: an element of home is matched as
  // "home" with its quotes.
  const char* json;  // the "element" value printed back as JSON text
  void (*run)();
};

const Redirection kRedirections[] = {
    {"\"catalog\"", [] { Application::operationGoToCatalog(); }},
    {"\"info\"", [] { Application::operationGoToInfo(); }},
    {"\"expressions\"", [] { Application::operationGoToInfoExpressions(); }},
    {"\"verbes\"", [] { Application::operationGoToInfoVerbes(); }},
    {"\"results\"", [] { Application::operationGoToResults(); }},
    {"\"home\"", [] { Application::operationGoHome(); }},
    {"\"share\"", [] { Application::operationShareApp(); }},
};

// Frees the whole tree on each way out of loadNotificationRedirection. Items looked up in the tree
// belong to it and must not be deleted separately.
struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// The value as compact JSON text; empty when printing fails.
std::string printJson(const cJSON* value) {
  char* printed = cJSON_PrintUnformatted(value);
  if (!printed) return {};
  // Copied before the release, since the buffer is cJSON's own allocation and has to go back
  // through cJSON_free.
  std::string text(printed);
  cJSON_free(printed);
  return text;
}

// A payload as one log line: control characters shown as '?', long ones cut.
std::string loggable(const std::string& payload) {
  constexpr std::size_t kShown = 256;
  // The cut comes before the clean-up, so a huge payload costs no more than its first 256 bytes. A
  // payload of 300 bytes logs 256 characters and the three dots.
  std::string out = payload.substr(0, kShown);
  // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text. The unsigned cast is needed for
  // that: as a negative char such a byte would count as below 0x20.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (payload.size() > kShown) out += "...";
  return out;
}

}  // namespace

// --- dispatcher ---------------------------------------------------------------------------------

CollegeMenu* Application::getMenu() { return dynamic_cast<CollegeMenu*>(Director::instance().getNotificationNode()); }

// Has the designer translate the scene and element pair into a command name, then runs it. A pair
// with no command, or with an unknown one, still clicks, logs and stops the sound.
void Application::buttonPressed(const std::string& sceneName, const std::string& elementName, Touch*, Node* node) {
  playClick();
  log("button pressed %s %s", sceneName.c_str(), elementName.c_str());
  const std::string command = KivoDesigner::getPressSelector(sceneName, elementName);
  // Stopped before the command runs, so that a sound started by the screen it opens is not cut
  // off.
  stopSound();
  if (!command.empty()) runCommand(command, node);
}

const std::vector<std::string>& Application::commandNames() {
  // Built from the command table on the first call, so the list cannot drift from what runCommand
  // accepts. The returned reference stays valid between calls.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Command& c : kCommands) out.push_back(c.name);
    return out;
  }();
  return names;
}

bool Application::runCommand(const std::string& name, Node* node) {
  for (const Command& c : kCommands) {
    if (name == c.name) {
      c.run(node);
      // True means that the name was found, not that something changed: "GoHome" with one scene on
      // the stack does nothing and still answers true.
      return true;
    }
  }
  return false;
}

// --- scene stack --------------------------------------------------------------------------------

void Application::pushNavigationScene(Scene* scene, NavigationTransition transition) {
  if (!scene) return;
  // What gets pushed: the scene itself, or a transition that wraps it and brings it in.
  Scene* shown = scene;
  switch (transition) {
    case NavigationTransition::None:
      break;
    case NavigationTransition::PageTurnForward:
      shown = TransitionPageTurn::create(kTransitionSeconds, scene, false);
      break;
    case NavigationTransition::MoveInFromRight:
      shown = transitionMoveInR(kTransitionSeconds, scene);
      break;
  }
  // If no transition could be made, the bare scene is pushed, so the page still opens, without the
  // animation.
  Director::instance().pushScene(shown ? shown : scene);
}

Scene* Application::operationGoHome() {
  // Returns ahead of stopSound, so a call made at the bottom scene leaves a spoken sound running.
  // After a button press it is already silent, because buttonPressed stops it first.
  if (KivoDirector::getSceneCount() <= 1) return KivoDirector::rootScene();
  stopSound();
  KivoDirector::popToRootScene();
  return KivoDirector::rootScene();
}

void Application::operationGoPrev() { KivoDirector::popScene(); }

void Application::operationGoBack() {
  // From question 0 this gives -1, which startQuestion receives as it is, with the backwards flag
  // set. The guard avoids signed overflow at INT_MIN.
  if (currentQuestion > INT_MIN) --currentQuestion;
  startQuestion(false, true, true);
}

Scene* Application::resetQuestions() {
  operationGoHome();
  // The bottom scene by name: the running scene is still the one being popped until the next
  // frame, and a dialog put there would leave with it.
  Scene* home = KivoDirector::rootScene();
  // The stack is empty in this case: operationGoHome had nothing to pop to, and the dialog has no
  // parent.
  if (!home) {
    log("navigation: no scene to put the reset dialog on");
    return nullptr;
  }
  KivoHandleReset::create(home);
  return home;
}

void Application::operationGoCloseExplanation() {
  CollegeMenu* menu = getMenu();
  // The overlay is tested first because the panel is asked of it; both cases end in the same log
  // line.
  if (!menu || !menu->getExplanationPanel()) {
    log("navigation: no explanation panel to close");
    return;
  }
  menu->getExplanationPanel()->close();
}

// Each will open its scene with pushNavigationScene and the transition noted beside it.
void Application::operationGoToEssentials() {
  pushNavigationScene(SpecialSection::scene("essentials"), NavigationTransition::PageTurnForward);
}
void Application::operationGoToParents() {
  pushNavigationScene(SpecialSectionParents::scene("parents"), NavigationTransition::PageTurnForward);
}
void Application::operationGoToResults() {
  pushNavigationScene(Results::scene(), NavigationTransition::MoveInFromRight);
}
void Application::operationGoToGlossary() { openInfoPage("glossary"); }
void Application::operationGoToInfo() { openInfoPage("info"); }
void Application::operationGoToSignUp() {  // none
  pushNavigationScene(KivoForms::scene(2, 1, nullptr, nullptr), NavigationTransition::None);
}
void Application::operationGoToInfoExpressions() { openInfoPage("expressions"); }
void Application::operationGoToInfoVerbes() { openInfoPage("verbes"); }
void Application::operationGoToAgenda() { openInfoPage("agenda"); }
void Application::operationGoToIntro() { openInfoPage("intro"); }
void Application::operationGoToCatalog() { openInfoPage("catalog"); }
void Application::operationGoToIslands() {
  pushNavigationScene(FoliaIslandsPreview::scene(), NavigationTransition::PageTurnForward);
}
void Application::operationGoLevels() {
  // Hands over the chapter's place within its group of four: with currentChapter at 6 the value is
  // 6 % 4 = 2.
  pushNavigationScene(PreschoolLevelsMenu::scene(curentRelativeChapter), NavigationTransition::PageTurnForward);
}

void Application::operationShareApp() {
  log("share app");
  pushNavigationScene(ShareMe::scene(), NavigationTransition::None);
}

void Application::operationGoLink(const std::string&) {
  // What a notification's link should open is not decided; nothing opens it.
}

// --- notifications ------------------------------------------------------------------------------

int Application::receivedNotification(const char* payload) {
  // Set even without a payload; loadNotificationRedirection then stops at its first test, which
  // wants both the flag and a payload.
  isRanByNotification = true;
  if (payload) {
    notificationPayload = std::string(payload);
  } else {
    // Otherwise the payload of an earlier notification would be acted on a second time.
    notificationPayload.reset();
  }
  // The optional is read only when `payload` is not null, and in that case it was filled just
  // above. The temporary text lives until the log call has returned.
  log("with notification:payload: %s", payload ? loggable(*notificationPayload).c_str() : "NONE");
  loadNotificationRedirection();
  return 0;
}

// Runs at launch from runApplication, once home is in place, and from receivedNotification while
// the application is up. The size and NUL tests come before parsing, then the element, printed
// back as JSON, is looked up in kRedirections. With {"element":"results"} the results page is
// pushed.
void Application::loadNotificationRedirection() {
  if (!isRanByNotification || !notificationPayload) return;
  const std::string& text = *notificationPayload;
  if (text.size() > kMaxNotificationPayloadBytes) {
    log("notification: a payload of %zu bytes is over the limit; ignored", text.size());
    return;
  }
  // The whole text must be one JSON value: no trailing bytes, no NUL cutting it short.
  if (text.find('\0') != std::string::npos) {
    log("notification: the payload holds a NUL byte; ignored");
    return;
  }
  // The length counts the terminator because the last argument makes the parser demand a NUL right
  // after the value. Without the + 1 a valid payload would be refused; with it, {"element":"home"}
  // followed by an x fails.
  JsonPtr root(cJSON_ParseWithLengthOpts(text.c_str(), text.size() + 1, nullptr, true));
  if (!root || !cJSON_IsObject(root.get())) {
    log("notification: the payload is not a JSON object; ignored");
    return;
  }
  // The key must match in case, so "Element" is not found; of repeated keys the first one counts.
  const cJSON* element = cJSON_GetObjectItemCaseSensitive(root.get(), "element");
  if (!element) {
    log("notification: the payload has no \"element\"; ignored");
    return;
  }
  // Only a JSON string names a page; printed back it keeps its quotes.
  if (!cJSON_IsString(element)) return;
  const std::string name = printJson(element);
  if (name == "\"link\"") {
    // The link may be a JSON value of whatever type, as it is passed on in printed form; without
    // one the notification ends here.
    if (const cJSON* link = cJSON_GetObjectItemCaseSensitive(root.get(), "link")) operationGoLink(printJson(link));
    return;
  }
  // An element that matches no entry falls out of the loop, leaving the current screen as it is
  // and writing no log line.
  for (const Redirection& r : kRedirections) {
    if (name == r.json) {
      r.run();
      return;
    }
  }
}
