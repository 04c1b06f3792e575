// The modal alert: how big the box is and where its buttons go, its timeline, closing once,
// what the cover keeps from the screen below, and the forms' failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ControlButton.h"
#include "source/widgets/JACModalAlert.h"
#include "support/Touches.h"
#include "widgets/WidgetTestSupport.h"

using engine::ControlButton;
using engine::Director;
using engine::Label;
using engine::Node;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Opens the modal alert on a layer of a running scene and checks its geometry, its opening and
// closing, and the calls its buttons make. The fixture prepares the style and the pictures before
// any dialog exists, then a layer and a probe that serves as the buttons' target. The tests look
// the cover and the box up by tag each time, so a null cover means that the dialog is gone. Most
// of them open a dialog, settle, move time on with seconds() and then touch a button, since the
// box starts at scale 0 and has to grow first.
constexpr const char* kFont = "DejaVuSans.ttf";

// The target of the buttons: counts its calls and notes whether the cover was gone by then.
class Probe : public engine::Ref {
 public:
  void ok() { record(oks); }
  void cancel() { record(cancels); }
  int oks = 0, cancels = 0;
  // Starts true and can only turn false, so a single call made while the cover is still on the
  // layer is remembered.
  bool coverGoneAtCall = true;
  Node* layer = nullptr;

 private:
  void record(int& count) {
    ++count;
    if (layer && layer->getChildByTag(JACModalAlert::kCoverTag)) coverGoneAtCall = false;
  }
};

// Takes every touch that reaches it, as the home screen's own layer does.
class Below : public engine::TouchDelegate {
 public:
  bool ccTouchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

class JACModalAlertTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // No size for the button titles: each button is as wide as its own text.
    const std::string style = dict("label", colour("color", {"0", "0", "0"}) + str("font", kFont) +
                                                dict("size", str("tablet", "40") + str("phone", "40"))) +
                              dict("buttonLabel", colour("color", {"255", "255", "255"}) + str("font", kFont) +
                                                      dict("size", str("tablet", "32") + str("phone", "32")));
    // The window shows the design at half scale, so these label sizes of 40 and 32 are drawn at 20
    // and 16, the sizes the box test measures with.
    boot(1024, 768, 160, dict("about:reset", dict("Positions", at("*", "{50%,50%}")) + dict("Style", style)));
    // The alert looks its pictures up by these names, so they have to exist before the first
    // dialog opens.
    for (const char* name : {JACModalAlert::kBackground, JACModalAlert::kContainer, JACModalAlert::kButton})
      writePicture(name, 60, 60, engine::Color4B(240, 230, 220, 255), engine::Color4B(90, 60, 50, 255), 4);
    scene = running();
    layer = engine::Layer::create();
    scene->addChild(layer, 0, 100);
    probe = new Probe();
    // Gives up the reference that came with new; the RefPtr keeps its own and is then what holds
    // the probe for the whole test.
    probe->release();
    probe->layer = layer;
  }

  // Searches afresh on every call and gives null once the cover has left the layer, so it can be
  // asked at any point of the closing. Keep no copy of the pointer across seconds().
  JACModalCover* cover() const { return dynamic_cast<JACModalCover*>(layer->getChildByTag(JACModalAlert::kCoverTag)); }
  Node* box() const { return cover() ? cover()->getChildByTag(JACModalAlert::kBoxTag) : nullptr; }
  // Lists the buttons in child order, which the tests rely on: OK is at 0 and cancel, if there is
  // one, at 1. Without a box the list is empty, so index it only while a dialog is open.
  std::vector<ControlButton*> buttons() const {
    std::vector<ControlButton*> out;
    if (Node* b = box())
      for (Node* child : b->getChildren())
        if (auto* button = dynamic_cast<ControlButton*>(child)) out.push_back(button);
    return out;
  }
  static void tap(Vec2 at) { testsupport::tapAt(at); }
  static Vec2 centre(const Node* node) { return testsupport::centreOf(node); }
  // Opens the two-button form with the probe as both targets.
  JACModalCover* openTwo(const std::string& message, const std::string& cancel = "Annuler.") {
    return JACModalAlert::PopupOnLayer(layer, message, "Valider.", cancel, probe.get(), jacSelector(&Probe::ok),
                                       probe.get(), jacSelector(&Probe::cancel));
  }

  // The scene and the layer are plain pointers: the layer is held by the scene it was added to,
  // and is not to be used after the scene has dropped its children.
  engine::Scene* scene = nullptr;
  engine::Layer* layer = nullptr;
  engine::RefPtr<Probe> probe;
};

