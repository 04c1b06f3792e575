// Answer field definitions over arbitrary bytes: course data brings them, and so does a field
// test file. The bytes go through the definition reader and PreschoolField::create in a running
// scene (a scratch content folder with the pictures and scene entries the kinds read, small so
// that masking stays cheap), then through the state switches, a frame, a drawing and the dump;
// and through the field test file reader and the field test scene built from what it accepts.
//
// Traps when: the reader accepts something that is not an array of two elements or more, or
// refuses without a reason; create builds what it must refuse or refuses what it must build; a
// built field's kind, value or number differs from its definition's; a state switch does not
// stick; a node gets a scale that is not finite; a drawn vertex is not finite; the dump is not
// JSON; a picture is looked up outside the content folders; the test scene's fields are not
// those of the file's buildable entries at their tags, before and after it builds them again.

#include <cjson/cJSON.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolFieldDefinition.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"

using namespace engine;

namespace {

// Field test files with more entries than this are read but not built: each entry is a field.
constexpr std::size_t kMaxBuiltEntries = 48;

using fuzzscene::check;
using fuzzscene::scratch;

using fuzzscene::at;
using fuzzscene::dict;
using fuzzscene::str;
std::string colour(const std::string& key, const char* r, const char* g, const char* b) {
  return "<key>" + key + "</key><array><string>" + r + "</string><string>" + g + "</string><string>" + b +
         "</string></array>";
}
std::string labelScene(const std::string& name, const std::string& sizes) {
  const std::string style = colour("color", "10", "20", "30") + colour("coloron", "200", "100", "0") +
                            colour("colorgood", "0", "150", "0") + str("font", "DejaVuSans.ttf") +
                            dict("size", str("tablet", "24") + str("phone", "18"));
  return dict(name, dict("Sizes", sizes) + dict("Style", dict("*", style)));
}

// Every scene entry the kinds, the puzzle places and the test scene's buttons read.
std::string sceneEntries() {
  std::string scenes =
      dict("question:field", dict("Positions", at("field", "{50%,50%}"))) +
      dict("question:field:shortfield", dict("Positions", at("field", "{50%,50%}")) + dict("Sizes", str("field", "{60,30}"))) +
      labelScene("question:wordlabeljust", str("justlabel", "{40,20}") + str("justlabelbig", "{60,24}")) +
      labelScene("questionletter", str("label", "{16,20}")) +
      labelScene("question:wordlabel", str("label", "{60,20}") + str("boxlabel", "{70,16}")) +
      labelScene("question:longlabel", str("label", "{90,20}")) +
      labelScene("question:boxlabelleft", str("label", "{60,18}")) +
      labelScene("question:boxlabelright", str("label", "{60,18}")) +
      labelScene("question:boxlabel", str("label", "{56,18}")) + labelScene("question:abcd", str("label", "{12,12}")) +
      labelScene("imagesound:label", str("label", "{50,14}")) +
      dict("questionbuttonshort", dict("Sizes9", str("short", "{4,4}")) + dict("Sizes", str("short", "{30,20}")));
  for (int n = 1; n <= 6; ++n)
    scenes += dict("question:puzzle:A" + std::to_string(n), dict("Sizes", str("puzzle", "{50,40}")));
  std::string buttons;
  for (const char* b : {"home", "right", "wrong", "disable", "again"}) buttons += at(b, "{50%,95%}");
  scenes += dict(FieldTestScene::kSceneName, dict("Positions", buttons));
  return scenes;
}

void writePicture(const std::string& name, int w, int h) {
  const std::string path = scratch + "content/universal/" + name;
  if (!FileUtils::createDirectories(std::filesystem::path(path).parent_path().string())) __builtin_trap();
  // Halves of differing colour and a transparent corner, so that masking has something to mix.
  std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[0] = y < h / 2 ? 220 : 30, p[1] = 120, p[2] = x < w / 2 ? 40 : 200, p[3] = x + y < 3 ? 0 : 255;
    }
  if (!ImageLoader::savePng(w, h, rgba.data(), path)) __builtin_trap();
}

