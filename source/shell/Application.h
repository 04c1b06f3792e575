#pragma once
// The application: the device profile, the launch, the resource search order, the sound and
// locale helpers and the way into the home scene. Application-wide state is class-level and
// fixed at launch; resetState() puts it back to its values before launch (tests).

#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/platform/ApplicationBase.h"

class CollegeMenu;
class KivoMenuButton;
namespace engine {
class Node;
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
  static int kivoAppTotalToWin;
  static int kivoAppScorePerItem;
  // The spoken sound being played ("content/" + name), if any.
  static std::optional<std::string> currentMp3;

  static void resetState();
  // The one application of the process, or null before the first renderer initialisation.
  static Application* instance();

  Application();
  ~Application() override;

  // --- lifecycle ------------------------------------------------------------------------------
  bool applicationDidFinishLaunching(const char* notificationPayload) override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  // A notification that arrives while the application runs.
  virtual void receivedNotification(const std::string& text);

  // The device profile for a frame size and density, as the launch computes it.
  static void classifyDevice(engine::Size frame, int dpi);
  // The six resource folders, first match wins, the writable directory last.
  static void applySearchPaths();
  static void setAppRuns();
  // Ends the splash: loads the course database and shows the home scene.
  static void runApplication();
  static void initiateDatabase();

  // --- navigation and commands -----------------------------------------------------------------
  // The menu overlay the home screen made the director's notification node, or null.
  static CollegeMenu* getMenu();
  // A button without a delegate was pressed: runs the command the selector file names for the
  // pair. `touch` may be null; `node` is the pressed widget.
  static void buttonPressed(const std::string& sceneName, const std::string& elementName, engine::Touch* touch,
                            engine::Node* node);

  // --- sound helpers --------------------------------------------------------------------------
  static void playClick();
  static void playMove();
  static void playSound(const std::string& name);
  static void stopSound();
  static void clearSound();
  static void operationToogleSound(KivoMenuButton* button, bool toggle);
  // The sound button's icon as UTF-8: U+F028 when sound is on, U+205F when off.
  static std::string soundIconText(bool on);
};