struct SizeCase {
  const char* name;
  std::string message;
  // A width of 0 stands for a layer that sets no limit of its own.
  float layerWidth;
  bool cancel;
  std::string cancelText;
};

// Works out the expected box from measured text alone and compares it with the opened dialog, one
// case after the other on the same layer.
TEST_F(JACModalAlertTest, TheBoxIsSizedFromTheMessageAndTheButtons) {
  const std::string longText(300, 'x');
  const SizeCase cases[] = {
      {"short message, two buttons", "Court.", 1024, true, "Annuler."},
      {"short message, one button", "Court.", 1024, false, ""},
      {"long message wraps at the layer", "mot " + std::string(50, 'a') + " " + std::string(50, 'b'), 300, true,
       "Annuler."},
      {"cancel much wider than the message", "Oui ?", 1024, true, "Non, surtout pas, merci bien."},
      {"layer of no width keeps the natural width", "Un message moyen.", 0, false, ""},
      // Wider than the window less the box's margins: the box would not fit in the window.
      {"message wider than the window", longText, 1024, false, ""},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    layer->setContentSize(Size(c.layerWidth, 768));
    JACModalCover* opened = c.cancel ? openTwo(c.message, c.cancelText)
                                     : JACModalAlert::PopupOnLayer(layer, c.message, "Valider.", probe.get(),
                                                                   jacSelector(&Probe::ok));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened, cover());
    const std::vector<ControlButton*> bs = buttons();
    ASSERT_EQ(bs.size(), c.cancel ? 2u : 1u);

    // The message wraps at the narrowest of its natural width, the layer and the window less 80.
    const float natural = Label::measureText(c.message, kFont, 20).width;  // 40 design points at half scale
    // A layer width of 0 must not be taken as a limit, or the text would be wrapped at nothing.
    float wrap = c.layerWidth > 0 ? std::min(natural, c.layerWidth) : natural;
    // This gives at most 944. With the two additions of 40 below, the widest message makes a box
    // of exactly 1024, which still fits the window.
    wrap = std::min(wrap, 1024.0f - 80);
    const Size text = Label::measureText(c.message, kFont, 20, wrap);
    const Size ok = bs[0]->getContentSize(), cancel = c.cancel ? bs[1]->getContentSize() : Size();
    // A button has no fixed width: it is its title plus one margin on either side.
    EXPECT_EQ(ok.width, Label::measureText("Valider.", kFont, 16).width + 2 * ControlButton::kMarginH);
    // The inner width is the largest of the text plus 40, the OK button and, with two buttons,
    // both of them plus a gap of 20. The outer 40 comes on top only after that, so a wide cancel
    // button widens the whole box.
    float w = std::max(std::min(wrap, natural) + 40, ok.width);
    float h = text.height + 40 + ok.height + 20;
    if (c.cancel) w = std::max(w, ok.width + cancel.width + 20);
    w += 40, h += 40;
    const Size got = box()->getContentSize();
    EXPECT_NEAR(got.width, w, 1.0f);
    EXPECT_NEAR(got.height, h, 1.0f);
    EXPECT_LE(got.width, 1024.0f);

    // Buttons: bottom left and bottom right 20 in, or one in the middle.
    if (c.cancel) {
      // Positions are the buttons' middles, so half the width plus 20 leaves the left edge exactly
      // 20 from the side of the box.
      EXPECT_EQ(bs[0]->getPosition(), Vec2(ok.width * 0.5f + 20, ok.height * 0.5f + 20));
      EXPECT_EQ(bs[1]->getPosition(), Vec2(got.width - cancel.width * 0.5f - 20, cancel.height * 0.5f + 20));
    } else {
      EXPECT_EQ(bs[0]->getPosition(), Vec2(got.width * 0.5f, ok.height * 0.5f + 20));
    }
    // The box at 0.68 of the cover, which covers the window.
    EXPECT_EQ(opened->getContentSize(), Size(1024, 768));
    EXPECT_EQ(box()->getPosition(), Vec2(1024 * 0.68f, 768 * 0.68f));
    // This is the largest 32-bit int, so no sibling on the layer can have a higher order than the
    // cover.
    EXPECT_EQ(opened->getZOrder(), 2147483647);
    // Clears the layer for the next case; otherwise the lookup by tag could find this dialog
    // instead of the new one.
    layer->removeChild(opened);
  }
}

