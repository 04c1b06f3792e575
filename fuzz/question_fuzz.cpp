// A question of the course over arbitrary bytes. The first byte picks one of the seventeen kinds;
// the rest is split at 0x1F bytes into "title", "math", "questions", "answer" and "image", and
// what follows the fifth separator is a script of taps, drags and key presses. The question is
// built as the course shows it, on the shipped scene file and pictures, in a running scene with
// the menu overlay (its keyboard set up for the typing kinds, its clue and explanation slots
// filled); the script is replayed through its fields, the keyboard and anywhere on screen; then
// the answer is judged and the right answer shown; then the question leaves, and the keyboard it
// was the delegate of is used again.
//
// Traps when: a node of the scene or the overlay gets a position or scale that is not finite; a
// drawn vertex is not finite; the dump is not JSON; a picture is looked up outside the content
// folders. The sanitizers catch a call that reaches the question after it has gone.

#include <cjson/cJSON.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzScene.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolKey.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionData.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButtonDelegate.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

using fuzzscene::check;

constexpr char kSeparator = '\x1f';
constexpr int kKinds = 17;
// Each action is a frame or more: a longer script tells nothing new.
constexpr int kMaxActions = 48;
constexpr int kDragSteps = 4;
constexpr float kActionSeconds = 0.2f;

// The arrows' presses go nowhere: the next arrow's navigation would leave the scene.
class Buttons : public KivoButtonDelegate {
 public:
  void touchFinished(const std::string&, Touch*, Event*) override {}
};

struct World {
  fuzzscene::App* app = nullptr;
  RefPtr<PreschoolSound> sound;
  Buttons buttons;
};

World& world() {
  static World* w = [] {
    fuzzscene::makeScratch("lumaret-question-fuzz");
    fuzzscene::copyContent(LUMARET_CONTENT_DIR);
    auto* made = new World();
    made->app = fuzzscene::startApp();
    fuzzscene::App& a = *made->app;
    made->sound = PreschoolSound::create();
    // The overlay's slots as a question screen fills them.
    KivoMenuButton* clue = KivoMenuButton::create(a.scene.get(), "question:menubutton", "clueicon");
    KivoMenuButton* explanation = KivoMenuButton::create(a.scene.get(), "question:menubutton", "explanationicon");
    FoliaExplanation* panel = FoliaExplanation::create(a.scene.get(), "explanation", "panel");
    check(clue && explanation && panel);
    for (Node* n : {static_cast<Node*>(clue), static_cast<Node*>(explanation), static_cast<Node*>(panel)})
      a.scene->addChild(n, 50);
    a.menu->setClueButton(clue);
    a.menu->setExplanationButton(explanation);
    a.menu->setExplanationPanel(panel);
    check(a.menu->getKeyboard() != nullptr);
    AutoreleasePool::current().drain();
    return made;
  }();
  return *w;
}

void frames(int count, float seconds) {
  fuzzscene::App& a = *world().app;
  for (int i = 0; i < count; ++i) {
    a.clock.advance(seconds);
    Director::instance().mainLoop(seconds);
  }
}

void walk(Node* node, const std::function<void(Node*)>& visit) {
  if (!node) return;
  visit(node);
  const std::vector<Node*> children = node->getChildren();
  for (Node* child : children) walk(child, visit);
}

void forEachShownNode(const std::function<void(Node*)>& visit) {
  walk(Director::instance().getRunningScene(), visit);
  walk(Director::instance().getNotificationNode(), visit);
}

void checkGeometry() {
  forEachShownNode([](Node* n) {
    const Vec2 p = n->getPosition();
    check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(n->getScaleX()) && std::isfinite(n->getScaleY()));
  });
}

void checkDrawing() {
  RecordingRenderer recording;
  recording.beginFrame(Director::instance().getWinSize());
  const AffineTransform identity;
  Director::instance().getRunningScene()->visit(recording, identity);
  Director::instance().getNotificationNode()->visit(recording, identity);
  recording.endFrame();
  for (const RecordingRenderer::DrawCall& call : recording.calls())
    for (const Vertex& v : call.vertices)
      check(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.u) && std::isfinite(v.v));
}

void checkDump() {
  Director& director = Director::instance();
  const float h = director.getWinSize().height;
  JsonWriter out;
  out.beginObject().key("scene");
  director.getRunningScene()->describeTree(out, h);
  out.key("overlay");
  director.getNotificationNode()->describeTree(out, h);
  out.endObject();
  cJSON* parsed = cJSON_Parse(out.str().c_str());
  check(parsed != nullptr);
  cJSON_Delete(parsed);
}

