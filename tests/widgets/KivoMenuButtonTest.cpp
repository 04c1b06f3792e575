// The menu button: its table of pictures, icons, captions and styles, the press that counts
// only when the finger is lifted over it, the press in code, the icon of the sound switch, the
// markers and the animations.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ButtonTestSupport.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;
using buttontest::RecordingDelegate;
using Strings = std::vector<std::string>;

namespace {

// Turns a code point into the UTF-8 string that a label holds, so icons can be written by number
// in the expectations.
std::string u(char32_t c) { return KivoMenuButton::utf8(c); }

// Every test starts on the booted fixture, puts buttons into one scene and then touches them or
// calls them in code. Results are read from the pictures' opacity, the delegate's recorded calls,
// the log, and the catcher that counts touches no button took.
class KivoMenuButtonTest : public buttontest::ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    bootFixture();
  }
  // Creates a button and adds it to the scene, returning null when there is none to create. The
  // delegate is passed as a plain pointer and stays owned by the test. Without one, a press takes
  // the button's built-in route, which the log shows.
  KivoMenuButton* place(const std::string& scene, const std::string& name, KivoButtonDelegate* delegate = nullptr) {
    // stage() is called only when no scene is running, so several buttons placed by one test share
    // a scene and can compete for the same touch.
    Scene* s = Director::instance().getRunningScene() ? Director::instance().getRunningScene() : stage();
    KivoMenuButton* b = KivoMenuButton::create(nullptr, scene, name);
    if (!b) return nullptr;
    if (delegate) b->setDelegate(delegate);
    s->addChild(b);
    return b;
  }
  // A missing node reads as -1, which no real opacity equals, so the comparison fails instead of
  // the test crashing.
  static int opacity(const Node* n) { return n ? int(n->getOpacity()) : -1; }
  // A missing label gives a marker text rather than an empty string, because an empty icon text is
  // a valid result for some rows.
  static std::string text(const KivoLabelNode* label) { return label ? label->getString() : "<none>"; }
};

// --- the table ----------------------------------------------------------------------------------

struct RowCase {
  const char* scene;
  const char* name;
  const char* normal;   // the normal picture's file; "" for an empty picture
  const char* pressed;  // "-" for no pressed picture
  std::string icon;     // the icon's text; "none" for no icon label
  // Empty in the rows without an icon, where the test returns before reading it.
  const char* element;  // the icon's style element
  bool captionShown;    // false also when there is no caption label
};

class KivoMenuButtonRow : public KivoMenuButtonTest, public ::testing::WithParamInterface<RowCase> {};

// Runs one row of the table: the pictures first, then the icon, then the caption. The order
// matters, since a row without an icon ends the test early and the later checks use the icon's
// pointer.
TEST_P(KivoMenuButtonRow, BuildsThePicturesIconAndCaptionOfItsRow) {
  const RowCase& c = GetParam();
  KivoMenuButton* b = place(c.scene, c.name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pictureOf(b->getNormalPicture()), c.normal);
  // An empty picture is still a sprite. pictureOf() alone would not tell it from a missing one, as
  // the file name is "" in the table.
  ASSERT_NE(b->getNormalPicture(), nullptr);
  EXPECT_EQ(b->getNormalPicture()->getZOrder(), KivoMenuButton::kNormalZ);
  if (std::string(c.pressed) == "-") {
    EXPECT_EQ(b->getPressedPicture(), nullptr);
  } else {
    ASSERT_NE(b->getPressedPicture(), nullptr);
    EXPECT_EQ(pictureOf(b->getPressedPicture()), c.pressed);
    EXPECT_EQ(b->getPressedPicture()->getZOrder(), KivoMenuButton::kPressedZ);
    // The pressed picture exists from the start but is fully transparent; a press fades it in.
    EXPECT_EQ(opacity(b->getPressedPicture()), 0);
  }

  KivoLabelNode* icon = b->getIcon();
  if (c.icon == "none") {
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(b->getCaption(), nullptr);
    // The normal and the pressed picture, so no hidden label has been left behind either.
    EXPECT_EQ(b->getChildrenCount(), 2u) << "pictures only";
    return;
  }
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(text(icon), c.icon);
  EXPECT_EQ(icon->layoutSceneName(), KivoMenuButton::kLabelScene);
  EXPECT_EQ(icon->layoutElementName(), c.element);
  EXPECT_EQ(icon->getStyle(), KivoDesigner::sceneDictionary("main:menubutton")
                                  ->dictionaryForKey("Style")
                                  ->dictionaryForKey(c.element))
      << "every icon element has its own style in the fixture";
  KivoLabelNode* caption = b->getCaption();
  // A missing caption and a hidden one both count as not shown, so the table needs no third state.
  EXPECT_EQ(caption && caption->isVisible(), c.captionShown);
  if (caption) {
    EXPECT_EQ(text(caption), c.name) << "no strings file: the caption is the name";
    EXPECT_EQ(caption->layoutElementName(), "label");
    EXPECT_EQ(caption->getZOrder(), KivoMenuButton::kLabelZ);
    EXPECT_EQ(icon->getZOrder(), KivoMenuButton::kLabelZ);
  }
}

