// The companions test scene: its file reader, the companions it builds from a file and how they
// are wired: the overlay's slots while it runs, the panel that the clue and explanation buttons
// open and that the close button and "GoCloseExplanation" close, and the sound area's taps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Transitions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/exercise/PreschoolSound.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "widgets/WidgetTestSupport.h"

using namespace engine;

namespace {

// Runs the reader over accepted and refused inputs first, then checks the values it hands back:
// the default mascot, texts, an array passed as the clue, and finally a path that cannot be read.
TEST(CompanionsFileReader, ReadsEachMemberOfItsTypeAndSaysWhyNot) {
  struct Case {
    // A std::string rather than a literal, because the over-long row is put together at run time.
    std::string json;
    bool ok;
    // Only a fragment of the message, looked up with find(), so the wording around it can change
    // without touching this table.
    const char* reasonPart;
  };
  // The path rows turn on ".." as a whole path step: "a/..b.mp3" passes because the dots belong to
  // a file name, while "a/../../b.mp3" climbs one folder higher than it went down and is refused.
  // The last row wraps kMaxCompanionsFileBytes letters in 12 more bytes of JSON, so the whole text
  // exceeds the limit by 12.
  const Case cases[] = {
      {"{}", true, ""},
      {" {\"picture\": \"a.png\", \"other\": [1]} \n", true, ""},
      {"{\"explanation\": [\"imagetitle\", \"x.png\"]}", true, ""},
      {"{\"sound\": \"a/..b.mp3\"}", true, ""},
      {"{\"picture\": 7}", false, "\"picture\" wants a text"},
      {"{\"picture\": [\"a.png\"]}", false, "\"picture\" wants a text"},
      {"{\"clue\": {\"text\": \"a\"}}", false, "\"clue\" wants a text or an array"},
      {"{\"explanation\": null}", false, "\"explanation\" wants a text or an array"},
      {"{\"mascot\": \"\"}", false, "\"mascot\" wants a scene name"},
      {"{\"mascot\": 1}", false, "\"mascot\" wants a text"},
      {"{\"sound\": false}", false, "\"sound\" wants a text"},
      {"{\"picture\": \"/etc/passwd\"}", false, "\"picture\" names a file outside the content folders"},
      {"{\"picture\": \"../../Selectors.plist\"}", false, "outside the content folders"},
      {"{\"sound\": \"a/../../b.mp3\"}", false, "\"sound\" names a file outside"},
      {"[]", false, "not a JSON object"},
      {"\"picture\"", false, "not a JSON object"},
      {"", false, "not JSON"},
      {"{\"picture\": ", false, "not JSON"},
      {"{} {}", false, "more than one JSON value"},
      {"{\"clue\": \"" + std::string(kMaxCompanionsFileBytes, 'a') + "\"}", false, "longer than"},
  };
  for (const Case& c : cases) {
    CompanionsTestFile file;
    // Filled beforehand so that a refusal has something to erase; with a fresh file the check for
    // an empty picture would pass even if the reader never touched it.
    file.picture = "left over";
    std::string reason;
    // Failure messages quote at most 60 characters, since the last row is longer than the file
    // limit.
    const std::string shown = c.json.substr(0, 60);
    EXPECT_EQ(readCompanionsFile(c.json, file, reason), c.ok) << shown;
    // An accepted row proves acceptance only; the values read are checked after the loop.
    if (c.ok) continue;
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << shown << " gave: " << reason;
    EXPECT_EQ(file.picture, "") << "a refused file leaves nothing behind: " << shown;
  }

  CompanionsTestFile file;
  std::string reason;
  ASSERT_TRUE(readCompanionsFile("{}", file, reason));
  // "{}" names no mascot, so this is the default. An empty name is not a way to ask for it: the
  // table above has "" refused.
  EXPECT_EQ(file.mascot, "main:mascot");
  ASSERT_TRUE(readCompanionsFile(R"({"picture": "sub/p.png", "explanation": "Voilà", "clue": ["imagetitle", "c.png"],)"
                                 R"( "mascot": "other:mascot", "sound": "s.mp3"})",
                                 file, reason))
      << reason;
  EXPECT_EQ(file.picture, "sub/p.png");
  EXPECT_EQ(file.explanation, "Voilà");
  // The text is written anew from the parsed array, not cut from the file: the space after the
  // comma in the input is gone.
  EXPECT_EQ(file.clue, R"(["imagetitle","c.png"])") << "an array is handed on as its JSON text";
  EXPECT_EQ(file.mascot, "other:mascot");
  EXPECT_EQ(file.sound, "s.mp3");

  EXPECT_FALSE(loadCompanionsFile("/nonexistent/companions.json", file, reason));
  EXPECT_NE(reason.find("cannot read"), std::string::npos) << reason;
}

// A tablet of 1024 x 768 with every scene entry and picture the companions read, the menu
// overlay as the director's notification node, and a home scene at the bottom of the stack.
class CompanionsSceneTest : public widgettest::WidgetTest {
 protected:
  static Director& director() { return Director::instance(); }

