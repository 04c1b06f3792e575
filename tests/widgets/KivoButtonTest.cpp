// The push button and checkbox: pictures, cross-fades, the order of the delegate calls, what
// makes a button ignore a touch, and the press without a delegate going to the dispatcher.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ButtonTestSupport.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoButton.h"

using namespace engine;
using buttontest::RecordingDelegate;
using Strings = std::vector<std::string>;

namespace {

// Sends touches through the dispatcher to buttons built from the fixture scenes, and compares the
// delegate's calls, the opacity of the two pictures and the log. A button is placed only after the
// stage has registered the catcher, so the catcher counts just the touches that no button took.
// The delegate is set before the button enters the scene, and a button given none hands its press
// to the dispatcher, which shows as a "button pressed" line. Cross-fades move only when a test
// settles and lets seconds pass, so an opacity is read at a known point of the fade.
class KivoButtonTest : public buttontest::ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    bootFixture();
  }
  // A button of the fixture in a running scene, with `delegate` when given.
  KivoButton* place(const std::string& scene, const std::string& element, KivoButtonDelegate* delegate = nullptr) {
    // The first call sets the stage up with its catcher; later calls join the same scene, so the
    // catcher is not registered a second time.
    Scene* s = Director::instance().getRunningScene() ? Director::instance().getRunningScene() : stage();
    KivoButton* b = KivoButton::create(nullptr, scene, element);
    if (!b) return nullptr;
    // Null is set explicitly too and has to count as never having had a delegate, unlike one that
    // was set and then destroyed.
    b->setDelegate(delegate);
    s->addChild(b);
    return b;
  }
  // A missing sprite gives -1, which no real opacity can equal, so the check fails instead of
  // crashing.
  static int opacity(const Sprite* s) { return s ? int(s->getOpacity()) : -1; }
};

// --- pictures and layout ------------------------------------------------------------------------

struct PictureCase {
  // Holds one button of the fixture with the two picture files it should load and whether it
  // should act as a checkbox.
  const char* name;
  const char* scene;
  const char* element;
  const char* normal;
  const char* pressed;
  bool checkbox;
};

class KivoButtonPictures : public KivoButtonTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(KivoButtonPictures, NamesThePicturesAndReportsTheElementItWasGiven) {
  const PictureCase& c = GetParam();
  RecordingDelegate d;
  KivoButton* b = place(c.scene, c.element, &d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pictureOf(b->getNormalPicture()), c.normal);
  EXPECT_EQ(pictureOf(b->getPressedPicture()), c.pressed);
  EXPECT_EQ(b->isCheckbox(), c.checkbox);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  // The pictures are checked first, while the button is idle; the tap then shows which name the
  // delegate is given.
  tapAt(centreOf(b->getNormalPicture()));
  ASSERT_GE(d.calls.size(), 2u);
  // Call 0 is the question whether the button is enabled, so the press is call 1. It carries the
  // element name unchanged, "qnextscroll", although the picture is qnext.png.
  EXPECT_EQ(d.calls[1], std::string("began:") + c.element + "+touch");
}

