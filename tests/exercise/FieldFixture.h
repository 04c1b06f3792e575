#pragma once
// Answer fields under test: a running scene with a question node to lay fields out in, the menu
// overlay with its keyboard as the director's notification node, a manual clock that moves with
// the frames, every picture and scene entry the kinds read (each picture of its own size, so a
// size tells which one was loaded), a delegate that writes down every report, and helpers to
// step frames, touch, and read opacities, pictures and positions.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolFieldDelegate.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/SpriteContainer.h"
#include "widgets/WidgetTestSupport.h"

namespace fieldtest {

// Writes down every report as "began TAG", "ended TAG", "move TAG" and "render".
class RecordingFieldDelegate : public PreschoolFieldDelegate {
 public:
  void touchBegan(engine::Node* node, engine::Touch*, engine::Event*) override {
    events.push_back("began " + std::to_string(node ? node->getTag() : -1));
  }
  bool touchEnded(engine::Node* node, engine::Touch*, engine::Event*) override {
    events.push_back("ended " + std::to_string(node ? node->getTag() : -1));
    if (onEnded) onEnded(node);
    return false;
  }
  void moveMe(int tag, engine::Touch* touch, const engine::Vec2& offset) override {
    events.push_back("move " + std::to_string(tag));
    lastOffset = offset;
    if (touch) lastTouch = touch->getLocation();
    if (onMove) onMove(tag, touch, offset);
  }
  void renderPositions() override { events.push_back("render"); }

  std::vector<std::string> events;
  engine::Vec2 lastOffset, lastTouch;
  // Run after the report is written down (a question placing the field, for example).
  std::function<void(engine::Node*)> onEnded;
  std::function<void(int, engine::Touch*, const engine::Vec2&)> onMove;
};

// The size of every picture the fixture writes (width, height), by file name.
struct FieldPicture {
  const char* name;
  int w, h;
};

inline const std::vector<FieldPicture>& fieldPictures() {
  static const std::vector<FieldPicture> pictures = {
      {"maskon.png", 60, 50},
      {"questionbuttonshort-placeholder.png", 200, 80},
      {"questionbutton.png", 240, 100},
      {"questionbutton-selected.png", 240, 100},
      {"questionbutton-correct.png", 240, 100},
      {"questionbutton-bad.png", 240, 100},
      {"questionbuttonshort.png", 120, 80},
      {"questionbuttonshort-selected.png", 120, 80},
      {"questionbuttonshort-correct.png", 120, 80},
      {"questionbuttonshort-bad.png", 120, 80},
      {"questionbuttonshort-multipl.png", 8, 8},
      {"questionbuttonshort-selected-multipl.png", 8, 8},
      {"questionbuttonshort-correct-multipl.png", 8, 8},
      {"questionbuttonlong.png", 400, 100},
      {"questionbuttonlong-selected.png", 400, 100},
      {"questionbuttonlong-correct.png", 400, 100},
      {"questionbuttonlong-bad.png", 400, 100},
      {"questionconnectleft.png", 260, 90},
      {"questionconnectleft-selected.png", 260, 90},
      {"questionconnectleft-correct.png", 260, 90},
      {"questionconnectleft-bad.png", 260, 90},
      {"line-1.png", 100, 10},
      {"line-2.png", 100, 20},
      {"line-3.png", 100, 30},
      {"circle.png", 50, 50},
      {"circleg.png", 50, 50},
      {"circleb.png", 50, 50},
      {"circles.png", 50, 50},
      {"emptydomino.png", 200, 100},
      {"domino-selected.png", 200, 100},
      {"domino-correct.png", 200, 100},
      {"dominoex.png", 30, 30},
      {"domino0.png", 40, 40}, {"domino1.png", 40, 40}, {"domino2.png", 40, 40},
      {"domino3.png", 40, 40}, {"domino4.png", 40, 40}, {"domino5.png", 40, 40},
      {"domino6.png", 40, 40}, {"domino7.png", 40, 40}, {"domino8.png", 40, 40},
      {"domino9.png", 40, 40},
      {"questionletterbg.png", 80, 100},
      {"questionletterbg-selected.png", 80, 100},
      {"questionletterbg-correct.png", 80, 100},
      {"box.png", 300, 200}, {"box-border.png", 300, 200},
      {"box_1.png", 310, 200}, {"box_1-border.png", 310, 200},
      {"box_2.png", 320, 200}, {"box_2-border.png", 320, 200},
      {"box3_1.png", 330, 200}, {"box3_1-border.png", 330, 200},
      {"box3_2.png", 340, 200}, {"box3_2-border.png", 340, 200},
      {"box3_3.png", 350, 200}, {"box3_3-border.png", 350, 200},
      {"mask.png", 100, 100},
      {"maskchecked.png", 100, 100},
      {"maskcorrect.png", 100, 100},
      {"maskbad.png", 100, 100},
      {"content/pomme.png", 200, 400},
      {"apple.png", 64, 32},
  };
  return pictures;
}

class FieldTest : public widgettest::WidgetTest {
 protected:
  static engine::Director& director() { return engine::Director::instance(); }