  void SetUp() override {
    WidgetTest::SetUp();
    // One style for both explanation labels, appended to the explanationlabel and
    // explanationsponsor entries below.
    const std::string style = dict("Style", dict("label", colour("color", {"10", "20", "30"}) +
                                                              str("font", "DejaVuSans.ttf") +
                                                              dict("size", str("tablet", "32") + str("phone", "24"))));
    boot(1024, 768, 160,
         dict("question:soundplaying", dict("Positions", at("trumpet", "{50%,#9%}")) +
                                           dict("Sizes", str("trumpet", "{900,150}"))) +
             dict("question:imagezoombox",
                  dict("Positions", at("box", "{70%,50%}")) + dict("Sizes", str("box", "{480,360}"))) +
             dict("question:menubutton",
                  dict("Positions", at("zoomin", "{-40%,140%}") + at("zoomout", "{-40%,140%}") +
                                        at("close", "{40%,60%}") + at("close-button", "{96%,7%}") +
                                        at("clueicon", "{40%,#92%#}") + at("explanationicon", "{60%,#92%#}") +
                                        at("home", "{#7%,#9%}"))) +
             dict("explanation", dict("Positions", at("panel", "{50%,50%}"))) +
             dict("explanation:bg", dict("Positions", at("explanation.png", "{50%,50%}"))) +
             dict("explanationlabel",
                  dict("Positions", at("label", "{50%,50%}")) + dict("Sizes", str("label", "{1209,590}")) + style) +
             dict("explanationsponsor",
                  dict("Positions", at("label", "{50%,#0}")) + dict("Sizes", str("label", "{1209,70}")) + style) +
             dict("main:mascot",
                  dict("Positions", at("mascot", "{#14%,#62%}")) + dict("Sizes", str("mascot", "{540,580}"))) +
             dict("main:mascot:mascot", dict("Positions", at("mascot.png", "{50%,42%}")) +
                                            dict("Sizes", str("mascot.png", "{360,480}"))) +
             dict("main:mascot:grass", dict("Positions", at("grass.png", "{50%,100%#}"))));
    // Keys join a layout scene and an element with "::". These two entries are what the home and
    // close buttons run, which is why the tests expect no delegate on either; without them a tap
    // on those buttons would have no command to run.
    writeContent("universal/Selectors.plist",
                 plist(str("question:menubutton::home", "GoHome") +
                       str("question:menubutton::close-button", "GoCloseExplanation")));
    KivoDesigner::create(Size(1024, 768), Application::designSize, Application::designPositioningSize);
    const Color4B grey(200, 200, 200, 255);
    // An empty .keep file goes into each subfolder before the pictures that are written there
    // further down.
    for (const char* folder : {"mascots", "content"}) writeContent(std::string("universal/") + folder + "/.keep", "");
    for (const char* name : {"menu-button.png", "menu-button-on.png", "qmark2.png", "clueicon.png",
                             "explanationicon.png", "close-button.png", "close-button-on.png",
                             "menu-button-close.png", "menu-button-close-on.png"})
      writePicture(name, 80, 80, grey);
    writePicture("photomini.png", 300, 220, grey);
    writePicture("explanation.png", 1300, 700, grey);
    writePicture("grass.png", 540, 100, grey);
    // Two figures in three moods give six files such as mascots/MascotSadGirl.png; the Happy mood
    // adds one "Up" picture for each figure, so eight in all.
    for (const char* figure : {"Boy", "Girl"})
      for (const char* mood : {"Neutral", "Happy", "Sad"}) {
        writePicture(std::string("mascots/Mascot") + mood + figure + ".png", 360, 480, grey);
        if (std::string(mood) == "Happy") writePicture(std::string("mascots/MascotHappy") + figure + "Up.png", 360, 480, grey);
      }
    // The two content pictures differ in size from each other and from the icons, so a size check
    // can tell which one was loaded.
    writePicture("content/wide.png", 400, 300, grey);
    writePicture("content/title.png", 200, 100, grey);

    home = Scene::create();
    // The scene is handed over here and taken up by the pass of the main loop that follows, so
    // home is running before the overlay is attached.
    director().runWithScene(home.get());
    director().mainLoop(0);
    menu = CollegeMenu::create();
    director().setNotificationNode(menu.get());
    // The overlay is not a child of any scene, so no scene change enters or leaves it: the fixture
    // calls onEnter() here and the matching onExit() in TearDown.
    menu->onEnter();
  }
  void TearDown() override {
    // The layers kept by open() go first, while the overlay and the director are still in place.
    layers.clear();
    menu->onExit();
    director().setNotificationNode(nullptr);
    // Dropped here rather than with the fixture object, whose members would outlive the base
    // class's TearDown.
    menu = nullptr;
    home = nullptr;
    WidgetTest::TearDown();
  }

