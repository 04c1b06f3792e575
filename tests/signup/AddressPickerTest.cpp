// The address picker: its fields, boxes and labels as laid out, the query "ok" sends for what
// was typed and ticked (encoded so that "&" and "=" stay inside their value), the return key
// (never a submit), and touches that all go on to the fields and buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PickerTestSupport.h"
#include "engine/ui/EditBox.h"
#include "source/signup/KivoOptinPickerAddress.h"
#include "support/Touches.h"

using namespace engine;
using pickertest::PickerTest;
using testsupport::centreOf;
using testsupport::tapAt;
using Strings = std::vector<std::string>;

namespace {

// Shows one picker per test on a booted device and works it as a user would: type() taps a field
// and enters text, pressOk() taps "ok", and the outcome is read from owner.events, the log of what
// the picker told its owner. A finished choice leaves two entries there, the "selected" line with
// the query and then "remove". The owner, the scene and show() come from PickerTest, so its SetUp
// runs before anything here and its TearDown after.
class AddressPickerTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    bootDevice(true);
    picker = show(KivoOptinPickerAddress::create());
    ASSERT_NE(picker, nullptr);
  }
  void TearDown() override {
    // The focused box is static state that would outlast the test, and several tests end with a
    // field still focused.
    if (EditBox* box = EditBox::focused()) box->unfocus();
    picker = nullptr;
    PickerTest::TearDown();
  }
  // Taps `field` (which focuses it) and types `text` into it.
  static void type(EditBox* field, const std::string& text) {
    tapAt(centreOf(field));
    // A failed ASSERT leaves only this helper; the calling test goes on, and its later checks then
    // fail as well.
    ASSERT_EQ(EditBox::focused(), field);
    ASSERT_TRUE(EditBox::insertText(text));
  }
  void pressOk() { tapAt(centreOf(picker->getOkButton())); }

  // Does not own the picker: a test that takes it out of the scene and still reads it must hold
  // its own reference.
  KivoOptinPickerAddress* picker = nullptr;
};

TEST_F(AddressPickerTest, FieldsBoxesAndLabelsStandWhereTheSceneFilePutsThem) {
  struct Field {
    EditBox* box;
    int tag;
    const char* element;
    const char* placeholder;
    // Counted from the bottom, while the percentages count y from the top: 0.29 * 1024 = 296.96
    // and 768 - 0.27 * 768 = 560.64.
    Vec2 centre;
  };
  // {29%,27%}, {71%,27%}, {29%,39%} of 1024 x 768, 360 x 48 each.
  for (const Field& f : {Field{picker->getAddressField(), 10, "address", "Adresse", {296.96f, 560.64f}},
                         Field{picker->getCityField(), 11, "city", "Ville", {727.04f, 560.64f}},
                         Field{picker->getPostalField(), 12, "code2", "Code Postal", {296.96f, 468.48f}}}) {
    SCOPED_TRACE(f.element);
    ASSERT_NE(f.box, nullptr);
    EXPECT_EQ(picker->getChildByTag(f.tag), f.box);
    EXPECT_EQ(f.box->getPlaceholder(), f.placeholder);
    EXPECT_EQ(f.box->getText(), "");
    EXPECT_EQ(f.box->getMaxLength(), 128);
    EXPECT_EQ(f.box->getReturnType(), EditBoxReturnType::Done);
    EXPECT_EQ(f.box->getDelegate(), picker);
    EXPECT_EQ(f.box->layoutSceneName(), "forms:halfinput");
    EXPECT_EQ(f.box->layoutElementName(), f.element);
    EXPECT_EQ(f.box->getContentSize(), Size(360, 48));
    EXPECT_NEAR(f.box->getPosition().x, f.centre.x, 0.01f);
    EXPECT_NEAR(f.box->getPosition().y, f.centre.y, 0.01f);
    // The style of "form" / "input".
    EXPECT_EQ(f.box->getFontColor(), Color3B(94, 75, 107));
    EXPECT_EQ(f.box->getPlaceholderFontColor(), Color3B(94, 75, 107));
  }
  int boxes = 0;
  // The boxes share one tag, so a lookup by tag could not count them; each comparison adds 0 or 1,
  // and a fourth box would show.
  for (const Node* child : picker->getChildren()) boxes += child->getTag() == KivoOptinPickerAddress::kCheckboxTag;
  EXPECT_EQ(boxes, 3);
  for (KivoButton* box : {picker->getLinguisticsBox(), picker->getStudentsBox(), picker->getAdultsBox()}) {
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isCheckbox());
    EXPECT_FALSE(box->getState());
  }
  // "ok" stands one label height (60) below the "adults" label's centre ({56%,72%}).
  ASSERT_NE(picker->getOkButton(), nullptr);
  EXPECT_FLOAT_EQ(picker->getOkButton()->getPosition().x, 512);
  // 768 - 552.96 - 60 = 155.04, with the tolerance taking up float rounding.
  EXPECT_NEAR(picker->getOkButton()->getPosition().y, 768 - 0.72f * 768 - 60, 0.01f);
}

