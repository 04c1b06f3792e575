// The question's companions: the sound area, the picture box, the explanation panel, the mascot
// companion and its figures, and the menu overlay's slots that hold the panel and its buttons.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/FoliaMascot.h"
#include "source/exercise/PreschoolKey.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/exercise/PreschoolSound.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoButtonDelegate.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"
#include "widgets/WidgetTestSupport.h"

using namespace engine;
using Op = RecordingSoundEngine::Op;

namespace {

// One device to boot as: window width and height in pixels, the density, and a name that ends up
// in the parameterized test's name.
struct Preset {
  const char* name;
  float w, h;
  int dpi;
};
// The default device of bootCompanions(). The pixel numbers written into the tests, such as 668
// for the sound area, hold for this 1024 x 768 window only.
constexpr Preset kTablet{"tablet", 1024, 768, 160};
constexpr Preset kPhone{"phone", 960, 640, 240};
// The host's device presets.
constexpr Preset kPresets[] = {{"tablet", 1024, 768, 160},    {"tabletWide", 1024, 600, 160},
                               {"tabletHd", 1920, 1200, 320}, {"phone", 960, 640, 240},
                               {"phoneHd", 1920, 1080, 440},  {"phoneSmall", 800, 480, 240}};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter; without
// it a failure would show the struct's raw bytes. The PrintTo functions further down serve the
// same end.
void PrintTo(const Preset& p, std::ostream* os) { *os << p.name; }

// Claims every touch that reaches it: registered behind everything else (priority 1).
class Catcher : public Layer {
 public:
  // The result is autoreleased, so a test that goes on using it must hold it in a RefPtr or give
  // it a parent.
  static Catcher* create() { return createAutoreleased<Catcher>(); }
  // Returning true claims the touch, so a count of 0 proves that something in front took it, and a
  // count of 1 that everything in front let it through.
  bool ccTouchBegan(Touch*, Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

// Counts instead of flagging, so that a tap reported twice fails the test as well.
class CountingSoundDelegate : public PreschoolSoundDelegate {
 public:
  void soundTapped() override { ++taps; }
  int taps = 0;
};

// Keeps the names in the order they arrive, so a test can check which button was pressed and how
// often.
class RecordingButtonDelegate : public KivoButtonDelegate {
 public:
  void touchFinished(const std::string& name, Touch*, Event*) override { presses.push_back(name); }
  std::vector<std::string> presses;
};

// A long French explanation: far taller than the panel's view on every device.
std::string longText() {
  // Adds whole sentences until at least 3000 bytes are reached, so the text ends on a complete
  // sentence and overshoots by less than one. It is the same on each call, which lets a table row
  // use it both as input and as expected label text.
  std::string text;
  while (text.size() < 3000)
    text += "La terre du potager garde l'eau de pluie, et les carottes y poussent sous le sol. ";
  return text;
}

// Boots an app with the scene entries, pictures and strings the companions need, then offers
// helpers to add them, touch them and read them back. A test calls bootCompanions() first: scene,
// catcher and menu are null until then.
class CompanionsTest : public widgettest::WidgetTest {
 protected:
  static Director& director() { return Director::instance(); }

  // Localized strings outlive a single test, so they are reset at both ends; otherwise a
  // translated sponsor line could leak into the test that needs it untranslated.
  void SetUp() override {
    WidgetTest::SetUp();
    resetLocalizedStrings();
  }
  // Undoes bootCompanions() in reverse. The question's slots are emptied before the overlay exits,
  // and the references held here are dropped before the base class tears down the engine they
  // belong to.
  void TearDown() override {
    // Null when a test ended before the overlay was made.
    if (menu) {
      menu->clearQuestionControls();
      // Pairs with the onEnter() that bootCompanions() calls by hand.
      menu->onExit();
      director().setNotificationNode(nullptr);
    }
    menu = nullptr;
    catcher = nullptr;
    scene = nullptr;
    resetLocalizedStrings();
    WidgetTest::TearDown();
  }

  // --- booting --------------------------------------------------------------------------------
  static std::string labelStyle() {
    // A style fragment: the normal and pressed colours, the font, and one size for each device
    // class. It is shared by the wildcard styles of the buttons and of both explanation labels.
    return colour("color", {"10", "20", "30"}) + colour("coloron", {"200", "100", "0"}) +
           str("font", "DejaVuSans.ttf") + dict("size", str("tablet", "32") + str("phone", "24"));
  }
  static std::string scenes() {
    // Both mascot scenes get the same layout, so the tests that compare them differ only in the
    // scene name, which decides the starting mood.
    const std::string mascot = dict("Positions", at("mascot", "{20%,70%}")) + dict("Sizes", str("mascot", "{400,500}"));
    // Positions count from the top and sizes are scaled for the device. The trumpet at {150,100}
    // with size {200,160} becomes, on the 768 pixel high tablet at scale 0.5, a 100 x 80 area
    // around (150, 668). Moving an entry here means recomputing the points the tests tap.
    return dict("question:soundplaying",
                dict("Positions", at("trumpet", "{150,100}")) + dict("Sizes", str("trumpet", "{200,160}"))) +
           dict("question:imagezoombox",
                dict("Positions", at("box", "{60%,40%}")) + dict("Sizes", str("box", "{2,2}"))) +
           // Beside the frame, so that a tap on the frame never lands on a button.
           dict("question:menubutton",
                dict("Positions", at("zoomin", "{300,0}") + at("zoomout", "{300,0}") + at("close", "{340,0}") +
                                      at("close-button", "{95%,5%}") + at("clueicon", "{10%,10%}") +
                                      at("explanationicon", "{20%,10%}"))) +
           dict("main:menubutton", dict("Positions", at("*", "{50%,50%}")) + dict("Style", dict("*", labelStyle()))) +
           dict("explanation", dict("Positions", at("panel", "{50%,60%}")) + dict("Sizes", str("panel", "{1400,800}"))) +
           dict("explanation:bg", dict("Positions", at("explanation.png", "{50%,50%}"))) +
           dict("explanation:bgphone", dict("Positions", at("explanation.png", "{50%,50%}"))) +
           dict("explanationlabel", dict("Positions", at("label", "{0,0}")) + dict("Sizes", str("label", "{1209,80}")) +
                                        dict("Style", dict("*", labelStyle()))) +
           dict("explanationsponsor", dict("Positions", at("label", "{50%,30}")) + dict("Sizes", str("label", "{600,40}")) +
                                          dict("Style", dict("*", labelStyle()))) +
           dict("main:mascot", mascot) + dict("other:mascot", mascot) +
           dict("main:mascot:mascot",
                dict("Positions", at("mascot.png", "{50%,45%}")) + dict("Sizes", str("mascot.png", "{300,400}"))) +
           dict("main:mascot:grass", dict("Positions", at("grass.png", "{50%,90%}")));
  }
  // A w x h picture of one colour below "universal/" (subfolders made as needed).
  void picture(const std::string& name, int w, int h) {
    // Four bytes a pixel, all 200, so the picture is partly transparent grey. Only its size and
    // file name matter to the tests.
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 200);
    const std::string path = content + "universal/" + name;
    // Writing a small neighbour file first makes the folder exist, which savePng() needs for names
    // such as "content/shown.png".
    write(path + ".keep", "");
    ASSERT_TRUE(ImageLoader::savePng(w, h, rgba.data(), path));
  }
  void writePictures() {
    // The picture box's frame. Its 480 x 360 size is the basis of the expected scales in the zoom
    // table.
    picture("photomini.png", 480, 360);
    picture("qmark2.png", 60, 60);
    picture("menu-button-close.png", 60, 60);
    picture("menu-button-close-on.png", 60, 60);
    picture("close-button.png", 64, 64);
    picture("close-button-on.png", 64, 64);
    picture("explanation.png", 1300, 700);
    picture("grass.png", 400, 80);
    picture("titre.png", 400, 200);
    // One picture for each figure and mood. The loop relies on the moods being consecutive numbers
    // from kNeutral to kHappyUp, as do the tests that read the opacities by mood.
    for (bool boy : {true, false})
      for (int mood = FoliaMascot::kNeutral; mood <= FoliaMascot::kHappyUp; ++mood)
        picture(FoliaMascot::pictureName(boy, mood), 300, 400);
  }
  // The pictures, the scene and selector files and the strings (the sponsor line translated
  // unless told), a running scene with the catcher behind everything, and the menu overlay.
  void bootCompanions(const Preset& preset = kTablet, bool sponsorTranslated = true) {
    // Pictures, strings and selectors are all written before boot(), so the app starts with them
    // in place.
    writePictures();
    // Leaving the file out is how a test gets a sponsor key without translation.
    if (sponsorTranslated)
      writeContent("universal/Localized_en", "\"explanation_test\" = \"Avec le soutien de l'école\";\n");
    // Ties the panel's close button to the command that closes the overlay's panel. The button
    // test depends on this entry once it has removed the delegate.
    writeContent("universal/Selectors.plist",
                 plist(str("question:menubutton::close-button", "GoCloseExplanation")));
    boot(preset.w, preset.h, preset.dpi, scenes());
    scene = running();
    // The catcher registers before any companion does, yet stays behind them: they take touches at
    // priority 0 and it at 1.
    catcher = Catcher::create();
    scene->addChild(catcher.get());
    catcher->registerTouches(1, true);
    // The overlay is not a child of the scene, so it is handed to the director and entered by
    // hand.
    menu = CollegeMenu::create();
    director().setNotificationNode(menu.get());
    menu->onEnter();
  }

  // --- companions, each entered in the running scene -------------------------------------------
  FoliaExplanation* addPanel() {
    // The scene's child list keeps the panel alive after this returns. Callers get a null pointer
    // when creation fails, in which case nothing is added. addBox() and addMascot() work the same
    // way.
    FoliaExplanation* panel = FoliaExplanation::create(scene.get(), "explanation", "panel");
    if (panel) scene->addChild(panel);
    return panel;
  }
  // The sprite to show usually comes straight from coursePicture(), which a test must call after
  // bootCompanions().
  FoliaImageBox* addBox(Sprite* shown) {
    FoliaImageBox* box = FoliaImageBox::create(scene.get(), "question:imagezoombox", "box", shown);
    if (box) scene->addChild(box);
    return box;
  }
  // "other:mascot" starts neutral, whereas "main:mascot" starts happy, so the default suits tests
  // that look at the neutral pictures.
  PreschoolMascot* addMascot(const std::string& sceneName = "other:mascot") {
    PreschoolMascot* mascot = PreschoolMascot::create(scene.get(), sceneName, 0);
    if (mascot) scene->addChild(mascot);
    return mascot;
  }

  // --- touches and reading (window pixels, y up) ------------------------------------------------
  static void tapAt(Vec2 at) {
    // Both phases hit the same point and no time passes between them, so a tap never turns into a
    // drag. Animations it starts need a call to seconds() before their end values can be read.
    director().dispatchTouch(TouchPhase::Began, at);
    director().dispatchTouch(TouchPhase::Ended, at);
  }
  // The window point at a centred node's position.
  static Vec2 centreOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  // A rectangle given in `node`'s space, in the window's.
  static Rect inWindow(const Node* node, const Rect& r) { return node->nodeToWorldTransform().applyToRect(r); }
  // Measures the visible window of the scroll view, not its content, which may be much taller.
  static Rect viewInWindow(const ScrollView* view) {
    return inWindow(view, Rect(0, 0, view->getViewSize().width, view->getViewSize().height));
  }
  // Edges may touch. The slack absorbs float rounding after the transforms, so 100.005 still
  // counts as inside 100.
  static bool holds(const Rect& outer, const Rect& inner, float slack = 0.01f) {
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
  }
  // Reads the inner text node, since that is where the fade shows.
  static int opacityOfText(const KivoLabelNode* label) { return label->textLabel()->getOpacity(); }
  int effectsNamed(const std::string& name) const {
    int n = 0;
    // Both comparisons bind tighter than the addition, so each matching call adds 1 and any other
    // adds 0.
    for (const auto& call : sound.calls()) n += call.op == Op::PlayEffect && call.name == name;
    return n;
  }
  // Wraps what the node describes in an object of its own and parses it back. The result frees
  // itself through cJSON_Delete, and is null if the text is not valid JSON, in which case the
  // lookups find no item.
  static std::unique_ptr<cJSON, void (*)(cJSON*)> dumpOf(const Node* node) {
    JsonWriter out;
    out.beginObject();
    node->describe(out, director().getWinSize().height);
    out.endObject();
    return {cJSON_Parse(out.str().c_str()), cJSON_Delete};
  }

  // Strong references, so the nodes stay valid for a whole test even if a scene change drops them.
  // TearDown() lets them go.
  RefPtr<Scene> scene;
  RefPtr<Catcher> catcher;
  RefPtr<CollegeMenu> menu;
};

// --- sound area ---------------------------------------------------------------------------------

struct SoundCase {
  // A touch point and who should get it. In each row exactly one of taps and caught is 1, because
  // a touch the area refuses must go on to the catcher.
  const char* name;
  bool hidden;
  Vec2 at;  // window pixels; the area is 100 x 80 around (150, 668) on the tablet
  int taps, caught;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundAreaTable : public CompanionsTest, public ::testing::WithParamInterface<SoundCase> {};

// Shows that the area claims a touch by both its box and its visibility, and that refusing one
// leaves it for the nodes behind.
TEST_P(SoundAreaTable, TakesOnlyTouchesInsideItsBoxWhileVisible) {
  bootCompanions();
  RefPtr<PreschoolSound> area = PreschoolSound::create();
  // Declared after the area, so it is destroyed before the test's own reference to the area goes.
  CountingSoundDelegate delegate;
  area->setDelegate(&delegate);
  // Hidden before it is added, so the hidden row checks that entering the scene while invisible
  // takes no touches.
  area->setVisible(!GetParam().hidden);
  scene->addChild(area.get());
  tapAt(GetParam().at);
  EXPECT_EQ(delegate.taps, GetParam().taps);
  EXPECT_EQ(catcher->began, GetParam().caught) << "a touch it does not take reaches the nodes below";
}

// The area spans x 100 to 200 and y 628 to 708. So (101, 629) is one pixel inside the lower left
// corner, (150, 620) is 8 pixels below the bottom edge, and (300, 668) is well to the right.
INSTANTIATE_TEST_SUITE_P(Touches, SoundAreaTable,
                         ::testing::Values(SoundCase{"inside", false, {150, 668}, 1, 0},
                                           SoundCase{"nearCorner", false, {101, 629}, 1, 0},
                                           SoundCase{"outside", false, {300, 668}, 0, 1},
                                           SoundCase{"justBelow", false, {150, 620}, 0, 1},
                                           SoundCase{"hidden", true, {150, 668}, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanionsTest, TheSoundAreaOutlivesItsDelegateAndLeavesTheDispatcherOnExit) {
  bootCompanions();
  RefPtr<PreschoolSound> area = PreschoolSound::create();
  // Held by a pointer so that it can be destroyed halfway, while the area is still on screen.
  auto delegate = std::make_unique<CountingSoundDelegate>();
  area->setDelegate(delegate.get());
  scene->addChild(area.get());
  delegate.reset();
  // The area's link to its delegate clears itself when the delegate dies, so the next tap does not
  // call into freed memory.
  EXPECT_EQ(area->getDelegate(), nullptr);
  tapAt({150, 668});
  EXPECT_EQ(catcher->began, 0) << "still the sound area's touch, told to nobody";

  // The test's reference keeps the area alive after removal. That it no longer gets touches is
  // therefore due to its exit, not to its destruction.
  area->removeFromParent();
  EXPECT_FALSE(director().touchDispatcher().isRegistered(area.get()));
  // The same point as before: with the area gone from the dispatcher, the touch now falls through
  // and the catcher's count goes from 0 to 1.
  tapAt({150, 668});
  EXPECT_EQ(catcher->began, 1);
}

// --- picture box --------------------------------------------------------------------------------

struct ZoomCase {
  // The expected scales fit two rules. The base makes the picture fill at most 0.8 of the frame:
  // 800 x 1000 in the 240 x 180 tablet frame gives 144 / 1000 = 0.144. The zoom factor allows half
  // the window's width and 0.8 of its height, but never more than 1: the smaller of 512 / 800 and
  // 614.4 / 1000 is 0.6144.
  const char* name;
  Preset preset;
  int w, h;            // the picture; 0 x 0 is an empty one
  float frameScale;    // the box's layout scale
  float base, factor;  // expected base scale and zoom factor
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class ZoomTable : public CompanionsTest, public ::testing::WithParamInterface<ZoomCase> {
 protected:
  // Taps the frame away from its middle (where the zoomed-in buttons of an empty picture sit).
  static void tapFrame(const FoliaImageBox* box) {
    // Three quarters across and up. The box is read anew at each call, so the point is right both
    // for the small frame and for the zoomed one that has moved away.
    const Rect r = box->getFrame()->boundingBox();
    tapAt(box->convertToWorldSpace(Vec2(r.minX() + r.size.width * 0.75f, r.minY() + r.size.height * 0.75f)));
  }
};

// Goes in by the button, out by the picture, in by the picture and out by the button, so each way
// in and each way out is used once, and a state left behind by one would show in the next.
TEST_P(ZoomTable, ZoomsByTheButtonsAndThePictureAndComesBack) {
  const ZoomCase& c = GetParam();
  bootCompanions(c.preset);
  // The empty case writes no file and asks for a name that does not exist, which gives an empty
  // sprite rather than null.
  if (c.w > 0) picture("content/shown.png", c.w, c.h);
  RefPtr<FoliaImageBox> box = addBox(FoliaImageBox::coursePicture(c.w > 0 ? "shown.png" : "missing.png"));
  ASSERT_NE(box, nullptr);
  Sprite* shown = box->getPicture();
  Sprite* frame = box->getFrame();
  KivoMenuButton* in = box->getZoomInButton();
  KivoMenuButton* out = box->getZoomOutButton();
  // The tags let code that only knows the box find its parts, so they must point at the same nodes
  // as the getters.
  ASSERT_EQ(box->getChildByTag(FoliaImageBox::kFrameTag), frame);
  ASSERT_EQ(box->getChildByTag(FoliaImageBox::kPictureTag), shown);
  ASSERT_EQ(box->getChildByTag(FoliaImageBox::kZoomInTag), in);
  ASSERT_EQ(box->getChildByTag(FoliaImageBox::kZoomOutTag), out);
  EXPECT_FALSE(box->getCloseButton()->isVisible());
  EXPECT_NEAR(frame->getScale(), c.frameScale, 1e-4);
  EXPECT_NEAR(shown->getScale(), c.base, 1e-4);
  EXPECT_NEAR(box->zoomFactor(), c.factor, 1e-4);
  // Taken before the first zoom. Zooming moves the buttons, so their layout positions are needed
  // later to check that they return exactly.
  const Vec2 inHome = in->getLaidOutPosition(), outHome = out->getLaidOutPosition();

  const float f = c.factor, w = float(c.w), h = float(c.h);
  // Zooming moves the picture left by half its zoomed width and up by a third of its zoomed
  // height; the buttons go to its lower left corner. For 800 x 1000 at 0.6144 that is 491.52 x
  // 614.4, so the centre is (-245.76, 204.8) and the buttons are at (-491.52, -102.4). An empty
  // picture gives zero for all of them.
  const Vec2 zoomedAt(-0.5f * f * w, f * h / 3), buttonsAt(-f * w, f * h / 3 - f * h * 0.5f);
  // State and button visibility are checked before any time passes, because they change with the
  // tap. Scales and positions are read after 0.6 s, when the movement has ended.
  auto expectZoomedIn = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(box->isZoomed());
    EXPECT_FALSE(in->isVisible());
    EXPECT_TRUE(out->isVisible()) << "the buttons offer the other way";
    seconds(0.6f);
    EXPECT_NEAR(shown->getScale(), f, 1e-4);
    // The frame grows by the same ratio as the picture. For 800 x 1000 that is 0.6144 / 0.144 *
    // 0.5, about 2.133, so the margin around the picture keeps its proportion.
    EXPECT_NEAR(frame->getScale(), f / c.base * c.frameScale, 1e-4);
    for (const Node* node : {static_cast<const Node*>(shown), static_cast<const Node*>(frame)}) {
      EXPECT_NEAR(node->getPosition().x, zoomedAt.x, 0.01);
      EXPECT_NEAR(node->getPosition().y, zoomedAt.y, 0.01);
    }
    // Both buttons move, the hidden one too, so the one that appears on the way back is already in
    // the right place.
    for (const Node* button : {static_cast<const Node*>(in), static_cast<const Node*>(out)}) {
      EXPECT_NEAR(button->getPosition().x, buttonsAt.x, 0.01);
      EXPECT_NEAR(button->getPosition().y, buttonsAt.y, 0.01);
    }
  };
  // The mirror of the check above. Positions are compared exactly, not nearly: a small error left
  // by each round trip would otherwise add up unnoticed.
  auto expectZoomedOut = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_FALSE(box->isZoomed());
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    seconds(0.6f);
    EXPECT_NEAR(shown->getScale(), c.base, 1e-4);
    EXPECT_NEAR(frame->getScale(), c.frameScale, 1e-4);
    EXPECT_EQ(shown->getPosition(), Vec2());
    EXPECT_EQ(frame->getPosition(), Vec2());
    EXPECT_EQ(in->getPosition(), inHome) << "back where the scene file laid it out";
    EXPECT_EQ(out->getPosition(), outHome);
  };

  tapAt(centreOf(in));
  expectZoomedIn("the zoomin button");
  tapFrame(box.get());
  expectZoomedOut("a tap on the zoomed picture");
  tapFrame(box.get());
  expectZoomedIn("a tap on the picture");
  tapAt(centreOf(out));
  expectZoomedOut("the zoomout button");
  EXPECT_EQ(catcher->began, 0) << "every tap was the box's or a button's";
}

// The rows cover the cap at factor 1 (400 x 300), the limit by height (800 x 1000 and 300 x 900)
// and the limit by width (1600 x 400, where 512 / 1600 = 0.32). The phone row repeats one picture
// with the 960 x 640 window: 0.8 * 640 / 1000 = 0.512.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ZoomTable,
    ::testing::Values(
        // The frame is 480 x 360 at the layout scale (0.5 on the tablet, 0.41667 on the phone).
        ZoomCase{"fitsWhole400x300", kTablet, 400, 300, 0.5f, 0.48f, 1.0f},
        ZoomCase{"tall800x1000", kTablet, 800, 1000, 0.5f, 0.144f, 0.6144f},
        ZoomCase{"narrow300x900", kTablet, 300, 900, 0.5f, 0.16f, 0.682667f},
        ZoomCase{"wide1600x400", kTablet, 1600, 400, 0.5f, 0.12f, 0.32f},
        ZoomCase{"phone800x1000", kPhone, 800, 1000, 0.416667f, 0.12f, 0.512f},
        ZoomCase{"empty", kTablet, 0, 0, 0.5f, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanionsTest, ThePictureBoxIgnoresOtherNamesAndTouchesOffItsFrame) {
  bootCompanions();
  picture("content/shown.png", 400, 300);
  RefPtr<FoliaImageBox> box = addBox(FoliaImageBox::coursePicture("shown.png"));
  // Calls the button callback directly with names near the real "zoomin" and "zoomout", to show
  // that the names are matched whole.
  box->touchFinished("close", nullptr, nullptr);
  box->touchFinished("zoom", nullptr, nullptr);
  EXPECT_FALSE(box->isZoomed());
  const Rect frame = box->getFrame()->boundingBox();
  // Five units right of the frame, still left of the zoom buttons, so the touch meets neither and
  // goes on to the catcher.
  tapAt(box->convertToWorldSpace(Vec2(frame.maxX() + 5, frame.midY())));
  EXPECT_FALSE(box->isZoomed());
  EXPECT_EQ(catcher->began, 1);

  // Begun on the frame and lifted off it: taken, but no zoom.
  director().dispatchTouch(TouchPhase::Began, box->convertToWorldSpace(Vec2(frame.midX() - 20, frame.midY())));
  // A tap needs both its beginning and its end on the frame. The count below stays at 1 because
  // the box claimed this touch when it began.
  director().dispatchTouch(TouchPhase::Ended, box->convertToWorldSpace(Vec2(frame.maxX() + 5, frame.midY())));
  EXPECT_FALSE(box->isZoomed());
  EXPECT_EQ(catcher->began, 1);
}

// Checks both the name test itself and its effect on loading: a refused name gives the same empty
// sprite as a missing file, so callers need no null check.
TEST_F(CompanionsTest, CoursePictureNamesThatCouldLeaveTheContentFoldersAreRefused) {
  bootCompanions();
  picture("content/shown.png", 40, 30);
  // An absolute path that exists: only the refusal keeps it out.
  write(root + "/outside/secret.png", "");
  {
    // Puts a real picture over the empty file written just above. With a loadable target, a
    // failure to refuse the path would show up as a sprite with a size.
    std::vector<uint8_t> rgba(40 * 30 * 4, 100);
    ASSERT_TRUE(ImageLoader::savePng(40, 30, rgba.data(), root + "/outside/secret.png"));
  }
  struct Row {
    std::string name;
    bool loads;
  };
  // "sub/../shown.png" would lead back to the picture of the first row, yet it is refused too: a
  // ".." part is enough, wherever the path ends up.
  const Row rows[] = {{"shown.png", true},
                      {root + "/outside/secret.png", false},
                      {"../outside/secret.png", false},
                      {"sub/../shown.png", false},
                      {"missing.png", false}};
  for (const Row& row : rows) {
    RefPtr<Sprite> shown = FoliaImageBox::coursePicture(row.name);
    ASSERT_NE(shown, nullptr) << row.name;
    // An empty sprite has width 0, so the width tells a loaded picture from a refused or missing
    // one.
    EXPECT_EQ(shown->getContentSize().width > 0, row.loads) << row.name;
  }
  // Two dots within a longer part, as in "b..c", are an ordinary name. Only a part that consists
  // of them is refused.
  EXPECT_TRUE(FoliaImageBox::isContentName("a/b..c/d.png"));
  EXPECT_FALSE(FoliaImageBox::isContentName("\\windows\\x.png"));
}

// --- explanation panel --------------------------------------------------------------------------

// What a text shows; EmptyText is the label shown with nothing in it.
enum class Shows { Text, Picture, Nothing, EmptyText };

// One text for the panel and what should come of it. Nothing means that neither label nor picture
// shows, while EmptyText leaves the label visible with an empty string.
struct TextCase {
  const char* name;
  std::string text;
  Shows shows;
  std::string labelText;  // for Shows::Text: what the label says
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ExplanationTextTable : public CompanionsTest, public ::testing::WithParamInterface<TextCase> {};

// Follows one text through its whole life: replacing earlier content, opening with fade and
// placement, then closing. Rows with nothing to show stop after the failed open.
TEST_P(ExplanationTextTable, ShowsTheTextOrThePictureFromItsTopAndFadesWithThePanel) {
  const TextCase& c = GetParam();
  bootCompanions();
  // A copy, because the parameter is constant and the absolute path is only known once the test's
  // root folder exists. The rows are built before that, so they carry a marker instead.
  std::string text = c.text;
  if (text.find("ABSOLUTE") != std::string::npos) {
    // A picture that exists at an absolute path: only the refusal keeps it out.
    std::vector<uint8_t> rgba(40 * 30 * 4, 100);
    write(root + "/outside/.keep", "");
    ASSERT_TRUE(ImageLoader::savePng(40, 30, rgba.data(), root + "/outside/titre.png"));
    // The 8 is the length of the marker "ABSOLUTE".
    text.replace(text.find("ABSOLUTE"), 8, root + "/outside/titre.png");
  }
  RefPtr<FoliaExplanation> panel = addPanel();
  ASSERT_NE(panel, nullptr);
  // Something else first, so that the text must replace it.
  panel->setText("[\"imagetitle\", \"titre.png\"]", 1);
  // With a picture set first and a plain text after it, both kinds of earlier content have been
  // there, and neither may remain once the tested text is set.
  panel->setText("Avant", 1);
  panel->setText(text, 2);
  ScrollView* view = panel->getScrollView();
  KivoLabelNode* label = panel->getTextLabel();
  Node* contentNode = panel->getContent();

  EXPECT_EQ(label->isVisible(), c.shows == Shows::Text || c.shows == Shows::EmptyText);
  if (label->isVisible()) {
    // The string is only compared when the label shows; what a hidden label still holds does not
    // matter.
    EXPECT_EQ(label->getString(), c.labelText);
  }
  EXPECT_EQ(panel->getPicture() != nullptr, c.shows == Shows::Picture);
  if (c.shows == Shows::Picture) {
    // The texture's file name proves that this picture was loaded and that no empty sprite stands
    // in for it.
    EXPECT_EQ(Sprite::textureFileName(panel->getPicture()->getTexture()), "titre.png");
  }

  // Forgets earlier sounds, so that the count afterwards belongs to open() alone.
  sound.clearCalls();
  panel->open("explanation");
  // Holds in every row, even those with nothing to show: the asked name is kept although the panel
  // does not open. So getOpenName() alone does not tell whether the panel is open; isOpen() does.
  EXPECT_EQ(panel->getOpenName(), "explanation");
  if (c.shows == Shows::Nothing || c.shows == Shows::EmptyText) {
    EXPECT_FALSE(panel->isOpen()) << "nothing to show: open does nothing";
    EXPECT_EQ(sound.count(Op::PlayEffect), 0u);
    return;
  }
  ASSERT_TRUE(panel->isOpen());
  EXPECT_EQ(effectsNamed("ClickLink.mp3"), 1);
  // Long enough for the fade in to finish, so the opacities below can be compared with exactly
  // 255.
  seconds(0.4f);
  EXPECT_EQ(panel->getBackground()->sprite()->getOpacity(), 255);
  EXPECT_EQ(opacityOfText(panel->getSponsorLabel()), 255);

  // What shows lies in the view: a short content in its middle, a long one from its top.
  const Rect viewBox = viewInWindow(view);
  // The content node's own size, brought into window pixels like the view's, so the two boxes can
  // be compared edge by edge.
  const Rect contentBox = inWindow(contentNode, Rect(Vec2(), contentNode->getContentSize()));
  if (c.shows == Shows::Text) {
    EXPECT_EQ(opacityOfText(label), 255);
    EXPECT_NEAR(contentBox.size.height, label->getContentSize().height, 0.01);
    // With y pointing up, the top is maxY. A text taller than the view lines up there, so reading
    // starts at its first line; a shorter one is centred.
    if (contentBox.size.height > viewBox.size.height) {
      EXPECT_NEAR(contentBox.maxY(), viewBox.maxY(), 0.01) << "the text's first line shows";
    } else {
      EXPECT_NEAR(contentBox.midY(), viewBox.midY(), 0.01);
    }
    EXPECT_NEAR(contentBox.minX(), viewBox.minX(), 0.01);
  } else {
    const Rect pictureBox = panel->getPicture()->worldBoundingBox();
    EXPECT_EQ(panel->getPicture()->getOpacity(), 255);
    EXPECT_NEAR(pictureBox.midX(), viewBox.midX(), 0.01);
    EXPECT_NEAR(pictureBox.midY(), viewBox.midY(), 0.01);
    // The picture must fit the view completely, since unlike a long text it is not meant to be
    // scrolled.
    EXPECT_TRUE(holds(viewBox, pictureBox));
  }

  // The state changes at once: isOpen() and the name are reset before the animation has moved
  // anything.
  panel->close();
  EXPECT_FALSE(panel->isOpen());
  EXPECT_EQ(panel->getOpenName(), "");
  // The closing slide takes longer than the opening fade, hence 1.1 s here against 0.4 s above.
  seconds(1.1f);
  EXPECT_EQ(panel->getBackground()->sprite()->getOpacity(), 0);
  EXPECT_EQ(opacityOfText(label), 0);
  if (panel->getPicture()) {
    EXPECT_EQ(panel->getPicture()->getOpacity(), 0) << "a closed panel shows no picture";
  }
  EXPECT_EQ(view->getPosition(), panel->closedPosition());
  // Closed, the view rests one background height below zero, so the distance follows the card's
  // size and not a fixed number.
  EXPECT_NEAR(view->getPosition().y, -panel->getBackground()->getContentSize().height, 0.01);
}

// Only a JSON array that starts with "imagetitle" and a string second names a picture; surrounding
// blanks and further elements do no harm. Any other shape, even nearly right JSON, is shown as it
// is written. A well formed title whose picture is refused or absent shows nothing, not the raw
// JSON.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExplanationTextTable,
    ::testing::Values(
        TextCase{"plain", "Les carottes poussent sous la terre.", Shows::Text, "Les carottes poussent sous la terre."},
        TextCase{"long", longText(), Shows::Text, longText()},
        TextCase{"imageTitle", "[\"imagetitle\", \"titre.png\"]", Shows::Picture, ""},
        TextCase{"imageTitleAndMore", " [\"imagetitle\", \"titre.png\", 3] \n", Shows::Picture, ""},
        TextCase{"imageTitleAlone", "[\"imagetitle\"]", Shows::Text, "[\"imagetitle\"]"},
        TextCase{"nonStringSecond", "[\"imagetitle\", 42]", Shows::Text, "[\"imagetitle\", 42]"},
        TextCase{"otherFirst", "[\"image\", \"titre.png\"]", Shows::Text, "[\"image\", \"titre.png\"]"},
        TextCase{"brokenJson", "[\"imagetitle\", \"titre.png\"", Shows::Text, "[\"imagetitle\", \"titre.png\""},
        TextCase{"trailingText", "[\"imagetitle\", \"titre.png\"] !", Shows::Text, "[\"imagetitle\", \"titre.png\"] !"},
        TextCase{"object", "{\"imagetitle\": \"titre.png\"}", Shows::Text, "{\"imagetitle\": \"titre.png\"}"},
        TextCase{"empty", "", Shows::EmptyText, ""},
        TextCase{"missingPicture", "[\"imagetitle\", \"absent.png\"]", Shows::Nothing, ""},
        TextCase{"absolutePicture", "[\"imagetitle\", \"ABSOLUTE\"]", Shows::Nothing, ""},
        TextCase{"parentPicture", "[\"imagetitle\", \"../outside/titre.png\"]", Shows::Nothing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the state before any open(): the parts exist, are laid out and are visible as nodes, but
// their opacity is 0. Opening then only has to fade and move them.
TEST_F(CompanionsTest, ThePanelIsBuiltClosedAndTransparent) {
  bootCompanions();
  RefPtr<FoliaExplanation> panel = addPanel();
  KivoSpriteNode* bg = panel->getBackground();
  ASSERT_EQ(panel->getChildByTag(FoliaExplanation::kBackgroundTag), bg);
  EXPECT_EQ(bg->layoutSceneName(), "explanation:bg");
  // View and close button are children of the background, so they move and scale with the card.
  EXPECT_EQ(bg->getChildByTag(FoliaExplanation::kScrollTag), panel->getScrollView());
  EXPECT_EQ(bg->getChildByTag(FoliaExplanation::kCloseTag), panel->getCloseButton());
  EXPECT_EQ(panel->getScrollView()->getDirection(), ScrollView::Direction::Vertical);
  // 1209 x 590 at the background's layout scale (0.5).
  EXPECT_EQ(panel->getScrollView()->getViewSize(), Size(604.5f, 295));
  EXPECT_EQ(panel->getTextLabel()->layoutSceneName(), "explanationlabel");
  EXPECT_FALSE(panel->isOpen());
  EXPECT_EQ(bg->sprite()->getOpacity(), 0);
  EXPECT_EQ(opacityOfText(panel->getTextLabel()), 0);
  EXPECT_EQ(opacityOfText(panel->getSponsorLabel()), 0);
  EXPECT_TRUE(panel->getSponsorLabel()->isVisible());
  EXPECT_EQ(panel->getSponsorLabel()->getString(), "Avec le soutien de l'école");
  // The home position is the one from the layout, remembered so that the panel can come back to
  // it.
  EXPECT_EQ(panel->getHomePosition(), panel->getLaidOutPosition());

  // The label's scene is a text of its own, however long the panel's scene name.
  const std::string longName(300, 'x');
  // The scene has no entries under this name, and still the panel is created. The 300 characters
  // check that the label's scene name is joined at full length, not cut to a fixed buffer.
  RefPtr<FoliaExplanation> other = FoliaExplanation::create(scene.get(), longName, "panel");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getTextLabel()->layoutSceneName(), longName + "label");
}

TEST_F(CompanionsTest, TheSponsorLineHidesWhenItsKeyHasNoTranslation) {
  bootCompanions(kTablet, false);
  RefPtr<FoliaExplanation> panel = addPanel();
  EXPECT_FALSE(panel->getSponsorLabel()->isVisible());
}

// An interrupted close is the risk here: if its slide or fade went on after the second open(), the
// panel would be open yet invisible or out of place.
TEST_F(CompanionsTest, OpeningAgainStopsTheClosingSlideAndFade) {
  bootCompanions();
  RefPtr<FoliaExplanation> panel = addPanel();
  panel->setText("Une explication.", 2);
  panel->open("clue");
  seconds(0.4f);
  panel->close();
  // Stops inside the closing animation, while both the slide and the fade are still running.
  seconds(0.1f);
  panel->open("explanation");
  EXPECT_EQ(panel->getOpenName(), "explanation");
  // Longer than a whole close, so anything left of the old animation would have taken effect by
  // now.
  seconds(1.2f);
  EXPECT_EQ(panel->getScrollView()->getPosition(), panel->openPosition());
  EXPECT_EQ(panel->getBackground()->sprite()->getOpacity(), 255);
  EXPECT_EQ(opacityOfText(panel->getTextLabel()), 255);

  // A picture set while open shows at once; one set while closed waits for the next open.
  panel->setText("[\"imagetitle\", \"titre.png\"]", 2);
  // Read without letting time pass: a picture set while open does not fade in.
  EXPECT_EQ(panel->getPicture()->getOpacity(), 255);
  panel->close();
  panel->setText("[\"imagetitle\", \"titre.png\"]", 2);
  // The new picture must not light up on a panel that has just been closed.
  EXPECT_EQ(panel->getPicture()->getOpacity(), 0);
}

class PanelPlacementTable : public CompanionsTest, public ::testing::WithParamInterface<Preset> {};

// Runs on each preset, because the background's scene and scale depend on the device while the
// view's size is derived from the background.
TEST_P(PanelPlacementTable, TheViewAndItsPictureSitInsideTheBackground) {
  bootCompanions(GetParam());
  RefPtr<FoliaExplanation> panel = addPanel();
  EXPECT_EQ(panel->getBackground()->layoutSceneName(),
            Application::kivoEngineIsTablet ? "explanation:bg" : "explanation:bgphone");
  const Rect bg = panel->getBackground()->worldBoundingBox();
  panel->setText(longText(), 2);
  panel->open("explanation");
  // No time passes between open() and this check, so the view has to be in its open place at once;
  // only the opacity is animated.
  EXPECT_TRUE(holds(bg, viewInWindow(panel->getScrollView())));
  // Set while the panel is open, so the picture is placed in a view that was showing a scrolled
  // text a moment ago.
  panel->setText("[\"imagetitle\", \"titre.png\"]", 2);
  EXPECT_TRUE(holds(viewInWindow(panel->getScrollView()), panel->getPicture()->worldBoundingBox()));
  EXPECT_TRUE(holds(bg, panel->getCloseButton()->worldBoundingBox()));
}

INSTANTIATE_TEST_SUITE_P(Presets, PanelPlacementTable, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the overlay's slots and the close command ----------------------------------------------------

TEST_F(CompanionsTest, GoCloseExplanationClosesTheOverlaysPanelAndOnlyLogsWithoutOne) {
  bootCompanions();
  logLines.clear();
  // The command reports success even without a panel. It was found and run; there was just nothing
  // to close, which only the log tells.
  EXPECT_TRUE(Application::runCommand("GoCloseExplanation", nullptr));
  EXPECT_EQ(logsContaining("navigation: no explanation panel to close"), 1u);

  RefPtr<FoliaExplanation> panel = addPanel();
  // The command reaches the panel through this slot alone. Being a child of the scene is not
  // enough.
  menu->setExplanationPanel(panel.get());
  EXPECT_EQ(menu->getExplanationPanel(), panel.get());
  panel->setText("Une explication.", 2);
  panel->open("explanation");
  ASSERT_TRUE(panel->isOpen());
  // Drops the line logged by the first run, so that the 0 below speaks for the second run only.
  logLines.clear();
  EXPECT_TRUE(Application::runCommand("GoCloseExplanation", nullptr));
  EXPECT_FALSE(panel->isOpen());
  EXPECT_EQ(panel->getOpenName(), "");
  EXPECT_EQ(logsContaining("no explanation panel"), 0u);
  seconds(1.1f);
  EXPECT_EQ(panel->getScrollView()->getPosition(), panel->closedPosition());
}

// A delegate takes precedence over the selector: with one set, the button only reports its name;
// without one, the command from the selector file runs.
TEST_F(CompanionsTest, ThePanelsCloseButtonClosesItThroughItsSelectorOrTellsItsDelegate) {
  bootCompanions();
  RefPtr<FoliaExplanation> panel = addPanel();
  // Needed for the second half, where the command looks for the panel in the overlay's slot.
  menu->setExplanationPanel(panel.get());
  panel->setText("Une explication.", 2);
  RecordingButtonDelegate delegate;
  panel->setDelegate(&delegate);
  panel->open("clue");
  seconds(0.4f);
  tapAt(centreOf(panel->getCloseButton()));
  EXPECT_EQ(delegate.presses, std::vector<std::string>{"close-button"});
  EXPECT_TRUE(panel->isOpen()) << "the delegate decides";

  panel->removeDelegate();
  // The panel is still open, so this tap goes through the selector. The recorded presses stay at
  // 1, which proves that the removed delegate is no longer told.
  tapAt(centreOf(panel->getCloseButton()));
  EXPECT_FALSE(panel->isOpen()) << "\"GoCloseExplanation\" closed it";
  EXPECT_EQ(delegate.presses.size(), 1u);
  // The third tap at the same point. The catcher's count of 1 also shows that it never saw the
  // first two.
  tapAt(centreOf(panel->getCloseButton()));
  EXPECT_EQ(catcher->began, 1) << "a hidden close button takes no touch";
}

// --- the panel's touches ---------------------------------------------------------------------------

// Where a touch lands, against the panel's card.
enum class Landing { CloseButton, View, CardMiddle, CardEdge, Beside };

// open and shown are separate, because a panel can be open while its node is hidden, and it must
// then let touches through.
struct PanelTouchCase {
  const char* name;
  bool open, shown;
  Landing at;
  int presses;     // the close button's presses
  bool scrolled;   // the view followed the finger
  int below;       // the touches a node under the panel, registered first, took
};

void PrintTo(const PanelTouchCase& c, std::ostream* os) { *os << c.name; }

class PanelTouchTable : public CompanionsTest, public ::testing::WithParamInterface<PanelTouchCase> {};

// The node below registers first at the same priority, so it would win by order alone. The panel
// must get in front of it while it is open and shown, and step back otherwise.
TEST_P(PanelTouchTable, TheOpenPanelTakesWhatLandsOnItsCardBeforeTheNodesBelow) {
  const PanelTouchCase& c = GetParam();
  bootCompanions();
  // Registered before the panel, at the priority every node takes touches at, taking them all:
  // the picture box's frame under the close button did so.
  RefPtr<Catcher> below = Catcher::create();
  scene->addChild(below.get());
  below->registerTouches(0, true);
  RefPtr<FoliaExplanation> panel = addPanel();
  RecordingButtonDelegate delegate;
  panel->setDelegate(&delegate);
  panel->setText(longText(), 2);
  // Opened before the visibility is set, so the hidden row has a panel that really is open.
  if (c.open) panel->open("explanation");
  panel->setVisible(c.shown);
  // Lets the opening finish, so the boxes are measured at rest.
  seconds(0.4f);

  const Rect card = panel->getBackground()->worldBoundingBox();
  const Rect view = viewInWindow(panel->getScrollView());
  Vec2 at;
  switch (c.at) {
    case Landing::CloseButton: at = centreOf(panel->getCloseButton()); break;
    case Landing::View: at = Vec2(view.midX(), view.midY()); break;
    case Landing::CardMiddle: at = Vec2(card.midX(), card.midY()); break;
    // Three pixels inside the card's corner, on the card but outside the scroll view, where only
    // the card itself can take the touch.
    case Landing::CardEdge: at = Vec2(card.minX() + 3, card.minY() + 3); break;
    case Landing::Beside: at = Vec2(card.minX() - 10, card.midY()); break;
  }
  // Guards the table against layout changes: exactly the Beside point may lie off the card.
  // Otherwise a row could pass while testing another place.
  ASSERT_EQ(c.at == Landing::Beside, !card.containsPoint(at));
  if (c.at == Landing::View) {
    ASSERT_TRUE(view.containsPoint(at));
  }
  // Where the text stands before the drag; any difference afterwards means that the view scrolled.
  const Vec2 offset = panel->getScrollView()->getContentOffset();
  director().dispatchTouch(TouchPhase::Began, at);
  director().dispatchTouch(TouchPhase::Moved, at + Vec2(0, 20));
  director().dispatchTouch(TouchPhase::Moved, at + Vec2(0, 40));
  // Read while the finger is still down, so it measures the drag itself and not what the view does
  // once it is let go.
  const bool scrolled = panel->getScrollView()->getContentOffset() != offset;
  director().dispatchTouch(TouchPhase::Ended, at + Vec2(0, 40));
  // The touch has moved up by 40 pixels when it ends, and the row for the close button still
  // expects its one press.
  EXPECT_EQ(delegate.presses.size(), std::size_t(c.presses));
  EXPECT_EQ(scrolled, c.scrolled);
  EXPECT_EQ(below->began, c.below);
  // Zero in every row: a touch the panel lets through is taken by the node below, which stands in
  // front of the catcher.
  EXPECT_EQ(catcher->began, 0);
}

// The first three rows expect 0 below, since the whole card takes touches, not just its button and
// view. The last three let the touch through: beside the card, closed, and open but hidden.
INSTANTIATE_TEST_SUITE_P(
    Landings, PanelTouchTable,
    ::testing::Values(PanelTouchCase{"closeButton", true, true, Landing::CloseButton, 1, false, 0},
                      PanelTouchCase{"view", true, true, Landing::View, 0, true, 0},
                      PanelTouchCase{"cardOffTheView", true, true, Landing::CardEdge, 0, false, 0},
                      PanelTouchCase{"besideTheCard", true, true, Landing::Beside, 0, false, 1},
                      PanelTouchCase{"closedCard", false, true, Landing::CardMiddle, 0, false, 1},
                      PanelTouchCase{"hiddenOpenPanel", true, false, Landing::View, 0, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The keyboard lies over the panel, so where they overlap the panel must give the touch up. Once
// the keyboard is hidden the same point belongs to the panel again.
TEST_F(CompanionsTest, TheShownKeyboardKeepsTheTouchesOnItOverTheOpenPanel) {
  bootCompanions();
  RefPtr<FoliaExplanation> panel = addPanel();
  panel->setText("Une explication.", 2);
  panel->open("clue");
  PreschoolKeyboard* keyboard = menu->getKeyboard();
  ASSERT_NE(keyboard, nullptr);
  keyboard->setType(false);
  keyboard->setLength(2);
  keyboard->showKeyboard(0);
  seconds(0.4f);
  // A key of the letter set that the card lies under.
  const Rect card = panel->getBackground()->worldBoundingBox();
  PreschoolKey* key = nullptr;
  // Stops at the first key whose centre is on the card. A tag may have no key in the active set,
  // hence the null check.
  for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag && !key; ++tag) {
    PreschoolKey* k = keyboard->activeKey(tag);
    if (k && card.containsPoint(centreOf(k))) key = k;
  }
  ASSERT_NE(key, nullptr) << "no key under the card";
  const Vec2 at = centreOf(key);
  EXPECT_FALSE(panel->takesTouchAt(at));
  tapAt(at);
  // The first typed place holds the key's name, so the tap reached the key and not the panel in
  // front of the scene.
  EXPECT_EQ(keyboard->getTyped().front(), key->getName());

  keyboard->hideKeyboard();
  // Waits for the keyboard to leave the screen before asking about the same point again.
  seconds(0.6f);
  EXPECT_TRUE(panel->takesTouchAt(at)) << "hidden, it lies over the card no more";
}

// Fills the overlay's slots while it is on screen and empties them in its exit.
class FillingScene : public Scene {
 public:
  // Stands for a question screen: it builds the controls when it enters and owns them as children,
  // while the overlay's slots refer to them as long as it is shown.
  static FillingScene* create() { return createAutoreleased<FillingScene>(); }
  void onEnter() override {
    Scene::onEnter();
    CollegeMenu* menu = Application::getMenu();
    // Without an overlay nothing is built, and the three pointers stay null.
    if (!menu) return;
    panel = FoliaExplanation::create(this, "explanation", "panel");
    clue = KivoMenuButton::create(this, "question:menubutton", "clueicon");
    explanation = KivoMenuButton::create(this, "question:menubutton", "explanationicon");
    for (Node* node : {static_cast<Node*>(panel), static_cast<Node*>(clue), static_cast<Node*>(explanation)})
      addChild(node);
    // The slots are filled after the nodes have their parent, so the overlay never sees a control
    // that is outside the scene.
    menu->setExplanationPanel(panel);
    menu->setClueButton(clue);
    menu->setExplanationButton(explanation);
  }
  void onExit() override {
    // Cleared before the base class exits the children, so the overlay does not hand out controls
    // of a scene that is leaving.
    if (CollegeMenu* menu = Application::getMenu()) menu->clearQuestionControls();
    Scene::onExit();
  }
  // Plain pointers for comparison only; the child list owns the nodes, so they are valid no longer
  // than the scene.
  FoliaExplanation* panel = nullptr;
  KivoMenuButton* clue = nullptr;
  KivoMenuButton* explanation = nullptr;
};

// Since a slot keeps its node alive, a scene that forgot to clear it would leave the old panel
// reachable for the close command.
TEST_F(CompanionsTest, TheSlotsAreEmptyAfterTheSceneThatFilledThemExits) {
  bootCompanions();
  EXPECT_EQ(menu->getClueButton(), nullptr);
  EXPECT_EQ(menu->getExplanationButton(), nullptr);
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
  FillingScene* filling = FillingScene::create();
  director().pushScene(filling);
  // Gives the director a turn to carry out the pushed scene change, which is when onEnter() fills
  // the slots.
  seconds(0.1f);
  EXPECT_EQ(menu->getExplanationPanel(), filling->panel);
  EXPECT_EQ(menu->getClueButton(), filling->clue);
  EXPECT_EQ(menu->getExplanationButton(), filling->explanation);

  director().popScene();
  seconds(0.1f);
  // Only compared with null from here on: the popped scene may be gone, so its pointers are not
  // read again.
  EXPECT_EQ(menu->getClueButton(), nullptr);
  EXPECT_EQ(menu->getExplanationButton(), nullptr);
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
  logLines.clear();
  Application::operationGoCloseExplanation();
  EXPECT_EQ(logsContaining("navigation: no explanation panel to close"), 1u);
}

// The slot counts as an owner. Even if the scene dies without clearing it, the close command still
// works on a living panel.
TEST_F(CompanionsTest, ASlotKeepsItsPanelAliveAfterTheSceneHoldingItIsGone) {
  bootCompanions();
  {
    // A scene that never runs, held only by this block. When the block ends its reference goes,
    // and with it the panel's parent.
    RefPtr<Scene> other = Scene::create();
    FoliaExplanation* panel = FoliaExplanation::create(other.get(), "explanation", "panel");
    other->addChild(panel);
    panel->setText("Une explication.", 2);
    menu->setExplanationPanel(panel);
  }
  // The autorelease pool still holds what create() returned. Draining it leaves the slot as the
  // panel's last owner, which is the case to test.
  AutoreleasePool::current().drain();
  ASSERT_NE(menu->getExplanationPanel(), nullptr);
  Application::operationGoCloseExplanation();  // under the sanitizer: no use after free
  EXPECT_FALSE(menu->getExplanationPanel()->isOpen());
  // Setting null gives up that last reference, so this is the counterpart that lets the panel go.
  menu->setExplanationPanel(nullptr);
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
}

// --- mascot -------------------------------------------------------------------------------------

struct GenderCase {
  const char* name;
  std::optional<int> stored;
  int built;      // the figure shown at construction (0 boy, 1 girl)
  int refreshed;  // the figure shown after refresh
};

void PrintTo(const GenderCase& c, std::ostream* os) { *os << c.name; }

class MascotGenderTable : public CompanionsTest, public ::testing::WithParamInterface<GenderCase> {
 protected:
  // Asks three sources that must agree: the companion's gender, each figure's shown flag and the
  // real opacity of its neutral picture. It expects a neutral mood and finished fades.
  static void expectShows(const PreschoolMascot* mascot, int gender) {
    EXPECT_EQ(mascot->getGender(), gender);
    EXPECT_EQ(mascot->getBoy()->isShown(), gender == 0);
    EXPECT_EQ(mascot->getGirl()->isShown(), gender == 1);
    EXPECT_EQ(mascot->getBoy()->getPicture(FoliaMascot::kNeutral)->getOpacity(), gender == 0 ? 255 : 0);
    EXPECT_EQ(mascot->getGirl()->getPicture(FoliaMascot::kNeutral)->getOpacity(), gender == 1 ? 255 : 0);
  }
};

TEST_P(MascotGenderTable, ShowsTheStoredFigureAtConstructionAndInRefresh) {
  const GenderCase& c = GetParam();
  bootCompanions();
  // Left unset in the first row, so that a missing key is tested and not a stored 0.
  if (c.stored) UserDefault::instance().setIntegerForKey(PreschoolMascot::kGenderKey, *c.stored);
  RefPtr<PreschoolMascot> mascot = addMascot();
  {
    SCOPED_TRACE("construction");
    expectShows(mascot.get(), c.built);
  }
  mascot->refresh();
  // Refresh may fade from one figure to the other, so the opacities are read after the fade.
  seconds(0.6f);
  {
    SCOPED_TRACE("refresh");
    expectShows(mascot.get(), c.refreshed);
  }
  // Showing a default must not write it: a key that was missing before is still missing.
  EXPECT_EQ(UserDefault::instance().hasKey(PreschoolMascot::kGenderKey), c.stored.has_value())
      << "reading changes nothing stored";
}

INSTANTIATE_TEST_SUITE_P(Genders, MascotGenderTable,
                         ::testing::Values(GenderCase{"unset", std::nullopt, 0, 0}, GenderCase{"boy", 0, 0, 0},
                                           GenderCase{"girl", 1, 1, 1}, GenderCase{"afterReset", -1, 1, 0},
                                           GenderCase{"other", 7, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanionsTest, TheMascotIsBuiltFromItsHolderFiguresAndGrass) {
  bootCompanions();
  RefPtr<PreschoolMascot> mascot = addMascot();
  KivoNode* holder = mascot->getHolder();
  EXPECT_EQ(holder->layoutSceneName(), "main:mascot:mascot");
  EXPECT_EQ(holder->layoutElementName(), "mascot.png");
  ASSERT_EQ(holder->getChildrenCount(), 2u);
  // Children are drawn in order, so the boy lies over the girl. They share one place, and only
  // opacity decides who is seen.
  EXPECT_EQ(holder->getChildren()[0], mascot->getGirl()) << "the girl, then the boy";
  EXPECT_EQ(holder->getChildren()[1], mascot->getBoy());
  EXPECT_EQ(mascot->getGrass()->getParent(), mascot.get());
  EXPECT_EQ(mascot->getGrass()->layoutSceneName(), "main:mascot:grass");
  for (bool boy : {true, false}) {
    const FoliaMascot* figure = boy ? mascot->getBoy() : mascot->getGirl();
    EXPECT_EQ(figure->getMood(), FoliaMascot::kNeutral);
    // The texture reports its bare file name, so the 8 characters of "mascots/" are cut from the
    // expected one.
    for (int mood = FoliaMascot::kNeutral; mood <= FoliaMascot::kHappyUp; ++mood)
      EXPECT_EQ(Sprite::textureFileName(figure->getPicture(mood)->getTexture()),
                FoliaMascot::pictureName(boy, mood).substr(8));
  }
  EXPECT_EQ(FoliaMascot::pictureName(false, FoliaMascot::kHappyUp), "mascots/MascotHappyGirlUp.png");
  EXPECT_EQ(FoliaMascot::pictureName(true, FoliaMascot::kSad), "mascots/MascotSadBoy.png");
}

// A touch has two effects at once: it flips the figure and stores the choice, and it still goes on
// to whatever lies behind.
TEST_F(CompanionsTest, ATouchOnTheMascotFlipsAndStoresTheFigureAndPassesThrough) {
  bootCompanions();
  RefPtr<PreschoolMascot> mascot = addMascot();
  const Vec2 middle = centreOf(mascot->getHolder());
  sound.clearCalls();
  tapAt(middle);
  EXPECT_EQ(mascot->getGender(), 1);
  // The default -5 is never stored, so it would show that the key was not written at all. The
  // sound is counted to prove a single flip for each tap.
  EXPECT_EQ(UserDefault::instance().getIntegerForKey(PreschoolMascot::kGenderKey, -5), 1);
  EXPECT_EQ(effectsNamed("Woosh6.mp3"), 1);
  EXPECT_EQ(catcher->began, 1) << "the flipping touch is not the mascot's";
  seconds(0.6f);
  EXPECT_EQ(mascot->getGirl()->getPicture(FoliaMascot::kNeutral)->getOpacity(), 255);
  EXPECT_EQ(mascot->getBoy()->getPicture(FoliaMascot::kNeutral)->getOpacity(), 0);

  // A second companion, as after a restart, shows the stored girl.
  RefPtr<PreschoolMascot> again = addMascot();
  EXPECT_EQ(again->getGender(), 1);
  // Two companions lie at the same place and neither keeps the touch, so the next tap would flip
  // both. Removing this one leaves a single flip to check.
  again->removeFromParent();

  tapAt(middle);
  EXPECT_EQ(mascot->getGender(), 0);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey(PreschoolMascot::kGenderKey, -5), 0);
  EXPECT_EQ(effectsNamed("Woosh6.mp3"), 2);

  const Rect holder = mascot->getHolder()->worldBoundingBox();
  // Ten pixels past the right edge: gender and sound count both stay as they were.
  tapAt(Vec2(holder.maxX() + 10, holder.midY()));
  EXPECT_EQ(mascot->getGender(), 0) << "a touch beside the holder changes nothing";
  EXPECT_EQ(effectsNamed("Woosh6.mp3"), 2);
}

// With the flag set the touch takes another path: it is claimed, the figure stays as it is, and
// the click sound and log line are those of the "next" button.
TEST_F(CompanionsTest, WithTheNextFlagATouchPressesNextAndIsTaken) {
  bootCompanions();
  RefPtr<PreschoolMascot> mascot = addMascot();
  mascot->setNextForTesting(true);
  sound.clearCalls();
  logLines.clear();
  tapAt(centreOf(mascot->getHolder()));
  EXPECT_EQ(catcher->began, 0);
  EXPECT_EQ(mascot->getGender(), 0);
  EXPECT_EQ(effectsNamed("Woosh6.mp3"), 0);
  EXPECT_EQ(effectsNamed("ClickLink.mp3"), 1);
  EXPECT_EQ(logsContaining("button pressed navigation:next next"), 1u);
}

// A mood is passed to both figures, but only the shown one fades pictures. The hidden one
// remembers it, so a later flip brings up the right expression.
TEST_F(CompanionsTest, MoodsFadeTheShownFigureOnly) {
  bootCompanions();
  RefPtr<PreschoolMascot> mascot = addMascot("main:mascot");
  FoliaMascot* boy = mascot->getBoy();
  FoliaMascot* girl = mascot->getGirl();
  // Lists the opacities with the mood as index: neutral, happy, sad, happy-up. Reading all of them
  // also catches an old picture that did not fade out.
  auto opacities = [](const FoliaMascot* figure) {
    std::vector<int> out;
    for (int mood = FoliaMascot::kNeutral; mood <= FoliaMascot::kHappyUp; ++mood)
      out.push_back(figure->getPicture(mood)->getOpacity());
    return out;
  };
  using V = std::vector<int>;
  EXPECT_EQ(boy->getMood(), FoliaMascot::kHappy) << "\"main:mascot\" starts happy";
  EXPECT_EQ(girl->getMood(), FoliaMascot::kHappy);
  // Slightly longer than the 0.6 s fade, so the values are final.
  seconds(0.7f);
  EXPECT_EQ(opacities(boy), (V{0, 255, 0, 0}));
  EXPECT_EQ(opacities(girl), (V{0, 0, 0, 0}));

  struct Step {
    void (PreschoolMascot::*mood)();
    int expected;
    V shown;
  };
  // Each step starts from the mood of the one before, and the first starts from happy. The last
  // returns to sad so that the hidden girl has a mood other than neutral when she is shown below.
  const Step steps[] = {{&PreschoolMascot::mascotSad, FoliaMascot::kSad, {0, 0, 255, 0}},
                        {&PreschoolMascot::mascotNeutral, FoliaMascot::kNeutral, {255, 0, 0, 0}},
                        {&PreschoolMascot::mascotHappy, FoliaMascot::kHappy, {0, 255, 0, 0}},
                        {&PreschoolMascot::mascotSad, FoliaMascot::kSad, {0, 0, 255, 0}}};
  for (const Step& step : steps) {
    (mascot.get()->*step.mood)();
    EXPECT_EQ(boy->getMood(), step.expected);
    EXPECT_EQ(girl->getMood(), step.expected);
    // Halfway through the fade the value has to lie strictly between 0 and 255; a jump to either
    // end would fail here.
    seconds(0.3f);
    EXPECT_GT(opacities(boy)[std::size_t(step.expected)], 0) << "fading in over 0.6 s";
    EXPECT_LT(opacities(boy)[std::size_t(step.expected)], 255);
    seconds(0.4f);
    EXPECT_EQ(opacities(boy), step.shown);
    EXPECT_EQ(opacities(girl), (V{0, 0, 0, 0})) << "the hidden figure only records the mood";
  }

  // Shown now, the girl brings up her picture of the mood she recorded.
  tapAt(centreOf(mascot->getHolder()));
  seconds(0.6f);
  // Her sad picture, though she was transparent when the mood was set; the boy's pictures have all
  // faded out meanwhile.
  EXPECT_EQ(opacities(girl), (V{0, 0, 255, 0}));
  EXPECT_EQ(opacities(boy), (V{0, 0, 0, 0}));
}

// The version of setVisible() with a duration changes the opacity of the mood's picture, not the
// node's visible flag. A duration of 0 acts at once.
TEST_F(CompanionsTest, AFigureShowsAndHidesItsMoodsPictureAtOnceOrFaded) {
  bootCompanions();
  RefPtr<FoliaMascot> figure = FoliaMascot::create(false);
  scene->addChild(figure.get());
  EXPECT_TRUE(figure->isShown());
  figure->setVisible(false, 0);
  EXPECT_FALSE(figure->isShown());
  EXPECT_EQ(figure->getPicture(FoliaMascot::kNeutral)->getOpacity(), 0);
  EXPECT_TRUE(figure->isVisible()) << "the node itself stays visible";
  figure->setVisible(true, 1.0f);
  // The middle of a one second fade, where the opacity is neither end value.
  seconds(0.5f);
  const int half = figure->getPicture(FoliaMascot::kNeutral)->getOpacity();
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 255);
  // Hidden at once in the middle of the fade: the fade does not bring it back.
  figure->setVisible(false, 0);
  // Enough for the rest of the interrupted fade to run out, had it not been stopped.
  seconds(1.0f);
  EXPECT_EQ(figure->getPicture(FoliaMascot::kNeutral)->getOpacity(), 0);
  EXPECT_EQ(figure->getPicture(FoliaMascot::kHappyUp)->getOpacity(), 0);
  // A mood outside the range gives null instead of reading past the pictures.
  EXPECT_EQ(figure->getPicture(7), nullptr);
}

// Overrides nothing; the test needs only an object that can be set and then destroyed.
class CountingMascotDelegate : public PreschoolMascotDelegate {};

TEST_F(CompanionsTest, TheMascotForgetsADestroyedDelegate) {
  bootCompanions();
  RefPtr<PreschoolMascot> mascot = addMascot();
  auto delegate = std::make_unique<CountingMascotDelegate>();
  mascot->setDelegate(delegate.get());
  EXPECT_EQ(mascot->getDelegate(), delegate.get());
  // Destroyed while still set, so the companion must have dropped its pointer by itself before the
  // tap that follows.
  delegate.reset();
  EXPECT_EQ(mascot->getDelegate(), nullptr);
  tapAt(centreOf(mascot->getHolder()));
  // The flip works without a delegate, since the companion stores the choice itself.
  EXPECT_EQ(mascot->getGender(), 1);
}

// --- dumps --------------------------------------------------------------------------------------

TEST_F(CompanionsTest, DumpsTellTheCompanionsState) {
  bootCompanions();
  picture("content/shown.png", 400, 300);
  RefPtr<FoliaImageBox> box = addBox(FoliaImageBox::coursePicture("shown.png"));
  RefPtr<PreschoolMascot> mascot = addMascot();
  RefPtr<FoliaExplanation> panel = addPanel();
  // A missing item or one of another type counts as false. An expected false alone would therefore
  // not prove that the key exists; the checks for true on the same keys do.
  auto flag = [](const std::unique_ptr<cJSON, void (*)(cJSON*)>& json, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(json.get(), key);
    return item && cJSON_IsTrue(item);
  };
  // The fallback of -100 is no gender or mood, so a missing number cannot pass for an expected
  // one.
  auto number = [](const std::unique_ptr<cJSON, void (*)(cJSON*)>& json, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(json.get(), key);
    return item && cJSON_IsNumber(item) ? item->valueint : -100;
  };
  // Returns a copy, because the parsed dump is a temporary that is freed at the end of the calling
  // statement. "(none)" keeps a missing name apart from the empty name of a closed panel.
  auto text = [](const std::unique_ptr<cJSON, void (*)(cJSON*)>& json, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(json.get(), key);
    return item && cJSON_IsString(item) ? std::string(item->valuestring) : std::string("(none)");
  };

  EXPECT_FALSE(flag(dumpOf(box.get()), "zoomed"));
  EXPECT_EQ(text(dumpOf(box.get()), "element"), "box");
  // Calls the box as its button would, since only the state in the dump matters here. The flag is
  // already true before the zoom animation has run.
  box->touchFinished("zoomin", nullptr, nullptr);
  EXPECT_TRUE(flag(dumpOf(box.get()), "zoomed"));

  EXPECT_EQ(number(dumpOf(mascot.get()), "gender"), 0);
  mascot->mascotSad();
  // The figures report mood and shown on their own, so the dump can tell the hidden girl from the
  // visible boy.
  EXPECT_EQ(number(dumpOf(mascot->getBoy()), "mood"), FoliaMascot::kSad);
  EXPECT_TRUE(flag(dumpOf(mascot->getBoy()), "shown"));
  EXPECT_FALSE(flag(dumpOf(mascot->getGirl()), "shown"));

  EXPECT_FALSE(flag(dumpOf(panel.get()), "open"));
  // The key is present with an empty text while the panel is closed, and carries the name given to
  // open() afterwards.
  EXPECT_EQ(text(dumpOf(panel.get()), "name"), "");
  panel->setText("Un indice.", 1);
  panel->open("clue");
  EXPECT_TRUE(flag(dumpOf(panel.get()), "open"));
  EXPECT_EQ(text(dumpOf(panel.get()), "name"), "clue");
}

}  // namespace