  void SetUp() override {
    WidgetTest::SetUp();
    engine::Clock::setCurrent(&clock);
  }
  void TearDown() override {
    if (menu) {
      menu->onExit();
      director().setNotificationNode(nullptr);
    }
    menu = nullptr;
    question = nullptr;
    scene = nullptr;
    engine::Clock::setCurrent(nullptr);
    WidgetTest::TearDown();
  }

  // --- booting --------------------------------------------------------------------------------
  // The label style every field scene shares: colours, font and size.
  static std::string fieldStyle() {
    return colour("color", {"10", "20", "30"}) + colour("coloron", {"200", "100", "0"}) +
           colour("colorgood", {"0", "150", "0"}) + str("font", "DejaVuSans.ttf") +
           dict("size", str("tablet", "32") + str("phone", "24"));
  }
  // One scene: the element's size and the shared style for every element.
  static std::string labelScene(const std::string& name, const std::string& sizes) {
    return dict(name, dict("Sizes", sizes) + dict("Style", dict("*", fieldStyle())));
  }
  // Every scene entry a field reads. "question:field" has no size of its own: each field
  // writes its picture's size there before it is laid out.
  static std::string fieldScenes() {
    return dict("question:field", dict("Positions", at("field", "{50%,50%}"))) +
           dict("question:field:shortfield",
                dict("Positions", at("field", "{50%,50%}")) + dict("Sizes", str("field", "{300,120}"))) +
           labelScene("question:wordlabeljust", str("justlabel", "{160,60}") + str("justlabelbig", "{240,90}")) +
           labelScene("questionletter", str("label", "{60,80}")) +
           labelScene("question:wordlabel", str("label", "{260,80}") + str("boxlabel", "{280,60}")) +
           labelScene("question:longlabel", str("label", "{380,80}")) +
           labelScene("question:boxlabelleft", str("label", "{240,70}")) +
           labelScene("question:boxlabelright", str("label", "{240,70}")) +
           labelScene("question:boxlabel", str("label", "{220,70}")) +
           labelScene("question:abcd", str("label", "{50,50}")) +
           labelScene("imagesound:label", str("label", "{200,50}")) +
           dict("questionbuttonshort", dict("Sizes9", str("short", "{20,16}")) + dict("Sizes", str("short", "{120,80}")));
  }

  // Writes the pictures and the scene file, classifies the device (1024 x 768 at 160 dpi is a
  // tablet with fit 0.5; 2048 x 1536 has fit and scaleRatio 1), runs a scene holding the
  // question node (the window's size, at the origin) and installs the menu overlay.
  void bootFields(float w = 1024, float h = 768, int dpi = 160, const std::string& extraScenes = "") {
    writeFieldPictures();
    boot(w, h, dpi, fieldScenes() + extraScenes);
    scene = engine::Scene::create();
    question = engine::Node::create();
    question->setContentSize(engine::Size(w, h));
    scene->addChild(question.get());
    director().runWithScene(scene.get());
    director().mainLoop(0);
    menu = CollegeMenu::create();
    director().setNotificationNode(menu.get());
    menu->onEnter();
  }

  // A w x h picture below "universal/" (subfolders made as needed), each pixel from `pixel`.
  void writeRgbaPicture(const std::string& name, int w, int h,
                        const std::function<engine::Color4B(int x, int y)>& pixel) {
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const engine::Color4B c = pixel(x, y);
        uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    const std::string path = content + "universal/" + name;
    write(path + ".keep", "");  // makes the folders on the way
    ASSERT_TRUE(engine::ImageLoader::savePng(w, h, rgba.data(), path));
  }
  void writeFieldPictures() {
    for (const FieldPicture& p : fieldPictures())
      writeRgbaPicture(p.name, p.w, p.h, [](int, int) { return engine::Color4B(200, 200, 200, 255); });
  }