const char* kMenu = "menu-button.png";
const char* kMenuOn = "menu-button-on.png";

// The name outranks the scene: "nextBIG" is a picture pair without an icon in both scenes. An
// unknown name differs by scene. "myspace" among the share buttons shows a question mark, whereas
// "settings" gets the ordinary menu pictures, a visible caption and an empty icon.
INSTANTIATE_TEST_SUITE_P(
    Table, KivoMenuButtonRow,
    ::testing::Values(
        RowCase{"buttons", "nextBIG", "next.png", "next-on.png", "none", "", false},
        RowCase{"buttons", "qnext", "qnext.png", "qnext-on.png", "none", "", false},
        RowCase{"share:button", "facebook", "", "-", u(0xF09A), "bigIcon", false},
        RowCase{"share:button", "twitter", "", "-", u(0xF099), "bigIcon", false},
        RowCase{"share:button", "mail", "", "-", u(0xF0E0), "bigIcon", false},
        RowCase{"share:button", "play", "", "-", u(0xF04B), "bigIcon", false},
        RowCase{"share:button", "pause", "", "-", u(0xF04C), "bigIcon", false},
        RowCase{"share:button", "share", "", "-", u(0xF045), "bigIcon", false},
        RowCase{"share:button", "myspace", "", "-", "?", "bigIcon", false},
        RowCase{"share:button", "nextBIG", "next.png", "next-on.png", "none", "", false},
        RowCase{"buttons", "sound", kMenu, kMenuOn, u(0xF028), "icon", true},
        RowCase{"buttons", "catalog", kMenu, kMenuOn, u(0xF009), "icon", true},
        RowCase{"buttons", "info", kMenu, kMenuOn, u(0xF05A), "icon", true},
        RowCase{"buttons", "home", kMenu, kMenuOn, u(0xF015), "icon", true},
        RowCase{"buttons", "results", kMenu, kMenuOn, u(0xF116), "icon", true},
        RowCase{"buttons", "reset", kMenu, kMenuOn, u(0xF0D0), "icon", true},
        RowCase{"buttons", "glossary", kMenu, kMenuOn, u(0xF031), "icon", true},
        RowCase{"buttons", "islands", kMenu, kMenuOn, u(0xF0AC), "icon", true},
        RowCase{"buttons", "clueinfo", kMenu, kMenuOn, u(0xF0EB), "icon", true},
        RowCase{"buttons", "clue", kMenu, kMenuOn, u(0xF0EB), "iconOnly", false},
        RowCase{"buttons", "explanation", kMenu, kMenuOn, u(0xF046), "iconOnly", false},
        RowCase{"buttons", "backhome", kMenu, kMenuOn, u(0xF053), "iconOnly", false},
        RowCase{"buttons", "explanationicon", "explanationicon.png", "explanationicon.png", "", "iconOnly", false},
        RowCase{"buttons", "clueicon", "clueicon.png", "clueicon.png", "", "iconOnly", false},
        RowCase{"buttons", "next", "menu-button-ok.png", "menu-button-ok-on.png", "OK", "iconOnlyNextSans", false},
        RowCase{"buttons", "back", "menu-button-ok.png", "menu-button-ok-on.png", u(0xF053), "iconOnlyNext", false},
        RowCase{"buttons", "close", "menu-button-close.png", "menu-button-close-on.png", u(0xF00D), "iconOnlyNext",
                false},
        RowCase{"buttons", "explanationinfo", "qmark2.png", "qmark2.png", u(0xF046), "iconOnlyNext", false},
        RowCase{"buttons", "clueinfo2", "qmark2.png", "qmark2.png", u(0xF0EB), "iconOnlyNext", false},
        RowCase{"buttons", "zoomin", "qmark2.png", "qmark2.png", "+", "iconOnlyNext", false},
        RowCase{"buttons", "zoomout", "qmark2.png", "qmark2.png", "-", "iconOnlyNext", false},
        RowCase{"buttons", "settings", kMenu, kMenuOn, "", "icon", true}),
    [](const auto& info) {
      // The scene is part of the test name because "nextBIG" occurs in two rows and the names must
      // be unique. GoogleTest accepts only letters, digits and underscores, so "share:button" with
      // "mail" becomes "share_button_mail".
      std::string n = std::string(info.param.scene) + "_" + info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(KivoMenuButtonLook, TheIconStyleFollowsTheFamilyRule) {
  // No name of the table is in the next family without being icon only, nor icon only and
  // called "next" outside it; the rule still names those styles.
  EXPECT_EQ(KivoMenuButton::look("buttons", "next").iconElement, "iconOnlyNextSans");
  EXPECT_EQ(KivoMenuButton::look("buttons", "zoomout").iconElement, "iconOnlyNext");
  EXPECT_EQ(KivoMenuButton::look("buttons", "clue").iconElement, "iconOnly");
  // A name without a rule of its own falls through to the ordinary icon style.
  EXPECT_EQ(KivoMenuButton::look("buttons", "anything").iconElement, "icon");
  EXPECT_FLOAT_EQ(KivoMenuButton::look("buttons", "reset").captionScale, 0.8f);
  EXPECT_FLOAT_EQ(KivoMenuButton::look("buttons", "home").captionScale, 1.0f);
  // The three-byte form splits 0xF028 into 4, 6 and 6 bits: F goes into 0xE0 and gives EF, 0 goes
  // into 0x80 and gives 80, and 0x28 goes into 0x80 and gives A8. A plain '+' stays a single byte.
  EXPECT_EQ(KivoMenuButton::utf8(0xF028), "\xEF\x80\xA8");
  EXPECT_EQ(KivoMenuButton::utf8(0x205F), "\xE2\x81\x9F");
  EXPECT_EQ(KivoMenuButton::utf8('+'), "+");
}

TEST_F(KivoMenuButtonTest, ResetShowsItsNameAtFourFifthsOfTheCaptionSizeWithoutATranslation) {
  KivoMenuButton* reset = place("buttons", "reset");
  KivoMenuButton* home = place("buttons", "home");
  ASSERT_NE(reset->getCaption(), nullptr);
  EXPECT_EQ(text(reset->getCaption()), "reset");
  // Both captions use the style element "label", so the size from home's style is also the
  // unscaled size for reset.
  const float style = home->getCaption()->getKivoLabelFontSize();
  // Home is the control: its caption is drawn at the full style size, so the smaller one on reset
  // comes from that button's own scale.
  EXPECT_FLOAT_EQ(home->getCaption()->textLabel()->getFontSize(), style);
  EXPECT_FLOAT_EQ(reset->getCaption()->textLabel()->getFontSize(), style * 0.8f);
}

TEST_F(KivoMenuButtonTest, TheCaptionIsTheTranslationOfButtonAndTheName) {
  Device::setLocale("fr_FR");
  // Strings loaded earlier are dropped, so that the file written next is the one the captions are
  // looked up in. The buttons are placed last because a caption takes its text when the button is
  // created.
  resetLocalizedStrings();
  writeContent("universal/Localized_fr", "\"button_home\" = \"Accueil\";\n");
  KivoMenuButton* home = place("buttons", "home");
  KivoMenuButton* info = place("buttons", "info");
  EXPECT_EQ(text(home->getCaption()), "Accueil");
  // The French file has no "button_info" entry, and a missing translation falls back to the bare
  // name, not to the key.
  EXPECT_EQ(text(info->getCaption()), "info");
  // Drops the French strings again so that they do not reach the tests that run after this one.
  resetLocalizedStrings();
}

TEST_F(KivoMenuButtonTest, IconAnchorsAndLabelsLieInsideTheButton) {
  KivoMenuButton* home = place("buttons", "home");
  KivoMenuButton* back = place("buttons", "back");
  // The anchor is set on the inner text label and differs by the kind of button, which shifts the
  // glyph within its box without moving the icon node.
  EXPECT_EQ(home->getIcon()->textLabel()->getAnchorPoint(), Vec2(0.5f, 0.25f));
  EXPECT_EQ(back->getIcon()->textLabel()->getAnchorPoint(), Vec2(0.53f, 0.21f));
  EXPECT_EQ(home->getIcon()->getTag(), KivoMenuButton::kIconTag);
  // "label" sits at {50%,80%} of the button, "icon" at {50%,42%}: from the button's top edge.
  const Size box = home->getContentSize();
  EXPECT_EQ(box, Size(60, 50));
  // Percentages count down from the top while y grows upwards, so the caption lies at 50 - 40 = 10
  // and the icon at 50 - 21 = 29, above it.
  EXPECT_EQ(home->getCaption()->getPosition(), Vec2(30, 50 - 0.8f * 50));
  EXPECT_EQ(home->getIcon()->getPosition(), Vec2(30, 50 - 0.42f * 50));
}

// --- touches ------------------------------------------------------------------------------------

TEST_F(KivoMenuButtonTest, APressCountsWhenTheFingerIsLiftedOverTheButtonAndOnlyTouchFinishedIsCalled) {
  RecordingDelegate d;
  d.enabled = false;  // the menu button does not ask
  KivoMenuButton* b = place("buttons", "home", &d);
  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  EXPECT_TRUE(b->isTouching());
  // Touching down starts the pressed look but reports nothing, since the press can still be
  // cancelled.
  EXPECT_TRUE(d.calls.empty());
  const Color3B pressedColour = b->getCaption()->getKivoLabelColorOn();
  EXPECT_EQ(b->getCaption()->textLabel()->getColor(), pressedColour);
  EXPECT_EQ(b->getIcon()->textLabel()->getColor(), b->getIcon()->getKivoLabelColorOn());
  settle();
  seconds(0.3f);
  EXPECT_EQ(opacity(b->getPressedPicture()), 255);
  // The pressed picture is already opaque after 0.3 s while the normal one is only half way out.
  // The two overlap, so the button does not turn see-through in between.
  EXPECT_NEAR(opacity(b->getNormalPicture()), 128, 3);

  // A small move within the button must not cancel the press.
  moveTo(t, centreOf(b->getNormalPicture()) + Vec2(5, 0));
  up(t);
  // The delegate records "+touch" when the press came with a touch; a press made in code is
  // recorded without it. The exact list also shows that no other delegate call was made.
  EXPECT_EQ(d.calls, (Strings{"finished:home+touch"}));
  EXPECT_EQ(b->getCaption()->textLabel()->getColor(), b->getCaption()->getKivoLabelColor());
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);
  // The button took the touch for itself, so nothing went on to the catcher.
  EXPECT_EQ(catcher.began, 0);
}

TEST_F(KivoMenuButtonTest, LiftingTheFingerAwayCancelsThePressAndRestoresTheButton) {
  RecordingDelegate d;
  KivoMenuButton* b = place("buttons", "home", &d);
  Touch t(1);
  down(t, centreOf(b->getNormalPicture()));
  moveTo(t, Vec2(1000, 700));
  up(t);
  EXPECT_FALSE(b->isTouching());
  EXPECT_TRUE(d.calls.empty());
  // The caption's colour is back at once, before any time passes. The pictures need their fade,
  // hence the wait before their opacity is read.
  EXPECT_EQ(b->getCaption()->textLabel()->getColor(), b->getCaption()->getKivoLabelColor());
  settle();
  seconds(0.6f);
  EXPECT_EQ(opacity(b->getNormalPicture()), 255);
  EXPECT_EQ(opacity(b->getPressedPicture()), 0);

  // Out and back in again before lifting still presses.
  down(t, centreOf(b->getNormalPicture()));
  // Leaving the button does not end the press for good. Only the place where the finger is lifted
  // decides.
  moveTo(t, Vec2(1000, 700));
  moveTo(t, centreOf(b->getNormalPicture()));
  up(t);
  EXPECT_EQ(d.calls, (Strings{"finished:home+touch"}));
}

// toggle() switches the pictures and the labels as well as the node, and has to remember on the
// way back which labels were not meant to be seen.
TEST_F(KivoMenuButtonTest, HiddenButtonsIgnoreTouchesAndAnIconOnlyCaptionStaysHidden) {
  KivoMenuButton* close = place("buttons", "close");
  close->toggle(false);
  EXPECT_FALSE(close->isVisible());
  EXPECT_FALSE(close->getNormalPicture()->isVisible());
  EXPECT_FALSE(close->getIcon()->textLabel()->isVisible());
  tapAt(centreOf(close->getNormalPicture()));
  // The tap lands where the hidden button is and must pass through to whatever lies behind it.
  EXPECT_EQ(catcher.began, 1);
  EXPECT_EQ(logsContaining("button pressed"), 0u);

  close->toggle(true);
  EXPECT_TRUE(close->getNormalPicture()->isVisible());
  EXPECT_TRUE(close->getIcon()->textLabel()->isVisible());
  EXPECT_FALSE(close->getCaption()->isVisible()) << "an icon-only button never shows its caption";
  tapAt(centreOf(close->getNormalPicture()));
  EXPECT_EQ(logsContaining("button pressed buttons close"), 1u);
}

TEST_F(KivoMenuButtonTest, EveryButtonOfTheFixturePressesItsOwnPairWhenTapped) {
  const char* names[] = {"sound", "catalog", "info", "home", "results", "reset", "glossary", "islands",
                         "clueinfo", "clue", "explanation", "backhome", "explanationicon", "clueicon",
                         "next", "back", "close", "explanationinfo", "clueinfo2", "zoomin", "zoomout",
                         "settings", "nextBIG", "qnext"};
  // All buttons are placed before the first tap. If two of them overlapped, a tap at the centre of
  // one could then press the other, which would not show with one button at a time.
  std::vector<KivoMenuButton*> all;
  for (const char* n : names) all.push_back(place("buttons", n));
  for (KivoMenuButton* b : all) {
    ASSERT_NE(b, nullptr);
    const Rect box = b->getNormalPicture()->worldBoundingBox();
    EXPECT_TRUE(Rect(0, 0, 1024, 768).containsPoint(Vec2(box.minX(), box.minY())) &&
                Rect(0, 0, 1024, 768).containsPoint(Vec2(box.maxX(), box.maxY())))
        << b->getName() << " lies on the screen";
    tapAt(centreOf(b->getNormalPicture()));
    // The last log line must name this very button, which catches a tap taken by a neighbour. The
    // total after the loop catches a tap that was counted twice.
    EXPECT_EQ(logLines.back(), "button pressed buttons " + b->getName());
  }
  EXPECT_EQ(logsContaining("button pressed"), all.size()) << "no tap reached two buttons";
  EXPECT_EQ(catcher.began, 0);
}

// A share button has no picture to take its size from, so it takes the place and the size of its
// icon. The empty normal picture is stretched over that area and serves as the surface for
// touches.
TEST_F(KivoMenuButtonTest, AShareButtonStandsWhereItsIconIsAndOnlyFadesItsEmptyPicture) {
  RecordingDelegate d;
  KivoMenuButton* b = place("share:button", "facebook", &d);
  KivoLabelNode* icon = b->getIcon();
  ASSERT_NE(icon, nullptr);
  // No pressed picture exists here, so the icon sits at the depth which that picture would have
  // had.
  EXPECT_EQ(icon->getZOrder(), KivoMenuButton::kPressedZ);
  EXPECT_EQ(b->getContentSize(), icon->getContentSize());
  EXPECT_EQ(b->getContentSize(), Size(100, 100)) << "bigIcon is 200 x 200 design units";
  // 93 percent down a screen 768 high is 768 - 714.24 = 53.76 from the bottom edge.
  EXPECT_EQ(b->getPosition(), Vec2(512, 768 - 0.93f * 768)) << "bigIcon's place";
  EXPECT_EQ(b->getNormalPicture()->getContentSize(), b->getContentSize());
  EXPECT_EQ(centreOf(b->getNormalPicture()), centreOf(icon));

  Touch t(1);
  down(t, centreOf(b));
  EXPECT_TRUE(b->isTouching());
  settle();
  seconds(0.6f);
  // The normal picture fades although it shows nothing and nothing fades in to replace it. The
  // button still accepts the finger being lifted at opacity 0.
  EXPECT_EQ(opacity(b->getNormalPicture()), 0);
  up(t);
  EXPECT_EQ(d.calls, (Strings{"finished:facebook+touch"}));
}

TEST_F(KivoMenuButtonTest, AnEmptySharePictureDrawsNothing) {
  RecordingRenderer r;
  Director::instance().setRenderer(&r);
  Scene* scene = stage();
  KivoMenuButton* b = KivoMenuButton::create(nullptr, "share:button", "mail");
  scene->addChild(b);
  // With the icon hidden, any draw call left could only come from the empty picture.
  b->getIcon()->setVisible(false);
  Director::instance().mainLoop(0);
  EXPECT_TRUE(r.calls().empty()) << "no white box where the share icon's touch area is";
  // The renderer is a local object and the director still points to it, so it must be detached
  // before the test returns.
  Director::instance().setRenderer(nullptr);
}

// --- presses in code ----------------------------------------------------------------------------

TEST_F(KivoMenuButtonTest, TapPressesWithoutATouch) {
  KivoMenuButton* home = place("buttons", "home");
  home->tap();
  EXPECT_EQ(logsContaining("button pressed buttons home"), 1u);
  // Without a delegate the press also plays the click; the latest effect is read because other
  // sounds may have been recorded before it.
  const RecordingSoundEngine::Call* click = sound.last(RecordingSoundEngine::Op::PlayEffect);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name, "ClickLink.mp3");

  RecordingDelegate d;
  home->setDelegate(&d);
  home->tap();
  // No "+touch" here, because tap() has no touch to hand on. With a delegate set, the built-in
  // route is skipped, as the log count at the end shows.
  EXPECT_EQ(d.calls, (Strings{"finished:home"}));
  home->removeDelegate();
  EXPECT_EQ(home->getDelegate(), nullptr);
  home->tap();
  // Two and not three: the first tap and the one after removeDelegate() were logged, while the one
  // in between went to the delegate.
  EXPECT_EQ(logsContaining("button pressed buttons home"), 2u);
}

