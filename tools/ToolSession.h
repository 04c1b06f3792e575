#pragma once
// What the content tools share: the screens that can be built headless, the device presets
// they are shown at, and a session that launches the application's pieces on a clean slate for
// one preset after another (as the launch does, without a window or an Application object).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Clock.h"
#include "engine/io/PlistValue.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Node.h"
#include "hosts/desktop/HostOptions.h"

class CompanionsTestScene;
class FieldTestScene;
class Question;

namespace tools {

// One screen shown headless.
struct Screen {
  // Question: one question of the course database the content ships, as the course flow shows
  // it: the chapter opened there (Application::loadScene) over the home screen, whose menu
  // overlay holds the keyboard; with a verdict, judged so (0.4 s into the feedback). Results:
  // the chapter results of `chapter`. Overview: the results of the four sections. FixedResults:
  // the fixed results page. Fields:
  // the field test scene of a field file the content ships, pushed over the home screen (whose
  // menu overlay it types on).
  // Companions: the companions test scene of a companions file the content ships, pushed over
  // the home screen in the same way (whose menu overlay holds the panel's slot).
  // Showcase: a showcase of the desktop host (host::showcaseScene, `file` its name) pushed over
  // the home screen. Signup: the sign-up form of kind `chapter` (value 1) pushed over the home
  // screen, with its address picker open when `opened`. Picker: one option picker of the form
  // on its own (host::pickerScene, `file` its name). Info: an information page opened over the
  // home screen by the press `command`, the user registered when `opened`, then the page's
  // button `file` pressed when one is named (its web view's place is the bridge's).
  enum class Kind {
    Splash, Home, SceneFile, Question, Results, Overview, FixedResults, Fields, Companions,
    List, Levels, Section, Parents, Islands, Showcase, Signup, Picker, Info
  };
  // Question: as it opens, or judged right or wrong.
  enum class Verdict { None, Right, Wrong };
  // Fields: as laid out; with every field a tap would select selected (not disabled, not
  // draggable, taking touches); and those then judged right, as the "right" button does.
  enum class FieldState { Idle, Selected, Judged };
  // Companions, each reached by a tap as a learner reaches it: as laid out; the picture zoomed
  // ("zoomin"); the panel open with the file's explanation ("explanationicon"); the same with
  // kCompanionsPictureExplanation in place of the file's explanation; the companion turned to
  // the girl (a tap on its figure).
  enum class CompanionsState { Idle, Zoomed, Text, Picture, Girl };
  std::string name;  // "splash", "home", "home-history", ...; the scene's name for SceneFile
  Kind kind = Kind::Home;
  // Home: the tag of the node touched once the screen runs (the menu items are 80 to 84).
  int tapTag = engine::kInvalidTag;
  // Home: from 0 to 1, the content updater on the overlay with its bar at that share of a
  // download; below 0, no updater.
  double updateShare = -1;
  // Home: a press command run once the screen runs, and how long after it the screen is
  // taken (0: once everything has settled).
  std::string command;
  double commandSeconds = 0;
  // Fields and Companions: the file, a name the search paths find ("fields-sample.json"), and
  // its state.
  std::string file;
  FieldState fieldState = FieldState::Idle;
  CompanionsState companionsState = CompanionsState::Idle;
  // Question: the chapter number (from 1) and the question's index in it (from 0). Results: the
  // chapter number.
  // List: the group (from 1) and the top-list entry whose sub-list shows (from 1, 0 for the top
  // list). Levels: the page (from 1).
  int chapter = 0, question = 0;
  Verdict verdict = Verdict::None;
  // Levels: both its chapters done. Section: a level opened.
  bool opened = false;
};

// The picture explanation of our companions sample, in the form a course gives one.
constexpr const char* kCompanionsPictureExplanation = R"(["imagetitle", "content/potager-explication.png"])";

// The companions file of our content.
const std::string& companionsSampleFile();

// The field files of our content, each shown idle, selected and judged.
const std::vector<std::string>& fieldSampleFiles();

// The splash and the home screen idle, with the history (tag 80), the about text (81) and the
// reset question (82) opened, the reset dialog opening ("reset-dialog-opening", 0.2 s after
// "GoResetQuestions") and open ("reset-dialog"), the content updater's bar half way through a
// download ("home-update"), then the results screens (the chapter results of chapter 1 and
// of the weight chapter 177, "chapter-results-1" and "chapter-results-177", the section
// overview "results" and the fixed page "fixed-results"), then each field sample idle,
// selected and judged ("fields-sample", "fields-sample-selected", "fields-sample-judged", then
// the same for "fields-puzzle"), then the companions sample in each of its states
// ("companions", "companions-zoomed", "companions-text", "companions-picture",
// "companions-girl"), then the desktop host's showcases ("showcase-widgets",
// "showcase-alert"), then the sign-up form of each kind ("signup-1" to "signup-5"), kind 1 with
// its address picker open ("signup-1-address") and each picker alone ("picker-dept",
// "picker-level", "picker-optin", "picker-address"), then the share page ("share", as
// "ShareApp" opens it over the home screen), then the information pages: "info", the same for
// a registered user ("info-registered"), its parents page ("info-parents", pressed on "info";
// the menus' parents page is "parents") and "glossary". The course's questions are not among
// them: see Session::screens().
const std::vector<Screen>& bootableScreens();

// The web view the platform shows now, in window pixels from the top left; false when none.
bool shownWebView(const engine::RecordingPlatformBridge& bridge, engine::Rect& box);
// The web view's place as a device would show it over the frame: a pale panel with a border
// and the address; null when no web view shows.
engine::RefPtr<engine::Node> webViewPlace(const engine::RecordingPlatformBridge& bridge, engine::Size window);
// The screens "question-N-Q", "question-N-Q-good" and "question-N-Q-bad" (judged right and
// wrong) for every question dictionary of `course`, chapter by chapter in number order
// ("chapter1", "chapter2", ...), each in its order.
std::vector<Screen> questionScreens(const engine::PlistDictionary* course);
// The menus of `course`, each over the home screen as the learner reaches it: "list-G" for
// every group G of "index" (in number order) and "list-G-E" for every sub-list of its top
// list (entry E, from 1); the levels page of each page "levels-P" (P from 1 to 4) and the same
// with both its chapters done "levels-P-done"; the section page "section" and with a level
// opened "section-open"; the parents page "parents"; the island map "islands".
std::vector<Screen> menuScreens(const engine::PlistDictionary* course);
// A scene of the scene file laid out alone: every element of its "Positions" and "Sizes" (but
// "*"), as a picture when its name ends in .png or .jpg, else as a label showing its localised
// text (the element name where there is none).
Screen sceneFileScreen(const std::string& sceneName);

// The presets named (all of host::devicePresets() when `names` is empty), in the order given;
// false with the reason for a name that is not a preset.
bool selectPresets(const std::vector<std::string>& names, std::vector<host::DevicePreset>& out,
                   std::string& error);

// Whether the application takes `preset` for a tablet (and so reads the tablet course). Sets the
// device profile as a launch does.
bool readsTabletCourse(const host::DevicePreset& preset);

// Turns `text` into a file-name part: letters, digits, "-", "_", "." and "#" stay, the rest
// becomes "_".
std::string fileNamePart(const std::string& text);

class Session {
 public:
  // The wall clock of every launch (a Tuesday, 14 November 2023, 22:13:20 UTC).
  static constexpr double kNow = 1700000000;

