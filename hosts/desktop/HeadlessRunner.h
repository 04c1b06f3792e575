#pragma once
// Runs headless commands against the director: taps, frames, the wall clock, dumps, and the
// answer fields and on-screen keyboard of a question or of the field test scene, the right
// answer of a question, and the keys of the focused edit box.

#include <functional>
#include <iosfwd>
#include <string>

#include "engine/base/Clock.h"
#include "hosts/desktop/Script.h"
#include "hosts/desktop/WebViewPlace.h"

class Question;
namespace engine {
class Node;
}

namespace host {

class HeadlessRunner {
 public:
  struct Hooks {
    std::function<bool(const std::string& file)> screenshot;  // false: it failed
    std::function<void()> background;
    std::function<void()> foreground;
    // Hands a notification payload to the running application.
    std::function<void(const std::string& payload)> notify;
    // Opens what `open` names; false with the reason when it cannot.
    std::function<bool(const OpenTarget& target, std::string& error)> open;
    // Runs a press command by name; false with the reason when it is none.
    std::function<bool(const std::string& name, std::string& error)> command;
    // Starts the content updater (`update-content`).
    std::function<void()> updateContent;
    // After every frame `advance` runs (the host's launch actions wait for the home scene).
    std::function<void()> afterFrame;
  };

  HeadlessRunner(engine::ManualClock& clock, Hooks hooks, std::ostream& out, std::ostream& err);

  // Runs every line until "quit", the end or the director's end. Returns the exit status:
  // 0, or 2 after printing "line N: reason" for a line that cannot be carried out.
  int run(std::istream& in);
  // One command; false with the reason when it cannot be carried out.
  bool execute(const ScriptCommand& command, std::string& error);
  bool quitRequested() const { return quit_; }

  // The running scene, the notification node and what the platform was asked for ("platform":
  // the desktop bridge's web view, opened addresses, vibrations, message boxes and social
  // calls, all since the start) as one JSON document.
  static std::string dumpJson();
  // The first visible node bound to (scene, element), searched depth-first in child order
  // through the running scene, then the notification node; null when none.
  static engine::Node* findLaidOutNode(const std::string& scene, const std::string& element);
  // The first visible question of the running scene, searched the same way; null when none.
  static Question* runningQuestion();
  // The first visible answer field with `tag`, searched the same way; null when none.
  static engine::Node* findField(int tag);
  // The window point (top-left origin) at the centre of the field's picture (its child tag 1);
  // false with the reason when there is no such field or picture.
  static bool fieldCentre(int tag, float& x, float& y, std::string& error);
  // The number of moves drag-field makes between press and release.
  static constexpr int kDragSteps = 8;

  static constexpr double kFrame = 1.0 / 60;

 private:
  void touch(int phase, float x, float y);
  bool typeText(const std::string& text, std::string& error);
  // Waits up to `seconds` of real time for the HTTP client to be idle, stepping one frame
  // whenever answers are ready so that their call-backs run at frame time.
  bool waitForAnswers(double seconds, std::string& error);
  void stepFrame();

  engine::ManualClock& clock_;
  Hooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  bool quit_ = false;
  WebViewTouchGate gate_;
};

}  // namespace host
