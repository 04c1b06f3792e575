// Explanation texts over arbitrary bytes: a course gives the panel its explanation and its clue,
// and so does a companions test file. The bytes go through FoliaExplanation's setText, open and
// close in a running scene (a scratch content folder with the scene entries and small pictures
// the companions read), with frames between them, a drawing and the dump; then through the
// companions file reader and the companions test scene built from what it accepts: its panel
// opened by both buttons, closed by "GoCloseExplanation", its sound area tapped, the scene left.
//
// Traps when: readImageTitle takes a text that is not one JSON array whose first element is
// "imagetitle" and whose second is the string it gives, or refuses one that is; setText shows
// other than that picture (when its name is a content name that exists) or else the text as it
// is; open does not remember its name, or opens with nothing to show, or does not open with
// something; close leaves the panel open, a name, or the view anywhere but its closed place; a
// scroll offset, content size or drawn vertex is not finite; the dump is not JSON; a picture is
// looked up outside the content folders; the reader accepts what it must refuse (over its limit,
// a refused name, no mascot scene, an explanation that is neither a text nor an array's JSON)
// or refuses without a reason or leaves a half-read file; a sound plays outside "content/"; the
// menu overlay still holds the scene's panel or buttons once the scene has gone.

#include <cjson/cJSON.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/audio/SoundEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "FuzzScene.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

using fuzzscene::check;
using fuzzscene::scratch;

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }

using fuzzscene::at;
using fuzzscene::dict;
using fuzzscene::str;
std::string style(const std::string& element) {
  return dict(element, "<key>color</key><array><string>90</string><string>70</string><string>100</string></array>" +
                           str("font", "DejaVuSans.ttf") + dict("size", str("tablet", "23") + str("phone", "27")));
}

// The entries the panel, the picture box, the companion, the sound area and the test scene's
// buttons read, in the content's shapes (the pictures are small, so that drawing stays cheap).
std::string sceneEntries() {
  const std::string scenes =
      dict("explanation", dict("Positions", at("panel", "{50%,50%}"))) +
      dict("explanation:bg", dict("Positions", at("explanation.png", "{50%,50%}"))) +
      dict("explanation:bgphone", dict("Positions", at("explanation.png", "{50%,50%}"))) +
      dict("explanationlabel", dict("Positions", at("label", "{50%,50%}")) + dict("Sizes", str("label", "{1209,590}")) +
                                   dict("Style", style("label"))) +
      dict("explanationsponsor", dict("Positions", at("label", "{50%,#0}")) + dict("Sizes", str("label", "{1209,70}")) +
                                     dict("Style", style("label"))) +
      dict("question:menubutton",
           dict("Positions", at("close-button", "{96%,7%}") + at("zoomin", "{-40%,140%}") +
                                 at("zoomout", "{-40%,140%}") + at("close", "{40%,60%}") +
                                 at("clueicon", "{40%,#90%#}") + at("explanationicon", "{60%,#90%#}") +
                                 at("home", "{#8%,#11%}"))) +
      dict("main:menubutton", dict("Positions", at("label", "{50%,80%}") + at("iconOnly", "{50%,64%}") +
                                                    at("iconOnlyNext", "{50%,64%}")) +
                                  dict("Sizes", str("label", "{20,6}") + str("iconOnly", "{13,9}") +
                                                    str("iconOnlyNext", "{13,9}")) +
                                  dict("Style", style("label") + style("iconOnly") + style("iconOnlyNext"))) +
      dict("question:imagezoombox", dict("Positions", at("box", "{89%,40%}")) + dict("Sizes", str("box", "{48,36}"))) +
      dict("question:soundplaying", dict("Positions", at("trumpet", "{50%,#9%}")) + dict("Sizes", str("trumpet", "{90,15}"))) +
      dict("main:mascot", dict("Positions", at("mascot", "{#14%,#62%}")) + dict("Sizes", str("mascot", "{54,58}"))) +
      dict("main:mascot:mascot", dict("Positions", at("mascot.png", "{50%,42%}")) + dict("Sizes", str("mascot.png", "{36,48}"))) +
      dict("main:mascot:grass", dict("Positions", at("grass.png", "{50%,100%#}")));
  return scenes;
}

std::set<std::string> pictureNames;  // as a text names them

void writePicture(const std::string& name, int w, int h) {
  pictureNames.insert(name);
  const std::string path = scratch + "content/universal/" + name;
  if (!FileUtils::createDirectories(std::filesystem::path(path).parent_path().string())) __builtin_trap();
  std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 120, rgba[i + 2] = 40, rgba[i + 3] = 255;
  if (!ImageLoader::savePng(w, h, rgba.data(), path)) __builtin_trap();
}

