#pragma once
// The application: the device profile, the launch, the resource search order, the sound and
// locale helpers and the way into the home scene. Application-wide state is class-level and
// fixed at launch; resetState() puts it back to its values before launch (tests).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/platform/ApplicationBase.h"

class CollegeMenu;
class KivoSoundSwitchDelegate;
namespace engine {
class Node;
class Scene;
class Touch;
}  // namespace engine

class Application : public engine::ApplicationBase {
 public:
  // --- device profile (set once at launch) ----------------------------------------------------
  static int kivoEngineIsTablet;              // 1 tablet, 0 phone
  static int kivoEngineSize;                  // 0 "tablet-small", 1 "phone-medium", 0 "phone-small"
  static std::string kivoEngineDimensionDir;  // the size class's resource folder
  static bool isWideScreen;                   // frame height / width below 0.6
  static engine::Size designSize;             // 2048 x 1536 after launch
  static engine::Size designPositioningSize;  // 2048 x 1536 tablets, 960 x 640 phones
  static float scaleRatio;                    // design canvas to frame, uniform
  static std::string kivoPlatform;            // "android"
  static bool isRanByNotification;
  static std::optional<std::string> notificationPayload;
  // The spoken sound being played ("content/" + name), if any.
  static std::optional<std::string> currentMp3;

  static void resetState();
  // The course state alone back to its values before launch.
  static void resetCourseState();
  // The one application of the process, or null before the first renderer initialisation.
  static Application* instance();

  Application();
  ~Application() override;

  // --- lifecycle ------------------------------------------------------------------------------
  bool applicationDidFinishLaunching(const char* notificationPayload) override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  // A notification that arrives while the application runs: sets isRanByNotification, stores
  // the payload (null clears it) and redirects as at launch. Returns 0.
  virtual int receivedNotification(const char* payload);

  // The device profile for a frame size and density, as the launch computes it.
  static void classifyDevice(engine::Size frame, int dpi);
  // The six resource folders, first match wins, the writable directory last.
  static void applySearchPaths();
  static void setAppRuns();
  // Ends the splash: loads the course database and shows the home scene.
  static void runApplication();

  // --- the workbook course (source/course/ApplicationCourse.cpp) -------------------------------
  // The course database of the device class; null before it is loaded.
  static engine::RefPtr<engine::PlistDictionary> db;
  static int currentChapter;   // 0-based
  static int currentQuestion;  // 0-based; may stand at -1 or past the last question
  // The open chapter's questions, kept while the learner moves through it; null before.
  static engine::RefPtr<engine::PlistArray> questions;
  static int curentRelativeChapter;  // currentChapter % 4, the sign of the dividend
  static int kivoAppScorePerItem;    // "answerstowin", 5 when missing
  static int kivoAppTotalToWin;      // "totaltowin", 15 when missing

  // Loads the course database: the writable directory's "db-<device>.plist" if there is one,
  // else the one the search paths find (see CourseDatabase.h).
  static void initiateDatabase();
  // Loads it again; a chapter being played takes its new question list, and the scene files
  // and cached resources are reloaded.
  static void reloadDatabase();
  static int numberOfAnimations(bool correct);
  // Entry `index` of "ani-correct" / "ani-bad", or null when it is not there or not an array.
  static engine::PlistArray* animationAtIndex(bool correct, int index);
  // The scene file's "sounds-correct" / "sounds-bad" lists.
  static int numberOfSounds(bool correct);
  // Entry `index`, or "" when it is not there, not a text or names a file outside the content
  // folders (absolute, or with a ".." component; one log line).
  static std::string soundAtIndex(bool correct, int index);
  // Shows the scene for currentQuestion once the caller has moved it (see NextScene.h).
  static void startQuestion(bool fresh, bool backwards, bool animated);
  // Opens chapter index `chapter` at question index `question` (0 when not given).
  static void loadScene(const std::string& name, int chapter, int question);
  static void loadScene(const std::string& name, int chapter);
  // What a question shows and records of chapter `n` (from 1) without reaching into the
  // course: its section in the score store, the store's clock, and the time spent since
  // `start` added to the chapter's times.
  static int courseSection(int n);
  static int64_t startCourseTimer(int n);
  static void stopCourseTimer(int n, int64_t start);
  // What a judged question records of chapter `n`: question `q`'s score in the score store,
  // and the stored-settings keys of the chapter's progress ("chapter-score%d",
  // "question-%d:%d").
  static void recordQuestionScore(int n, int q, int value);
  static std::string chapterScoreKey(int n);
  static std::string questionKey(int n, int q);
  // "chapter" (the chapter last opened) and "chapter%d-current" (its question shown last).
  static std::string chapterKey();
  static std::string chapterCurrentKey(int n);