// Losing a delegate through its destruction differs from removeDelegate(). getDelegate() is null
// in both cases, but here the button does not go back to its built-in action.
TEST_F(KivoMenuButtonTest, ADestroyedDelegateLeavesTheButtonInert) {
  auto d = std::make_unique<RecordingDelegate>();
  KivoMenuButton* b = place("buttons", "zoomin", d.get());
  d.reset();
  EXPECT_EQ(b->getDelegate(), nullptr);
  b->tap();
  tapAt(centreOf(b->getNormalPicture()));
  EXPECT_EQ(logsContaining("button pressed"), 0u);
  // The inert button does not take the touch either, so the catcher sees it.
  EXPECT_EQ(catcher.began, 1);
}

TEST_F(KivoMenuButtonTest, MissingPicturesGiveAnEmptyButtonThatCannotBePressed) {
  // The files have to be gone before the button is created, because it loads its pictures then.
  for (const char* name : {"menu-button.png", "menu-button-on.png"}) std::remove((content + "universal/" + name).c_str());
  KivoMenuButton* b = place("buttons", "home");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pictureOf(b->getNormalPicture()), "");
  // The picture has no area, so no touch can lie inside it, although the icon can still be seen.
  EXPECT_EQ(b->getNormalPicture()->getContentSize(), Size());
  ASSERT_NE(b->getIcon(), nullptr) << "the labels are still there";
  tapAt(centreOf(b));
  // The button's centre and the picture's position are tried separately, since they need not
  // coincide when the picture has no size. Both taps must reach the catcher.
  tapAt(b->convertToWorldSpace(b->getNormalPicture()->getPosition()));
  EXPECT_EQ(logsContaining("button pressed"), 0u);
  EXPECT_EQ(catcher.began, 2);
}

