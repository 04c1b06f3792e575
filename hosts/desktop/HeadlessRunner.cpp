/*
 * Runs a script of commands against the engine without a user, one line at a time. run parses each
 * line and hands it to execute, which feeds touches, frames or hook calls to the Director and
 * reports failure through an error text. Time is the manual clock's: it moves only when a command
 * sets it or steps frames, while touches and opened scenes are drawn with no time passing. Script
 * coordinates are window pixels from the top-left corner; touch turns them into the engine's y-up
 * space.
 */
#include "hosts/desktop/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <thread>

#include "engine/base/BackgroundWork.h"
#include "engine/base/JsonWriter.h"
#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "hosts/desktop/LaunchActions.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolKey.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/Question.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"

namespace host {

using engine::Director;
using engine::Node;
using engine::TouchPhase;

HeadlessRunner::HeadlessRunner(engine::ManualClock& clock, Hooks hooks, std::ostream& out,
                               std::ostream& err)
    : clock_(clock), hooks_(std::move(hooks)), out_(out), err_(err) {}

// Returns 2 at the first line that does not parse or fails, with its number on err_, and 0 when
// the script runs out, quits or ends the Director. Numbers count from 1 and include lines that do
// nothing, so they match the script. quit_ is tested before reading, so nothing after a quit is
// consumed.
int HeadlessRunner::run(std::istream& in) {
  std::string line;
  for (int number = 1; !quit_ && std::getline(in, line); ++number) {
    ScriptCommand command;
    std::string error;
    if (!parseScriptLine(line, command, error) || !execute(command, error)) {
      err_ << "line " << number << ": " << error << std::endl;
      return 2;
    }
    if (Director::instance().isEnded()) break;
  }
  out_.flush();
  return 0;
}

void HeadlessRunner::touch(int phase, float x, float y) {
  // A shown web view takes the touch, as on a device; no frame is drawn for it either.
  if (!gate_.pass(TouchPhase(phase), x, y)) return;
  // With a window 600 high, a touch at y = 100 is dispatched at 500.
  Director& d = Director::instance();
  // Window pixels from the top-left corner to the engine's y-up space.
  d.dispatchTouch(TouchPhase(phase), {x, d.getWinSize().height - y});
  d.drawScene();  // a scene change the touch asked for takes effect, no time passes
}

namespace {
// Depth-first, a node before its children, first match wins. An invisible node hides its whole
// subtree, so a script cannot tap what a user would not see. A null root is fine and finds
// nothing.
Node* search(Node* node, const std::string& scene, const std::string& element) {
  if (!node || !node->isVisible()) return nullptr;
  if (node->layoutSceneName() == scene && node->layoutElementName() == element) return node;
  for (Node* child : node->getChildren())
    if (Node* found = search(child, scene, element)) return found;
  return nullptr;
}

Node* searchField(Node* node, int tag) {
  if (!node || !node->isVisible()) return nullptr;
  // The tag alone is not enough: other nodes, such as the picture inside a field, carry tags too.
  if (node->getTag() == tag && dynamic_cast<PreschoolField*>(node)) return node;
  for (Node* child : node->getChildren())
    if (Node* found = searchField(child, tag)) return found;
  return nullptr;
}

Question* searchQuestion(Node* node) {
  if (!node || !node->isVisible()) return nullptr;
  if (auto* question = dynamic_cast<Question*>(node)) return question;
  for (Node* child : node->getChildren())
    if (Question* found = searchQuestion(child)) return found;
  return nullptr;
}

// The UTF-8 characters of `text`, each as its bytes (a stray byte stands alone).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: C4 >> 5 is 6, so "ą" (C4 85) takes two bytes. A
    // continuation byte in lead position gets 1.
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // Starting at 1 makes every pass consume a byte, so malformed text cannot stall the loop. A
    // cut-off sequence comes out as the shorter piece that is there.
    std::size_t k = 1;
    while (k < n && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
    out.push_back(text.substr(i, k));
    i += k;
  }
  return out;
}
}  // namespace

// Looks in the running scene only, while findField and findLaidOutNode go on to the notification
// node.
Question* HeadlessRunner::runningQuestion() { return searchQuestion(Director::instance().getRunningScene()); }

Node* HeadlessRunner::findField(int tag) {
  Director& d = Director::instance();
  if (Node* n = searchField(d.getRunningScene(), tag)) return n;
  return searchField(d.getNotificationNode(), tag);
}