TEST_F(JACModalAlertTest, OpensOverTimeThenClosesOnTouchDownAndCallsOnceTheCoverIsGone) {
  openTwo("Attention toutes vos données seront perdues");
  ASSERT_NE(cover(), nullptr);
  EXPECT_EQ(cover()->getOpacity(), 0);
  EXPECT_EQ(box()->getScale(), 0);
  settle();
  // At 0.2 s the fade is under way, and at 0.45 s it has reached its end at 80 of 255, so the
  // cover stays see-through.
  seconds(0.2f);
  EXPECT_GT(cover()->getOpacity(), 0);
  EXPECT_LT(cover()->getOpacity(), 80);
  seconds(0.25f);
  EXPECT_EQ(cover()->getOpacity(), 80);
  EXPECT_FLOAT_EQ(box()->getScale(), 1);

  // Closing starts as the finger lands, before it lifts.
  const Vec2 okAt = centre(buttons()[0]);
  Director::instance().dispatchTouch(TouchPhase::Began, okAt);
  EXPECT_TRUE(cover()->isClosing());
  // Both buttons go dead at once, so the finger's lift and any later touch find nothing to press.
  for (ControlButton* b : buttons()) EXPECT_FALSE(b->isEnabled());
  Director::instance().dispatchTouch(TouchPhase::Ended, okAt);
  settle();
  // The closing is probed like the opening: at 0.2 s the box is still shrinking and nothing has
  // been called, by 0.45 s the cover is gone and the call is made.
  seconds(0.2f);
  ASSERT_NE(cover(), nullptr);
  EXPECT_GT(box()->getScale(), 0);
  EXPECT_EQ(probe->oks, 0) << "the call waits for the close";
  seconds(0.25f);
  settle();
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(probe->oks, 1);
  EXPECT_EQ(probe->cancels, 0);
  EXPECT_TRUE(probe->coverGoneAtCall);
  // An extra second shows that no late action repeats the call.
  seconds(1);
  EXPECT_EQ(probe->oks, 1);
}

TEST_F(JACModalAlertTest, ATouchWhileClosingRunsNothingMore) {
  openTwo("Attention");
  settle();
  seconds(0.5f);
  const Vec2 okAt = centre(buttons()[0]), cancelAt = centre(buttons()[1]);
  // The first tap decides. The cancel button starts the closing, and the taps 0.1 s later land
  // while the cover is still there.
  tap(cancelAt);
  seconds(0.1f);
  tap(okAt);
  tap(cancelAt);
  // A block run by hand while the cover closes does nothing either.
  auto* block = JACCloseAndCallBlock::closeAndCallBlockWithOptions(cover(), probe.get(), jacSelector(&Probe::ok));
  ASSERT_NE(block, nullptr);
  block->Execute();
  seconds(1);
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(probe->cancels, 1);
  EXPECT_EQ(probe->oks, 0);
}

