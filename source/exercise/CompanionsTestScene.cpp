/*
 * Turns a small JSON file into a page with a question's helper controls on it. The file is checked
 * as a whole before a scene is made: loadCompanionsFile() reads the bytes, readCompanionsFile()
 * fills a CompanionsTestFile or gives a reason, and init() builds the controls from the copy in
 * file_. After that the layer works as a delegate: button taps reach touchFinished() and end in
 * the one shared panel, sound taps reach soundTapped(). onEnter() and onExit() are a pair that
 * lends the controls to the menu overlay while the scene runs.
 */
#include "source/exercise/CompanionsTestScene.h"

#include <cjson/cJSON.h>

#include <memory>

#include "engine/io/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/scene/Director.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/exercise/PreschoolSound.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

// Lets a unique_ptr own the parsed tree, so that every early return of the reader frees it.
struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// Member `key` of `root` into `out` when it is a text (left alone when missing); `asJson` also
// takes an array, as its JSON text.
bool readText(const cJSON* root, const char* key, bool asJson, std::string& out, std::string& reason) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
  // Only an absent key counts as missing; one present with null, a number or an object runs on to
  // the refusal at the end.
  if (!item) return true;
  if (cJSON_IsString(item) && item->valuestring) {
    out = item->valuestring;
    return true;
  }
  if (asJson && cJSON_IsArray(item)) {
    char* text = cJSON_PrintUnformatted(item);
    if (!text) {
      reason = "out of memory";
      return false;
    }
    // cJSON allocated this text, so it is copied and then given back with cJSON_free().
    out = text;
    cJSON_free(text);
    return true;
  }
  reason = std::string("\"") + key + "\" wants " + (asJson ? "a text or an array" : "a text");
  return false;
}

}  // namespace

bool readCompanionsFile(std::string_view json, CompanionsTestFile& out, std::string& reason) {
  // Reset here and filled again only after the last check, from a local: a refused file leaves the
  // defaults behind, not half of its members.
  out = CompanionsTestFile();
  if (json.size() > kMaxCompanionsFileBytes) {
    reason = "longer than " + std::to_string(kMaxCompanionsFileBytes) + " bytes";
    return false;
  }
  const char* end = nullptr;
  // The text is bounded by its size, as a string_view need not end in a zero. The last argument
  // lets the parser accept text after the value, and `end` then tells where that begins: the loop
  // below passes trailing white space but refuses "{} {}" at its second opening brace.
  std::unique_ptr<cJSON, JsonDeleter> root(cJSON_ParseWithLengthOpts(json.data(), json.size(), &end, false));
  if (!root) {
    reason = "not JSON";
    return false;
  }
  for (const char* p = end; p && p < json.data() + json.size(); ++p) {
    if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r') {
      reason = "more than one JSON value";
      return false;
    }
  }
  if (!cJSON_IsObject(root.get())) {
    reason = "not a JSON object";
    return false;
  }
  CompanionsTestFile file;
  if (!readText(root.get(), "picture", false, file.picture, reason) ||
      !readText(root.get(), "explanation", true, file.explanation, reason) ||
      !readText(root.get(), "clue", true, file.clue, reason) ||
      !readText(root.get(), "mascot", false, file.mascot, reason) ||
      !readText(root.get(), "sound", false, file.sound, reason))
    return false;
  // A missing member keeps the default scene, so only a file that gives an empty text gets here.
  if (file.mascot.empty()) {
    reason = "\"mascot\" wants a scene name";
    return false;
  }
  auto inside = [&reason](const char* key, const std::string& name) {
    if (FoliaImageBox::isContentName(name)) return true;
    reason = std::string("\"") + key + "\" names a file outside the content folders: " + name;
    return false;
  };
  if (!inside("picture", file.picture) || !inside("sound", file.sound)) return false;
  out = std::move(file);
  return true;
}

bool loadCompanionsFile(const std::string& path, CompanionsTestFile& out, std::string& reason) {
  out = CompanionsTestFile();
  // One byte past the limit is enough to refuse a longer file (or an endless one).
  std::string text;
  if (!engine::FileUtils::readFileAtMost(path, kMaxCompanionsFileBytes + 1, text)) {
    reason = "cannot read the file";
    return false;
  }
  return readCompanionsFile(text, out, reason);
}

// --- the scene ------------------------------------------------------------------------------------