void writeContent() {
  fuzzscene::writeScenes(sceneEntries());
  struct Picture {
    const char* name;
    int w, h;
  };
  // The pictures "imagetitle" texts can name include a tall and a wide one, and one in a folder.
  const Picture pictures[] = {
      {"explanation.png", 140, 78}, {"photomini.png", 48, 36}, {"grass.png", 52, 14},
      {"qmark2.png", 8, 8},         {"menu-button.png", 20, 20}, {"menu-button-on.png", 20, 20},
      {"close-button.png", 8, 8},   {"close-button-on.png", 8, 8}, {"clueicon.png", 8, 8},
      {"explanationicon.png", 8, 8}, {"a.png", 1, 1},            {"tall.png", 4, 300},
      {"wide.png", 300, 4},          {"content/a.png", 30, 20},  {"content/potager.png", 80, 56},
      {"content/potager-explication.png", 110, 54},
  };
  for (const Picture& p : pictures) writePicture(p.name, p.w, p.h);
  for (const char* who : {"Boy", "Girl"}) {
    for (const char* mood : {"Neutral", "Happy", "Sad"}) writePicture(std::string("mascots/Mascot") + mood + who + ".png", 9, 12);
    writePicture(std::string("mascots/MascotHappy") + who + "Up.png", 9, 12);
  }
}

void checkDrawing(Node* node);

using App = fuzzscene::App;

App& app() {
  static App* a = [] {
    fuzzscene::makeScratch("lumaret-explanation-fuzz");
    writeContent();
    App* made = fuzzscene::startApp();
    // The glyphs most texts use, drawn once, so that the font library's caches of them are not
    // taken for an input's leak.
    std::string glyphs;
    for (char32_t c = 0x20; c < 0x250; ++c)
      if (c < 0x7F || c >= 0xA0) glyphs += KivoMenuButton::utf8(c);
    if (RefPtr<FoliaExplanation> warm = FoliaExplanation::create(made->question.get(), "explanation", "panel")) {
      warm->setText(glyphs, 0);
      checkDrawing(warm.get());
    }
    AutoreleasePool::current().drain();
    return made;
  }();
  return *a;
}

void frames(int count, float seconds) {
  App& a = app();
  for (int i = 0; i < count; ++i) {
    a.clock.advance(seconds);
    Director::instance().mainLoop(seconds);
  }
}

void walk(const Node* node, const std::function<void(const Node*)>& visit) {
  if (!node) return;
  visit(node);
  for (const Node* child : node->getChildren()) walk(child, visit);
}

void checkDrawing(Node* node) {
  RecordingRenderer recording;
  recording.beginFrame(Director::instance().getWinSize());
  node->visit(recording, AffineTransform());
  recording.endFrame();
  for (const RecordingRenderer::DrawCall& call : recording.calls())
    for (const Vertex& v : call.vertices)
      check(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.u) && std::isfinite(v.v));
}

void checkDump(const Node* node) {
  JsonWriter out;
  out.beginObject();
  node->describe(out, Director::instance().getWinSize().height);
  out.endObject();
  cJSON* parsed = cJSON_Parse(out.str().c_str());
  check(parsed != nullptr);
  cJSON_Delete(parsed);
}

void checkPanelGeometry(const FoliaExplanation& panel) {
  check(finite(panel.getScrollView()->getContentOffset()) && finite(panel.getScrollView()->getPosition()));
  check(finite(panel.getContent()->getContentSize()));
  walk(&panel, [](const Node* n) { check(std::isfinite(n->getScaleX()) && std::isfinite(n->getScaleY())); });
}

// The form by another reading: one JSON array (only white space after it) of two elements or
// more, "imagetitle" then a string.
bool isImageTitle(std::string_view text, std::string& file) {
  const char* end = nullptr;
  cJSON* root = cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false);
  bool form = root && cJSON_IsArray(root) && cJSON_GetArraySize(root) >= 2;
  for (const char* p = end; form && p && p < text.data() + text.size(); ++p)
    form = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
  if (form) {
    const char* first = cJSON_GetStringValue(cJSON_GetArrayItem(root, 0));
    const char* second = cJSON_GetStringValue(cJSON_GetArrayItem(root, 1));
    form = first && second && std::string_view(first) == FoliaExplanation::kImageTitle;
    if (form) file = second;
  }
  cJSON_Delete(root);
  return form;
}

// What setText must show for `text`: the picture of the form (when it loads) or the text itself.
void checkShown(const FoliaExplanation& panel, const std::string& text) {
  std::string expected, read;
  const bool form = isImageTitle(text, expected);
  check(FoliaExplanation::readImageTitle(text, read) == form);
  if (form) check(read == expected);
  if (!form) {
    check(panel.getPicture() == nullptr && panel.getTextLabel()->isVisible());
    check(panel.getTextLabel()->getString() == text);
    return;
  }
  check(!panel.getTextLabel()->isVisible());
  // A refused or missing name shows nothing; one of our pictures shows.
  const bool found = !expected.empty() && FoliaImageBox::isContentName(expected) &&
                     !FileUtils::instance().fullPathForFilename(expected).empty();
  if (!found) check(panel.getPicture() == nullptr);
  if (pictureNames.count(expected)) check(panel.getPicture() != nullptr);
  if (panel.getPicture()) check(panel.getPicture()->getParent() == panel.getContent());
}