// Gives the centre in script coordinates, y down, ready for touch. On failure x and y are left
// unset and error says why.
bool HeadlessRunner::fieldCentre(int tag, float& x, float& y, std::string& error) {
  Node* field = findField(tag);
  if (!field) {
    error = "no visible answer field with tag " + std::to_string(tag);
    return false;
  }
  Node* picture = field->getChildByTag(PreschoolField::kBackgroundTag);
  if (!picture) {
    error = "the field with tag " + std::to_string(tag) + " has no picture (child tag 1)";
    return false;
  }
  // The field's picture is measured, not the field node, so the touch lands on what is drawn.
  const engine::Rect box = picture->worldBoundingBox();
  x = box.midX();
  y = Director::instance().getWinSize().height - box.midY();
  return true;
}

// Text goes whole into an edit box if one accepts it; otherwise it is tapped out on the on-screen
// keyboard, key by key. A failure part-way leaves the characters before it typed.
bool HeadlessRunner::typeText(const std::string& text, std::string& error) {
  if (engine::EditBox::insertText(text)) {
    Director::instance().drawScene();  // a scene change the box's delegate asked for takes effect
    return true;
  }
  CollegeMenu* menu = Application::getMenu();
  PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr;
  if (!keyboard) {
    error = "type: no on-screen keyboard (the home screen makes it)";
    return false;
  }
  const float h = Director::instance().getWinSize().height;
  for (const std::string& c : characters(text)) {
    // Asked again before each character, since the previous tap may have closed the keyboard.
    if (!keyboard->isKeyboardVisible()) {
      error = "type: the keyboard is not shown, at '" + c + "'";
      return false;
    }
    // The keys the keyboard itself looks at: from the first tag up to the first one missing.
    PreschoolKey* key = nullptr;
    // The search is repeated for each character, so it does not rely on the active keys staying
    // the same after a tap.
    for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag && !key; ++tag) {
      PreschoolKey* k = keyboard->activeKey(tag);
      if (!k) break;
      if (k->getName() == c) key = k;
    }
    // A key's position is relative to its parent; without one it has no place on the screen to
    // tap.
    if (!key || !key->getParent()) {
      error = "type: no key '" + c + "' on the keyboard";
      return false;
    }
    const engine::Vec2 at = key->getParent()->convertToWorldSpace(key->getPosition());
    // at.y is y-up and touch flips what it is given, so the value is flipped here first: in a
    // window 600 high, 50 becomes 550 and arrives as 50 again.
    touch(int(TouchPhase::Began), at.x, h - at.y);
    touch(int(TouchPhase::Ended), at.x, h - at.y);
  }
  return true;
}

void HeadlessRunner::stepFrame() {
  // The clock moves before the loop runs, so code that reads it during this frame sees the frame's
  // own time.
  clock_.set(clock_.exact() + kFrame);
  Director::instance().mainLoop(float(kFrame));
  if (hooks_.afterFrame) hooks_.afterFrame();
}

// Blocks until neither HTTP requests nor background jobs are left, or the Director has ended. The
// limit is real time, because answers come from real threads, while the manual clock gains one
// frame per stepFrame. Idleness is tested before the deadline, so a wait of 0 succeeds when there
// is nothing to wait for.
bool HeadlessRunner::waitForAnswers(double seconds, std::string& error) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  Director& d = Director::instance();
  for (;;) {
    // Fetched on each pass, so a client first made by a call-back in one of these frames is
    // noticed.
    engine::HttpClient* http = engine::HttpClient::existing();
    const bool httpBusy = http && http->busy();
    const bool working = engine::BackgroundWork::pending() > 0;
    if ((!httpBusy && !working) || d.isEnded()) return true;
    // Also with answers ready: call-backs that keep sending must not hold the script forever.
    if (steady_clock::now() >= deadline) {
      char text[64];
      std::snprintf(text, sizeof text, "wait: still busy after %g s", seconds);
      error = text;
      return false;
    }
    // Ready answers need a frame to reach their call-backs.
    if (http && http->ready()) {
      stepFrame();
    } else if (!working) {
      // http cannot be null here: with no background job pending, only a busy client gets past the
      // test above. No frame runs meanwhile, so a slow network does not move the scene's time.
      http->waitUntilReady(deadline);
    } else {
      // A worker hands its result over in a frame: frames at about their real pace meanwhile.
      if (http) {
        // The smaller of the two times keeps this short sleep from running past the deadline.
        http->waitUntilReady(std::min(deadline, steady_clock::now() + std::chrono::milliseconds(16)));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
      stepFrame();
    }
  }
}