// The input's bytes, one at a time; 0 once they run out.
class Script {
 public:
  explicit Script(std::string_view bytes) : bytes_(bytes) {}
  bool more() const { return at_ < bytes_.size(); }
  uint8_t next() { return at_ < bytes_.size() ? uint8_t(bytes_[at_++]) : 0; }
  float signedStep() { return float(int8_t(next())); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::vector<PreschoolField*> fieldsOf(Question* question) {
  std::vector<PreschoolField*> out;
  walk(question, [&](Node* n) {
    if (auto* f = dynamic_cast<PreschoolField*>(n)) out.push_back(f);
  });
  return out;
}

Vec2 centre(Node* node) {
  Node* picture = node->getChildByTag(PreschoolField::kBackgroundTag);
  const Rect box = (picture ? picture : node)->worldBoundingBox();
  return Vec2(box.midX(), box.midY());
}

void tap(Vec2 at) {
  Director& director = Director::instance();
  director.dispatchTouch(TouchPhase::Began, at);
  director.dispatchTouch(TouchPhase::Ended, at);
}

void drag(Vec2 from, Vec2 to) {
  Director& director = Director::instance();
  director.dispatchTouch(TouchPhase::Began, from);
  for (int i = 1; i <= kDragSteps; ++i) {
    const float f = float(i) / kDragSteps;
    director.dispatchTouch(TouchPhase::Moved, from + (to - from) * f);
  }
  director.dispatchTouch(TouchPhase::Ended, to);
}

// The keys the keyboard shows, as it looks them up.
std::vector<PreschoolKey*> keysOf(const PreschoolKeyboard& keyboard) {
  std::vector<PreschoolKey*> out;
  for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag; ++tag) {
    PreschoolKey* key = keyboard.activeKey(tag);
    if (!key) break;
    if (key->getParent()) out.push_back(key);
  }
  return out;
}

void replay(Question* question, Script& script) {
  PreschoolKeyboard* keyboard = world().app->menu->getKeyboard();
  const Size win = Director::instance().getWinSize();
  for (int i = 0; i < kMaxActions && script.more(); ++i) {
    const std::vector<PreschoolField*> fields = fieldsOf(question);
    const uint8_t op = script.next() % 4;
    if (op == 0 && !fields.empty()) {
      tap(centre(fields[script.next() % fields.size()]));
    } else if (op == 1 && !fields.empty()) {
      PreschoolField* from = fields[script.next() % fields.size()];
      PreschoolField* to = fields[script.next() % fields.size()];
      const Vec2 offset(script.signedStep() * 4, script.signedStep() * 4);
      drag(centre(from), centre(to) + offset);
    } else if (op == 2) {
      // A hidden keyboard stands below the screen, out of a finger's reach.
      const std::vector<PreschoolKey*> keys =
          keyboard->isKeyboardVisible() ? keysOf(*keyboard) : std::vector<PreschoolKey*>();
      if (!keys.empty()) {
        PreschoolKey* key = keys[script.next() % keys.size()];
        tap(key->getParent()->convertToWorldSpace(key->getPosition()));
      }
    } else {
      const float x = float(script.next()) / 255 * win.width, y = float(script.next()) / 255 * win.height;
      tap(Vec2(x, y));
    }
    frames(1, kActionSeconds);
  }
}

// As the course's question screen hands a typing question the overlay's keyboard.
void connectKeyboard(Question& question) {
  const QuestionKind kind = question.getKind();
  if (kind != QuestionKind::TypeOnKeyboard && kind != QuestionKind::FillEmptyPlaces) return;
  PreschoolKeyboard* keyboard = world().app->menu->getKeyboard();
  keyboard->setType(answerTypesDigits(question.getData().answerWord));
  keyboard->setLength(question.getData().answerLength);
  keyboard->setDelegate(&question);
  question.setKeyboard(keyboard);
}

void fuzzQuestion(std::string_view bytes) {
  World& w = world();
  fuzzscene::App& a = *w.app;
  if (bytes.empty()) return;
  std::vector<std::string_view> parts;
  std::string_view rest = bytes.substr(1);
  while (parts.size() < 5) {
    const std::size_t cut = rest.find(kSeparator);
    parts.push_back(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  RefPtr<PlistDictionary> dictionary = PlistDictionary::create();
  dictionary->setString("type", questionKindName(QuestionKind(1 + uint8_t(bytes[0]) % kKinds)));
  const char* keys[] = {"title", "math", "questions", "answer", "image"};
  for (std::size_t i = 0; i < parts.size(); ++i) dictionary->setString(keys[i], std::string(parts[i]));
  // Something for the clue and explanation buttons to open.
  dictionary->setString("clue", "?");
  dictionary->setString("explanation", "!");

  RefPtr<Question> question = Question::create(a.question.get(), &w.buttons, dictionary.get(), w.sound.get());
  if (!question) return;
  connectKeyboard(*question);
  a.question->addChild(question.get());
  frames(2, 0.5f);
  checkGeometry();

  Script script(rest);
  replay(question.get(), script);
  checkGeometry();
  if (!question->allowNext()) question->checkAnswers();
  question->showCorrectAnswers();
  frames(3, 0.5f);
  checkGeometry();
  checkDrawing();
  checkDump();

  // Gone with the keyboard up: the keyboard must not reach it.
  PreschoolKeyboard* keyboard = a.menu->getKeyboard();
  question->removeFromParent();
  question = nullptr;
  AutoreleasePool::current().drain();
  keyboard->callTyped();
  keyboard->callKeyboardEnded();
  keyboard->hideKeyboard();
  keyboard->clearTyped();
  if (FoliaExplanation* panel = a.menu->getExplanationPanel()) panel->close();
  frames(2, 0.5f);
  checkGeometry();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuestion(std::string_view(reinterpret_cast<const char*>(data), size));
  AutoreleasePool::current().drain();
  return 0;
}