  // Pushes the scene of `json` and enters it; with `fade` through a fade of 0.5 s, run to its end.
  CompanionsTestScene* open(const std::string& json, bool fade = false) {
    CompanionsTestFile file;
    std::string reason;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(readCompanionsFile(json, file, reason)) << reason;
    Scene* s = CompanionsTestScene::scene(file);
    if (!s) return nullptr;
    director().pushScene(fade ? TransitionFade::create(0.5f, s) : s);
    // The push takes effect in this pass. With a fade, the second that follows runs past its 0.5
    // s, so the old scene has exited by the time the layer is returned.
    director().mainLoop(0);
    if (fade) seconds(1);
    auto* layer = dynamic_cast<CompanionsTestScene*>(s->getChildByTag(CompanionsTestScene::kLayerTag));
    // Keeps the layer alive after its scene is popped; the tests go on reading panels and buttons
    // of scenes that have left.
    layers.emplace_back(layer);
    return layer;
  }
  // A touch down and up at the centre of `node`'s box in the window.
  static void tap(const Node* node) {
    const Rect box = node->worldBoundingBox();
    tapAt(Vec2(box.midX(), box.midY()));
  }
  static void tapAt(Vec2 at) {
    // Both phases land on the same point with no move and no time between them, which makes it a
    // plain tap.
    director().dispatchTouch(TouchPhase::Began, at);
    director().dispatchTouch(TouchPhase::Ended, at);
  }
  // A missing label, a hidden one and an empty text all give "", so a caller that must tell a
  // picture from nothing also has to look at getPicture().
  static std::string shownText(const FoliaExplanation* panel) {
    const KivoLabelNode* label = panel->getTextLabel();
    return label && label->isVisible() ? label->getString() : "";
  }

  RefPtr<Scene> home;
  RefPtr<CollegeMenu> menu;
  // Grows with each open() and is emptied only in TearDown.
  std::vector<RefPtr<CompanionsTestScene>> layers;
};

TEST_F(CompanionsSceneTest, EachCompanionComesFromTheFileAndReportsWhereTheSceneSays) {
  CompanionsTestScene* layer = open(R"({"picture": "wide.png", "mascot": "main:mascot"})");
  ASSERT_NE(layer, nullptr);
  PreschoolSound* sound = layer->getSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->getParent(), layer);
  // The cast picks the delegate base within the layer, so that both sides of the comparison have
  // the same pointer type. The same goes for the two button delegates below.
  EXPECT_EQ(sound->getDelegate(), static_cast<PreschoolSoundDelegate*>(layer));
  const Node* debugBox = sound->getChildByTag(KivoNode::kDebugBoxTag);
  ASSERT_NE(debugBox, nullptr) << "the area a tap replays the sound in shows";
  EXPECT_TRUE(debugBox->isVisible());
  EXPECT_EQ(debugBox->getPosition(), Vec2());

  FoliaImageBox* box = layer->getImageBox();
  ASSERT_NE(box, nullptr);
  // The file says "wide.png" while the picture was written as content/wide.png: the scene adds the
  // folder, and the texture reports the name without it.
  EXPECT_EQ(Sprite::textureFileName(box->getPicture()->getTexture()), "wide.png");
  EXPECT_EQ(box->getPicture()->getContentSize(), Size(400, 300));
  EXPECT_EQ(layer->getMascot()->layoutSceneName(), "main:mascot");

  FoliaExplanation* panel = layer->getPanel();
  EXPECT_EQ(panel->layoutSceneName(), "explanation");
  EXPECT_EQ(panel->layoutElementName(), "panel");
  EXPECT_FALSE(panel->isOpen());
  EXPECT_EQ(panel->getCloseButton()->getDelegate(), nullptr) << "its close runs GoCloseExplanation";
  EXPECT_EQ(layer->getClueButton()->getDelegate(), static_cast<KivoButtonDelegate*>(layer));
  EXPECT_EQ(layer->getExplanationButton()->getDelegate(), static_cast<KivoButtonDelegate*>(layer));
  EXPECT_EQ(layer->getHomeButton()->getDelegate(), nullptr) << "home runs its selector command";