Node* HeadlessRunner::findLaidOutNode(const std::string& scene, const std::string& element) {
  Director& d = Director::instance();
  if (Node* n = search(d.getRunningScene(), scene, element)) return n;
  return search(d.getNotificationNode(), scene, element);
}

// Writes the scene tree, the notification tree and the platform requests as one JSON object. The
// outer keys are written whatever the state, with null, 0 or an empty array for what is absent, so
// a reader can rely on them.
std::string HeadlessRunner::dumpJson() {
  Director& d = Director::instance();
  const float h = d.getWinSize().height;
  engine::JsonWriter w;
  w.beginObject().key("scene");
  if (d.getRunningScene()) {
    d.getRunningScene()->describeTree(w, h);
  } else {
    w.null();
  }
  w.key("notification");
  if (d.getNotificationNode()) {
    d.getNotificationNode()->describeTree(w, h);
  } else {
    w.null();
  }
  // What the platform was asked for so far.
  w.key("platform").beginObject();
  // May be null when the shared bridge is not the desktop one, hence the test before each use.
  const engine::DesktopPlatformBridge* desktop = desktopBridge();
  w.key("webView");
  if (desktop && desktop->webView()) {
    const engine::DesktopWebView& v = *desktop->webView();
    w.beginObject().key("box").beginArray().value(double(v.x)).value(double(v.y)).value(double(v.width))
        .value(double(v.height)).endArray().key("address").value(v.address).endObject();
  } else {
    w.null();
  }
  w.key("opened").beginArray();
  if (desktop)
    for (const std::string& address : desktop->opened()) w.value(address);
  w.endArray().key("vibrations").value(desktop ? desktop->vibrations() : 0);
  w.key("messages").beginArray();
  if (desktop)
    for (const auto& [title, text] : desktop->messages()) w.beginArray().value(title).value(text).endArray();
  w.endArray().key("social").beginArray();
  if (desktop) {
    for (const engine::SocialCall& call : desktop->socialCalls()) {
      w.beginObject().key("op").value(call.op);
      // Optional members get a key only when the call carried them, so an empty recipient list
      // shows as [] and a call without one shows no key.
      if (call.interactive) w.key("interactive").value(*call.interactive);
      for (const auto& [name, text] : call.texts) w.key(name).value(text);
      if (call.recipients) {
        w.key("recipients").beginArray();
        for (const std::string& r : *call.recipients) w.value(r);
        w.endArray();
      }
      w.endObject();
    }
  }
  w.endArray().endObject();
  w.endObject();
  return w.str();
}