// --- the sound switch ---------------------------------------------------------------------------

TEST_F(KivoMenuButtonTest, TheSoundSwitchShowsItsStateOnTheButtonsIcon) {
  KivoMenuButton* b = place("buttons", "sound");
  EXPECT_EQ(text(b->getIcon()), u(0xF028));
  Application::operationToogleSound(b, true);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), 0) << "absent reads as on: off now";
  // The off state is shown by a space character in place of the speaker, so the icon label itself
  // stays and only its text changes.
  EXPECT_EQ(text(b->getIcon()), u(0x205F));
  EXPECT_FLOAT_EQ(sound.getEffectsVolume(), 0);
  Application::operationToogleSound(b, true);
  EXPECT_EQ(text(b->getIcon()), u(0xF028));
  EXPECT_FLOAT_EQ(sound.getEffectsVolume(), 0.3f);
  // Passing false stores nothing and only brings the icon in line with the stored state.
  Application::operationToogleSound(b, false);
  EXPECT_EQ(text(b->getIcon()), u(0xF028)) << "without toggling it shows the stored state";
  // A null button is allowed: the setting is still flipped, and only the icon update is left out.
  // The button therefore goes on showing the speaker while the stored value is 0.
  Application::operationToogleSound(nullptr, true);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), 0);
  EXPECT_EQ(text(b->getIcon()), u(0xF028)) << "no button, no icon change";

  KivoMenuButton* share = place("share:button", "play");
  share->updateIcon(u(0xF04C));
  EXPECT_EQ(text(share->getIcon()), u(0xF04C));
  KivoMenuButton* big = place("buttons", "nextBIG");
  big->updateIcon("x");  // no icon: nothing to change
  EXPECT_EQ(big->getIcon(), nullptr);
}

