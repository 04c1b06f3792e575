// Answer fields as built from their definitions: what each kind shows, its sizes and tags, the
// dominoes, the masked pictures, the clipped drawing, scales, refused names and the dump.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {

using fieldtest::FieldTest;

// All three are opaque, so any lower alpha read back in the mask tests comes from the mask and not
// from the picture.
constexpr Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255);

// Colours are compared as text, so a failed check prints all four channels, such as "255,0,0,128",
// and shows at once whether the colour or the alpha is off.
std::string rgba(Color4B c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// The text a label-like child shows; "" for none.
std::string textOf(const Node* node) {
  // A dynamic_cast of a null pointer gives null, so a field without the wanted child ends in ""
  // just like a child that is no label. Callers can pass the result of a lookup by tag unchecked.
  if (auto* label = dynamic_cast<const KivoLabelNode*>(node)) return label->getString();
  return "";
}

// --- reading the definition ---------------------------------------------------------------------

struct DefinitionCase {
  const char* name;
  const char* definition;
  // When false, addField has to give back null and leave the question without children; the value
  // and text of such a row are not looked at.
  bool built;
  const char* value;  // as stored
  const char* text;   // what the field's label shows
};

class FieldDefinitions : public FieldTest, public ::testing::WithParamInterface<DefinitionCase> {};

// Each row takes one of two paths. A refused definition must leave no trace in the question, which
// would fail if a field were attached before its definition had been checked. An accepted one must
// keep the JSON form of its value and show the bare text.
TEST_P(FieldDefinitions, AreReadBeforeAnythingIsBuilt) {
  const DefinitionCase& c = GetParam();
  bootFields();
  PreschoolField* f = addField(c.definition);
  if (!c.built) {
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(question->getChildrenCount(), 0u);
    return;
  }
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getValue(), c.value);
  // Kinds such as "word" have no label of their own to return: their text node sits under the
  // background tag, so the lookup falls back to that child.
  Node* label = f->getLabel() ? f->getLabel() : f->getChildByTag(PreschoolField::kBackgroundTag);
  EXPECT_EQ(textOf(label), c.text);
}

