// The three list pickers: the rows they show (the departments and levels as sent, the opt-ins
// of the scene file), where the title, rows and list stand, which touches choose a row (the
// 12 / 6 pixel rule measured where the list does not follow the finger), and what each picker
// reports: one choice then removal, toggles with their opacities, "ok".

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PickerTestSupport.h"
#include "engine/ui/ScrollView.h"
#include "source/signup/KivoDeptPicker.h"
#include "source/signup/KivoLevelPicker.h"
#include "source/signup/KivoOptinPicker.h"
#include "support/Touches.h"

using namespace engine;
using pickertest::PickerTest;
using testsupport::tapAt;
using Strings = std::vector<std::string>;

namespace {

// The centre of row `index` in window space.
Vec2 rowCentre(const KivoListPicker& picker, int index) { return testsupport::centreOf(picker.getRow(index)); }

// Scrolls so that row `index` stands in the middle of the screen.
void bringIntoView(KivoListPicker& picker, int index) {
  const Rect box = picker.getRow(index)->boundingBox();
  const float h = Director::instance().getFrameSize().height;
  picker.getScrollView()->setContentOffset(Vec2(0, h * 0.5f - box.midY()), false);
}

// --- the rows ------------------------------------------------------------------------------------

TEST(PickerLists, DepartmentsAreThe107RowsInOrder) {
  const Strings& d = KivoDeptPicker::departments();
  ASSERT_EQ(d.size(), 107u);
  EXPECT_EQ(d.front(), "01 - Ain");
  EXPECT_EQ(d.back(), "988 - Nouvelle-Calédonie");
  EXPECT_EQ(d[20], "21 - Côte-d'Or");
  EXPECT_EQ(d[33], "34 - Herault");
  EXPECT_EQ(d[64], "65 - Haute-Pyrénées");
  EXPECT_EQ(d[74], "75 - Paris");
  EXPECT_EQ(d[89], "90 - Territoire de Belfort");
  EXPECT_EQ(d[94], "95 - Val-d'Oise");
  EXPECT_EQ(d[95], "98 - Monaco");
  EXPECT_EQ(d[96], "2A - Corse-du-Sud");
  EXPECT_EQ(d[97], "2B - Corse-du-Nord / Haute-Corse");
  EXPECT_EQ(d[98], "971 - Guadeloupe");
  EXPECT_EQ(d[105], "987 - Polynésie Française");
  // Each text once: a doubled or dropped line would still count 107 only by chance.
  Strings sorted = d;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(PickerLists, LevelsAreTheSixRowsInOrder) {
  EXPECT_EQ(KivoLevelPicker::levels(), (Strings{"Terminale", "Bac +1", "Bac +2", "Bac +3", "Bac +4", "Bac +5"}));
}

TEST_F(PickerTest, OptinRowsAreTheTextsOfTheSceneFilesList) {
  bootDevice(true, "<key>Optins</key><array><string>Commerce</string><integer>7</integer>"
                   "<string>Santé</string></array>");
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  // What is not a text makes no row, so the rows stay numbered from 0 without a gap.
  EXPECT_EQ(picker->getEntries(), (Strings{"Commerce", "Santé"}));
  ASSERT_NE(picker->getRowLabel(1), nullptr);
  EXPECT_EQ(picker->getRowLabel(1)->getString(), "Santé");
  EXPECT_EQ(picker->getRow(2), nullptr);
}

// --- geometry ------------------------------------------------------------------------------------

TEST_F(PickerTest, ListGeometryOnATablet) {
  bootDevice(true);
  KivoDeptPicker* picker = show(KivoDeptPicker::create());
  ASSERT_NE(picker, nullptr);
  // Fit 0.5: u is half of 64, t half of 240.
  EXPECT_FLOAT_EQ(picker->getRowUnit(), 32);
  EXPECT_FLOAT_EQ(picker->getTitleHeight(), 120);
  const float L = 330 * 32 + 60;
  EXPECT_FLOAT_EQ(picker->getListHeight(), L);
  EXPECT_EQ(picker->getListLayer()->getContentSize(), Size(1024, L));
  EXPECT_EQ(picker->getScrollView()->getContentOffset(), Vec2(0, 768 - L));
  EXPECT_EQ(picker->getScrollView()->getViewSize(), Size(1024, 768));
  EXPECT_EQ(picker->getScrollView()->getDirection(), ScrollView::Direction::Vertical);
  EXPECT_EQ(picker->getTitle()->getPosition(), Vec2(512, L - 60));
  EXPECT_EQ(picker->getTitle()->getString(), "Choisir un département");
  // The frame with its margins covers the screen.
  EXPECT_EQ(picker->getFrame()->getContentSize(), Size(1024, 768));
  EXPECT_EQ(picker->getFrame()->getPosition(), Vec2());
  ASSERT_NE(picker->getChildByTag(KivoListPicker::kBackgroundTag), nullptr);

  for (int i : {0, 1, 2, 106}) {
    SCOPED_TRACE(i);
    const LayerColor* row = picker->getRow(i);
    ASSERT_NE(row, nullptr);
    const float y = L - 180 - 96 * float(i);
    // Products with decimal constants in double, stored as floats.
    EXPECT_EQ(row->getPosition(), Vec2(float(0.5 * 1024 - 0.35 * 1024), y - 16));
    EXPECT_EQ(row->getContentSize(), Size(float(0.7 * 1024), 64));
    EXPECT_EQ(Color4B(row->getColor(), row->getOpacity()), KivoListPicker::kRowColour);
    EXPECT_EQ(picker->getRowLabel(i)->getPosition(), Vec2(float(0.35 * 1024), 32));
    EXPECT_EQ(picker->getRowLabel(i)->getString(), KivoDeptPicker::departments()[std::size_t(i)]);
  }
  // The last row still lies inside the list.
  EXPECT_GT(picker->getRow(106)->boundingBox().minY(), 0);
}

TEST_F(PickerTest, OptinRowsStepByTwoPointThreeUnitsAndOkStandsHalfAUnitBelow) {
  bootDevice(true, optinsKey({"A", "B", "C"}));
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  const float L = picker->getListHeight();
  EXPECT_FLOAT_EQ(L, 330 * 32 + 60);
  float y = L - 180;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(picker->getRow(i)->getPosition().y, y - 16);
    const Node* shadow = picker->getRow(i)->getChildByTag(KivoOptinPicker::kShadowTag);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getPosition(), Vec2(-2, 2));
    EXPECT_EQ(shadow->getContentSize(), picker->getRow(i)->getContentSize());
    EXPECT_EQ(picker->getRow(i)->getChildByTag(KivoOptinPicker::kLabelTag), picker->getRowLabel(i));
    y = float(y - 2.3 * 32);
  }
  ASSERT_NE(picker->getOkButton(), nullptr);
  EXPECT_EQ(picker->getOkButton()->getParent(), picker->getListLayer());
  EXPECT_FLOAT_EQ(picker->getOkButton()->getPosition().x, 512);
  EXPECT_FLOAT_EQ(picker->getOkButton()->getPosition().y, y - 16);
}