  // --- fields ---------------------------------------------------------------------------------
  // The field of `definition` with tag 200 + index in the question node, the recording
  // delegate set; null (and nothing added) when it cannot be built.
  PreschoolField* addField(const std::string& definition, int index = 0) {
    PreschoolField* field = PreschoolField::create(question.get(), index, definition);
    if (!field) return nullptr;
    field->setTag(200 + index);
    field->setDelegate(&delegate);
    question->addChild(field);
    return field;
  }

  // --- time -----------------------------------------------------------------------------------
  // Frames of 1/60 s until `seconds` have passed; the clock moves with them.
  void step(float seconds) {
    const int frames = int(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      clock.advance(1.0 / 60);
      director().mainLoop(1.0f / 60);
    }
  }

  // --- reading --------------------------------------------------------------------------------
  // The opacity a node shows: a holder's picture (plain or nine-slice), else the node's own.
  static int opacityOf(const engine::Node* node) {
    if (!node) return -1;
    if (auto* holder = dynamic_cast<const SpriteContainer*>(node)) {
      if (holder->getPlainSprite()) return holder->getPlainSprite()->getOpacity();
      if (holder->getNineSliceSprite()) return holder->getNineSliceSprite()->getOpacity();
    }
    return node->getOpacity();
  }
  // The file name of the picture a sprite or holder shows; "" for none.
  static std::string pictureOf(const engine::Node* node) {
    if (!node) return "";
    const engine::Texture* texture = nullptr;
    if (auto* holder = dynamic_cast<const SpriteContainer*>(node)) {
      if (holder->getPlainSprite()) texture = holder->getPlainSprite()->getTexture();
      if (holder->getNineSliceSprite()) texture = holder->getNineSliceSprite()->getTexture();
    } else if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
      texture = sprite->getTexture();
    }
    return engine::Sprite::textureFileName(texture);
  }
  // The rotation a holder's picture shows, plus the holder's own.
  static float rotationOf(const engine::Node* node) {
    if (auto* holder = dynamic_cast<const SpriteContainer*>(node)) {
      if (holder->getPlainSprite()) return holder->getRotation() + holder->getPlainSprite()->getRotation();
    }
    return node ? node->getRotation() : 0;
  }
  static engine::Vec2 worldPositionOf(const engine::Node* node) {
    if (!node || !node->getParent()) return node ? node->getPosition() : engine::Vec2();
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }
  // The window point at the centre of a field's background (child tag 1).
  static engine::Vec2 backgroundCentre(const PreschoolField* field) {
    const engine::Node* bg = field ? field->getChildByTag(PreschoolField::kBackgroundTag) : nullptr;
    if (!bg) return worldPositionOf(field);
    const engine::Rect box = bg->boundingBox();
    return field->convertToWorldSpace(engine::Vec2(box.midX(), box.midY()));
  }
  // The field's describe() as parsed JSON (owned by the result).
  static std::unique_ptr<cJSON, void (*)(cJSON*)> dumpOf(const engine::Node* node) {
    engine::JsonWriter out;
    out.beginObject();
    node->describe(out, director().getWinSize().height);
    out.endObject();
    return {cJSON_Parse(out.str().c_str()), cJSON_Delete};
  }

  // --- touches (window pixels, y up) ----------------------------------------------------------
  static void touchDown(engine::Vec2 at) { director().dispatchTouch(engine::TouchPhase::Began, at); }
  static void touchMove(engine::Vec2 at) { director().dispatchTouch(engine::TouchPhase::Moved, at); }
  static void touchUp(engine::Vec2 at) { director().dispatchTouch(engine::TouchPhase::Ended, at); }
  static void tapAt(engine::Vec2 at) {
    touchDown(at);
    touchUp(at);
  }
  PreschoolKeyboard* keyboard() const { return menu ? menu->getKeyboard() : nullptr; }

  engine::ManualClock clock{1766397600};
  engine::RefPtr<engine::Scene> scene;
  engine::RefPtr<engine::Node> question;
  engine::RefPtr<CollegeMenu> menu;
  RecordingFieldDelegate delegate;
};

}  // namespace fieldtest