TEST_F(KivoMenuButtonTest, PressingTheSoundButtonRunsItsSelectorCommandWhichFlipsTheIcon) {
  // The fixture's selector file gives "buttons::sound" the command "ToogleSound".
  KivoMenuButton* b = place("buttons", "sound");
  // The button has no delegate, so the press goes to the command that the selector file ties to
  // its scene and name.
  tapAt(centreOf(b->getNormalPicture()));
  EXPECT_EQ(logsContaining("button pressed buttons sound"), 1u);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), 0);
  EXPECT_EQ(text(b->getIcon()), u(0x205F));
  // The press in code takes the same route as the touch, so it undoes the change made by the tap.
  b->tap();
  EXPECT_EQ(text(b->getIcon()), u(0xF028));
}

// --- markers and the next button's second state -------------------------------------------------

TEST_F(KivoMenuButtonTest, MarkerButtonsFadeTheirMarkerAndCopeWithoutOne) {
  KivoMenuButton* clue = place("buttons", "clueicon");
  clue->state1();  // no marker yet
  clue->state2();
  Sprite* marker = Sprite::create();
  marker->setOpacity(0);
  // The marker is a child that other code adds, found by its tag alone. Before it is there,
  // state1() and state2() must do nothing, as the two calls above show.
  clue->addChild(marker, 0, KivoMenuButton::kMarkerTag);
  clue->state1();
  settle();
  seconds(0.5f);
  EXPECT_EQ(opacity(marker), 255);
  clue->state2();
  settle();
  seconds(0.25f);
  // Interrupts the fade out half way. If the old fade went on beside the new one, it would pull
  // the opacity down again and the marker would not be at 255 half a second later.
  clue->state1();  // a new fade replaces the one running
  settle();
  seconds(0.5f);
  EXPECT_EQ(opacity(marker), 255);

  KivoMenuButton* home = place("buttons", "home");
  Sprite* other = Sprite::create();
  other->setOpacity(0);
  // Home is given a child with the same tag, so only the button's name can make the difference.
  home->addChild(other, 0, KivoMenuButton::kMarkerTag);
  home->state1();
  settle();
  seconds(0.5f);
  EXPECT_EQ(opacity(other), 0) << "only the marker buttons fade a marker";
}

