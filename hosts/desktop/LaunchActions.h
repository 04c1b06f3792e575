#pragma once
// What the host does in the application's name: open a chapter or one question of it, a
// chapter's results, the fixed results page, or the field test scene or the companions test
// scene of a file; run a press command by name.
// The command line's --open and --command wait for the home scene to show (after the splash's
// fade) and then run once; the headless `open` and `command` run at once.

#include <string>
#include <vector>

#include "hosts/desktop/Script.h"

namespace host {

// A chapter: Application::loadScene("Questions", N - 1, P - 1), always true. A question:
// Application::loadScene("Questions", N - 1, Q), as the course flow opens a chapter there;
// false, naming the pair, when the course has no question dictionary at it. Fields and
// companions: pushes the test scene of the file; false with the reason when the file does not
// read. Question, fields and companions: false as well while the home scene is not yet at the
// bottom of the stack with no scene change under way (the home screen makes the menu overlay
// whose keyboard and slots the scenes use). Chapter results: pushes
// PreschoolCurrentResults::scene(N - 1, 0); false, naming it, when the course has no chapter N.
// Fixed results: pushes PreschoolResults::scene(). Both wait for the home screen as well.
bool openTarget(const OpenTarget& target, std::string& error);
// Application::runCommand(name) for a known command; false with the reason otherwise.
bool runNamedCommand(const std::string& name, std::string& error);
// True when `name` is one of the application's press commands.
bool isNamedCommand(const std::string& name);
// The device's back key (headless `back`, the window's Escape): KivoDirector::popScene() when a
// scene remains below the top, else nothing. Ignored while a scene change is under way, as
// touches are: a pop then would leave the incoming scene entered on no stack. True when it
// popped.
bool pressBackKey();

class LaunchActions {
 public:
  // `updateContent`: Application::getAppDatabase() last (--update-content).
  LaunchActions(bool hasOpen, OpenTarget open, std::vector<std::string> commands, bool updateContent = false);
  // Runs everything once the home scene is the running scene (no transition on the way);
  // false (with the reason) when one of them fails. Later calls do nothing.
  bool poll(std::string& error);
  bool done() const { return done_; }

 private:
  bool hasOpen_;
  OpenTarget open_;
  std::vector<std::string> commands_;
  bool updateContent_;
  bool done_ = false;
};

}  // namespace host