// The last case has an element name that means a push button in the other scene. It still gets the
// checkbox pictures, so the scene decides the kind and not the element.
INSTANTIATE_TEST_SUITE_P(
    Names, KivoButtonPictures,
    ::testing::Values(PictureCase{"plain", "pushbuttons", "back", "back.png", "back-on.png", false},
                      PictureCase{"nextScroll", "pushbuttons", "qnextscroll", "qnext.png", "qnext-on.png", false},
                      PictureCase{"backScroll", "pushbuttons", "qbackscroll", "qback.png", "qback-on.png", false},
                      PictureCase{"checkboxByScene", "checkbox", "linguistics", "checkbox.png", "checkbox-on.png", true},
                      PictureCase{"checkboxNamedLikeAButton", "checkbox", "qnextscroll", "checkbox.png",
                                  "checkbox-on.png", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoButtonTest, ThePictureSizeLaysTheButtonOutAndBothPicturesSitAtItsCentre) {
  KivoButton* b = place("pushbuttons", "back");
  ASSERT_NE(b, nullptr);
  // Creating the button has put its picture's size, in design units, into the scene's Sizes, and
  // the layout below follows from that entry.
  EXPECT_EQ(KivoDesigner::sceneDictionary("pushbuttons")->dictionaryForKey("Sizes")->valueForKey("back"),
            "{120.000000,100.000000}");
  EXPECT_EQ(b->getContentSize(), Size(60, 50)) << "120 x 100 design units at the tablet's fit 0.5";
  // The fixture's y is a share measured from the top, so 0.78 of 768 is turned over: 768 - 599.04
  // = 168.96.
  EXPECT_EQ(b->getPosition(), Vec2(0.09f * 1024, 768 - 0.78f * 768));
  for (Sprite* s : {b->getNormalPicture(), b->getPressedPicture()}) {
    EXPECT_EQ(s->getParent(), b);
    // Half of the button's 60 x 50, in the button's own coordinates.
    EXPECT_EQ(s->getPosition(), Vec2(30, 25));
    EXPECT_FLOAT_EQ(s->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 0.5f);
  }
  // The scaled picture fills the button exactly, so the area that takes touches and the button's
  // box are the same.
  EXPECT_EQ(b->getNormalPicture()->worldBoundingBox(), b->worldBoundingBox());
}

// --- the push button ----------------------------------------------------------------------------

struct LiftCase {
  const char* name;
  bool moveAway;
};

class KivoButtonLift : public KivoButtonTest, public ::testing::WithParamInterface<LiftCase> {};

// Follows one finger from landing to lifting. The two cases differ only in whether it slides off
// the button, and both must end in the same calls.
TEST_P(KivoButtonLift, PressesWhenLiftedWhereverTheFingerIsWithTheDelegateCallsInOrder) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  Sprite* normal = b->getNormalPicture();
  Sprite* pressed = b->getPressedPicture();
  Touch t(1);
  down(t, centreOf(normal));
  EXPECT_TRUE(b->isTouching());
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch"}));
  settle();
  seconds(0.3f);
  EXPECT_EQ(opacity(pressed), 255) << "the pressed picture comes in over 0.3 s";
  // Half of the 0.6 s has passed, so about half of 255 is left; the tolerance allows for frame
  // steps.
  EXPECT_NEAR(opacity(normal), 128, 3) << "the normal one goes out over 0.6 s";

  // The button lies near (92, 169), so this point is far outside it.
  if (GetParam().moveAway) moveTo(t, Vec2(1000, 700));
  EXPECT_TRUE(b->isTouching()) << "leaving the button does not cancel the press";
  up(t);
  EXPECT_FALSE(b->isTouching());
  // The press itself, "finished", comes before "ended", so a delegate can act on the press before
  // it hears that the touch is over.
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch", "finished:back+touch", "ended:back+touch"}));
  settle();
  seconds(0.3f);
  // Lifting runs the same fades the other way round: the normal picture is back after 0.3 s, the
  // pressed one is gone only after 0.6 s.
  EXPECT_EQ(opacity(normal), 255);
  EXPECT_NEAR(opacity(pressed), 128, 3);
  seconds(0.3f);
  EXPECT_EQ(opacity(pressed), 0);
  EXPECT_EQ(catcher.began, 0) << "an accepted touch is swallowed";
}

INSTANTIATE_TEST_SUITE_P(Lift, KivoButtonLift,
                         ::testing::Values(LiftCase{"overTheButton", false}, LiftCase{"awayFromIt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoButtonTest, ATouchBesideThePicturePassesToTheNodesBelow) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  const Rect box = b->getNormalPicture()->worldBoundingBox();
  // Two points to the right of the picture here and two below it in the next tap, just enough to
  // miss.
  tapAt(Vec2(box.maxX() + 2, box.midY()));
  tapAt(Vec2(box.midX(), box.minY() - 2));
  EXPECT_EQ(catcher.began, 2);
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "enabled:back"})) << "asked first, then refused by place";
  EXPECT_FALSE(b->isTouching());
}

// --- refusals -----------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  // Each case sets one of these, so a failure points at a single reason for refusing.
  bool disabled, hidden, parentHidden, delegateGone;
};