// The raw strings hold the JSON exactly as typed. For `["label","a\"b"]` the stored value keeps
// the outer quotes, while the shown text drops them but keeps the backslash. The number 7 has no
// quotes to strip and shows nothing. The refused rows are either not a usable array or too short
// for their kind: one element for a picture, two for a domino or a captioned picture.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldDefinitions,
    ::testing::Values(
        // Escapes stay as JSON wrote them: a backslash before the quote, backslash and n.
        DefinitionCase{"escapedQuote", R"(["label","a\"b"])", true, R"("a\"b")", R"(a\"b)"},
        DefinitionCase{"lineBreak", R"(["label","x\ny"])", true, R"("x\ny")", R"(x\ny)"},
        DefinitionCase{"numberSeven", R"(["label",7])", true, "7", ""},
        DefinitionCase{"wordTakesASpace", R"(["word","le"])", true, R"("le")", "le "},
        DefinitionCase{"emptyArray", "[]", false, "", ""},
        DefinitionCase{"kindAlone", R"(["image"])", false, "", ""},
        DefinitionCase{"notAnArray", R"({"image":"x"})", false, "", ""},
        DefinitionCase{"notJson", R"(["label","x")", false, "", ""},
        DefinitionCase{"dominoWithoutOrientation", R"(["domino","34"])", false, "", ""},
        DefinitionCase{"placeholderDominoWithoutOrientation", R"(["dominoplaceholder","3"])", false, "", ""},
        DefinitionCase{"imagesoundWithoutCaption", R"(["imagesound","pomme.png"])", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// This goes through the overload of create that takes a FieldDefinition, so no JSON reading stands
// in front of the check on the number of elements.
TEST_F(FieldTest, ReadyMadeDefinitionsAreCheckedToo) {
  bootFields();
  FieldDefinition kindOnly;
  kindOnly.kind = "image";
  kindOnly.elements = 1;
  EXPECT_EQ(PreschoolField::create(question.get(), 0, kindOnly), nullptr);
  for (const char* kind : {"domino", "dominoplaceholder", "imagesound"}) {
    FieldDefinition two;
    two.kind = kind;
    // The value is in its stored JSON form, with its own quotes, as the reader would have left it.
    two.value = "\"34\"";
    two.elements = 2;
    EXPECT_EQ(PreschoolField::create(question.get(), 0, two), nullptr) << kind;
    // Nothing but the count changes between the two calls. The refusal at 2 and the success at 3
    // therefore hang on elements alone, even though the third element's content was not filled in.
    two.elements = 3;
    EXPECT_NE(PreschoolField::create(question.get(), 0, two), nullptr) << kind;
  }
}

struct OrientationCase {
  const char* name;
  const char* definition;
  bool flat;
  bool upDown;
};

class DominoElements : public FieldTest, public ::testing::WithParamInterface<OrientationCase> {};

// The third element chooses flat or turned and the fourth raises the picture. Both may be written
// as a number or as text, and an odd value has to fall back to zero instead of refusing the field.
TEST_P(DominoElements, OrientationAndUpDownReadNumbersAndTexts) {
  const OrientationCase& c = GetParam();
  bootFields(2048, 1536);  // fit 1
  PreschoolField* f = addField(c.definition);
  ASSERT_NE(f, nullptr);
  // The integer part decides: 1.9 counts as 1 and lies flat, 0.5 counts as 0 and is turned by 90
  // degrees. Text that is no number and null count as 0 as well.
  EXPECT_EQ(f->getBackground()->getRotation(), c.flat ? 0 : 90);
  const Size p = f->getPictureSize();
  // For a flat domino of 200 x 100 the centred picture is at y = 50 and the raised one at 100 /
  // 1.3, about 76.9. Picture size and laid-out size agree at fit 1, so the picture size can serve
  // as the box here.
  EXPECT_FLOAT_EQ(f->getBackground()->getPosition().y, c.upDown ? p.height / 1.3f : p.height * 0.5f);
}

// Every row from "number" to "null" leaves out the fourth element, which means not raised. In the
// last row JSON true is neither a number nor a text, so it does not raise the picture, unlike 1 or
// "1".
INSTANTIATE_TEST_SUITE_P(
    Table, DominoElements,
    ::testing::Values(OrientationCase{"number", R"(["domino","34",1])", true, false},
                      OrientationCase{"text", R"(["domino","34","1"])", true, false},
                      OrientationCase{"fractionKeepsItsIntegerPart", R"(["domino","34",1.9])", true, false},
                      OrientationCase{"fractionBelowOne", R"(["domino","34",0.5])", false, false},
                      OrientationCase{"zero", R"(["domino","34",0])", false, false},
                      OrientationCase{"textThatIsNoNumber", R"(["domino","34","flat"])", false, false},
                      OrientationCase{"null", R"(["domino","34",null])", false, false},
                      OrientationCase{"upDownText", R"(["domino","34",1,"1"])", true, true},
                      OrientationCase{"upDownNumber", R"(["domino","34",1,1])", true, true},
                      OrientationCase{"upDownZero", R"(["domino","34",1,"0"])", true, false},
                      OrientationCase{"upDownTrue", R"(["domino","34",1,true])", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture stands on the field's laid-out box at every fit, upright or turned, centred or
// raised (up-down: its middle at the box's height / 1.3).
struct DominoFitCase {
  const char* name;
  float w, h;  // the window: 2048 x 1536 has fit 1, 1024 x 768 fit 0.5
  const char* definition;
  bool upDown;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const DominoFitCase& c, std::ostream* os) { *os << c.name; }

class DominoFits : public FieldTest, public ::testing::WithParamInterface<DominoFitCase> {};

// The position is checked against the content size, which has the fit in it, and not against the
// picture size. At fit 0.5 the two differ, so a position computed from the unscaled picture would
// fail here although it passes at fit 1.
TEST_P(DominoFits, ThePictureStandsOnTheBox) {
  const DominoFitCase& c = GetParam();
  bootFields(c.w, c.h);
  PreschoolField* f = addField(c.definition);
  ASSERT_NE(f, nullptr);
  const Size box = f->getContentSize();
  // The state container has to follow the background, or the selected and correct pictures would
  // appear beside the domino. The casts give the braced list a single element type.
  for (Node* picture : {static_cast<Node*>(f->getBackground()), static_cast<Node*>(f->getStateContainer())}) {
    EXPECT_FLOAT_EQ(picture->getPosition().x, box.width * 0.5f);
    EXPECT_FLOAT_EQ(picture->getPosition().y, c.upDown ? box.height / 1.3f : box.height * 0.5f);
  }
  // The bounding box includes the node's scale and rotation. A domino turned by 90 degrees has its
  // sides exchanged on screen, so width and height match the field's box when both the turn and
  // the fit have been applied. The tolerance absorbs the rounding of the rotation.
  const Rect shown = f->getBackground()->boundingBox();
  EXPECT_NEAR(shown.size.width, box.width, 0.01);
  EXPECT_NEAR(shown.size.height, box.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DominoFits,
    ::testing::Values(DominoFitCase{"flatFitOne", 2048, 1536, R"(["domino","34",1])", false},
                      DominoFitCase{"flatFitHalf", 1024, 768, R"(["domino","34",1])", false},
                      DominoFitCase{"turnedFitHalf", 1024, 768, R"(["domino","34",0])", false},
                      DominoFitCase{"placeholderFitHalf", 1024, 768, R"(["dominoplaceholder","",1])", false},
                      DominoFitCase{"upDownFitOne", 2048, 1536, R"(["domino","34",1,"1"])", true},
                      DominoFitCase{"upDownFitHalf", 1024, 768, R"(["domino","34",1,"1"])", true},
                      DominoFitCase{"phone", 960, 640, R"(["domino","12",1])", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- what each kind shows -----------------------------------------------------------------------

struct KindCase {
  const char* name;
  const char* definition;
  const char* background;  // the picture of child tag 1 ("" for none)
  // An empty name in the three state columns means that the kind has no such picture. A domino has
  // no wrong one, for instance, and a placeholder has none of the three.
  const char* selected;    // the state pictures ("" for none)
  const char* correct;
  const char* wrong;
  bool disabled, keepsBackground, centred;
  // These tags are looked up on the field itself, so a tag of a grandchild, such as a domino half
  // inside the background, does not belong here.
  std::vector<int> tags;   // the field's child tags besides the background
};

class FieldKinds : public FieldTest, public ::testing::WithParamInterface<KindCase> {};

// The index 3 passed to addField must come back both as the number and as the id number. The rest
// of the row is compared with what the field offers right after it was built, before any touch or
// animation.
TEST_P(FieldKinds, ShowTheirPicturesUnderTheirTags) {
  const KindCase& c = GetParam();
  bootFields();
  PreschoolField* f = addField(c.definition, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getNumber(), 3);
  EXPECT_EQ(f->getIdNumber(), 3);
  EXPECT_EQ(pictureOf(f->getChildByTag(PreschoolField::kBackgroundTag)), c.background);
  EXPECT_EQ(pictureOf(f->getSelectedPicture()), c.selected);
  EXPECT_EQ(pictureOf(f->getCorrectPicture()), c.correct);
  EXPECT_EQ(pictureOf(f->getBadPicture()), c.wrong);
  // Several kinds lack some of the state pictures, so null entries are skipped here; the three
  // name checks above already say which ones have to exist.
  for (SpriteContainer* state : {f->getSelectedPicture(), f->getCorrectPicture(), f->getBadPicture()})
    if (state) {
      EXPECT_EQ(opacityOf(state), 0) << "state pictures start hidden";
    }
  EXPECT_EQ(f->isDisabled(), c.disabled);
  EXPECT_EQ(f->keepsBackground(), c.keepsBackground);
  EXPECT_EQ(f->getIsCentered(), c.centred);
  for (int tag : c.tags) EXPECT_NE(f->getChildByTag(tag), nullptr) << "tag " << tag;
  EXPECT_EQ(f->getSavedContentSize(), f->getContentSize());
  EXPECT_TRUE(f->isClickable());
  EXPECT_EQ(f->getSlotNumber(), -1);
}

// A few patterns help when adding a kind. The line break and the two word kinds are the disabled
// ones. The right-hand connect items use the left-hand picture, which is mirrored when built. The
// state tag holds the state container for most kinds, but the caption for boxes and captioned
// pictures, so code that looks up this tag must know the kind first.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldKinds,
    ::testing::Values(
        KindCase{"placeholder", R"(["placeholder",""])", "maskon.png", "", "", "", false, true, false, {}},
        KindCase{"newline", R"(["newline",""])", "", "", "", "", true, false, false, {}},
        KindCase{"dragplaceholder", R"(["dragplaceholder",""])", "questionbuttonshort-placeholder.png", "", "", "",
                 false, false, true, {}},
        KindCase{"dragplaceholdershort", R"(["dragplaceholdershort",""])", "questionbuttonshort-placeholder.png", "",
                 "", "", false, false, true, {}},
        KindCase{"empty", R"(["empty",""])", "questionbutton.png", "", "", "", false, false, true, {}},
        KindCase{"imgword", R"(["imgword","apple.png"])", "apple.png", "", "", "", true, false, true, {}},
        KindCase{"word", R"(["word","le"])", "", "", "", "", true, false, false, {}},
        KindCase{"domino", R"(["domino","34",1])", "emptydomino.png", "domino-selected.png", "domino-correct.png", "",
                 false, false, true, {PreschoolField::kStateTag}},
        KindCase{"keysholder", R"(["keysholder",""])", "questionletterbg.png", "questionletterbg-selected.png",
                 "questionletterbg-correct.png", "", false, false, true, {PreschoolField::kStateTag}},
        KindCase{"keysholderbig", R"(["keysholderbig",""])", "questionletterbg.png", "questionletterbg-selected.png",
                 "questionletterbg-correct.png", "", false, false, true, {PreschoolField::kStateTag}},
        KindCase{"letter", R"(["letter",""])", "questionletterbg.png", "questionletterbg-selected.png",
                 "questionletterbg-correct.png", "", false, false, true, {PreschoolField::kStateTag}},
        KindCase{"label", R"(["label","oui"])", "questionbutton.png", "questionbutton-selected.png",
                 "questionbutton-correct.png", "questionbutton-bad.png", false, false, false,
                 {PreschoolField::kStateTag, PreschoolField::kLabelTag}},
        KindCase{"imglabel", R"(["imglabel","apple.png"])", "questionbutton.png", "questionbutton-selected.png",
                 "questionbutton-correct.png", "questionbutton-bad.png", false, false, false, {PreschoolField::kStateTag}},
        KindCase{"draglabel", R"(["draglabel","oui"])", "questionbuttonshort.png", "questionbuttonshort-selected.png",
                 "questionbuttonshort-correct.png", "questionbuttonshort-bad.png", false, false, false,
                 {PreschoolField::kStateTag, PreschoolField::kLabelTag}},
        KindCase{"draglabelsmall", R"(["draglabelsmall","oui"])", "questionbuttonshort.png",
                 "questionbuttonshort-selected.png", "questionbuttonshort-correct.png", "questionbuttonshort-bad.png",
                 false, false, false, {PreschoolField::kStateTag, PreschoolField::kLabelTag}},
        KindCase{"wordselectable", R"(["wordselectable","oui"])", "questionbuttonshort.png",
                 "questionbuttonshort-selected.png", "questionbuttonshort-correct.png", "questionbuttonshort-bad.png",
                 false, false, false, {PreschoolField::kStateTag, PreschoolField::kLabelTag}},
        KindCase{"imgdraglabel", R"(["imgdraglabel","apple.png"])", "questionbuttonshort.png",
                 "questionbuttonshort-selected.png", "questionbuttonshort-correct.png", "questionbuttonshort-bad.png",
                 false, false, false, {PreschoolField::kStateTag}},
        KindCase{"longlabel", R"(["longlabel","oui"])", "questionbuttonlong.png", "questionbuttonlong-selected.png",
                 "questionbuttonlong-correct.png", "questionbuttonlong-bad.png", false, false, false,
                 {PreschoolField::kStateTag, PreschoolField::kLabelTag, PreschoolField::kBadgeTag}},
        KindCase{"labelLeft", R"(["labelLeft","oui"])", "questionconnectleft.png", "questionconnectleft-selected.png",
                 "questionconnectleft-correct.png", "questionconnectleft-bad.png", false, false, false,
                 {PreschoolField::kStateTag, PreschoolField::kLabelTag, PreschoolField::kDragLineTag}},
        KindCase{"labelRight", R"(["labelRight","oui"])", "questionconnectleft.png", "questionconnectleft-selected.png",
                 "questionconnectleft-correct.png", "questionconnectleft-bad.png", false, false, false,
                 {PreschoolField::kStateTag, PreschoolField::kLabelTag, PreschoolField::kDragLineTag}},
        KindCase{"imglabelLeft", R"(["imglabelLeft","apple.png"])", "questionconnectleft.png",
                 "questionconnectleft-selected.png", "questionconnectleft-correct.png", "questionconnectleft-bad.png",
                 false, false, false, {PreschoolField::kStateTag, PreschoolField::kDragLineTag}},
        KindCase{"imglabelRight", R"(["imglabelRight","apple.png"])", "questionconnectleft.png",
                 "questionconnectleft-selected.png", "questionconnectleft-correct.png", "questionconnectleft-bad.png",
                 false, false, false, {PreschoolField::kStateTag, PreschoolField::kDragLineTag}},
        KindCase{"box", R"(["box","Fruits"])", "box.png", "box-border.png", "", "", false, true, false,
                 {PreschoolField::kStateTag, PreschoolField::kBorderTag}},
        KindCase{"box3_3", R"(["box3_3","Fruits"])", "box3_3.png", "box3_3-border.png", "", "", false, true, false,
                 {PreschoolField::kStateTag, PreschoolField::kBorderTag}},
        KindCase{"imagesound", R"(["imagesound","pomme.png","Pomme"])", "masked-pomme.png", "", "", "", false, true,
                 false, {PreschoolField::kStateTag}},
        KindCase{"image", R"(["image","pomme.png"])", "masked-pomme.png", "maskchecked.png", "maskcorrect.png",
                 "maskbad.png", false, true, false, {PreschoolField::kStateTag}},
        // A kind nobody knows is a picture answer.
        KindCase{"unknownKind", R"(["photo","pomme.png"])", "masked-pomme.png", "maskchecked.png", "maskcorrect.png",
                 "maskbad.png", false, true, false, {PreschoolField::kStateTag}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tags are local to the state container and differ between kinds. For "letter" the selected
// and the correct picture both have tag 1, so a lookup by tag cannot tell them apart; the
// accessors can.
TEST_F(FieldTest, StatePicturesSitUnderTheirTagsInTheContainer) {
  bootFields();
  struct Case {
    const char* definition;
    std::vector<int> tags;  // selected, correct, wrong
  } cases[] = {
      {R"(["keysholder",""])", {1, 2}},
      {R"(["letter",""])", {1, 1}},
      {R"(["domino","12",1])", {1, 2}},
      {R"(["draglabel","oui"])", {1, 2, 3}},
      {R"(["labelRight","oui"])", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    PreschoolField* f = addField(c.definition);
    ASSERT_NE(f, nullptr) << c.definition;
    SpriteContainer* states[] = {f->getSelectedPicture(), f->getCorrectPicture(), f->getBadPicture()};
    // The loop runs over the tags of the row, so a row with two tags says nothing about a wrong
    // picture. The order of states has to stay selected, correct, wrong to match the columns.
    for (std::size_t i = 0; i < c.tags.size(); ++i) {
      ASSERT_NE(states[i], nullptr) << c.definition;
      EXPECT_EQ(states[i]->getParent(), f->getStateContainer()) << c.definition;
      EXPECT_EQ(states[i]->getTag(), c.tags[i]) << c.definition << " picture " << i;
    }
    // Every round adds its field at the same default index, so the previous one leaves the
    // question first.
    f->removeFromParent();
  }
}

// Five kinds are built side by side under indexes 0 to 4, each with its own rule for where the
// size comes from: the bare picture, a scene entry, the laid-out picture, or a fixed size.
TEST_F(FieldTest, KindsPlaceTheirBackgroundInTheirBox) {
  bootFields();  // fit 0.5
  // "empty": at a quarter of the picture's height, at 110.
  PreschoolField* empty = addField(R"(["empty",""])");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getContentSize(), Size(240, 100)) << "not laid out: the picture's size";
  // Half of 240 across and a quarter of 100 up. The fit of 0.5 plays no part, as this kind is not
  // laid out.
  EXPECT_EQ(empty->getBackground()->getPosition(), Vec2(120, 25));
  EXPECT_EQ(opacityOf(empty->getBackground()), 110);

  // The drag placeholder takes its size from its own scene entry and scales its picture.
  PreschoolField* hole = addField(R"(["dragplaceholder",""])", 1);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole->layoutSceneName(), "question:field:shortfield");
  EXPECT_EQ(hole->getContentSize(), Size(150, 60));
  // The content size of 150 x 60 comes from the scene entry while the picture size stays 200 x 80.
  // The background is centred in the former, at (75, 30); centring by the picture would put it at
  // (100, 40).
  EXPECT_EQ(hole->getPictureSize(), Size(200, 80));
  EXPECT_EQ(hole->getBackground()->getPosition(), Vec2(75, 30));
  EXPECT_FLOAT_EQ(hole->getBackground()->getScale(), 0.5f);

  // Letters: laid out from the picture's size, picture and container at the centre, scaled.
  PreschoolField* letter = addField(R"(["letter",""])", 2);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->getContentSize(), Size(40, 50));
  EXPECT_EQ(letter->getPictureSize(), Size(40, 50));
  EXPECT_EQ(letter->getBackground()->getPosition(), Vec2(20, 25));
  EXPECT_EQ(letter->getStateContainer()->getPosition(), Vec2(20, 25));
  KivoLabelNode* mark = letter->getLabel();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getString(), "?");
  // The question mark is a child of the scaled picture and inherits its 0.5. Its own scale of 2
  // brings the product back to 1, so the text keeps its intended size.
  EXPECT_EQ(mark->getParent(), letter->getBackground());
  EXPECT_EQ(mark->getTag(), PreschoolField::kQuestionMarkTag);
  EXPECT_FLOAT_EQ(mark->getScale(), 2.0f) << "undoes the picture's scale";

  // Boxes: border hidden and scaled like the picture; the caption under tag 2, not the label.
  PreschoolField* box = addField(R"(["box_2","Fruits"])", 3);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getContentSize(), Size(160, 100));
  // This position is in the picture's own unscaled units: the picture is 320 x 200, half of that
  // is (160, 100), and at scale 0.5 it fills a field of 160 x 100. That the numbers equal the
  // content size is a coincidence of the fit.
  EXPECT_EQ(box->getBackgroundPosition(), Vec2(160, 100)) << "half the unscaled picture";
  EXPECT_EQ(box->getLabel(), nullptr);
  // The caption gets a space at its end, as single words do.
  EXPECT_EQ(textOf(box->getChildByTag(PreschoolField::kStateTag)), "Fruits ");
  // For a box the border plays the part of the selected picture, so showing a box as selected
  // means raising the opacity of this node.
  EXPECT_EQ(box->getSelectedPicture()->getTag(), PreschoolField::kBorderTag);
  EXPECT_FLOAT_EQ(box->getSelectedPicture()->getScale(), 0.5f);

  // A line break is wide enough to end the row and takes no touch.
  PreschoolField* newline = addField(R"(["newline",""])", 4);
  ASSERT_NE(newline, nullptr);
  EXPECT_EQ(newline->getContentSize(), Size(10000, 0));
}

// Both sides share one set of pictures drawn for the left side. On the right, every one of them
// has to be flipped, the drag line included; a single unflipped state picture would jump to the
// other orientation when it is shown.
TEST_F(FieldTest, ConnectItemsMirrorOnTheRightAndAnchorTheirDragLineAtTheInnerEdge) {
  bootFields();
  struct Case {
    const char* definition;
    bool mirrored;
    // The two anchors mirror each other, as 1 - 0.065 is 0.935.
    float anchorX;
  } cases[] = {{R"(["labelRight","oui"])", true, 0.935f},
               {R"(["imglabelRight","apple.png"])", true, 0.935f},
               {R"(["labelLeft","oui"])", false, 0.065f},
               {R"(["imglabelLeft","apple.png"])", false, 0.065f}};
  for (const Case& c : cases) {
    PreschoolField* f = addField(c.definition);
    ASSERT_NE(f, nullptr) << c.definition;
    for (SpriteContainer* n : {f->getBackground(), f->getSelectedPicture(), f->getCorrectPicture(),
                               f->getBadPicture(), f->getDragLine()})
      EXPECT_EQ(n->getPlainSprite()->isFlipX(), c.mirrored) << c.definition;
    SpriteContainer* line = f->getDragLine();
    EXPECT_EQ(pictureOf(line), "line-1.png");
    EXPECT_EQ(line->getTag(), PreschoolField::kDragLineTag);
    EXPECT_EQ(line->getZOrder(), 2);
    EXPECT_FLOAT_EQ(line->getAnchorPoint().x, c.anchorX) << c.definition;
    EXPECT_FLOAT_EQ(line->getAnchorPoint().y, 0.5f);
    EXPECT_EQ(opacityOf(line), 0);
    const Size size = f->getContentSize();
    // The line is placed at the mirrored share of the width. On a field 100 wide, a left item has
    // its line at 93.5 with its anchor at 6.5 % of the line, so the line starts near the edge that
    // faces the other column. A right item has it at 6.5 and grows the other way.
    EXPECT_FLOAT_EQ(line->getPosition().x, size.width * (1 - c.anchorX)) << c.definition;
    EXPECT_FLOAT_EQ(line->getPosition().y, size.height * 0.5f);
    f->removeFromParent();
  }
}

struct ImageLabelCase {
  const char* name;
  float w, h;
  int dpi;
  const char* kind;
  // What the designer's scale is divided by. A phone gets a larger divisor than a tablet, and a
  // connect item a larger one than a plain label on the same device.
  float divisor;
};

class ImageLabels : public FieldTest, public ::testing::WithParamInterface<ImageLabelCase> {};

// Window and density together make the fixture boot as a tablet or as a phone. The picture is
// looked up inside the background, since it is a child of the frame and not of the field.
TEST_P(ImageLabels, ScaleTheirPictureByTheDesignerScaleForTheirDevice) {
  const ImageLabelCase& c = GetParam();
  bootFields(c.w, c.h, c.dpi);
  PreschoolField* f = addField(std::string("[\"") + c.kind + "\",\"apple.png\"]");
  ASSERT_NE(f, nullptr);
  Node* picture = f->getBackground()->getChildByTag(PreschoolField::kImageLabelPictureTag);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(pictureOf(picture), "apple.png");
  EXPECT_EQ(picture->getZOrder(), 10);
  // The designer's scale is read after the boot because it belongs to the device just set up. With
  // the divisor kept in the table, the rows stay valid if the fixture's windows change.
  EXPECT_FLOAT_EQ(picture->getScale(), KivoDesigner::getScale().x / c.divisor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageLabels,
    ::testing::Values(ImageLabelCase{"tabletLabel", 1024, 768, 160, "imglabel", 1.0f},
                      ImageLabelCase{"tabletConnect", 1024, 768, 160, "imglabelLeft", 1.4f},
                      ImageLabelCase{"tabletDrag", 1024, 768, 160, "imgdraglabel", 1.0f},
                      ImageLabelCase{"phoneLabel", 960, 640, 240, "imglabel", 2.0f},
                      ImageLabelCase{"phoneConnect", 960, 640, 240, "imglabelRight", 2.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- dominoes -----------------------------------------------------------------------------------

struct DominoCase {
  const char* name;
  const char* value;  // JSON text of element 1
  int orientation;
  const char* halfA;
  const char* halfB;
};

class Dominoes : public FieldTest, public ::testing::WithParamInterface<DominoCase> {};

// One test covers the size, the turn, the two halves and their animation, because all of them
// depend on the same two inputs: which digits are there and whether the domino lies flat.
TEST_P(Dominoes, ShowTheirDigitsAndPulseWhereOneIsMissing) {
  const DominoCase& c = GetParam();
  bootFields(2048, 1536);  // fit 1
  // The value is pasted in without adding quotes, which lets a row pass either a JSON text or a
  // bare number.
  PreschoolField* f = addField(std::string("[\"domino\",") + c.value + "," + std::to_string(c.orientation) + "]");
  ASSERT_NE(f, nullptr);
  SpriteContainer* bg = f->getBackground();
  const bool flat = c.orientation != 0;
  EXPECT_EQ(f->getPictureSize(), flat ? Size(200, 100) : Size(100, 200)) << "turned: sides exchanged";
  EXPECT_EQ(bg->getRotation(), flat ? 0 : 90);
  for (SpriteContainer* state : {f->getSelectedPicture(), f->getCorrectPicture()})
    EXPECT_EQ(state->getRotation(), flat ? 0 : 90);

  // The halves are children of the background, so they turn with it and need no positions of their
  // own for the upright form.
  Node* a = bg->getChildByTag(PreschoolField::kHalfATag);
  Node* b = bg->getChildByTag(PreschoolField::kHalfBTag);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pictureOf(a), c.halfA);
  EXPECT_EQ(pictureOf(b), c.halfB);
  // At 30 and 70 % of the unturned picture.
  EXPECT_FLOAT_EQ(a->getPosition().x, 60);
  // The unturned picture is 200 x 100, which gives 60 and 140 across and 50 up. These numbers hold
  // for the turned domino too, as a child's position is in its parent's own, unrotated space.
  EXPECT_FLOAT_EQ(b->getPosition().x, 140);
  EXPECT_FLOAT_EQ(a->getPosition().y, 50);
  EXPECT_FLOAT_EQ(b->getPosition().y, 50);

  const bool emptyA = std::string(c.halfA) == "dominoex.png", emptyB = std::string(c.halfB) == "dominoex.png";
  // An empty half stands upright on a turned domino; a digit turns with it.
  EXPECT_EQ(a->getRotation(), emptyA && !flat ? -90 : 0);
  EXPECT_EQ(b->getRotation(), emptyB && !flat ? -90 : 0);
  // Half A shrinks to 0.5 in 1 s, half B to 0.6 in 0.9 s; both are back at 1 after 1.9 s.
  settle();
  // The steps add up to 0.9, 1.0, 1.9 and 2.8 seconds. One round lasts 1.9 seconds for both
  // halves, so 2.8 is 0.9 into the second round and half B has to be small again. The wider
  // tolerances stand where a half is measured just off its turning point. A half with a digit
  // stays at 1 all along.
  step(0.9f);
  EXPECT_NEAR(b->getScale(), emptyB ? 0.6f : 1.0f, 0.02);
  step(0.1f);
  EXPECT_NEAR(a->getScale(), emptyA ? 0.5f : 1.0f, 0.06);
  step(0.9f);
  EXPECT_NEAR(a->getScale(), 1.0f, 0.02);
  EXPECT_NEAR(b->getScale(), 1.0f, 0.06);
  step(0.9f);
  EXPECT_NEAR(b->getScale(), emptyB ? 0.6f : 1.0f, 0.02) << "for ever";
}

// The digits are read from characters 1 and 2 of the stored value, as character 0 of a text is its
// opening quote. For "34" with quotes that gives 3 and 4. For the bare number 34, character 1 is
// already the 4 and character 2 is missing, so the second half is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Dominoes,
    ::testing::Values(DominoCase{"bothDigitsFlat", "\"34\"", 1, "domino3.png", "domino4.png"},
                      DominoCase{"bothDigitsTurned", "\"34\"", 0, "domino3.png", "domino4.png"},
                      DominoCase{"oneDigitFlat", "\"3\"", 1, "domino3.png", "dominoex.png"},
                      DominoCase{"oneDigitTurned", "\"3\"", 0, "domino3.png", "dominoex.png"},
                      DominoCase{"noDigitFlat", "\"\"", 1, "dominoex.png", "dominoex.png"},
                      DominoCase{"noDigitTurned", "\"\"", 0, "dominoex.png", "dominoex.png"},
                      // A number has no quote: its first digit is character 0.
                      DominoCase{"numberValue", "34", 1, "domino4.png", "dominoex.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldTest, ADigitWithoutItsPictureGivesAnEmptyHalf) {
  bootFields();
  ::unlink((content + "universal/domino9.png").c_str());
  // The 9 has just lost its file, and x has no domino picture. This is a different case from a
  // missing digit, which shows dominoex.png.
  PreschoolField* f = addField(R"(["domino","9x",1])");
  ASSERT_NE(f, nullptr);
  for (int tag : {PreschoolField::kHalfATag, PreschoolField::kHalfBTag}) {
    Node* half = f->getBackground()->getChildByTag(tag);
    // The node must exist even without a picture, so code that looks up a half by its tag gets a
    // sprite of size zero and not null.
    ASSERT_NE(half, nullptr) << tag;
    EXPECT_EQ(pictureOf(half), "");
    EXPECT_EQ(half->getContentSize(), Size());
  }
}

// The wobble is kept as the field's looping action. The pulsing of an empty half belongs to the
// half and is not reported here.
TEST_F(FieldTest, PlaceholderDominoWobblesAndAPlainOneDoesNot) {
  bootFields();
  PreschoolField* place = addField(R"(["dominoplaceholder","",1])");
  PreschoolField* domino = addField(R"(["domino","12",1])", 1);
  ASSERT_NE(place, nullptr);
  ASSERT_NE(domino, nullptr);
  EXPECT_NE(place->getLoopingAction(), nullptr);
  EXPECT_EQ(domino->getLoopingAction(), nullptr);
}

// --- label sizes --------------------------------------------------------------------------------

TEST_F(FieldTest, ShortLabelIsItsTextPlusAHundredInsideItsFrameAndEveryLabelAddsItsMargins) {
  bootFields(2048, 1536);  // scaleRatio 1, fit 1
  ASSERT_FLOAT_EQ(Application::scaleRatio, 1.0f);
  // "mot" at 61 points is 120 wide in the fallback font.
  PlistDictionary* style = KivoDesigner::sceneDictionary("question:boxlabel")->dictionaryForKey("Style")->dictionaryForKey("*");
  // The size has to be changed after the boot, which provides the dictionary, and before addField,
  // since the label takes its style while it is built.
  style->dictionaryForKey("size")->setString("tablet", "61");
  const Rect insets = KivoDesigner::getNodeSprite9Rect("questionbuttonshort", "short");
  ASSERT_EQ(insets.origin, Vec2(20, 16));

  PreschoolField* f = addField(R"(["draglabel","mot"])");
  ASSERT_NE(f, nullptr);
  const Size preferred = f->getLabel()->getPreferedSize(insets, 1);
  // All widths below are derived from this 120. Stopping here tells a different font apart from a
  // wrong size rule.
  ASSERT_FLOAT_EQ(preferred.width, 120) << "the font measures differently; pick another text";
  const Size inner = f->getLabel()->textLabel()->getDimensions();
  // The text's 120 plus 100 gives 220. The height is what the frame's 80 leaves after an inset of
  // 16 at the top and the bottom, which is 48.
  EXPECT_FLOAT_EQ(inner.width, 220);
  EXPECT_FLOAT_EQ(inner.height, 80 - 2 * 16);
  const Size frame = f->getBackground()->getContentSize();
  // The frame is wrapped round the inner size: an inset of 20 on each side brings 220 to 260,
  // while the height stays that of the picture.
  EXPECT_EQ(frame, Size(220 + 40, 80));
  // The margins of 20 and 10 come on top of the frame, giving 280 x 90. At fit 1 the laid-out size
  // is the same.
  EXPECT_EQ(f->getPictureSize(), Size(frame.width + 20, frame.height + 10));
  EXPECT_EQ(f->getContentSize(), f->getPictureSize());

  // Plain frames keep their picture's size; the long label adds the disc's width too.
  struct Case {
    const char* definition;
    Size picture;
  } plain[] = {{R"(["label","mot"])", Size(240 + 20, 100 + 10)},
               {R"(["labelLeft","mot"])", Size(260 + 20, 90 + 10)},
               {R"(["longlabel","mot"])", Size(400 + 50 + 20, 100 + 10)}};
  for (const Case& c : plain) {
    PreschoolField* g = addField(c.definition, 1);
    ASSERT_NE(g, nullptr) << c.definition;
    EXPECT_EQ(g->getPictureSize(), c.picture) << c.definition;
    g->removeFromParent();
  }
}

TEST_F(FieldTest, LabelsAndFramesSitAtTheCentreOfTheLaidOutField) {
  bootFields();  // fit 0.5, scaleRatio 0.5
  PreschoolField* f = addField(R"(["label","oui"])");
  ASSERT_NE(f, nullptr);
  const Size c = f->getContentSize();
  // The margins shrink with scaleRatio, from 20 and 10 to 10 and 5, and the fit is applied to the
  // sum. That gives 250 x 105 halved, or 125 x 52.5. Halving the full margins once would give 130
  // x 55 instead.
  EXPECT_EQ(c, Size((240 + 10) * 0.5f, (100 + 5) * 0.5f));
  for (SpriteContainer* n : {f->getBackground(), f->getSelectedPicture(), f->getCorrectPicture(), f->getBadPicture()})
    EXPECT_EQ(n->getPosition(), Vec2(c.width * 0.5f, c.height * 0.5f));
  EXPECT_FLOAT_EQ(f->getBackground()->getScale(), 0.5f);
  EXPECT_FLOAT_EQ(f->getCorrectPicture()->getScale(), 0.5f);
  EXPECT_EQ(f->getLabel()->getPosition(), Vec2(c.width * 0.5f, c.height * 0.5f));
  EXPECT_EQ(f->getLabel()->getTag(), PreschoolField::kLabelTag);
  // The label has to stay above the frames, or a state picture that becomes visible would cover
  // the text.
  EXPECT_EQ(f->getLabel()->getZOrder(), 10);
}

// The badge is a label with four discs as children, one for each state, and the text has four
// colour layers to match. Changing state is then a matter of opacities, so everything has to exist
// from the start with just the neutral disc and layer visible.
TEST_F(FieldTest, LongLabelCarriesALetterBadgeAndHighlightLayers) {
  bootFields();  // tablet, scaleRatio 0.5, fit 0.5
  PreschoolField* f = addField(R"(["longlabel","oui"])");
  ASSERT_NE(f, nullptr);
  KivoLabelNode* badge = f->getLetterLabel();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->getString(), "A");
  EXPECT_EQ(badge->getTag(), PreschoolField::kBadgeTag);
  const char* discs[] = {"circle.png", "circleg.png", "circleb.png", "circles.png"};
  const int tags[] = {PreschoolField::kDiscTag, PreschoolField::kGoodDiscTag, PreschoolField::kBadDiscTag,
                      PreschoolField::kSelectedDiscTag};
  for (int i = 0; i < 4; ++i) {
    Node* disc = badge->getChildByTag(tags[i]);
    ASSERT_NE(disc, nullptr) << discs[i];
    EXPECT_EQ(pictureOf(disc), discs[i]);
    EXPECT_EQ(disc->getOpacity(), i == 0 ? 255 : 0);
    EXPECT_FLOAT_EQ(disc->getScale(), 0.5f);
  }
  // The text moves right of the badge: a quarter of the disc for the layout, then its width.
  const Size c = f->getContentSize();
  // With a disc 50 wide at scale 0.5, the layout adds 6.25 and the disc's width another 25, so the
  // text stands 31.25 right of the centre.
  EXPECT_FLOAT_EQ(f->getLabel()->getPosition().x, c.width * 0.5f + 50 * 0.5f * 0.25f + 50 * 0.5f);

  KivoLabelNode* label = f->getLabel();
  LayerColor* layers[] = {f->getNeutralLayer(), f->getYellowLayer(), f->getRedLayer(), f->getGreenLayer()};
  // The order is that of the layers above: neutral, yellow, red, green.
  const Color3B colours[] = {{14, 18, 45}, {204, 176, 49}, {198, 41, 44}, {87, 195, 47}};
  const Size l = label->getContentSize();
  // The layers are sized from the label's own box. A label of 105 x 34 would give (105 + 15) / 1.2
  // = 100 by 34 / 1.7 = 20.
  const Size z((l.width + 30 * 0.5f) / 1.2f, l.height / 1.7f);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(layers[i], nullptr);
    EXPECT_EQ(layers[i]->getParent(), label);
    EXPECT_EQ(layers[i]->getColor(), colours[i]);
    EXPECT_EQ(layers[i]->getOpacity(), i == 0 ? 160 : 0);
    EXPECT_FLOAT_EQ(layers[i]->getContentSize().width, z.width);
    EXPECT_FLOAT_EQ(layers[i]->getContentSize().height, z.height);
    // Layers are placed by their lower left corner in the label's space. They start 7.5 left of
    // the text and are centred vertically; for a label 34 high and a layer 20 high, y is 17 - 10 =
    // 7.
    EXPECT_EQ(layers[i]->getPosition(), Vec2(-15 * 0.5f, l.height * 0.5f - z.height * 0.5f));
  }
}

// --- masked pictures ----------------------------------------------------------------------------

class MaskedPicture : public FieldTest {
 protected:
  // The base set-up and the boot come first, because the bare field is created with the question
  // that they provide. It has no definition: these tests need it just to call the masking methods.
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
    field = PreschoolField::createBare(question.get());
  }
  // The holder's picture as pixels (rows from the top).
  static Color4B pixelOf(SpriteContainer* holder, int x, int y) {
    // Row 0 is the top row, as in the picture files. The holder must have a picture; an empty one,
    // as built for a mask of size zero, is checked by its size instead.
    return holder->getPlainSprite()->getTexture()->pixel(x, y);
  }
  // The field is not added to the question, so this reference is what keeps it alive during a
  // test.
  RefPtr<PreschoolField> field;
};

// The result should be the picture's colour with the picture's alpha multiplied by the mask's. As
// the picture is opaque, the mask's alpha of 255, 128 or 0 comes through unchanged.
TEST_F(MaskedPicture, KeepsThePictureWithTheMasksAlpha) {
  // Opaque, half transparent and transparent thirds; an opaque red picture over all of it.
  writeRgbaPicture("m.png", 9, 3, [](int x, int) { return Color4B(255, 255, 255, x < 3 ? 255 : x < 6 ? 128 : 0); });
  writeRgbaPicture("p.png", 9, 3, [](int, int) { return kRed; });
  RefPtr<Sprite> mask = SureSprite::create("m.png"), picture = SureSprite::create("p.png");
  mask->setPosition(-4.5f, -1.5f);
  // The picture's position is measured inside the mask's area: (4.5, 1.5) is the middle of 9 x 3,
  // so it covers the mask exactly. The mask starts somewhere else, which shows that its own
  // position does not shift the drawing.
  picture->setPosition(4.5f, 1.5f);
  RefPtr<SpriteContainer> out = field->maskedSpriteWithSprite(picture.get(), mask.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getContentSize(), Size(9, 3));
  for (int y = 0; y < 3; ++y) {
    // Columns 1, 4 and 7 are the middle ones of the three thirds, so no neighbour can blend in. In
    // the transparent third just the alpha is compared, as the colour of an invisible pixel has no
    // meaning.
    EXPECT_EQ(rgba(pixelOf(out.get(), 1, y)), "255,0,0,255");
    EXPECT_EQ(rgba(pixelOf(out.get(), 4, y)), "255,0,0,128");
    EXPECT_EQ(pixelOf(out.get(), 7, y).a, 0);
  }
  // Both pictures are back where they were; the result is where the mask is.
  EXPECT_EQ(mask->getPosition(), Vec2(-4.5f, -1.5f));
  EXPECT_EQ(picture->getPosition(), Vec2(4.5f, 1.5f));
  EXPECT_EQ(out->getPosition(), Vec2(-4.5f, -1.5f));
  // The result comes back without a parent; the caller has to add it to a node and to hold it
  // until then.
  EXPECT_EQ(out->getParent(), nullptr);
}

// Drawing into a texture can leave it upside down, and a second flip when it is shown can hide
// that. The pixels in the texture and the pixels on screen are therefore checked separately.
TEST_F(MaskedPicture, StandsUprightInItsTextureAndOnScreen) {
  writeRgbaPicture("m.png", 8, 8, [](int, int) { return Color4B(255, 255, 255, 255); });
  // Red top half, blue bottom half.
  writeRgbaPicture("p.png", 8, 8, [](int, int y) { return y < 4 ? kRed : kBlue; });
  RefPtr<Sprite> mask = SureSprite::create("m.png"), picture = SureSprite::create("p.png");
  picture->setPosition(4, 4);
  RefPtr<SpriteContainer> out = field->maskedSpriteWithSprite(picture.get(), mask.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(rgba(pixelOf(out.get(), 3, 0)), rgba(kRed));
  EXPECT_EQ(rgba(pixelOf(out.get(), 3, 7)), rgba(kBlue));

  // Drawn, the red half is at the top of the window.
  out->setPosition(Vec2());
  // The holder is at the origin and the target has its size, so each picture row falls on one
  // target row. Rows 1 and 6 lie well inside the red and the blue half.
  RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
  ASSERT_NE(target, nullptr);
  target->renderNode(out.get());
  EXPECT_EQ(rgba(target->getTexture()->pixel(3, 1)), rgba(kRed));
  EXPECT_EQ(rgba(target->getTexture()->pixel(3, 6)), rgba(kBlue));
}

TEST_F(MaskedPicture, KeepsTheMaskWhereThePictureDoesNotReach) {
  writeRgbaPicture("m.png", 8, 8, [](int, int) { return kGreen; });
  writeRgbaPicture("p.png", 4, 4, [](int, int) { return kRed; });
  RefPtr<Sprite> mask = SureSprite::create("m.png"), picture = SureSprite::create("p.png");
  // A picture of 4 x 4 centred at (4, 4) covers columns and rows 2 to 5 of the 8 x 8 mask. Pixel
  // (4, 4) is inside that square, (0, 0) and (7, 1) are outside and keep the mask's green.
  picture->setPosition(4, 4);
  RefPtr<SpriteContainer> out = field->maskedSpriteWithSprite(picture.get(), mask.get());
  EXPECT_EQ(rgba(pixelOf(out.get(), 4, 4)), rgba(kRed));
  EXPECT_EQ(rgba(pixelOf(out.get(), 0, 0)), rgba(kGreen));
  EXPECT_EQ(rgba(pixelOf(out.get(), 7, 1)), rgba(kGreen));
  // Scaled to nothing, it reaches nowhere.
  picture->setScale(0);
  out = field->maskedSpriteWithSprite(picture.get(), mask.get());
  EXPECT_EQ(rgba(pixelOf(out.get(), 4, 4)), rgba(kGreen));
}

// No texture can be made for an area of zero, so the method must answer with an empty holder and
// not with null. Callers can then place and add the result without checking it.
TEST_F(MaskedPicture, AMaskOfSizeZeroGivesAnEmptyHolder) {
  writeRgbaPicture("p.png", 4, 4, [](int, int) { return kRed; });
  RefPtr<Sprite> picture = SureSprite::create("p.png");
  RefPtr<Sprite> none = SureSprite::create("missing-mask.png");
  // Loading a missing file still gives a sprite, just one of size zero. This assertion makes sure
  // that the next call really meets that case and not a null mask.
  ASSERT_EQ(none->getContentSize(), Size());
  RefPtr<SpriteContainer> out = field->maskedSpriteWithSprite(picture.get(), none.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getContentSize(), Size());
  out = field->maskedSpriteWithSprite(picture.get(), nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getContentSize(), Size());

  // Rebuilding into a holder: the same pixels, or nothing without a mask.
  writeRgbaPicture("m.png", 4, 4, [](int x, int) { return Color4B(255, 255, 255, x < 2 ? 255 : 0); });
  RefPtr<Sprite> mask = SureSprite::create("m.png");
  picture->setPosition(2, 2);
  mask->setPosition(7, 9);
  RefPtr<SpriteContainer> target = SpriteContainer::create();
  // The holder is reused, not replaced: it takes on the mask's size and position and new pixels,
  // so a pointer to it held elsewhere stays valid.
  field->resumeMaskedSpriteWithSprite(target.get(), picture.get(), mask.get());
  EXPECT_EQ(target->getContentSize(), Size(4, 4));
  EXPECT_EQ(rgba(pixelOf(target.get(), 0, 0)), rgba(kRed));
  EXPECT_EQ(pixelOf(target.get(), 3, 0).a, 0);
  EXPECT_EQ(target->getPosition(), Vec2(7, 9));
  // A mask of size zero has to empty a holder that was already filled; keeping the old pixels
  // would show an outdated picture.
  field->resumeMaskedSpriteWithSprite(target.get(), picture.get(), none.get());
  EXPECT_EQ(target->getContentSize(), Size());
  // Without a holder there is nothing to fill, and the call just has to return.
  field->resumeMaskedSpriteWithSprite(nullptr, picture.get(), mask.get());
}

TEST_F(FieldTest, PictureAnswersCoverTheMaskAndCaptionedPicturesFitInside) {
  bootFields();
  // pomme.png is 200 x 400, the mask 100 x 100.
  PreschoolField* answer = addField(R"(["image","pomme.png"])");
  PreschoolField* captioned = addField(R"(["imagesound","pomme.png","Pomme"])", 1);
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(captioned, nullptr);
  // To cover the mask the larger ratio is taken: 100 / 200 = 0.5 against 100 / 400 = 0.25. The
  // part that sticks out at the top and bottom is cut off by the mask. A captioned picture takes
  // the smaller ratio, so all of it stays visible.
  EXPECT_FLOAT_EQ(answer->getInsideValue(), 0.5f);
  EXPECT_FLOAT_EQ(captioned->getInsideValue(), 0.25f);
  for (PreschoolField* f : {answer, captioned}) {
    // The mask decides the size of the field, whatever the size of the picture and although the
    // fit is 0.5.
    EXPECT_EQ(f->getContentSize(), Size(100, 100));
    EXPECT_EQ(f->getPictureSize(), Size(100, 100));
    EXPECT_EQ(f->getBackground()->getPosition(), Vec2(-50, -50)) << "centred on the field's origin";
    EXPECT_EQ(f->getBackgroundPosition(), Vec2(50, 50));
    EXPECT_FLOAT_EQ(f->getMaskedPicture()->getScale(), f->getInsideValue());
  }
  KivoLabelNode* caption = dynamic_cast<KivoLabelNode*>(captioned->getChildByTag(PreschoolField::kStateTag));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->getString(), "Pomme");
  // The caption is centred below the picture, at 100 / 1.6 = 62.5 under the field's origin.
  EXPECT_EQ(caption->getPosition(), Vec2(0, -100 / 1.6f));
  // A second mask under the captioned picture.
  int masks = 0;
  // The background reports masked-pomme.png, so it is not counted; the one match is the extra mask
  // standing behind the picture.
  for (Node* child : captioned->getChildren()) masks += pictureOf(child) == "mask.png";
  EXPECT_EQ(masks, 1);
}

TEST_F(FieldTest, PictureFieldsWithoutTheirFilesAreBuiltUnscaledAndUnmasked) {
  bootFields();
  ::unlink((content + "universal/mask.png").c_str());
  // A missing mask makes the field's size zero but must not make the build fail, so a question
  // with a broken picture still opens.
  for (const char* definition : {R"(["image","pomme.png"])", R"(["imagesound","pomme.png","x"])"}) {
    PreschoolField* f = addField(definition);
    ASSERT_NE(f, nullptr) << definition;
    EXPECT_EQ(f->getBackground()->getContentSize(), Size()) << "an empty holder";
    EXPECT_EQ(f->getContentSize(), Size());
    f->removeFromParent();
  }
  // A picture of size 0 would be scaled by an infinite factor.
  for (const char* definition : {R"(["image","nothing.png"])", R"(["imagesound","nothing.png","x"])"}) {
    // The mask was deleted above and is put back here, so that the picture is the only thing
    // missing. With a real mask the ratio is 100 / 0, and the scale has to fall back to 1.
    writeRgbaPicture("mask.png", 100, 100, [](int, int) { return kGreen; });
    PreschoolField* f = addField(definition);
    ASSERT_NE(f, nullptr) << definition;
    EXPECT_FLOAT_EQ(f->getInsideValue(), 1.0f) << definition;
    EXPECT_FLOAT_EQ(f->getMaskedPicture()->getScale(), 1.0f);
    f->removeFromParent();
  }
}

// --- refused names ------------------------------------------------------------------------------

TEST_F(FieldTest, PictureNamesThatLeaveTheContentFoldersLoadNothing) {
  bootFields();
  // A real picture outside every search folder, so that only the refusal keeps it out.
  writeRgbaPicture("../outside.png", 8, 8, [](int, int) { return kRed; });
  const std::string outside = content + "outside.png";
  // One absolute path, one that climbs out directly, and one that enters a folder first and then
  // climbs out. The last would get past a check that looks at the beginning of the name alone.
  const std::string names[] = {outside, "../outside.png", "content/../../outside.png"};
  const char* kinds[] = {"image", "imagesound", "imgword", "imglabel", "imgdraglabel", "imglabelLeft"};
  for (const std::string& name : names) {
    for (const char* kind : kinds) {
      // Cleared for each field, so the count below belongs to this one definition. Exactly one
      // line is expected: the name is refused once and not tried again under another folder.
      logLines.clear();
      // The third element is there for "imagesound", which is not built without it; the other
      // kinds accept it as well.
      std::string definition = std::string("[\"") + kind + "\",\"" + name + "\",\"caption\"]";
      PreschoolField* f = addField(definition);
      ASSERT_NE(f, nullptr) << definition;
      // The kinds keep their picture in three places: picture answers behind the mask, "imgword"
      // directly as the background, and label kinds inside the frame. The frame's child has to win
      // over the background, as the frame itself is an ordinary picture that does load.
      const Node* picture = f->getMaskedPicture();
      if (!picture) picture = f->getChildByTag(PreschoolField::kBackgroundTag);
      if (f->getBackground() && f->getBackground()->getChildByTag(PreschoolField::kImageLabelPictureTag))
        picture = f->getBackground()->getChildByTag(PreschoolField::kImageLabelPictureTag);
      ASSERT_NE(picture, nullptr) << definition;
      EXPECT_EQ(pictureOf(picture), "") << definition;
      EXPECT_EQ(picture->getContentSize(), Size()) << definition;
      EXPECT_EQ(logsContaining("refused"), 1u) << definition;
      f->removeFromParent();
    }
  }
  // Names inside the folders still load.
  PreschoolField* fine = addField(R"(["imgword","apple.png"])");
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(pictureOf(fine->getChildByTag(PreschoolField::kBackgroundTag)), "apple.png");
}

// --- scale, touches, drawing --------------------------------------------------------------------

TEST_F(FieldTest, ScalesThatAreNotFiniteBecomeOne) {
  bootFields();
  PreschoolField* f = addField(R"(["label","oui"])");
  ASSERT_NE(f, nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float given, kept;
  } cases[] = {{inf, 1}, {-inf, 1}, {std::nanf(""), 1}, {0.5f, 0.5f}, {0, 0}, {-2, -2}};
  for (const auto& c : cases) {
    // Setting 0.25 first makes sure that a 1 read afterwards comes from the second call and is not
    // the starting scale.
    f->setScale(0.25f);
    f->setScale(c.given);
    EXPECT_EQ(f->getScaleX(), c.kept) << c.given;
    EXPECT_EQ(f->getScaleY(), c.kept) << c.given;
  }
}

// A field is registered while it is both on stage and clickable. The steps change one of the two
// conditions at a time and check that the dispatcher follows at once.
TEST_F(FieldTest, JoinsTheTouchDispatcherOnceWhileClickable) {
  bootFields();
  TouchDispatcher& touches = director().touchDispatcher();
  // The field is held here because it is removed and added again; without this reference, removal
  // could destroy it.
  RefPtr<PreschoolField> f = PreschoolField::create(question.get(), 0, R"(["label","oui"])");
  ASSERT_NE(f, nullptr);
  question->addChild(f.get());
  EXPECT_TRUE(touches.isRegistered(f.get()));
  const std::size_t registered = touches.delegateCount();
  // Called by hand, while the field is already on stage. A second entry in the dispatcher would
  // deliver every touch twice.
  f->onEnter();
  EXPECT_EQ(touches.delegateCount(), registered) << "entering again registers once";
  f->setClickable(false);
  EXPECT_FALSE(touches.isRegistered(f.get()));
  f->removeFromParent();
  question->addChild(f.get());
  EXPECT_FALSE(touches.isRegistered(f.get())) << "not clickable: stays out";
  // The field is on stage again by now, so becoming clickable has to register it without waiting
  // for another onEnter.
  f->setClickable(true);
  EXPECT_TRUE(touches.isRegistered(f.get()));
  f->removeFromParent();
  EXPECT_FALSE(touches.isRegistered(f.get()));
}

TEST_F(FieldTest, BackgroundFadesToTheGivenOpacityInHalfASecond) {
  bootFields();
  PreschoolField* f = addField(R"(["label","oui"])");
  ASSERT_NE(f, nullptr);
  f->setBackgroundOpacity(55);
  // Halfway through the fade the value must lie strictly between start and end, which rules out a
  // jump. The second step brings the time to 0.55 seconds, past the end, so the final value can be
  // compared exactly.
  step(0.25f);
  EXPECT_GT(opacityOf(f->getBackground()), 55);
  EXPECT_LT(opacityOf(f->getBackground()), 255);
  step(0.3f);
  EXPECT_EQ(opacityOf(f->getBackground()), 55);
}

// The clip rectangle is given relative to the field's position in its parent's units, while the
// renderer wants window coordinates. The question is moved and scaled to show that the conversion
// goes through the whole chain of parents.
TEST_F(FieldTest, ClipIsCutInTheWindowThroughTheParentsTransform) {
  bootFields();
  // A box 200 wide; the label inside is cut at 95 % of it, wherever the question sits.
  const float boxWidth = 200;
  PreschoolField* f = addField(R"(["draglabel","un assez long mot"])");
  ASSERT_NE(f, nullptr);
  f->setPosition(Vec2(300, 200));
  const float h = f->getContentSize().height;
  // The rectangle begins at -100 and is 190 wide, so it ends at +90: the cut takes 5 % off the
  // right side and leaves the left edge of the box alone.
  const Rect clip(-boxWidth * 0.5f, -h * 0.5f, boxWidth * 0.95f, h);

  struct Case {
    Vec2 at;
    float scale;
  } parents[] = {{Vec2(0, 0), 1}, {Vec2(120, -40), 1}, {Vec2(50, 30), 2}};
  for (const Case& c : parents) {
    question->setPosition(c.at);
    question->setScale(c.scale);
    RecordingRenderer plain;
    f->setClipRect(Rect());
    director().drawTo(plain);
    // An empty rectangle means no clipping. Were it taken literally, the field would be cut down
    // to nothing.
    for (const auto& call : plain.calls()) EXPECT_FALSE(call.scissor.has_value()) << "no clip without a rectangle";

    f->setClipRect(clip);
    RecordingRenderer renderer;
    director().drawTo(renderer);
    // For the last parent, at (50, 30) with scale 2, the left edge is 50 + (300 - 100) * 2 = 450
    // and the width 190 * 2 = 380.
    const Rect expected(c.at.x + (300 + clip.origin.x) * c.scale, c.at.y + (200 + clip.origin.y) * c.scale,
                        clip.size.width * c.scale, clip.size.height * c.scale);
    std::size_t clipped = 0;
    for (const auto& call : renderer.calls()) {
      // Calls without a scissor may belong to other nodes in the scene and are passed over. The
      // count after the loop makes sure that at least one clipped call was really compared.
      if (!call.scissor) continue;
      ++clipped;
      EXPECT_FLOAT_EQ(call.scissor->minX(), expected.minX());
      EXPECT_FLOAT_EQ(call.scissor->minY(), expected.minY());
      EXPECT_FLOAT_EQ(call.scissor->size.width, expected.size.width);
      EXPECT_FLOAT_EQ(call.scissor->size.height, expected.size.height);
    }
    EXPECT_GT(clipped, 0u) << "the label and its frame are drawn clipped";
  }
}

// --- the dump -----------------------------------------------------------------------------------

TEST_F(FieldTest, DumpTellsTheFieldsState) {
  bootFields();
  PreschoolField* box = addField(R"(["box","Fruits"])", 0);
  PreschoolField* f = addField(R"(["labelLeft","a\"b"])", 4);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(f, nullptr);
  f->setPosition(Vec2(100, 60));
  auto dump = dumpOf(f);
  ASSERT_NE(dump, nullptr);
  // The lambda captures dump by reference, so after the reassignment below it reads the new dump.
  // A key that is missing gives "absent", which keeps it apart from a key whose value is JSON
  // null.
  auto text = [&](const char* key) {
    const cJSON* v = cJSON_GetObjectItem(dump.get(), key);
    char* printed = v ? cJSON_PrintUnformatted(v) : nullptr;
    std::string out = printed ? printed : "absent";
    // cJSON allocates the printed text, so it has to be copied first and then released with
    // cJSON's own function; a null pointer is fine here.
    cJSON_free(printed);
    return out;
  };
  EXPECT_EQ(text("class"), "\"PreschoolField\"");
  EXPECT_EQ(text("kind"), "\"labelLeft\"");
  // The stored value is itself JSON text, so printing it as a JSON string escapes it a second
  // time: each quote gains a backslash, and the existing backslash is doubled.
  EXPECT_EQ(text("value"), R"("\"a\\\"b\"")") << "as stored, quotes and escape included";
  EXPECT_EQ(text("index"), "4");
  EXPECT_EQ(text("checked"), "false");
  EXPECT_EQ(text("correct"), "null") << "not judged yet";
  EXPECT_EQ(text("disabled"), "false");
  EXPECT_EQ(text("target"), "-1");
  EXPECT_EQ(text("attached"), "[]");
  EXPECT_EQ(text("row"), "0");
  EXPECT_EQ(text("rowWidths"), "[0,0,0,0,0,0,0,0,0,0,0,0]");
  EXPECT_EQ(text("insideValue"), "0");
  EXPECT_EQ(text("line"), "null");
  EXPECT_EQ(text("clip"), "null");
  EXPECT_EQ(text("position"), "[100,60]");
  // The array belongs to the dump and is gone once dump is replaced, so it has to be read before
  // that. The sizes are compared as numbers, as their printed form could differ in the last
  // digits.
  const cJSON* size = cJSON_GetObjectItem(dump.get(), "size");
  ASSERT_EQ(cJSON_GetArraySize(size), 2);
  EXPECT_FLOAT_EQ(float(cJSON_GetArrayItem(size, 0)->valuedouble), f->getContentSize().width);
  EXPECT_FLOAT_EQ(float(cJSON_GetArrayItem(size, 1)->valuedouble), f->getContentSize().height);

  // The judgement has three states in the dump: null before any, then true or false. A wrong
  // answer must therefore show as false and not as null.
  f->setCorrect(false);
  f->setCovalue(box);
  f->setClipRect(Rect(-10, -5, 19, 10));
  dump = dumpOf(f);
  EXPECT_EQ(text("correct"), "false");
  EXPECT_EQ(text("target"), "200") << "the partner's tag";
  EXPECT_EQ(text("clip"), "[-10,-5,19,10]");
}

}  // namespace