TEST_F(JACModalAlertTest, WhileTheCoverLivesTheScreenBelowGetsNoTouch) {
  Below below;
  Director::instance().touchDispatcher().addTargetedDelegate(&below, 0, true);
  openTwo("Attention");
  settle();
  seconds(0.5f);
  tap(Vec2(20, 20));  // far from the box
  EXPECT_EQ(below.began, 0);
  EXPECT_EQ(probe->oks + probe->cancels, 0) << "beside the box nothing closes";
  ASSERT_NE(cover(), nullptr);
  tap(centre(buttons()[1]));
  // The tap that closes the dialog must not fall through to the screen below either.
  EXPECT_EQ(below.began, 0);
  seconds(1);
  ASSERT_EQ(cover(), nullptr);
  // The same point as before now reaches the delegate below, which shows that it was the cover
  // that held the touch back.
  tap(Vec2(20, 20));
  EXPECT_EQ(below.began, 1);
  // The delegate is a local object, so it has to leave the dispatcher before the test returns.
  Director::instance().touchDispatcher().removeDelegate(&below);
}

TEST_F(JACModalAlertTest, AButtonWithoutSelectorOnlyCloses) {
  JACModalAlert::PopupOnLayer(layer, "Attention", "Valider.", probe.get(), nullptr);
  // The text stops before the line number, so the check survives edits to the source it names.
  EXPECT_EQ(logsContaining("JACModalAlert: assertion failed: OK selector (JACModalAlert.cpp:"), 1u);
  settle();
  seconds(0.5f);
  tap(centre(buttons()[0]));
  seconds(1);
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(probe->oks + probe->cancels, 0);
}

TEST_F(JACModalAlertTest, EveryFormWithoutALayerLogsOnceAndOpensNothing) {
  const auto sel = jacSelector(&Probe::ok);
  Probe* p = probe.get();
  const std::function<JACModalCover*()> forms[] = {
      [&] { return JACModalAlert::PopupOnLayer(nullptr, "m", "ok", "no", "a.png", "", "b.png", "", "b.png", "", p, sel, p, sel); },
      [&] { return JACModalAlert::PopupOnLayer(nullptr, "m", "ok", "a.png", "", "b.png", "", p, sel); },
      [&] { return JACModalAlert::PopupOnLayer(nullptr, "m", "ok", "no", p, sel, p, sel); },
      [&] { return JACModalAlert::PopupOnLayer(nullptr, "m", "ok", p, sel); },
  };
  for (const auto& form : forms) {
    // Each form starts with an empty log, so the comparison below demands exactly one line from
    // each.
    logLines.clear();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(logLines, std::vector<std::string>{"JACModalAlert: no layer to open the dialog on"});
  }
  // Nor may a form without a layer fall back to the running scene.
  EXPECT_EQ(scene->getChildByTag(JACModalAlert::kCoverTag), nullptr);
}

TEST_F(JACModalAlertTest, AMissingTextOrPictureIsToldAndTheDialogStillOpens) {
  JACModalAlert::PopupOnLayer(layer, "", "", "", "", "", "", probe.get(), jacSelector(&Probe::ok));
  // Each missing item has to be named once in a line of its own, so one gap does not hide the
  // next.
  for (const char* what : {"message", "OK text", "background", "OK background"})
    EXPECT_EQ(logsContaining(std::string("assertion failed: ") + what + " ("), 1u) << what;
  ASSERT_NE(cover(), nullptr);
  EXPECT_NE(box(), nullptr);
}

// The button's call empties the scene while the closing is still running, so the layer and what
// hangs on it are taken away from under the code that made the call.
TEST_F(JACModalAlertTest, RemovingTheCoverDuringItsOwnCloseIsSafe) {
  // The call removes what holds the layer the dialog is on.
  class Remover : public engine::Ref {
   public:
    void run() {
      if (scene) scene->removeAllChildren(true);
    }
    engine::Scene* scene = nullptr;
  };
  engine::RefPtr<Remover> remover(new Remover());
  remover->release();
  remover->scene = scene;
  JACModalAlert::PopupOnLayer(layer, "Attention", "Valider.", remover.get(), jacSelector(&Remover::run));
  settle();
  seconds(0.5f);
  tap(centre(buttons()[0]));
  seconds(1);
  // Only the scene is looked at here, because the fixture's layer may no longer exist.
  EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