Scene* CompanionsTestScene::scene(const CompanionsTestFile& file) {
  CompanionsTestScene* layer = create(file);
  Scene* scene = layer ? Scene::create() : nullptr;
  if (scene) scene->addChild(layer, 0, kLayerTag);
  return scene;
}

Scene* CompanionsTestScene::sceneWithFile(const std::string& path, std::string& reason) {
  CompanionsTestFile file;
  if (!loadCompanionsFile(path, file, reason)) return nullptr;
  Scene* s = scene(file);
  if (!s) reason = "the scene could not be made";
  return s;
}

CompanionsTestScene* CompanionsTestScene::create(const CompanionsTestFile& file) {
  return createAutoreleased<CompanionsTestScene>(file);
}

bool CompanionsTestScene::init(const CompanionsTestFile& file) {
  if (!KivoLayer::init()) return false;
  setContentSize(Director::instance().getWinSize());
  file_ = file;
  // A light page, as a question's background.
  if (LayerColor* background = LayerColor::create(Color4B(246, 242, 234, 255))) addChild(background, -1);

  sound_ = PreschoolSound::create();
  box_ = FoliaImageBox::create(this, kBoxScene, kBoxElement,
                               file_.picture.empty() ? nullptr : FoliaImageBox::coursePicture(file_.picture));
  mascot_ = PreschoolMascot::create(this, file_.mascot, 0);
  panel_ = FoliaExplanation::create(this, kPanelScene, kPanelElement);
  clue_ = KivoMenuButton::create(this, kButtonScene, "clueicon");
  explanation_ = KivoMenuButton::create(this, kButtonScene, "explanationicon");
  home_ = KivoMenuButton::create(this, kButtonScene, "home");
  // Tested once for all parts and before any of them is added: the code below, the slots and the
  // tap handlers use them without a null check.
  if (!sound_ || !box_ || !mascot_ || !panel_ || !clue_ || !explanation_ || !home_) return false;

  // Shown here so that the area a tap replays the sound in can be seen.
  sound_->setDebugBox(Color4B(40, 120, 220, 90));
  sound_->setDelegate(this);
  addChild(sound_.get(), kSoundZ);
  addChild(box_.get(), kBoxZ);
  addChild(mascot_.get(), kMascotZ);
  addChild(panel_.get(), kPanelZ);
  clue_->setDelegate(this);
  explanation_->setDelegate(this);
  // "home" runs the command the selector file names for it.
  for (KivoMenuButton* button : {clue_.get(), explanation_.get(), home_.get()}) addChild(button, kButtonZ);
  return true;
}

void CompanionsTestScene::describe(JsonWriter& out, float windowHeight) const {
  KivoLayer::describe(out, windowHeight);
  out.key("soundTapped").value(soundTapped_);
}

void CompanionsTestScene::onEnter() {
  KivoLayer::onEnter();
  // Filled on entering and not in init(), so a scene that is made but not yet running leaves the
  // slots to their present owner.
  if (CollegeMenu* menu = Application::getMenu()) {
    menu->setClueButton(clue_.get());
    menu->setExplanationButton(explanation_.get());
    menu->setExplanationPanel(panel_.get());
  }
}

void CompanionsTestScene::onExit() {
  // A scene entered since may have filled the slots with its own.
  if (CollegeMenu* menu = Application::getMenu()) {
    if (menu->getClueButton() == clue_.get()) menu->setClueButton(nullptr);
    if (menu->getExplanationButton() == explanation_.get()) menu->setExplanationButton(nullptr);
    if (menu->getExplanationPanel() == panel_.get()) menu->setExplanationPanel(nullptr);
  }
  KivoLayer::onExit();
}

void CompanionsTestScene::soundTapped() {
  // Counted before the test for a sound, so describe() reports taps even for a file that names
  // none.
  ++soundTapped_;
  if (!file_.sound.empty()) Application::playSound(file_.sound);
}

void CompanionsTestScene::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "clueicon") {
    openPanel(file_.clue, "clue");
  } else if (name == "explanationicon") {
    openPanel(file_.explanation, "explanation");
  }
}

void CompanionsTestScene::openPanel(const std::string& text, const std::string& name) {
  // Both buttons share this panel, so its text is replaced at each opening, before the panel
  // opens.
  panel_->setText(text, kTextMode);
  panel_->open(name);
}