TEST_F(KivoMenuButtonTest, TheSecondStateOfNextIsAnArrowInTheIconFont) {
  KivoMenuButton* next = place("buttons", "next");
  // The pointer stays in use after state2(), which changes the existing text label in place rather
  // than building a new one.
  Label* glyph = next->getIcon()->textLabel();
  const float size = glyph->getFontSize();
  // Size and position are saved beforehand, because both expectations are relative to the first
  // state.
  const Vec2 at = next->getIcon()->getPosition();
  next->state2();
  EXPECT_EQ(glyph->getString(), u(0xF054));
  EXPECT_FLOAT_EQ(glyph->getFontSize(), size * 1.2f);
  EXPECT_EQ(glyph->getFontName(), "Fonts/FontAwesome.ttf");
  // The arrow moves right by 3 percent of its own width. That width must be taken after the
  // change, since the string, the font and the size have all become different.
  EXPECT_NEAR(next->getIcon()->getPosition().x, at.x + glyph->getTextSize().width * 0.03f, 1e-4);
  EXPECT_EQ(next->getIcon()->getPosition().y, at.y);

  KivoMenuButton* back = place("buttons", "back");
  back->state2();
  EXPECT_EQ(text(back->getIcon()), u(0xF053)) << "only next changes";
}

// --- animations ---------------------------------------------------------------------------------