  // No picture named: an empty one, with nothing looked up.
  logLines.clear();
  // Pushed over the first scene. The fixture has no layout entry called "other:mascot", yet the
  // scene is still built and the mascot keeps the name it was given.
  layer = open(R"({"mascot": "other:mascot"})");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getImageBox()->getPicture()->getContentSize(), Size());
  EXPECT_EQ(layer->getMascot()->layoutSceneName(), "other:mascot");
  // The log was cleared just before opening, so only this scene's lines count.
  EXPECT_EQ(logsContaining("content/"), 0u);
}

TEST_F(CompanionsSceneTest, TheOverlaySlotsHoldTheRunningScenesControlsAndEmptyWhenItLeaves) {
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
  CompanionsTestScene* first = open("{}");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(menu->getClueButton(), first->getClueButton());
  EXPECT_EQ(menu->getExplanationButton(), first->getExplanationButton());
  EXPECT_EQ(menu->getExplanationPanel(), first->getPanel());

  // A scene pushed over it fills the slots with its own; they stay when the first one exits,
  // which through a transition is after the second has entered.
  CompanionsTestScene* second = open("{}", true);
  ASSERT_NE(second, nullptr);
  // The first scene exits last here. If its exit emptied the slots without looking whose controls
  // they hold, these would be null instead of the second scene's.
  EXPECT_EQ(menu->getClueButton(), second->getClueButton());
  EXPECT_EQ(menu->getExplanationButton(), second->getExplanationButton());
  EXPECT_EQ(menu->getExplanationPanel(), second->getPanel());
  // The second scene leaves and the first enters again, so the slots must change owner once more
  // rather than end up empty.
  director().popScene();
  director().mainLoop(0);
  EXPECT_EQ(menu->getExplanationPanel(), first->getPanel()) << "back on top, it fills them again";
  EXPECT_EQ(menu->getClueButton(), first->getClueButton());

  // Home, through the home button's selector.
  tap(first->getHomeButton()->getNormalPicture());
  director().mainLoop(0);
  EXPECT_EQ(director().getRunningScene(), home.get());
  // Home has no such controls to put in the slots, so what the leaving scene cleared stays null.
  EXPECT_EQ(menu->getClueButton(), nullptr);
  EXPECT_EQ(menu->getExplanationButton(), nullptr);
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
}

TEST_F(CompanionsSceneTest, EachIconOpensThePanelWithItsTextUnderItsName) {
  struct Case {
    const char* json;
    bool clue;         // which button is tapped
    bool opens;
    const char* text;  // the text shown; "" with a picture
    bool picture;
  };
  // What is shown depends on the text, not on how the file spelt it: an "imagetitle" pair gives a
  // picture both as a real array and as a string holding that array. With the file name left out,
  // the same string is shown literally. In the last row the clue is tapped but only an explanation
  // was given, so the panel stays shut.
  const Case cases[] = {
      {R"({"clue": "Regarde sous la terre.", "explanation": "Les carottes."})", true, true, "Regarde sous la terre.", false},
      {R"({"clue": "Regarde sous la terre.", "explanation": "Les carottes."})", false, true, "Les carottes.", false},
      {R"({"explanation": ["imagetitle", "content/title.png"]})", false, true, "", true},
      {R"({"clue": "[\"imagetitle\", \"content/title.png\"]"})", true, true, "", true},
      {R"({"clue": "[\"imagetitle\"]"})", true, true, "[\"imagetitle\"]", false},
      {R"({"explanation": "Les carottes."})", true, false, "", false},
  };
  for (const Case& c : cases) {
    // Each row stacks its scene on the previous one, so the tap must reach the newest scene's
    // button.
    CompanionsTestScene* layer = open(c.json);
    ASSERT_NE(layer, nullptr) << c.json;
    FoliaExplanation* panel = layer->getPanel();
    KivoMenuButton* button = c.clue ? layer->getClueButton() : layer->getExplanationButton();
    tap(button->getNormalPicture());
    EXPECT_EQ(panel->isOpen(), c.opens) << c.json;
    // Holds for the last row too: the panel takes the name "clue" although it has nothing to show
    // and does not open. An open name is therefore no sign of an open panel; ask isOpen().
    EXPECT_EQ(panel->getOpenName(), c.clue ? "clue" : "explanation") << c.json;
    EXPECT_EQ(shownText(panel), c.text) << c.json;
    EXPECT_EQ(panel->getPicture() != nullptr, c.picture) << c.json;
    if (c.picture) {
      EXPECT_EQ(Sprite::textureFileName(panel->getPicture()->getTexture()), "title.png") << c.json;
    }
  }

  // The other button changes the text and the name of an open panel.
  CompanionsTestScene* layer = open(R"({"clue": "Un indice.", "explanation": "Une explication."})");
  ASSERT_NE(layer, nullptr);
  tap(layer->getClueButton()->getNormalPicture());
  // The panel is still open from the clue at this point, so this tap replaces its content rather
  // than closing it.
  tap(layer->getExplanationButton()->getNormalPicture());
  EXPECT_TRUE(layer->getPanel()->isOpen());
  EXPECT_EQ(layer->getPanel()->getOpenName(), "explanation");
  EXPECT_EQ(shownText(layer->getPanel()), "Une explication.");
}