void fuzzPanel(std::string_view bytes) {
  App& a = app();
  const std::string text(bytes);
  RefPtr<FoliaExplanation> panel = FoliaExplanation::create(a.question.get(), "explanation", "panel");
  check(panel != nullptr);
  a.question->addChild(panel.get());
  // The flag changes nothing: any number will do.
  const int flag = bytes.empty() ? 0 : int(static_cast<unsigned char>(bytes[0])) - 128;
  panel->setText(text, flag);
  checkShown(*panel, text);
  checkPanelGeometry(*panel);

  const bool shows = panel->getPicture() != nullptr || (panel->getTextLabel()->isVisible() && !text.empty());
  const std::string name = bytes.size() % 2 ? "clue" : "explanation";
  panel->open(name);
  check(panel->getOpenName() == name && panel->isOpen() == shows);
  frames(2, 0.2f);
  checkPanelGeometry(*panel);
  checkDrawing(panel.get());
  checkDump(panel.get());

  // Shown again while open, as a second button would.
  panel->setText(text, 2);
  checkShown(*panel, text);
  panel->close();
  check(!panel->isOpen() && panel->getOpenName().empty());
  frames(3, 0.5f);
  check(panel->getScrollView()->getPosition() == panel->closedPosition());
  checkPanelGeometry(*panel);
  panel->removeFromParent();
}

// Whether `item` of `root` is absent, or what `value` holds: its text, or an array's JSON.
bool memberHolds(const cJSON* root, const char* key, const std::string& value, bool arrays) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
  if (!item) return true;
  if (cJSON_IsString(item)) return value == item->valuestring;
  if (!arrays || !cJSON_IsArray(item)) return false;
  cJSON* again = cJSON_Parse(value.c_str());
  const bool same = again && cJSON_Compare(again, item, true);
  cJSON_Delete(again);
  return same;
}

void fuzzCompanionsFile(std::string_view bytes) {
  App& a = app();
  CompanionsTestFile file;
  file.picture = "left over";
  std::string reason;
  const CompanionsTestFile rest;
  if (!readCompanionsFile(bytes, file, reason)) {
    check(!reason.empty());
    check(file.picture == rest.picture && file.explanation == rest.explanation && file.clue == rest.clue &&
          file.mascot == rest.mascot && file.sound == rest.sound);
    return;
  }
  check(reason.empty() && bytes.size() <= kMaxCompanionsFileBytes);
  // The same file padded past the limit is refused, whatever it holds.
  {
    std::string padded(bytes);
    padded.resize(kMaxCompanionsFileBytes + 1, ' ');
    CompanionsTestFile refused;
    std::string why;
    check(!readCompanionsFile(padded, refused, why) && !why.empty() && refused.mascot == rest.mascot);
  }
  check(FoliaImageBox::isContentName(file.picture) && FoliaImageBox::isContentName(file.sound));
  check(!file.mascot.empty());
  cJSON* root = cJSON_ParseWithLength(bytes.data(), bytes.size());
  check(root && cJSON_IsObject(root));
  check(memberHolds(root, "picture", file.picture, false) && memberHolds(root, "sound", file.sound, false));
  check(memberHolds(root, "explanation", file.explanation, true) && memberHolds(root, "clue", file.clue, true));
  cJSON_Delete(root);

  RefPtr<CompanionsTestScene> layer = CompanionsTestScene::create(file);
  check(layer != nullptr);
  a.scene->addChild(layer.get(), 1);
  CollegeMenu* menu = Application::getMenu();
  check(menu && menu->getExplanationPanel() == layer->getPanel());
  frames(1, 0.5f);
  FoliaExplanation* panel = layer->getPanel();
  for (const auto& [button, name, text] : {std::tuple{"clueicon", "clue", &file.clue},
                                           std::tuple{"explanationicon", "explanation", &file.explanation}}) {
    layer->touchFinished(button, nullptr, nullptr);
    check(panel->getOpenName() == name);
    checkShown(*panel, *text);
    frames(1, 0.5f);
    checkPanelGeometry(*panel);
  }
  check(Application::runCommand("GoCloseExplanation", nullptr));
  check(!panel->isOpen() && panel->getOpenName().empty());
  layer->getImageBox()->touchFinished("zoomin", nullptr, nullptr);
  frames(2, 0.5f);
  walk(layer.get(), [](const Node* n) { check(std::isfinite(n->getScaleX()) && std::isfinite(n->getScaleY())); });
  checkDrawing(layer.get());

  a.sound.clearCalls();
  layer->soundTapped();
  check(layer->getSoundTapped() == 1);
  if (!file.sound.empty()) check(a.sound.musicName() == "content/" + file.sound);
  Application::stopSound();

  layer->removeFromParent();
  check(menu->getExplanationPanel() == nullptr && menu->getClueButton() == nullptr &&
        menu->getExplanationButton() == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzPanel(bytes);
  fuzzCompanionsFile(bytes);
  AutoreleasePool::current().drain();
  // What an input played is not kept: a growing record would look like a leak.
  app().sound.stopAllEffects();
  app().sound.clearCalls();
  return 0;
}