TEST_F(KivoMenuButtonTest, BlinkFadesTheNormalPictureAndStopsShowingItFully) {
  KivoMenuButton* b = place("buttons", "clue");
  Sprite* normal = b->getNormalPicture();
  b->blink(true);
  settle();
  seconds(0.7f);
  EXPECT_EQ(opacity(normal), 255) << "waits 0.7 s first";
  seconds(0.25f);
  // The fade out lasts 0.5 s, so this is its middle. The root of 0.5 is about 0.707, which puts
  // the opacity near 75 and not at the 128 of an even fade.
  EXPECT_NEAR(opacity(normal), 255 - 255 * std::sqrt(0.5f), 3) << "eased in with rate 0.5: the root of a half";
  seconds(0.25f);
  EXPECT_EQ(opacity(normal), 0);
  seconds(0.35f);
  // 0.35 s is half way through the fade in, and a quarter of 255 is about 64.
  EXPECT_NEAR(opacity(normal), 255 * 0.25f, 3) << "eased out with rate 0.5: the square of a half";
  b->blink(false);
  // Read with no time passed: stopping must restore the picture at once, not by another fade.
  EXPECT_EQ(opacity(normal), 255);
  seconds(1.0f);
  EXPECT_EQ(opacity(normal), 255);
  EXPECT_EQ(normal->numberOfRunningActions(), 0u);
}