void writeContent() {
  fuzzscene::writeScenes(sceneEntries());
  struct Picture {
    const char* name;
    int w, h;
  };
  const Picture pictures[] = {
      {"maskon.png", 12, 10}, {"questionbuttonshort-placeholder.png", 20, 8}, {"questionbutton.png", 24, 10},
      {"questionbutton-selected.png", 24, 10}, {"questionbutton-correct.png", 24, 10},
      {"questionbutton-bad.png", 24, 10}, {"questionbuttonshort.png", 12, 8}, {"questionbuttonshort-selected.png", 12, 8},
      {"questionbuttonshort-correct.png", 12, 8}, {"questionbuttonshort-bad.png", 12, 8},
      {"questionbuttonshort-multipl.png", 4, 4}, {"questionbuttonshort-selected-multipl.png", 4, 4},
      {"questionbuttonshort-correct-multipl.png", 4, 4}, {"questionbuttonlong.png", 40, 10},
      {"questionbuttonlong-selected.png", 40, 10}, {"questionbuttonlong-correct.png", 40, 10},
      {"questionbuttonlong-bad.png", 40, 10}, {"questionconnectleft.png", 26, 9},
      {"questionconnectleft-selected.png", 26, 9}, {"questionconnectleft-correct.png", 26, 9},
      {"questionconnectleft-bad.png", 26, 9}, {"line-1.png", 10, 2}, {"line-2.png", 10, 3}, {"line-3.png", 10, 4},
      {"circle.png", 6, 6}, {"circleg.png", 6, 6}, {"circleb.png", 6, 6}, {"circles.png", 6, 6},
      {"emptydomino.png", 20, 10}, {"domino-selected.png", 20, 10}, {"domino-correct.png", 20, 10},
      {"dominoex.png", 4, 4}, {"questionletterbg.png", 8, 10}, {"questionletterbg-selected.png", 8, 10},
      {"questionletterbg-correct.png", 8, 10}, {"mask.png", 16, 16}, {"maskchecked.png", 16, 16},
      {"maskcorrect.png", 16, 16}, {"maskbad.png", 16, 16}, {"pomme.png", 8, 8}, {"content/pomme.png", 20, 40},
      {"content/oiseau.png", 40, 20}, {"content/a.png", 1, 1},
  };
  for (const Picture& p : pictures) writePicture(p.name, p.w, p.h);
  for (int d = 0; d <= 9; ++d) writePicture("domino" + std::to_string(d) + ".png", 4, 4);
  for (const char* box : {"box", "box_1", "box_2", "box3_1", "box3_2", "box3_3"}) {
    writePicture(std::string(box) + ".png", 30, 20);
    writePicture(std::string(box) + "-border.png", 30, 20);
  }
  for (int i = 0; i < 6; ++i)
    writePicture("content/puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) + ".png", 10, 8);
}

using App = fuzzscene::App;

App& app() {
  static App* a = [] {
    fuzzscene::makeScratch("lumaret-field-fuzz");
    writeContent();
    App* made = fuzzscene::startApp();
    AutoreleasePool::current().drain();
    return made;
  }();
  return *a;
}

// Frames long enough for every fade and move the switches start to end.
void frames(int count) {
  App& a = app();
  for (int i = 0; i < count; ++i) {
    a.clock.advance(0.5);
    Director::instance().mainLoop(0.5f);
  }
}

void walk(const Node* node, const std::function<void(const Node*)>& visit) {
  if (!node) return;
  visit(node);
  for (const Node* child : node->getChildren()) walk(child, visit);
}

void checkScales(const Node* node) {
  walk(node, [](const Node* n) { check(std::isfinite(n->getScaleX()) && std::isfinite(n->getScaleY())); });
}

// Draws `node` alone: the rest of the scene (the test scene's button captions) is the same for
// every input and costs more than the fields.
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

// Whether create must build `d` (the reader accepted it).
bool buildable(const FieldDefinition& d) {
  const bool needsThird = d.kind == "domino" || d.kind == "dominoplaceholder" || d.kind == "imagesound";
  return d.elements >= 2 && !(needsThird && d.elements < 3);
}

void fuzzDefinition(std::string_view bytes) {
  App& a = app();
  FieldDefinition d;
  std::string reason;
  const bool read = readFieldDefinition(bytes, d, &reason);
  check(read ? d.elements >= 2 && reason.empty() : !reason.empty());
  check(bytes.size() <= kMaxFieldDefinitionBytes || !read);
  // Absent elements leave their readings at rest.
  if (d.elements < 3) check(d.third.empty() && d.orientation == 0);
  if (d.elements < 4) check(!d.upDown);

  constexpr int kIndex = 3;
  RefPtr<PreschoolField> field = PreschoolField::create(a.question.get(), kIndex, std::string(bytes));
  check((field != nullptr) == (read && buildable(d)));
  if (!field) return;
  check(field->getType() == d.kind && field->getValue() == d.value);
  check(field->getNumber() == kIndex && field->getIdNumber() == kIndex);
  field->setTag(200);
  a.question->addChild(field.get());
  frames(1);
  checkScales(field.get());

  field->setCheck(true);
  check(field->getCheck());
  frames(1);
  field->setCheck(false);
  check(!field->getCheck());
  for (bool correct : {true, false}) {
    field->setCorrect(correct);
    check(field->getCorrect() == correct && field->isJudged());
    frames(1);
  }
  field->setDisabled(true);
  check(field->isDisabled());
  field->setCheck(true);
  frames(2);
  checkScales(field.get());
  checkDrawing(a.question.get());
  checkDump(field.get());
  field->setDisabled(false);
  check(!field->isDisabled());
  field->removeFromParent();
}

// The test scene's fields against the file: at tag 200 + i the field of entry i when it can be
// built (a puzzle: its six places first, then entry i's piece at 206 + i).
void checkSceneFields(const FieldTestScene& layer, const FieldTestFile& file) {
  const int first = FieldTestScene::kFirstFieldTag + (file.puzzle ? FieldTestScene::kPuzzlePieces : 0);
  std::size_t expected = file.puzzle ? FieldTestScene::kPuzzlePieces : 0;
  if (file.puzzle)
    for (int i = 0; i < FieldTestScene::kPuzzlePieces; ++i) check(layer.fieldWithTag(FieldTestScene::kFirstFieldTag + i));
  for (std::size_t i = 0; i < file.definitions.size(); ++i) {
    FieldDefinition d;
    const bool builds = readFieldDefinition(file.definitions[i], d) && (file.puzzle || buildable(d));
    const PreschoolField* field = layer.fieldWithTag(first + int(i));
    check((field != nullptr) == builds);
    if (!field) continue;
    ++expected;
    if (!file.puzzle) check(field->getType() == d.kind && field->getValue() == d.value);
    checkScales(field);
  }
  check(layer.getFields().size() == expected);
  for (const auto& f : layer.getFields()) check(f->getParent() == layer.getPage());
}

void fuzzFieldFile(std::string_view bytes) {
  App& a = app();
  FieldTestFile file;
  std::string reason;
  if (!readFieldTestFile(bytes, file, reason)) {
    check(!reason.empty() && file.definitions.empty() && !file.puzzle);
    return;
  }
  check(!file.puzzle || file.definitions.size() == std::size_t(FieldTestScene::kPuzzlePieces));
  // Each entry is one JSON text of its own.
  for (const std::string& entry : file.definitions) {
    cJSON* parsed = cJSON_ParseWithLength(entry.data(), entry.size());
    check(parsed != nullptr);
    cJSON_Delete(parsed);
  }
  if (file.definitions.size() > kMaxBuiltEntries) return;
  RefPtr<FieldTestScene> layer = FieldTestScene::create(file);
  check(layer != nullptr);
  a.scene->addChild(layer.get(), 1);
  frames(1);
  checkSceneFields(*layer, file);
  layer->judge(true);
  layer->disableAll();
  for (const auto& f : layer->getFields()) check(f->isDisabled());
  frames(1);
  checkDrawing(layer->getPage());
  layer->rebuild();
  frames(1);
  checkSceneFields(*layer, file);
  layer->removeFromParent();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzDefinition(bytes);
  fuzzFieldFile(bytes);
  AutoreleasePool::current().drain();
  return 0;
}