// Carries out one parsed command. False means the script must stop, with the reason in error;
// commands without a result to check return true.
bool HeadlessRunner::execute(const ScriptCommand& c, std::string& error) {
  using K = ScriptCommand::Kind;
  Director& d = Director::instance();
  switch (c.kind) {
    case K::Nothing:
      return true;
    case K::TapAt:
      touch(int(TouchPhase::Began), c.x, c.y);
      touch(int(TouchPhase::Ended), c.x, c.y);
      return true;
    case K::TapElement: {
      Node* n = findLaidOutNode(c.scene, c.element);
      if (!n) {
        error = "no visible laid-out node for scene '" + c.scene + "' element '" + c.element + "'";
        return false;
      }
      // The box is a copy taken before the first touch, so both touches hit the same point even if
      // the first one moves or removes the node.
      engine::Rect box = n->worldBoundingBox();
      const float h = d.getWinSize().height;
      touch(int(TouchPhase::Began), box.midX(), h - box.midY());
      touch(int(TouchPhase::Ended), box.midX(), h - box.midY());
      return true;
    }
    // Down, Move and Up are separate commands, so a script can advance time while the finger is
    // held.
    case K::Down:
      touch(int(TouchPhase::Began), c.x, c.y);
      return true;
    case K::Move:
      touch(int(TouchPhase::Moved), c.x, c.y);
      return true;
    case K::Up:
      touch(int(TouchPhase::Ended), c.x, c.y);
      return true;
    case K::Advance: {
      // The clock is set from the frame count, not summed, so "advance 61" ends exactly 61 s on.
      const double start = clock_.exact();
      // Rounded to the nearest count, so a quotient that falls a hair short of a whole number
      // loses no frame.
      const long long frames = std::llround(c.value / kFrame);
      for (long long i = 1; i <= frames && !d.isEnded(); ++i) {
        clock_.set(start + double(i) * kFrame);
        d.mainLoop(float(kFrame));
        if (hooks_.afterFrame) hooks_.afterFrame();
      }
      // Adds the part that was not a whole frame. An advance shorter than half a frame runs no
      // frame at all but still moves the clock, and so does one cut short by the Director's end.
      clock_.set(start + c.value);
      return true;
    }
    case K::Now:
      // Jumps the clock without a frame, so the scene notices at its next one.
      clock_.set(c.value);
      return true;
    case K::Wait:
      return waitForAnswers(c.value, error);
    case K::Screenshot:
      // An unset hook must not be called, as an empty std::function throws; it reports the same
      // error as a failed write.
      if (!hooks_.screenshot || !hooks_.screenshot(c.file)) {
        error = "could not write the screenshot '" + c.file + "'";
        return false;
      }
      return true;
    case K::Dump:
      out_ << dumpJson() << '\n';
      return true;
    case K::Background:
      if (hooks_.background) hooks_.background();
      return true;
    case K::Foreground:
      if (hooks_.foreground) hooks_.foreground();
      return true;
    case K::Quit:
      quit_ = true;
      return true;
    case K::Notify:
      if (!hooks_.notify) {
        error = "notify: no application to notify";
        return false;
      }
      hooks_.notify(c.payload);
      d.drawScene();  // a scene the notification opened takes over, no time passes
      return true;
    case K::Open:
    case K::Command: {
      const bool open = c.kind == K::Open;
      // The two commands differ in the hook and its argument alone. The presence test comes first,
      // and a hook that returns false is expected to have filled error.
      if (open ? !hooks_.open : !hooks_.command) {
        error = std::string(open ? "open" : "command") + ": no application to run it";
        return false;
      }
      if (!(open ? hooks_.open(c.open, error) : hooks_.command(c.name, error))) return false;
      d.drawScene();  // what it opened takes over, no time passes
      return true;
    }
    case K::TapField: {
      float x, y;
      if (!fieldCentre(c.tag, x, y, error)) return false;
      touch(int(TouchPhase::Began), x, y);
      touch(int(TouchPhase::Ended), x, y);
      return true;
    }
    case K::DragField: {
      float x0, y0, x1, y1;
      // Both centres are measured before the finger goes down, since picking a field up may move
      // it.
      if (!fieldCentre(c.tag, x0, y0, error) || !fieldCentre(c.target, x1, y1, error)) return false;
      // The offset is in window pixels with y down, so a positive dy drops below the target's
      // centre.
      x1 += c.dx;
      y1 += c.dy;
      touch(int(TouchPhase::Began), x0, y0);
      // Counting from 1 makes the last f exactly 1, so the final Moved is already at the drop
      // point when Ended comes. From x 100 to 300, the step with f = 0.5 is at 200.
      for (int i = 1; i <= kDragSteps; ++i) {
        const float f = float(i) / float(kDragSteps);
        touch(int(TouchPhase::Moved), x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
      }
      touch(int(TouchPhase::Ended), x1, y1);
      return true;
    }
    case K::Type:
      return typeText(c.text, error);
    case K::Key: {
      // Every key name other than "return" deletes backward here; which names get this far is up
      // to the parser.
      const bool done = c.key == "return" ? engine::EditBox::pressReturn() : engine::EditBox::deleteBackward();
      if (!done) {
        error = "key " + c.key + ": no edit box has focus (tap one first)";
        return false;
      }
      d.drawScene();  // what the box's delegate opened or closed takes effect, no time passes
      return true;
    }
    case K::UpdateContent:
      if (!hooks_.updateContent) {
        error = "update-content: no application to run it";
        return false;
      }
      hooks_.updateContent();
      return true;
    case K::Paths: {
      engine::JsonWriter w;
      w.beginArray();
      // Written in the order the list holds them.
      for (const std::string& path : engine::FileUtils::instance().getSearchPaths()) w.value(path);
      w.endArray();
      out_ << w.str() << '\n';
      return true;
    }
    case K::Back:
      pressBackKey();
      d.drawScene();  // the scene below takes over, no time passes
      return true;
    case K::ShowAnswer: {
      Question* question = runningQuestion();
      if (!question) {
        error = "show-answer: no question is shown (open one, and advance past its scene change)";
        return false;
      }
      question->showCorrectAnswers();
      return true;
    }
  }
  // Each case above returns by itself, so only a kind without a case gets here, and it passes as
  // done.
  return true;
}

}  // namespace host