  // --- services --------------------------------------------------------------------------------
  // Appends a received block of `count` items of `size` bytes to `text` and answers the block's
  // whole length as handled, the shape of a libcurl write call-back; with no text, or a length
  // that overflows, it takes nothing and answers 0 (which stops such a transfer).
  static std::size_t writer(const char* data, std::size_t size, std::size_t count, std::string* text);
  // Starts the content package updater on the menu overlay (tag 777, z 800), replacing the one
  // there; without the overlay nothing happens (source/content/ApplicationContent.cpp).
  static void getAppDatabase();
  // Page sync: makes an AppWake.
  static void runSync();
  static void ping();

  // --- navigation and commands -----------------------------------------------------------------
  // The menu overlay the home screen made the director's notification node, or null.
  static CollegeMenu* getMenu();
  // A button without a delegate was pressed: runs the command the selector file names for the
  // pair. `touch` may be null; `node` is the pressed widget.
  static void buttonPressed(const std::string& sceneName, const std::string& elementName, engine::Touch* touch,
                            engine::Node* node);
  // Runs the press command `name` as a bound button would, for `node` (may be null); false,
  // and nothing happens, for a name that is no command.
  static bool runCommand(const std::string& name, engine::Node* node);
  // Every press command name, in the dispatcher's order.
  static const std::vector<std::string>& commandNames();

  // How a navigation operation brings its scene in.
  enum class NavigationTransition { None, PageTurnForward, MoveInFromRight };
  // Pushes `scene` on the director's stack, through the transition (0.4 s); null changes nothing.
  static void pushNavigationScene(engine::Scene* scene, NavigationTransition transition);

  // Pops down to the bottom scene (the home scene) and returns it; with one scene on the stack
  // nothing changes (not even the sound) and that scene is returned. Null on an empty stack.
  static engine::Scene* operationGoHome();
  // Pops the current scene, unless it is the last one.
  static void operationGoPrev();
  // Back to the question before the current one.
  static void operationGoBack();
  // Goes home and opens the reset dialog over the bottom scene, which it returns (null when the
  // stack is empty).
  static engine::Scene* resetQuestions();
  // Refreshes the home screen when it is the running scene's main layer (tag 100); else nothing.
  static void refreshHome();
  // Closes the explanation panel the menu overlay holds (a question screen puts it there); with
  // none, one log line.
  static void operationGoCloseExplanation();
  // Each pushes one page (the scene and transition are noted beside each in
  // ApplicationNavigation.cpp); a page not built yet writes one line and changes nothing.
  static void operationGoToEssentials();
  static void operationGoToParents();
  static void operationGoToResults();
  static void operationGoToGlossary();
  static void operationGoToInfo();
  // The sign-up form (KivoForms::scene of kind 2 with value 1, no callbacks).
  static void operationGoToSignUp();
  static void operationGoToInfoExpressions();
  static void operationGoToInfoVerbes();
  static void operationGoToAgenda();
  static void operationGoToIntro();
  static void operationGoToCatalog();
  static void operationGoToIslands();
  static void operationGoLevels();
  static void operationShareApp();
  // A notification's "link", as JSON text. Nothing opens links in this application.
  static void operationGoLink(const std::string& link);

  // Payloads longer than this are not parsed (a platform's notification carries a few KB).
  static constexpr std::size_t kMaxNotificationPayloadBytes = 64 * 1024;
  // When started or woken by a notification with a payload: parses it as one JSON object and
  // opens the page its string member "element" names. Anything else is ignored; the flag and
  // the payload stay set.
  static void loadNotificationRedirection();

  // --- sound helpers --------------------------------------------------------------------------
  static void playClick();
  static void playMove();
  static void playSound(const std::string& name);
  static void stopSound();
  static void clearSound();
  // The "ToogleSound" command: flips the stored switch when `toggle`, sets the volumes and tells
  // `shown` (the pressed button; may be null) the new state.
  static void operationToogleSound(KivoSoundSwitchDelegate* shown, bool toggle);
  // The stored switch ("soundOn", on when absent).
  static bool isSoundOn();
  // The sound button's icon as UTF-8: U+F028 when sound is on, U+205F when off.
  static std::string soundIconText(bool on);
};