class KivoButtonRefusal : public KivoButtonTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(KivoButtonRefusal, IgnoresTheTouchWithNoVisibleChangeAndLetsItThrough) {
  const RefusalCase& c = GetParam();
  // The button needs a parent of its own that can be hidden, so it is built here by hand and not
  // through place().
  Scene* scene = stage();
  Node* holder = Node::create();
  scene->addChild(holder);
  auto d = std::make_unique<RecordingDelegate>();
  d->enabled = !c.disabled;
  KivoButton* b = KivoButton::create(holder, "pushbuttons", "back");
  b->setDelegate(d.get());
  holder->addChild(b);
  if (c.hidden) b->setVisible(false);
  // The button's own visible flag stays true in this case, so the refusal has to look at its
  // parents as well.
  if (c.parentHidden) holder->setVisible(false);
  // The delegate goes before the finger lands, so the button must already have dropped its pointer
  // to it.
  if (c.delegateGone) d.reset();

  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  EXPECT_FALSE(b->isTouching());
  EXPECT_EQ(catcher.began, 1);
  settle();
  seconds(0.5f);
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);
  // Lifting a finger that the button refused must not count as a press either.
  up(t);
  if (d) {
    // Only the disabled button's delegate is asked. A hidden button, or one inside a hidden
    // parent, turns the touch away before any call.
    EXPECT_EQ(d->calls, c.disabled ? Strings{"enabled:back"} : Strings{});
  }
  // A button whose delegate was destroyed must not act like one without a delegate and go to the
  // dispatcher.
  EXPECT_EQ(logsContaining("button pressed"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, KivoButtonRefusal,
                         ::testing::Values(RefusalCase{"disabledByItsDelegate", true, false, false, false},
                                           RefusalCase{"invisible", false, true, false, false},
                                           RefusalCase{"insideAnInvisibleParent", false, false, true, false},
                                           RefusalCase{"delegateDestroyed", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoButtonTest, AMissingPictureGivesAButtonThatCannotBePressed) {
  KivoButton* b = place("pushbuttons", "banner");  // no banner.png among the pictures
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pictureOf(b->getNormalPicture()), "");
  // The sprite exists even without its picture, but its size is zero, so there is no area to hit.
  EXPECT_EQ(b->getNormalPicture()->getContentSize(), Size());
  tapAt(centreOf(b));
  // Taps both the button's centre and the exact spot of the empty picture. There is no delegate,
  // so a press would show in the log.
  tapAt(b->convertToWorldSpace(b->getNormalPicture()->getPosition()));
  EXPECT_EQ(catcher.began, 2);
  EXPECT_EQ(logsContaining("button pressed"), 0u);
}

TEST_F(KivoButtonTest, ASecondFingerOnAPressedButtonIsNotASecondPress) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  Touch first(1), second(2);
  down(first, centreOf(b->getNormalPicture()));
  down(second, centreOf(b->getNormalPicture()));
  // The second finger lifts first, and that must not end the press held by the first. The delegate
  // was not even asked about the second finger.
  up(second);
  up(first);
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch", "finished:back+touch", "ended:back+touch"}));
  EXPECT_EQ(catcher.began, 1) << "the second finger went past";
}

TEST_F(KivoButtonTest, ACancelledTouchRestoresThePicturesAndIsNoPress) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  // A cancelled touch ends without "finished": the delegate hears that the touch is over, but
  // nothing was pressed.
  touches().dispatch(TouchPhase::Cancelled, &t);
  EXPECT_FALSE(b->isTouching());
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch", "ended:back+touch"}));
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);
}

TEST_F(KivoButtonTest, LeavingTheSceneMidTouchDropsTheTouchAndShowsTheButtonIdle) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  // Holds the button beyond its removal from the scene so that its state can still be read.
  RefPtr<KivoButton> keep(b);
  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  b->removeFromParent();
  EXPECT_FALSE(b->isTouching());
  EXPECT_FALSE(touches().isRegistered(b));
  // No time has passed since the removal, so the pictures are reset at once and not by a fade.
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);
  // The finger lifts after the button has left the dispatcher, so neither "finished" nor "ended"
  // follows.
  up(t);
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch"}));
}

// --- delegates that change under the button -----------------------------------------------------

TEST_F(KivoButtonTest, ADelegateDestroyedByItsOwnPressIsNotCalledAgain) {
  auto d = std::make_unique<RecordingDelegate>();
  std::vector<std::string> seen;
  d->onFinished = [&] {
    // The calls are copied out first because they go with the delegate. The reset has to stay
    // last, since it also destroys the function that is running.
    seen = d->calls;
    d.reset();
  };
  KivoButton* b = place("pushbuttons", "back", d.get());
  tapAt(centreOf(b->getNormalPicture()));
  EXPECT_EQ(seen, (Strings{"enabled:back", "began:back+touch", "finished:back+touch"}));
  // The destroyed delegate has cleared itself from the button, which is why no "ended" call goes
  // to a dead object.
  EXPECT_EQ(b->getDelegate(), nullptr);
  EXPECT_EQ(logsContaining("button pressed"), 0u) << "a delegate that went away is not replaced by the dispatcher";
}