TEST_F(AddressPickerTest, OkWithNothingTypedOrTickedSendsEmptyValuesAndZeros) {
  pressOk();
  // The pairs run city, postal, address, not in the order of the fields on screen, and the choice
  // is reported before the removal.
  EXPECT_EQ(owner.events, (Strings{"selected optinAddress city=&postal=&address=&opts[lang]=0&opts[students]=0"
                                   "&opts[adults]=0",
                                   "remove"}));
  EXPECT_FALSE(pickerShown());
}

TEST_F(AddressPickerTest, TypedPairSeparatorsArriveEncodedInsideTheirValue) {
  type(picker->getCityField(), "Aix & Marseille");
  type(picker->getPostalField(), "13=100");
  type(picker->getAddressField(), "2 rue de l'Église");
  // Only the first and the last box are ticked, so options written in the wrong order would change
  // the digits.
  tapAt(centreOf(picker->getLinguisticsBox()));
  tapAt(centreOf(picker->getAdultsBox()));
  pressOk();
  EXPECT_EQ(owner.events,
            (Strings{"selected optinAddress city=Aix+%26+Marseille&postal=13%3D100&address=2+rue+de+l%27%C3%89glise"
                     "&opts[lang]=1&opts[students]=0&opts[adults]=1",
                     "remove"}));
}

TEST_F(AddressPickerTest, ReturnMovesToTheNextFieldAndNeverSubmits) {
  type(picker->getAddressField(), "1 rue");
  ASSERT_TRUE(EditBox::pressReturn());
  EXPECT_EQ(EditBox::focused(), picker->getCityField());
  // type() taps the postal field itself, which takes the focus from the city field that return had
  // just reached.
  type(picker->getPostalField(), "75001");
  // After the last field comes a checkbox: the focus just ends there.
  ASSERT_TRUE(EditBox::pressReturn());
  EXPECT_EQ(EditBox::focused(), nullptr);
  // Return must not tick the box that follows the last field.
  EXPECT_FALSE(picker->getLinguisticsBox()->getState());
  EXPECT_EQ(owner.events, Strings{});
  EXPECT_TRUE(pickerShown());
}

TEST_F(AddressPickerTest, ClaimsNoTouchSoTheOnesUnderItStillSeeThem) {
  Touch touch;
  touch.begin(Vec2(900, 40));
  // Called directly rather than through the dispatcher, so that the answer itself can be checked:
  // false leaves the touch unclaimed, though its start is still recorded.
  EXPECT_FALSE(picker->ccTouchBegan(&touch, nullptr));
  EXPECT_EQ(picker->getTouchStart(), Vec2(900, 40));
  EXPECT_TRUE(Director::instance().touchDispatcher().isRegistered(picker));
  // Its boxes still take their taps.
  tapAt(centreOf(picker->getStudentsBox()));
  EXPECT_TRUE(picker->getStudentsBox()->getState());
}

TEST_F(AddressPickerTest, WithoutADelegateOkReportsToNobody) {
  picker->setDelegate(nullptr);
  pressOk();
  EXPECT_EQ(owner.events, Strings{});
  // With no delegate there is nobody to remove the picker, so it stays up.
  EXPECT_TRUE(pickerShown());
}

TEST_F(AddressPickerTest, OnExitTheFieldsForgetThePicker) {
  // The scene's reference goes with the removal below; without this one the picker could be freed
  // before the last two checks read it.
  RefPtr<KivoOptinPickerAddress> keep(picker);
  scene->removeChildByTag(pickertest::kPickerTag);
  EXPECT_EQ(picker->getCityField()->getDelegate(), nullptr);
  EXPECT_FALSE(Director::instance().touchDispatcher().isRegistered(picker));
}

}  // namespace