TEST_F(PickerTest, WithoutOptinsTheListHoldsTheTitleAndOkOnly) {
  bootDevice(true);
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->rowCount(), 0);
  EXPECT_EQ(picker->getListLayer()->getChildrenCount(), 2u);
  ASSERT_NE(picker->getOkButton(), nullptr);
  // 1.5 t + 0.5 u below the top of the list, whose height does not depend on the rows.
  EXPECT_FLOAT_EQ(picker->getListHeight(), 330 * 32 + 60);
  EXPECT_FLOAT_EQ(picker->getOkButton()->getPosition().y, picker->getListHeight() - 180 - 16);
  tapAt(testsupport::centreOf(picker->getOkButton()));
  EXPECT_EQ(owner.events, (Strings{"selected optinEND ", "remove"}));
}

// --- which touches choose ------------------------------------------------------------------------

struct MoveCase {
  const char* name;
  bool tablet;
  Vec2 move;
  bool chooses;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PickerMoves : public PickerTest, public ::testing::WithParamInterface<MoveCase> {};

// The moves go through the scroll view as a finger's would, so the list follows the finger.
TEST_P(PickerMoves, AVerticalMoveBeyondTheSlopIsAScroll) {
  const MoveCase& c = GetParam();
  bootDevice(c.tablet);
  KivoDeptPicker* picker = show(KivoDeptPicker::create());
  ASSERT_NE(picker, nullptr);
  const Vec2 from = rowCentre(*picker, 1);
  drag(from, from + c.move, 4);
  if (c.chooses) {
    EXPECT_EQ(owner.events, (Strings{"selected dept 02 - Aisne", "remove"}));
  } else {
    EXPECT_EQ(owner.events, Strings{});
    EXPECT_TRUE(pickerShown());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slop, PickerMoves,
    ::testing::Values(MoveCase{"Tablet12Up", true, {0, 12}, true}, MoveCase{"Tablet12Down", true, {0, -12}, true},
                      MoveCase{"Tablet13Up", true, {0, 13}, false}, MoveCase{"Tablet13Down", true, {0, -13}, false},
                      MoveCase{"Tablet12Point9", true, {0, 12.9f}, true},
                      MoveCase{"Tablet12Point9Down", true, {0, -12.9f}, true},
                      MoveCase{"TabletSideways", true, {300, 0}, true},
                      MoveCase{"TabletSidewaysAnd12", true, {-300, 12}, true},
                      MoveCase{"Phone6Up", false, {0, 6}, true}, MoveCase{"Phone6Down", false, {0, -6}, true},
                      MoveCase{"Phone7Up", false, {0, 7}, false}, MoveCase{"Phone7Down", false, {0, -7}, false},
                      MoveCase{"Phone6Point9", false, {0, 6.9f}, true},
                      MoveCase{"PhoneSideways", false, {250, 0}, true}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(PickerTest, ALongDragMovesTheListAndChoosesNothing) {
  bootDevice(true);
  KivoDeptPicker* picker = show(KivoDeptPicker::create());
  ASSERT_NE(picker, nullptr);
  const Vec2 before = picker->getScrollView()->getContentOffset();
  const Vec2 from = rowCentre(*picker, 4);
  Director& d = Director::instance();
  d.dispatchTouch(TouchPhase::Began, from);
  for (int i = 1; i <= 15; ++i) d.dispatchTouch(TouchPhase::Moved, from + Vec2(0, 20.0f * float(i)));
  // The list went up with the finger, so the finger ends over the row it started on.
  EXPECT_GT(picker->getScrollView()->getContentOffset().y - before.y, 250);
  EXPECT_EQ(picker->rowAt(picker->getListLayer()->convertToNodeSpace(from + Vec2(0, 300))), 4);
  d.dispatchTouch(TouchPhase::Ended, from + Vec2(0, 300));
  WidgetTest::seconds(1);
  EXPECT_EQ(owner.events, Strings{});
  EXPECT_TRUE(pickerShown());
}

TEST_F(PickerTest, ATapBetweenTwoRowsChoosesNothing) {
  bootDevice(true);
  KivoDeptPicker* picker = show(KivoDeptPicker::create());
  ASSERT_NE(picker, nullptr);
  const float gapY = (picker->getRow(0)->worldBoundingBox().minY() + picker->getRow(1)->worldBoundingBox().maxY()) * 0.5f;
  tapAt(Vec2(512, gapY));
  // Beside the rows as well.
  tapAt(Vec2(60, rowCentre(*picker, 0).y));
  EXPECT_EQ(owner.events, Strings{});
  EXPECT_TRUE(pickerShown());
}

TEST_F(PickerTest, ChoosingADepartmentSendsItsExactTextThenAsksToBeRemoved) {
  bootDevice(true);
  KivoDeptPicker* picker = show(KivoDeptPicker::create());
  ASSERT_NE(picker, nullptr);
  bringIntoView(*picker, 96);
  tapAt(rowCentre(*picker, 96));
  EXPECT_EQ(owner.events, (Strings{"selected dept 2A - Corse-du-Sud", "remove"}));
  EXPECT_FALSE(pickerShown());
}

TEST_F(PickerTest, ChoosingALevelSendsItsText) {
  bootDevice(false);
  KivoLevelPicker* picker = show(KivoLevelPicker::create());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->getTitle()->getString(), "Choisi ton niveau d\u2019\u00e9tudes");
  tapAt(rowCentre(*picker, 2));
  EXPECT_EQ(owner.events, (Strings{"selected level Bac +2", "remove"}));
}

TEST_F(PickerTest, WithoutADelegateATapOnARowDoesNothing) {
  bootDevice(true, optinsKey({"A", "B"}));
  KivoDeptPicker* dept = show(KivoDeptPicker::create(), false);
  ASSERT_NE(dept, nullptr);
  tapAt(rowCentre(*dept, 0));
  EXPECT_TRUE(pickerShown());
  scene->removeChildByTag(pickertest::kPickerTag);

  KivoOptinPicker* optin = show(KivoOptinPicker::create(), false);
  ASSERT_NE(optin, nullptr);
  tapAt(rowCentre(*optin, 0));
  EXPECT_EQ(optin->getRow(0)->getOpacity(), KivoOptinPicker::kOffOpacity);
  tapAt(testsupport::centreOf(optin->getOkButton()));
  EXPECT_TRUE(pickerShown());
  EXPECT_EQ(owner.events, Strings{});
}

// --- the opt-in picker ---------------------------------------------------------------------------

TEST_F(PickerTest, AnOptinRowTappedTwiceIsSwitchedOnThenOff) {
  bootDevice(true, optinsKey({"Commerce", "Bâtiment", "Santé et social"}));
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  const Node* row = picker->getRow(2);
  const Node* shadow = row->getChildByTag(KivoOptinPicker::kShadowTag);
  EXPECT_EQ(row->getOpacity(), 100);
  EXPECT_EQ(shadow->getOpacity(), 100);

  tapAt(rowCentre(*picker, 2));
  EXPECT_EQ(owner.events, Strings{"selected optin2 Santé et social"});
  EXPECT_EQ(row->getOpacity(), 255);
  EXPECT_EQ(shadow->getOpacity(), 255);
  EXPECT_TRUE(picker->isRowOn(2));

  tapAt(rowCentre(*picker, 2));
  EXPECT_EQ(owner.events, (Strings{"selected optin2 Santé et social", "deselected optin2 Santé et social"}));
  EXPECT_EQ(row->getOpacity(), 100);
  EXPECT_EQ(shadow->getOpacity(), 100);
  // The other rows were not touched, and the picker stays.
  EXPECT_FALSE(picker->isRowOn(0));
  EXPECT_TRUE(pickerShown());
}

TEST_F(PickerTest, OkEndsTheOptinChoice) {
  bootDevice(false, optinsKey({"Commerce", "Bâtiment"}));
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  tapAt(rowCentre(*picker, 0));
  // The button takes its own press: the row under the list does not toggle.
  tapAt(testsupport::centreOf(picker->getOkButton()));
  EXPECT_EQ(owner.events, (Strings{"selected optin0 Commerce", "selected optinEND ", "remove"}));
  EXPECT_FALSE(pickerShown());
}

TEST_F(PickerTest, OtherButtonNamesDoNothing) {
  bootDevice(true);
  KivoOptinPicker* picker = show(KivoOptinPicker::create());
  ASSERT_NE(picker, nullptr);
  picker->touchFinished("cancel", nullptr, nullptr);
  EXPECT_EQ(owner.events, Strings{});
}

// An owner that drops the picker as soon as it hears of the result, and only then reads it.
class DroppingOwner : public pickertest::Owner {
 public:
  void selectedOption(const char* kind, const char* value) override {
    if (owner) owner->removeChildByTag(pickertest::kPickerTag);
    Owner::selectedOption(kind, value);
  }
};

TEST_F(PickerTest, AnOwnerThatDropsThePickerWhileToldStillReadsTheTexts) {
  bootDevice(true);
  DroppingOwner dropping;
  dropping.owner = scene.get();
  KivoOptinPicker* picker = KivoOptinPicker::create();
  ASSERT_NE(picker, nullptr);
  picker->setDelegate(&dropping);
  scene->addChild(picker, 0, pickertest::kPickerTag);
  Director::instance().mainLoop(0);
  AutoreleasePool::current().drain();
  // The scene holds the only reference: the picker goes with the removal.
  picker->touchFinished("ok", nullptr, nullptr);
  EXPECT_EQ(dropping.events, (Strings{"selected optinEND ", "remove"}));
}

}  // namespace