TEST_F(KivoButtonTest, APressThatRemovesTheButtonFromItsSceneFinishesSafely) {
  RecordingDelegate d;
  KivoButton* b = place("pushbuttons", "back", &d);
  // Removed from inside its own press, the button still has to get as far as the "ended" call,
  // unlike one that is removed before the finger lifts.
  d.onFinished = [b] { b->removeFromParent(); };
  tapAt(centreOf(b->getNormalPicture()));
  // Objects waiting in the pool are let go here, so a late release of the button happens within
  // the test.
  AutoreleasePool::current().drain();
  EXPECT_EQ(d.calls, (Strings{"enabled:back", "began:back+touch", "finished:back+touch", "ended:back+touch"}));
}

// --- the checkbox -------------------------------------------------------------------------------

TEST_F(KivoButtonTest, ACheckboxTogglesOnTouchDownAndCallsOnlyTouchBegan) {
  RecordingDelegate d;
  KivoButton* box = place("checkbox", "students", &d);
  ASSERT_TRUE(box->isCheckbox());
  EXPECT_FALSE(box->getState());

  Touch t(1);
  down(t, centreOf(box->getNormalPicture()));
  EXPECT_TRUE(box->getState()) << "ticked as the finger comes down";
  up(t);
  // Lifting adds nothing: a checkbox reports neither "finished" nor "ended".
  EXPECT_EQ(d.calls, (Strings{"enabled:students", "began:students+touch"}));
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(box->getNormalPicture()), 0) << "a ticked box shows its pressed picture";
  EXPECT_EQ(opacity(box->getPressedPicture()), 255);

  // The normal picture has faded to 0 by now, yet its box still takes the touch that unticks the
  // checkbox.
  tapAt(centreOf(box->getNormalPicture()));
  EXPECT_FALSE(box->getState());
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(box->getNormalPicture()), 255);
  EXPECT_EQ(opacity(box->getPressedPicture()), 0);
  // Two calls for each of the two taps.
  EXPECT_EQ(d.calls.size(), 4u);
  EXPECT_EQ(logsContaining("button pressed"), 0u);
}

TEST_F(KivoButtonTest, SetStateShowsTheStateWithoutTellingTheDelegate) {
  RecordingDelegate d;
  KivoButton* box = place("checkbox", "adults", &d);
  box->setState(true);
  settle();
  seconds(0.3f);
  EXPECT_TRUE(box->getState());
  EXPECT_EQ(opacity(box->getPressedPicture()), 255);
  EXPECT_NEAR(opacity(box->getNormalPicture()), 128, 3);
  // The state is turned back while the normal picture is only half faded, so the new fades have to
  // take over from the ones still running.
  box->setState(false);
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(box->getNormalPicture()), 255);
  EXPECT_EQ(opacity(box->getPressedPicture()), 0);
  EXPECT_TRUE(d.calls.empty());
}

// --- without a delegate -------------------------------------------------------------------------

struct DispatchCase {
  const char* name;
  const char* scene;
  const char* element;
  // The log text the dispatcher should write, with the scene first and then the element.
  const char* line;
};

class KivoButtonDispatch : public KivoButtonTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(KivoButtonDispatch, APressWithoutDelegateHandsBothNamesToTheDispatcher) {
  const DispatchCase& c = GetParam();
  KivoButton* b = place(c.scene, c.element);
  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  EXPECT_EQ(logsContaining("button pressed"), 0u) << "nothing happens before the finger is lifted";
  up(t);
  EXPECT_EQ(logsContaining(c.line), 1u);
  // Together with the check above this says that the one press logged is the expected one, with no
  // second press under another name.
  EXPECT_EQ(logsContaining("button pressed"), 1u);
  // The click sounds for every case, including the one named as having no command.
  const RecordingSoundEngine::Call* click = sound.last(RecordingSoundEngine::Op::PlayEffect);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name, "ClickLink.mp3");
}

// The scroll button's name has to arrive whole, although its pictures are found under the shorter
// "qnext".
INSTANTIATE_TEST_SUITE_P(
    Pairs, KivoButtonDispatch,
    ::testing::Values(DispatchCase{"withACommand", "pushbuttons", "back", "button pressed pushbuttons back"},
                      DispatchCase{"withoutACommand", "pushbuttons", "ok", "button pressed pushbuttons ok"},
                      DispatchCase{"scrollNameUnchanged", "pushbuttons", "qnextscroll",
                                   "button pressed pushbuttons qnextscroll"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