  // Content from `contentRoot`, user data in a temporary directory of its own (removed by the
  // destructor), the clock at kNow, recording sound and platform bridges. Engine log lines are
  // dropped unless `verbose` (then they go to standard error).
  Session(const std::string& contentRoot, bool verbose);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False (with the reason) when the temporary directory could not be made.
  bool ok() const { return !writable_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& writableDir() const { return writable_; }
  const std::string& contentRoot() const { return contentRoot_; }
  // The session's wall clock and sound engine, for whoever drives its screens further.
  engine::ManualClock& clock() { return clock_; }
  // The recording bridge every launch of the session answers through.
  const engine::RecordingPlatformBridge& bridge() const { return bridge_; }
  engine::RecordingSoundEngine& sound() { return sound_; }

  // A fresh launch on `preset` with the device set to `locale`: an empty director, stored
  // settings, scene store and strings table, and a history of three contractions in the
  // writable directory; the device profile, search order and scene store as the launch makes
  // them. Pictures and fonts stay cached while the preset stays the same.
  void launch(const host::DevicePreset& preset, const std::string& locale);
  // Builds `screen`, runs it, touches its tag and lets the animations settle. False with the
  // reason when it cannot be shown.
  bool show(const Screen& screen, std::string& error);
  // Advances the clock and the director by `seconds` in frames of 1/60 s.
  void advance(double seconds);
  // What the tools boot at `preset` (launched for it): bootableScreens() with the screens of
  // the questions of the course that preset reads after the home screens.
  std::vector<Screen> screens(const host::DevicePreset& preset, const std::string& locale);

  // Every node of the running scene, then of the notification node, depth-first in child
  // order, hidden ones included.
  static void forEachNode(const std::function<void(engine::Node*)>& visit);
  // Every node of the scene at the bottom of the director's stack when another runs over it
  // (the home screen a field sample is opened over), in the same order.
  static void forEachCoveredNode(const std::function<void(engine::Node*)>& visit);
  // The nearest node from `node` up that is bound to a scene and element, or null.
  static engine::Node* laidOutAncestor(engine::Node* node);
  // Whether `node` and all its ancestors are visible.
  static bool isShown(const engine::Node* node);
  // The first question in the running scene, or null.
  static Question* runningQuestion();
  // The field test layer of the running scene, or null.
  static FieldTestScene* runningFieldTestScene();
  // The companions test layer of the running scene, or null.
  static CompanionsTestScene* runningCompanionsTestScene();

 private:
  bool showHome(const Screen& screen, std::string& error);
  bool showSceneFile(const Screen& screen, std::string& error);
  bool showCourse(const Screen& screen, std::string& error);
  bool showMenu(const Screen& screen, std::string& error);
  bool showQuestion(const Screen& screen, std::string& error);
  bool showFields(const Screen& screen, std::string& error);
  bool showCompanions(const Screen& screen, std::string& error);
  bool showShowcase(const Screen& screen, std::string& error);
  bool showSignup(const Screen& screen, std::string& error);
  bool showInfo(const Screen& screen, std::string& error);
  // Runs the home screen a second, as the host does before it opens a test scene over it.
  void runHome();

  std::string contentRoot_;
  std::string writable_;
  std::string error_;
  std::string lastPreset_;
  engine::ManualClock clock_{kNow};
  engine::RecordingSoundEngine sound_;
  engine::RecordingPlatformBridge bridge_;
};

}  // namespace tools