TEST_F(CompanionsSceneTest, ThePanelsCloseButtonAndTheCommandCloseIt) {
  CompanionsTestScene* layer = open(R"({"explanation": "Les carottes."})");
  ASSERT_NE(layer, nullptr);
  FoliaExplanation* panel = layer->getPanel();
  tap(layer->getExplanationButton()->getNormalPicture());
  ASSERT_TRUE(panel->isOpen());
  // The tap below aims at wherever the close button stands at that moment, half a second after
  // opening.
  seconds(0.5f);
  tap(panel->getCloseButton());
  EXPECT_FALSE(panel->isOpen()) << "its selector closes the overlay's panel, which is this one";
  // Closing clears the name as well as the open state.
  EXPECT_EQ(panel->getOpenName(), "");

  tap(layer->getExplanationButton()->getNormalPicture());
  ASSERT_TRUE(panel->isOpen());
  // The same command the close button runs, this time without a touch.
  ASSERT_TRUE(Application::runCommand("GoCloseExplanation", nullptr));
  EXPECT_FALSE(panel->isOpen());

  // Once the scene has left, the command finds no panel and this one stays as it was.
  tap(layer->getExplanationButton()->getNormalPicture());
  ASSERT_TRUE(panel->isOpen());
  // The scene's exit empties the overlay's slots, while the layer and its open panel live on
  // through the fixture's reference.
  Application::operationGoHome();
  director().mainLoop(0);
  logLines.clear();
  // The command reports success even with no panel to close, so its result does not say whether
  // anything was closed; the log line below does.
  ASSERT_TRUE(Application::runCommand("GoCloseExplanation", nullptr));
  EXPECT_TRUE(panel->isOpen());
  EXPECT_EQ(logsContaining("no explanation panel to close"), 1u);
}

TEST_F(CompanionsSceneTest, ATapOnTheSoundAreaPlaysTheFilesSoundAndIsCounted) {
  struct Case {
    const char* json;
    bool inside;
    int tapped;
    const char* played;  // "" for nothing
  };
  // The middle row separates counting from playing: with no sound in the file the tap still counts
  // as 1, but no music is started.
  const Case cases[] = {
      {R"({"sound": "potager.mp3"})", true, 1, "content/potager.mp3"},
      {R"({})", true, 1, ""},
      {R"({"sound": "potager.mp3"})", false, 0, ""},
  };
  for (const Case& c : cases) {
    CompanionsTestScene* layer = open(c.json);
    ASSERT_NE(layer, nullptr) << c.json;
    // Cleared after opening and before the tap, so a call found below can only come from the tap.
    sound.clearCalls();
    const Rect area = layer->getSound()->worldBoundingBox();
    // Outside: below the area, clear of every other companion.
    tapAt(c.inside ? Vec2(area.midX(), area.midY()) : Vec2(area.midX(), area.minY() - 5));
    // Each row has a new layer whose count starts at zero, so the second row expects 1 and not 2.
    EXPECT_EQ(layer->getSoundTapped(), c.tapped) << c.json;
    const RecordingSoundEngine::Call* play = sound.last(RecordingSoundEngine::Op::PlayMusic);
    // No recorded call reads as "". The name carries the folder the scene adds: "potager.mp3"
    // becomes "content/potager.mp3".
    EXPECT_EQ(play ? play->name : "", c.played) << c.json;

    JsonWriter out;
    // describe() writes members into an object that is already open, so the caller has to begin
    // and end it. The 768 passed to it equals the fixture's window height.
    out.beginObject();
    layer->describe(out, 768);
    out.endObject();
    EXPECT_NE(out.str().find("\"soundTapped\":" + std::to_string(c.tapped)), std::string::npos) << out.str();
  }
}

}  // namespace