TEST_F(KivoMenuButtonTest, ForwardSwingsTheNormalPictureAndBringsItBack) {
  // "nextBIG" consists of pictures alone, so the swing of the normal picture is all there is to
  // follow.
  KivoMenuButton* b = place("buttons", "nextBIG");
  Sprite* normal = b->getNormalPicture();
  const Size box = b->getContentSize();
  const Vec2 centre(box.width * 0.5f, box.height * 0.5f);
  b->forward(true, false);
  settle();
  seconds(1.0f);
  // One second out, by a fifth of the button's width from the middle (0.5 to 0.7), and one second
  // back. The height stays the same throughout.
  EXPECT_EQ(normal->getPosition(), Vec2(box.width * 0.7f, box.height * 0.5f));
  seconds(1.0f);
  EXPECT_NEAR(normal->getPosition().x, centre.x, 1e-4);
  EXPECT_NEAR(normal->getPosition().y, centre.y, 1e-4);
  seconds(0.5f);
  // The swing is in its second round and the picture is off centre, so stopping has to bring it
  // home. It gets there within half a second and leaves no action running.
  b->forward(false, true);
  settle();
  seconds(0.5f);
  EXPECT_NEAR(normal->getPosition().x, centre.x, 1e-4);
  EXPECT_NEAR(normal->getPosition().y, centre.y, 1e-4);
  EXPECT_EQ(normal->numberOfRunningActions(), 0u);
}

}  // namespace
