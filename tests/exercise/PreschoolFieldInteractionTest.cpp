// What an answer field does once built: the rows of a container, the connection line, the
// direction helper and the line strip, the state switches stepped by the clock, the claims of
// a touch, dragging and the bounce back, and the moves into, over and out of other fields.
//
// Fields are bare fields given only what each test needs (kind, size, pictures, label), so
// that these tests do not depend on how each kind is built.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "engine/actions/Actions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {

using fieldtest::FieldTest;
using fieldtest::RecordingFieldDelegate;

// A bare field whose members a test sets directly.
class BareField : public PreschoolField {
 public:
  // Kind, number, content and picture size set; centred at `at` in `parent` (added to it).
  static BareField* make(Node* parent, const std::string& kind, Size size, Vec2 at = Vec2(), int number = 0) {
    // The parent is handed to the initialiser as well as to addChild further down. With a null
    // parent the new field is in no tree, so the caller keeps it in a RefPtr or adds it by hand,
    // as the drag line tests do to choose its z order.
    BareField* f = createAutoreleasedWith<BareField>([&](BareField& b) { return b.initBare(parent); });
    if (!f) return nullptr;
    f->type_ = kind;
    f->number_ = f->idNumber_ = number;
    // The content size has to be known before any picture is hung on the field, because holder()
    // places pictures at half of it. It is also what a widened hole goes back to, through
    // savedContentSize_.
    f->setContentSize(size);
    f->pictureSize_ = size;
    f->savedContentSize_ = size;
    f->setPosition(at);
    if (parent) parent->addChild(f);
    return f;
  }
  // A centred picture holder at the middle of the field.
  SpriteContainer* holder(const std::string& file) {
    // The holder's centre lands on the field's own centre: in a field of 240 x 100 it sits at
    // (120, 50). A field still without a size would get its picture on its lower left corner.
    SpriteContainer* c = SpriteContainer::create(file);
    c->setAnchorPoint(Vec2(0.5f, 0.5f));
    c->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    return c;
  }
  SpriteContainer* withBackground(const std::string& file) {
    background_ = holder(file);
    addChild(background_.get(), 0, kBackgroundTag);
    return background_.get();
  }
  // Selected, correct and wrong pictures at opacity 0 in a state container.
  void withStatePictures(const std::string& stem) {
    // A container of its own for the three pictures, separate from the background, so that the
    // background can fade out while one of these fades in.
    stateContainer_ = SpriteContainer::create();
    selectedPicture_ = holder(stem + "-selected.png");
    correctPicture_ = holder(stem + "-correct.png");
    badPicture_ = holder(stem + "-bad.png");
    // Tags follow the order of the loop: the selected picture takes kSelectedTag, the correct one
    // the next number and the bad one the number after that. Reordering the list would change
    // which picture a tag finds.
    int tag = kSelectedTag;
    for (SpriteContainer* p : {selectedPicture_.get(), correctPicture_.get(), badPicture_.get()}) {
      p->setOpacity(0);
      stateContainer_->addChild(p, 0, tag++);
    }
    addChild(stateContainer_.get(), 0, kStateTag);
  }
  KivoLabelNode* withLabel(const std::string& sceneName, const std::string& text) {
    // The first name picks the style, which is where the text colours checked in these tests come
    // from. The label gets z 10, above the background and the state pictures at 0.
    label_ = KivoLabelNode::create(this, sceneName, "label", text);
    addChild(label_.get(), 10, kLabelTag);
    return label_.get();
  }
  // The discs and highlight layers of a long label.
  void withDiscsAndLayers() {
    // Needs withLabel() first: the discs hang on the letter label made here, but the four colour
    // layers are added to label_, which would still be null.
    letterLabel_ = KivoLabelNode::create(this, "question:abcd", "label", "A");
    addChild(letterLabel_.get(), 0, kBadgeTag);
    circle_ = SureSprite::create("circle.png");
    goodCircle_ = SureSprite::create("circleg.png");
    badCircle_ = SureSprite::create("circleb.png");
    selectedCircle_ = SureSprite::create("circles.png");
    int tag = kDiscTag;
    for (Sprite* s : {circle_.get(), goodCircle_.get(), badCircle_.get(), selectedCircle_.get()}) {
      // The plain disc stays visible, since it is the resting look; the other three start hidden
      // and are brought up by the state switches.
      if (s != circle_.get()) s->setOpacity(0);
      letterLabel_->addChild(s, 0, tag++);
    }
    // Neutral is the resting layer and keeps the alpha of its colour. Yellow, green and red start
    // at 0, so a test that later reads 50 on one of them knows that a state switch put it there.
    neutralLayer_ = LayerColor::create(Color4B(14, 18, 45, 160), 100, 40);
    yellowLayer_ = LayerColor::create(Color4B(204, 176, 49, 160), 100, 40);
    greenLayer_ = LayerColor::create(Color4B(87, 195, 47, 160), 100, 40);
    redLayer_ = LayerColor::create(Color4B(198, 41, 44, 160), 100, 40);
    for (LayerColor* l : {yellowLayer_.get(), greenLayer_.get(), redLayer_.get()}) l->setOpacity(0);
    for (LayerColor* l : {neutralLayer_.get(), yellowLayer_.get(), redLayer_.get(), greenLayer_.get()})
      label_->addChild(l);
  }
  SpriteContainer* withDragLine(Vec2 anchor) {
    // Starts invisible. A claimed touch on a field set to draw lines fades it in and the release
    // fades it out again, so an opacity of 0 also tells that no line was started.
    dragLine_ = SpriteContainer::create("line-1.png");
    dragLine_->setAnchorPoint(anchor);
    dragLine_->setOpacity(0);
    addChild(dragLine_.get(), 2, kDragLineTag);
    return dragLine_.get();
  }

  using PreschoolField::keepsBackground_;
  using PreschoolField::insideValue_;
  using KivoNode::layoutScaleX_;
  using PreschoolField::pictureSize_;
};

// The colour is read from the inner text label, where the state switches leave their result, not
// from the node around it.
Color3B textColour(const KivoLabelNode* label) { return label->textLabel()->getColor(); }
// What a holder's picture is stretched to along x (its preferred width over its natural one).
float pictureScaleX(const SpriteContainer* c) { return c->getPlainSprite()->getScaleX(); }

// Text colours of the label style at rest, selected and judged right. The wrong colour below them
// stands apart because it shows even though the style has a good colour of its own.
const Color3B kColour{10, 20, 30}, kColourOn{200, 100, 0}, kColourGood{0, 150, 0};
const Color3B kWrongText{226, 0, 85};

// A touch that has begun at a window point but went through no dispatcher. Tests hand it straight
// to a field's handlers, so what the handler returns can be checked without other listeners having
// a say.
Touch touchAt(Vec2 world) {
  Touch t;
  t.begin(world);
  return t;
}

// --- rows of a container -------------------------------------------------------------------------

class FieldRows : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
    // Centred at (500, 400), the box reaches from x 375 to 625 and from y 300 to 500. The expected
    // points below are counted from its left edge 375 and its top 500.
    box = BareField::make(question.get(), "box", Size(250, 200), Vec2(500, 400), 90);
  }
  BareField* label(float width, int number) {
    // A draglabel is the kind whose width counts when a row is filled; compare the image items
    // further down, which use none.
    return BareField::make(question.get(), "draglabel", Size(width, 40), Vec2(100, 100), number);
  }
  // The y of row `row` for labels 40 high in the box.
  float rowY(int row) const { return 400 + 100 - 40 / 1.8f - float(row) * 40; }

  BareField* box = nullptr;
};

// Adding counts nine tenths of a label's width, so 100 counts as 90. Two labels fill 180 of 250
// and a third would make 270, so it opens row 1. The relayout after a removal counts full widths
// instead, which is why the numbers change from 90 to 100 halfway through.
TEST_F(FieldRows, ThreeLabelsOf100TakeTwoRowsOfABoxOf250AndCloseUpWhenTheFirstLeaves) {
  BareField* a = label(100, 1);
  BareField* b = label(100, 2);
  BareField* c = label(100, 3);
  struct Step {
    BareField* item;
    Vec2 point;
    int row;
    std::vector<int> widths;  // the first two rows
  };
  // A label's centre is the left edge plus what is already in the row plus half its counted width:
  // 375 + 45 = 420, then 375 + 90 + 45 = 510. Row 0 lies at 500 - 40 / 1.8, about 477.8, and row 1
  // is 40 lower.
  const Step steps[] = {
      {a, {420, rowY(0)}, 0, {90, 0}},
      {b, {510, rowY(0)}, 0, {180, 0}},
      {c, {420, rowY(1)}, 1, {180, 90}},
  };
  for (const Step& s : steps) {
    const Vec2 p = box->addItem(s.item, 0);
    EXPECT_NEAR(p.x, s.point.x, 1e-3) << s.item->getNumber();
    EXPECT_NEAR(p.y, s.point.y, 1e-3) << s.item->getNumber();
    EXPECT_EQ(box->getRow(), s.row);
    EXPECT_EQ(box->getRowWidths()[0], s.widths[0]);
    EXPECT_EQ(box->getRowWidths()[1], s.widths[1]);
  }
  EXPECT_EQ(box->getAttachedCount(), 3);
  // The used width runs over all rows: 3 x 90 = 270, more than a single row of this box can hold.
  EXPECT_FLOAT_EQ(box->getUsedWidth(), 270);
  EXPECT_TRUE(box->getCheck());

  // A clip set by hand, so that its disappearance can be put down to removeItem. A label that left
  // with its clip would stay cut off outside the box.
  a->setClipRect(Rect(1, 2, 3, 4));
  box->removeItem(a, 0);
  EXPECT_EQ(a->getClipRect(), Rect());
  EXPECT_EQ(box->attachedFields(), (std::vector<PreschoolField*>{b, c}));
  EXPECT_EQ(box->getAttachedCount(), 2);
  // With full widths, b is centred at 375 + 50 and c at 375 + 100 + 50. Together they take 200 of
  // 250, so both now fit in row 0.
  EXPECT_EQ(b->getPosition(), Vec2(425, rowY(0)));
  EXPECT_EQ(c->getPosition(), Vec2(525, rowY(0)));
  EXPECT_EQ(c->getNewPosition(), c->getPosition()) << "placed at once with setPosition";
  EXPECT_EQ(box->getRow(), 0);
  EXPECT_EQ(box->getRowWidths()[0], 200);
  EXPECT_EQ(box->getRowWidths()[1], 0);
  EXPECT_FLOAT_EQ(box->getUsedWidth(), 270) << "the relayout keeps usedWidth";
  EXPECT_TRUE(box->getCheck());
}

// A label wider than the box starts in row 0 whether it is added or laid out again after a
// removal; nothing leaves row 0 empty.
TEST_F(FieldRows, ALabelWiderThanTheBoxStartsInRowZero) {
  BareField* wide = label(300, 1);
  // The label counts as 270 in a box of 250, so it fits in no row. A plain overflow test would
  // push it to row 1 and leave row 0 empty; an empty row takes it whatever its width.
  EXPECT_NEAR(box->addItem(wide, 0).y, rowY(0), 1e-3);
  EXPECT_EQ(box->getRow(), 0);
  EXPECT_EQ(box->getRowWidths()[0], 270);

  // Empties the box without touching the labels, so the same wide label can be added again, this
  // time behind a small one.
  box->resetInsidePositions();
  BareField* small = label(100, 2);
  box->addItem(small, 0);
  box->addItem(wide, 0);
  // 90 for the small label plus 270 passes 250, and row 0 is not empty, so here the wide label
  // does go down. The removal that follows has to bring it back up.
  ASSERT_EQ(box->getRow(), 1);
  box->removeItem(small, 0);
  EXPECT_EQ(box->getRow(), 0);
  // The relayout uses the full width, so the centre is 150 from the left edge and not 135 as after
  // addItem. It also lies right of the box's middle, since the label sticks out on the right.
  EXPECT_EQ(wide->getPosition(), Vec2(500 - 125 + 150, rowY(0)));
  EXPECT_EQ(box->getRowWidths()[0], 300);
  EXPECT_EQ(box->getRowWidths()[1], 0);
}

// More rows than the twelve the field starts with: the widths grow with the rows.
TEST_F(FieldRows, FourteenRowsOfWideLabels) {
  // A width of 300 fills a row by itself, so label i ends up in row i and the fourteenth in row
  // 13, beyond the twelve rows present at the start.
  std::vector<BareField*> labels;
  for (int i = 0; i < 14; ++i) {
    labels.push_back(label(300, i + 1));
    const Vec2 p = box->addItem(labels.back(), 0);
    EXPECT_NEAR(p.y, rowY(i), 1e-3) << i;
  }
  EXPECT_EQ(box->getRow(), 13);
  ASSERT_GE(box->getRowWidths().size(), 14u);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(box->getRowWidths()[std::size_t(i)], 270) << i;

  box->removeItem(labels[0], 0);
  EXPECT_EQ(box->getRow(), 12);
  // Without the first label, the others move up by one row, and the last entry of the widths drops
  // back to 0 instead of keeping the old 270.
  for (int i = 1; i < 14; ++i) EXPECT_EQ(labels[std::size_t(i)]->getPosition().y, rowY(i - 1)) << i;
  for (int i = 0; i < 13; ++i) EXPECT_EQ(box->getRowWidths()[std::size_t(i)], 300) << i;
  EXPECT_EQ(box->getRowWidths()[13], 0);
}

TEST_F(FieldRows, OtherItemsGoSideBySideAndDetachingTheLastUnselectsTheBox) {
  BareField* a = BareField::make(question.get(), "image", Size(80, 80), Vec2(), 1);
  BareField* b = BareField::make(question.get(), "image", Size(60, 60), Vec2(), 2);
  // Images are centred on the box's height at 400, with the left side on the box's left edge: 375
  // + 40 for the first.
  EXPECT_EQ(box->addItem(a, 0), Vec2(500 - 125 + 40, 400));
  // Because the first image added nothing to the row, the second starts at the same left edge, 375
  // + 30 = 405, and the two overlap.
  EXPECT_EQ(box->addItem(b, 0), Vec2(500 - 125 + 30, 400)) << "no width is used";
  EXPECT_FLOAT_EQ(box->getUsedWidth(), 0);
  EXPECT_EQ(box->getRowWidths()[0], 0);

  box->removeItem(a, 0);
  // The box stays selected as long as something is attached to it, so only the second removal may
  // clear the flag.
  EXPECT_TRUE(box->getCheck());
  box->removeItem(b, 0);
  EXPECT_FALSE(box->getCheck());
  EXPECT_EQ(box->getAttachedCount(), 0);
}

TEST_F(FieldRows, ResetEmptiesTheBoxAtOnce) {
  box->addItem(label(300, 1), 0);
  // A second wide label, so that the row index is 1 and two widths are filled before the reset.
  // With one label the row would be 0 anyway and the check on it would show nothing.
  box->addItem(label(300, 2), 0);
  box->resetInsidePositions();
  EXPECT_EQ(box->getAttachedCount(), 0);
  EXPECT_TRUE(box->attachedFields().empty());
  EXPECT_EQ(box->getRow(), 0);
  EXPECT_FLOAT_EQ(box->getUsedWidth(), 0);
  for (int w : box->getRowWidths()) EXPECT_EQ(w, 0);
}

// --- the connection line -----------------------------------------------------------------------

struct LineCase {
  const char* kind;
  // Positive means that the partner stands higher, since y grows upwards. With fields 50 high, 2
  // puts the partner at y 400 and -2 at y 200.
  float rows;  // partner's y minus the field's, in field heights
  const char* picture;
  // The x of the anchor is 0.065 for left kinds and its mirror, 0.935, for right kinds. The point
  // of the field where the line starts is mirrored along with it.
  Vec2 anchor;
  bool flipX, flipY;
};

// Found by googletest through the argument's namespace. A failing case then prints as, for
// instance, "labelLeft -2 rows" instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.kind << " " << c.rows << " rows"; }

class FieldConnectionLine : public FieldTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FieldConnectionLine, PictureAnchorAndFlipsFollowThePartnersRow) {
  const LineCase& c = GetParam();
  bootFields();
  BareField* field = BareField::make(question.get(), c.kind, Size(200, 50), Vec2(100, 300));
  // The partner stays at x 600 in each case, so that rows alone changes the picture while the
  // length stays the same.
  BareField* partner = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(600, 300 + c.rows * 50));
  field->setCovalue(partner, true);
  EXPECT_EQ(field->getCovalue(), partner);
  SpriteContainer* line = field->getConnectionLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(field->getConnectionLinePicture(), c.picture);
  EXPECT_EQ(pictureOf(line), c.picture);
  EXPECT_NEAR(line->getAnchorPoint().x, c.anchor.x, 1e-6);
  EXPECT_NEAR(line->getAnchorPoint().y, c.anchor.y, 1e-6);
  EXPECT_EQ(line->getPlainSprite()->isFlipX(), c.flipX);
  EXPECT_EQ(line->getPlainSprite()->isFlipY(), c.flipY);
  EXPECT_EQ(line->getParent(), field);
  // The line starts near the far edge for a left kind, 200 x 0.935 = 187, and near the left edge
  // for a right kind, 200 x 0.065 = 13. Its y is the field's top edge, 50.
  EXPECT_NEAR(line->getPosition().x, 200 * (1 - c.anchor.x), 1e-3);
  EXPECT_EQ(line->getPosition().y, 50);
  // L = |600 - 100 - 100 - 52| = 348 over a picture 100 wide, at layout scale 1.
  EXPECT_NEAR(pictureScaleX(line), 3.48f, 1e-4);
}

// One row apart gives line-2 and two rows line-3, up or down. Any other distance here, be it 0,
// 3.5 or half a row, falls back to line-1 with anchor y 1 and a vertical flip. Otherwise the
// vertical flip means that the partner is above, and the horizontal flip marks the right kinds.
// Two rows up is the one distance where left and right differ in anchor y, 0.25 against 0.43.
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldConnectionLine,
    ::testing::Values(LineCase{"labelLeft", -2, "line-3.png", {0.065f, 1.0f}, false, false},
                      LineCase{"labelLeft", -1, "line-2.png", {0.065f, 1.0f}, false, false},
                      LineCase{"labelLeft", 0, "line-1.png", {0.065f, 1.0f}, false, true},
                      LineCase{"labelLeft", 1, "line-2.png", {0.065f, 0.43f}, false, true},
                      LineCase{"imglabelLeft", 2, "line-3.png", {0.065f, 0.25f}, false, true},
                      LineCase{"labelLeft", 3.5f, "line-1.png", {0.065f, 1.0f}, false, true},
                      LineCase{"labelRight", 1, "line-2.png", {0.935f, 0.43f}, true, true},
                      LineCase{"labelRight", 2, "line-3.png", {0.935f, 0.43f}, true, true},
                      LineCase{"imglabelRight", -2, "line-3.png", {0.935f, 1.0f}, true, false},
                      LineCase{"labelRight", -0.5f, "line-1.png", {0.935f, 1.0f}, true, true}));

TEST_F(FieldTest, ConnectionLineOfAFieldWithoutHeightTakesThePartnerAsLevel) {
  bootFields();
  // The row is a distance counted in field heights, and a height of 0 leaves nothing to divide by.
  // The partner is 200 lower here, yet the line is the one for a level partner.
  BareField* field = BareField::make(question.get(), "labelLeft", Size(200, 0), Vec2(100, 300));
  BareField* partner = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(600, 100));
  field->setCovalue(partner, true);
  ASSERT_NE(field->getConnectionLine(), nullptr);
  EXPECT_EQ(field->getConnectionLinePicture(), "line-1.png");
  EXPECT_TRUE(field->getConnectionLine()->getPlainSprite()->isFlipY());
}

// The preferred length is divided by the layout scale; a scale of 0 leaves it undivided.
TEST_F(FieldTest, ConnectionLineLengthUndoesTheLayoutScale) {
  bootFields();
  // At scale 0.5 the picture is stretched to 3.48 / 0.5 = 6.96, and the node's scale brings the
  // visible length back to 348. At scale 0 the division is skipped, which keeps the stretch
  // finite.
  const struct {
    float scale, pictureScaleX;
  } cases[] = {{1, 3.48f}, {0.5f, 6.96f}, {0, 3.48f}};
  for (const auto& c : cases) {
    BareField* field = BareField::make(question.get(), "labelLeft", Size(200, 50), Vec2(100, 300));
    BareField* partner = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(600, 300));
    field->layoutScaleX_ = c.scale;
    field->setCovalue(partner, true);
    ASSERT_NE(field->getConnectionLine(), nullptr);
    EXPECT_EQ(field->getConnectionLine()->getScale(), c.scale);
    EXPECT_NEAR(pictureScaleX(field->getConnectionLine()), c.pictureScaleX, 1e-4) << c.scale;
  }
}

TEST_F(FieldTest, ConnectionLineIsReplacedOnRelinkAndDrawnOnlyWhenAsked) {
  bootFields();
  BareField* field = BareField::make(question.get(), "labelLeft", Size(200, 50), Vec2(100, 300));
  BareField* one = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(600, 300));
  // This partner is 100 lower, two rows of 50, so it calls for line-3, while the first one is
  // level and calls for line-1. The picture name thus tells which link the line belongs to.
  BareField* two = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(600, 200));
  field->setCovalue(one, true);
  field->setCovalue(two, true);
  EXPECT_EQ(field->getCovalue(), two);
  EXPECT_EQ(field->getConnectionLinePicture(), "line-3.png");
  int lines = 0;
  // The field was given no background or state pictures, so any sprite container among its
  // children is a connection line. A relink that forgot to remove the old one would count 2.
  for (Node* child : field->getChildren()) lines += dynamic_cast<SpriteContainer*>(child) != nullptr;
  EXPECT_EQ(lines, 1);

  field->setCovalue(one);  // draw false: linked, no line
  EXPECT_EQ(field->getCovalue(), one);
  EXPECT_EQ(field->getConnectionLine(), nullptr);
  // No child at all is left, so the old line was taken out of the tree and not just forgotten by
  // the field.
  EXPECT_TRUE(field->getChildren().empty());

  BareField* plain = BareField::make(question.get(), "label", Size(200, 50), Vec2(100, 300));
  plain->setCovalue(one, true);
  EXPECT_EQ(plain->getCovalue(), one);
  EXPECT_EQ(plain->getConnectionLine(), nullptr) << "only connect kinds draw";

  // A line has to be there first, so that unlinking with a null partner has one to remove. Asking
  // to draw makes no difference without a partner.
  field->setCovalue(two, true);
  field->setCovalue(nullptr, true);
  EXPECT_EQ(field->getCovalue(), nullptr);
  EXPECT_EQ(field->getConnectionLine(), nullptr);
}

// --- direction and the line strip ---------------------------------------------------------------

TEST_F(FieldTest, DegreeGivesTheDirectionInEveryQuadrantAndOnTheAxes) {
  bootFields();
  // The field is created without being added to the question, so the RefPtr is what keeps it for
  // the whole test.
  RefPtr<PreschoolField> f = PreschoolField::createBare(question.get());
  // The results do not share one range of 360 degrees: down left gives 225 but down right gives
  // -45, and straight left gives -180, not 180. Callers that compare directions have to allow for
  // that. The null vector gives 0.
  const struct {
    Vec2 v;
    float degrees;
  } cases[] = {
      {{1, 1}, 45},    {{-1, 1}, 135}, {{-1, -1}, 225}, {{1, -1}, -45}, {{2, 0}, 0},
      {{-3, 0}, -180}, {{0, 0}, 0},    {{0, 5}, 90},    {{0, -5}, -90}, {{1, 2}, 63.434948f},
  };
  for (const auto& c : cases) EXPECT_NEAR(f->degree(c.v), c.degrees, 1e-4) << c.v.x << "," << c.v.y;
}

TEST_F(FieldTest, DrawLineFromLaysATiledStripFromOnePointTowardsTheOther) {
  bootFields();
  RefPtr<PreschoolField> f = PreschoolField::createBare(question.get());
  // 10 x 4 pixels of four bytes, opaque white. The strip is as thick as the texture is high, so
  // bounds reach 2 to either side of the line, and a length of 100 takes ten tiles.
  RefPtr<Texture> texture = Texture::createWithPixels(10, 4, std::vector<uint8_t>(10 * 4 * 4, 255));
  ASSERT_NE(texture, nullptr);
  // A width of 0 means the distance between the points. A given width is cut to a whole number
  // first: 20.7 becomes 20, which is two tiles, and repeat then stretches these over the full
  // distance of 80.
  const struct {
    Vec2 from, to;
    float width;
    bool repeat;
    Rect bounds;
    float tiles;  // the strip's length over the texture's width
  } cases[] = {
      {{0, 0}, {0, 100}, 0, false, {-2, 0, 4, 100}, 10},
      {{10, 10}, {60, 10}, 0, false, {10, 8, 50, 4}, 5},
      {{100, 0}, {0, 0}, 0, false, {0, -2, 100, 4}, 10},
      {{0, 0}, {80, 0}, 20.7f, true, {0, -2, 80, 4}, 2},  // 20 long, stretched to 80
  };
  for (const auto& c : cases) {
    // A fresh recorder in each round, so that exactly one draw call can be demanded and calls()[0]
    // belongs to this case.
    RecordingRenderer renderer;
    renderer.beginFrame(Size(1024, 768));
    f->drawLineFrom(renderer, AffineTransform::identity(), c.from, c.to, texture.get(), c.width, c.repeat);
    ASSERT_EQ(renderer.calls().size(), 1u);
    const RecordingRenderer::DrawCall& call = renderer.calls()[0];
    EXPECT_EQ(call.texture, texture.get());
    const Rect b = call.bounds();
    EXPECT_NEAR(b.origin.x, c.bounds.origin.x, 1e-3);
    EXPECT_NEAR(b.origin.y, c.bounds.origin.y, 1e-3);
    EXPECT_NEAR(b.size.width, c.bounds.size.width, 1e-3);
    EXPECT_NEAR(b.size.height, c.bounds.size.height, 1e-3);
    float uMax = 0;
    // The u coordinate counts in texture widths, so its largest value is the number of tiles laid
    // along the strip.
    for (const Vertex& v : call.vertices) uMax = std::max(uMax, v.u);
    EXPECT_NEAR(uMax, c.tiles, 1e-4);
  }
  // A u above 1 shows further tiles only on a texture set to repeat; clamped, the strip would be
  // one tile followed by its smeared last column.
  EXPECT_TRUE(texture->repeats());

  RecordingRenderer renderer;
  renderer.beginFrame(Size(1024, 768));
  // Three ways to have nothing to draw: a width of 0.5, which is cut to 0; two equal points, which
  // have no distance; and no texture. Each must return before the vertices are built.
  f->drawLineFrom(renderer, AffineTransform::identity(), Vec2(), Vec2(50, 0), texture.get(), 0.5f, true);
  f->drawLineFrom(renderer, AffineTransform::identity(), Vec2(5, 5), Vec2(5, 5), texture.get(), 0, false);
  f->drawLineFrom(renderer, AffineTransform::identity(), Vec2(), Vec2(50, 0), nullptr, 0, false);
  EXPECT_TRUE(renderer.calls().empty()) << "no length, no texture: nothing drawn";
}

// --- states ------------------------------------------------------------------------------------

class FieldStates : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
  }
  BareField* labelField(const std::string& kind) {
    // 240 x 100 around (300, 300), with everything a plain state switch touches: background, the
    // three state pictures and a label. Discs and layers are left to the tests that need them.
    BareField* f = BareField::make(question.get(), kind, Size(240, 100), Vec2(300, 300));
    f->withBackground("questionbutton.png");
    f->withStatePictures("questionbutton");
    f->withLabel("question:boxlabel", "mot");
    return f;
  }
};

TEST_F(FieldStates, SelectingTwiceRunsTheAnimationsOnce) {
  BareField* f = labelField("label");
  f->setCheck(true);
  // The fades are over 0.55 s after they start. The second call comes at 0.3 s and the check at
  // 0.55 s, which leaves a restarted fade only 0.25 s.
  step(0.3f);
  f->setCheck(true);
  step(0.25f);
  // A second run would have started the fades again from half way and still be fading.
  EXPECT_EQ(opacityOf(f->getBackground()), 0);
  EXPECT_EQ(opacityOf(f->getSelectedPicture()), 255);
  EXPECT_EQ(textColour(f->getLabel()), kColourOn);

  f->setCheck(false);
  step(0.6f);
  EXPECT_EQ(opacityOf(f->getBackground()), 255);
  EXPECT_EQ(opacityOf(f->getSelectedPicture()), 0);
  EXPECT_EQ(textColour(f->getLabel()), kColour);

  // 90 is a value that no state leaves behind, so even a fade back to full opacity that changed
  // nothing else would show here.
  f->getBackground()->setOpacity(90);
  f->setCheck(false);
  step(0.6f);
  EXPECT_EQ(opacityOf(f->getBackground()), 90) << "unselecting an unselected field does nothing";
}

TEST_F(FieldStates, ABoxKeepsItsBackgroundAndShowsItsBorder) {
  BareField* f = labelField("box");
  // Set by hand, because a bare field does not take it from its kind. Without it the selection
  // would fade the background out, as the label test above shows.
  f->keepsBackground_ = true;
  // Selected and judged in a row without a frame between them, so the background has to withstand
  // both switches.
  f->setCheck(true);
  f->setCorrect(true);
  step(1);
  EXPECT_EQ(opacityOf(f->getBackground()), 255);
  EXPECT_EQ(opacityOf(f->getSelectedPicture()), 255);
}

TEST_F(FieldStates, ALetterSlotBlinksWhileSelected) {
  BareField* f = labelField("letter");
  Label* text = f->getLabel()->textLabel();
  f->setCheck(true);
  // One frame beyond half a second, where the text is at its faintest. It is then bright at about
  // 1.4 s and faint again at about 1.9 s. The limits of 5 and 250 leave room for frames that do
  // not land exactly on a turning point.
  step(0.5f + 1 / 60.0f);
  EXPECT_LE(text->getOpacity(), 5);
  step(0.9f);
  EXPECT_GE(text->getOpacity(), 250);
  step(0.5f);
  EXPECT_LE(text->getOpacity(), 5) << "again and again";
  // Moves on into the middle of a blink, so that unselecting has a partly faded text to bring back
  // to 255.
  step(0.2f);
  f->setCheck(false);
  step(0.55f);
  EXPECT_EQ(text->getOpacity(), 255);
  step(1);
  EXPECT_EQ(text->getOpacity(), 255) << "the blinking stopped";
  // Opacity alone could be read at a bright moment of a blink still going on. No running action
  // means that nothing is left to dim the text later.
  EXPECT_EQ(text->numberOfRunningActions(), 0u);
}

// A domino rises from where it was placed and comes back there, whatever its laid-out spot.
TEST_F(FieldStates, ASelectedDominoRisesFromWhereItWasPlaced) {
  BareField* f = BareField::make(question.get(), "domino", Size(200, 100), Vec2(640, 210));
  // If the laid-out spot were the same as the current position, the test could not tell which of
  // the two the rise starts from.
  ASSERT_NE(f->getLaidOutPosition(), f->getPosition());
  f->setCheck(true);
  step(0.6f);
  EXPECT_NEAR(f->getPosition().x, 640, 1e-3);
  // The height of the rise follows the scale of the application, so the expected value is computed
  // from it and not written out.
  EXPECT_NEAR(f->getPosition().y, 210 + 40 * Application::scaleRatio, 1e-3);
  EXPECT_EQ(f->getNewPosition(), Vec2(640, 210)) << "the rise does not move newPosition";
  // The way back ends exactly on the placed position. That works because the rise left newPosition
  // alone; had it been overwritten, the starting point would be lost.
  f->setCheck(false);
  step(0.6f);
  EXPECT_EQ(f->getPosition(), Vec2(640, 210));
}

// What a long label shows one second after its verdict. Opacities of pictures and discs go up to
// 255, those of the colour layers only to 50.
struct JudgeCase {
  bool correct;
  int good, bad;          // disc opacities
  int green, red;         // layer opacities
  Color3B text;
  int correctPicture, badPicture;
};

void PrintTo(const JudgeCase& c, std::ostream* os) { *os << (c.correct ? "right" : "wrong"); }

class FieldJudging : public FieldStates, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(FieldJudging, ALongLabelShowsItsVerdict) {
  const JudgeCase& c = GetParam();
  BareField* f = labelField("longlabel");
  f->withDiscsAndLayers();
  // Selected first, so that the selected disc and the yellow layer are up and the verdict has
  // something to take down. The two assertions after the wait make sure of it.
  f->setCheck(true);
  step(1);
  ASSERT_EQ(opacityOf(f->getSelectedCircle()), 255);
  ASSERT_EQ(opacityOf(f->getYellowLayer()), 50);

  f->setCorrect(c.correct);
  // The flags change within the call, while the opacities and the colour need the clock, hence the
  // second of waiting after these two lines.
  EXPECT_TRUE(f->isJudged());
  EXPECT_EQ(f->getCorrect(), c.correct);
  step(1);
  EXPECT_EQ(opacityOf(f->getCircle()), 0);
  EXPECT_EQ(opacityOf(f->getSelectedCircle()), 0);
  EXPECT_EQ(opacityOf(f->getGoodCircle()), c.good);
  EXPECT_EQ(opacityOf(f->getBadCircle()), c.bad);
  EXPECT_EQ(opacityOf(f->getNeutralLayer()), 0);
  EXPECT_EQ(opacityOf(f->getYellowLayer()), 0);
  EXPECT_EQ(opacityOf(f->getGreenLayer()), c.green);
  EXPECT_EQ(opacityOf(f->getRedLayer()), c.red);
  // The style has a good colour; a wrong answer does not use it.
  EXPECT_EQ(textColour(f->getLabel()), c.text);
  EXPECT_EQ(opacityOf(f->getBackground()), 0);
  EXPECT_EQ(opacityOf(f->getCorrectPicture()), c.correctPicture);
  EXPECT_EQ(opacityOf(f->getBadPicture()), c.badPicture);
  EXPECT_EQ(opacityOf(f->getSelectedPicture()), 255) << "the selected picture keeps its opacity";
}

// The two rows mirror each other: a right answer brings up the good disc, the green layer and the
// correct picture, a wrong one the bad disc, the red layer and the bad picture.
INSTANTIATE_TEST_SUITE_P(Verdicts, FieldJudging,
                         ::testing::Values(JudgeCase{true, 255, 0, 50, 0, kColourGood, 255, 0},
                                           JudgeCase{false, 0, 255, 0, 50, kWrongText, 0, 255}));

TEST_F(FieldStates, JudgingAgainRunsAgain) {
  BareField* f = labelField("label");
  // Unlike setCheck(), a verdict is not skipped on a field that already has one. The first wrong
  // verdict is allowed to finish, so the second one starts from settled opacities.
  f->setCorrect(false);
  step(1);
  f->setCorrect(true);
  step(1);
  EXPECT_TRUE(f->getCorrect());
  EXPECT_EQ(opacityOf(f->getCorrectPicture()), 255);
  EXPECT_EQ(textColour(f->getLabel()), kColourGood);
}

TEST_F(FieldStates, DisablingADominoStopsItsHalves) {
  // Both kinds get the same children under the same tags, so the kind alone decides whether
  // disabling stops them.
  for (const char* kind : {"domino", "label"}) {
    BareField* f = BareField::make(question.get(), kind, Size(200, 100), Vec2(300, 300));
    SpriteContainer* bg = f->withBackground("emptydomino.png");
    for (int tag : {PreschoolField::kHalfATag, PreschoolField::kHalfBTag}) {
      Sprite* half = SureSprite::create("dominoex.png");
      bg->addChild(half, 0, tag);
      // An action without an end: a count of 0 later on can only come from being stopped, not from
      // having run out.
      half->runAction(RepeatForever::create(ScaleTo::create(1, 0.5f)));
    }
    f->setDisabled(true);
    EXPECT_TRUE(f->isDisabled());
    // A domino has to end with no action on either half; a label keeps its one, since disabling it
    // leaves children with these tags alone.
    const std::size_t running = std::string(kind) == "domino" ? 0 : 1;
    for (int tag : {PreschoolField::kHalfATag, PreschoolField::kHalfBTag})
      EXPECT_EQ(bg->getChildByTag(tag)->numberOfRunningActions(), running) << kind;
  }
}

TEST_F(FieldStates, ASlotShowsWhatWasTypedAndAnEmptyOneAsks) {
  const struct {
    const char* kind;
    const char* value;
    const char* shown;
  } cases[] = {
      {"letter", "b", "b"}, {"keysholder", "12", "12"}, {"keysholderbig", "", "?"}, {"label", "b", "mot"},
  };
  // The label starts out with "mot". The slot kinds replace it by the value, or by "?" when the
  // value is empty, while a plain label stores the value and goes on showing "mot".
  for (const auto& c : cases) {
    BareField* f = labelField(c.kind);
    f->setValue(c.value);
    EXPECT_EQ(f->getValue(), c.value);
    EXPECT_EQ(f->getLabel()->textLabel()->getString(), c.shown) << c.kind;
  }
}

// --- claiming a touch ----------------------------------------------------------------------------

enum class Overlay { Hidden, Shown, None };

// One touch on a field of 240 x 100 at (300, 300). Kind, disabled state and keyboard decide
// together whether the field takes it.
struct ClaimCase {
  const char* name;
  const char* kind;
  bool disabled;
  Vec2 touch;  // window point; the picture covers 180..420 x 250..350
  // Hidden is a keyboard that exists but is not up, Shown is one on screen, and None means that
  // there is no notification node to look for one in.
  Overlay overlay;
  bool claimed;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class FieldClaims : public FieldTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(FieldClaims, ClaimsATouchOnItsPicture) {
  const ClaimCase& c = GetParam();
  bootFields();
  BareField* f = BareField::make(question.get(), c.kind, Size(240, 100), Vec2(300, 300));
  // The tag is the number that the delegate writes down, so a claim reads "began 200".
  f->setTag(200);
  f->withBackground("questionbutton.png");
  f->setDelegate(&delegate);
  f->setDisabled(c.disabled);
  if (c.overlay == Overlay::Shown) keyboard()->showKeyboard(0);
  // A letter field then finds no keyboard to ask, and has to treat that like a hidden one instead
  // of failing.
  if (c.overlay == Overlay::None) director().setNotificationNode(nullptr);

  // Raised beforehand so that the claim can be seen to lower it. A flag left over from an earlier
  // drop would keep the field from bouncing back after this touch.
  f->setPlaced(true);
  Touch t = touchAt(c.touch);
  EXPECT_EQ(f->ccTouchBegan(&t, nullptr), c.claimed);
  EXPECT_EQ(f->isTouching(), c.claimed);
  EXPECT_EQ(delegate.events, c.claimed ? std::vector<std::string>{"began 200"} : std::vector<std::string>{});
  // What follows is set by a claim; a refused touch is expected to leave just the empty list of
  // events and no touching.
  if (!c.claimed) return;
  EXPECT_EQ(f->getOriginalPosition(), Vec2(300, 300));
  EXPECT_FALSE(f->isPlaced());
  // The offset is added to the finger's position while dragging, so the field does not jump to the
  // finger. For the touch at (181, 251) it is (119, 49).
  EXPECT_EQ(f->getGrabOffset(), Vec2(300, 300) - c.touch);
}

// Letter, keysholder and keysholderbig refuse the touch while the keyboard is up; a label under
// the same keyboard still takes it. The picture ends at x 420, so 430 misses it although nothing
// else is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldClaims,
    ::testing::Values(ClaimCase{"OnThePicture", "label", false, {300, 300}, Overlay::Hidden, true},
                      ClaimCase{"OnTheEdge", "label", false, {181, 251}, Overlay::Hidden, true},
                      ClaimCase{"Disabled", "label", true, {300, 300}, Overlay::Hidden, false},
                      ClaimCase{"OffThePicture", "label", false, {430, 300}, Overlay::Hidden, false},
                      ClaimCase{"LetterKeyboardHidden", "letter", false, {300, 300}, Overlay::Hidden, true},
                      ClaimCase{"LetterKeyboardShown", "letter", false, {300, 300}, Overlay::Shown, false},
                      ClaimCase{"KeysholderKeyboardShown", "keysholder", false, {300, 300}, Overlay::Shown, false},
                      ClaimCase{"KeysholderbigKeyboardShown", "keysholderbig", false, {300, 300}, Overlay::Shown,
                                false},
                      ClaimCase{"LabelKeyboardShown", "label", false, {300, 300}, Overlay::Shown, true},
                      ClaimCase{"LetterNoOverlay", "letter", false, {300, 300}, Overlay::None, true}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

TEST_F(FieldTest, NoClaimWithoutAParentAPictureOrAVisibleScene) {
  bootFields();
  Touch t = touchAt(Vec2(300, 300));
  // Nothing but this RefPtr holds the field, as it has no parent. The point is on its picture, so
  // the missing parent is the reason for the refusal.
  RefPtr<BareField> loose = BareField::make(nullptr, "label", Size(240, 100), Vec2(300, 300));
  loose->withBackground("questionbutton.png");
  EXPECT_FALSE(loose->ccTouchBegan(&t, nullptr)) << "no parent";

  BareField* bare = BareField::make(question.get(), "label", Size(240, 100), Vec2(300, 300));
  EXPECT_FALSE(bare->ccTouchBegan(&t, nullptr)) << "no picture";

  BareField* f = BareField::make(question.get(), "label", Size(240, 100), Vec2(300, 300));
  f->withBackground("questionbutton.png");
  // The field itself stays visible and the scene above it is hidden, so the check has to look up
  // through the ancestors.
  scene->setVisible(false);
  EXPECT_FALSE(f->ccTouchBegan(&t, nullptr)) << "scene not visible";
  scene->setVisible(true);
  // The same field and the same touch, claimed once the scene shows again. This rules out that the
  // refusal came from the field's setup.
  EXPECT_TRUE(f->ccTouchBegan(&t, nullptr));
}

TEST_F(FieldTest, TheEnabledStepsClaimNothingAndIgnoreDisabled) {
  bootFields();
  BareField* f = BareField::make(question.get(), "labelLeft", Size(240, 100), Vec2(300, 300));
  f->setTag(201);
  f->withBackground("questionbutton.png");
  SpriteContainer* line = f->withDragLine(Vec2(0.065f, 0.5f));
  f->setDrag(true, true);
  f->setDelegate(&delegate);
  // A disabled field refuses ccTouchBegan(), but these steps run all the same: touching, grab
  // offset and report are set up while the return value stays false.
  f->setDisabled(true);
  Touch t = touchAt(Vec2(310, 320));
  EXPECT_FALSE(f->ccTouchBeganEnabled(&t, nullptr));
  EXPECT_TRUE(f->isTouching());
  EXPECT_EQ(delegate.events, std::vector<std::string>{"began 201"});
  // Field position minus touch: 300 - 310 and 300 - 320.
  EXPECT_EQ(f->getGrabOffset(), Vec2(-10, -20));
  step(0.6f);
  EXPECT_EQ(opacityOf(line), 0) << "no line start";
  // Neither the fade of the line nor its sound has run, although the field is set to draw lines.
  // Both belong to the claiming path, which FieldDragLine below covers.
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::PlayEffect), 0u);
}

// --- dragging ------------------------------------------------------------------------------------

class FieldDrag : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
    field = BareField::make(question.get(), "draglabel", Size(240, 100), Vec2(300, 300));
    field->setTag(202);
    field->withBackground("questionbutton.png");
    // The first flag allows dragging, the second would draw a line instead of moving the field.
    // Here the field itself moves, and it does so only through the delegate's onMove.
    field->setDrag(true, false);
    field->setDelegate(&delegate);
    // The question puts the field under the finger.
    delegate.onMove = [this](int, Touch* t, const Vec2& offset) { field->setPosition(t->getLocation() + offset); };
  }
  void drag(Vec2 to) {
    // The touch begins on the field's centre, so the grab offset is (0, 0) and the field ends
    // exactly at the target.
    Touch t = touchAt(Vec2(300, 300));
    // A failed ASSERT in a helper leaves only the helper. The calling test goes on, and its own
    // checks then fail too.
    ASSERT_TRUE(field->ccTouchBegan(&t, nullptr));
    t.moveTo(to);
    field->ccTouchMoved(&t, nullptr);
    field->ccTouchEnded(&t, nullptr);
  }
  BareField* field = nullptr;
};

TEST_F(FieldDrag, ALabelReleasedWhereNothingTakesItBouncesBackInSixTenths) {
  drag(Vec2(700, 500));
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"began 202", "move 202", "ended 202"}));
  EXPECT_FALSE(field->isTouching());
  // Halfway through the bounce of 0.6 s the field is not home yet; at 0.65 s it has arrived.
  step(0.3f);
  EXPECT_NE(field->getPosition(), Vec2(300, 300));
  step(0.35f);
  EXPECT_EQ(field->getPosition(), Vec2(300, 300));
  // Following the finger with setPosition records the place, so newPosition keeps the point of
  // release. The animated way back does not go through that.
  EXPECT_EQ(field->getNewPosition(), Vec2(700, 500)) << "the bounce does not record newPosition";
  EXPECT_FALSE(field->isPlaced());
}

TEST_F(FieldDrag, ALabelTheQuestionPlacesStaysThere) {
  // The report comes before the field decides whether to bounce. moveToXY marks it as placed, and
  // a placed field stays where the question sent it.
  delegate.onEnded = [this](Node*) { field->moveToXY(Vec2(650, 450), false); };
  drag(Vec2(700, 500));
  step(1);
  EXPECT_EQ(field->getPosition(), Vec2(650, 450));
  // The mark is used up by the release. If it stayed, a later drag to nowhere would not bounce
  // back.
  EXPECT_FALSE(field->isPlaced()) << "cleared for the next touch";
}

// A field still moving (the question lining the answers up again) is held by the finger that
// picks it up: the move under way stops pulling it away.
TEST_F(FieldDrag, ALabelPickedUpWhileItMovesFollowsTheFinger) {
  field->setPositionWithAnimation(Vec2(700, 500));
  step(0.1f);
  const Vec2 at = field->getPosition();
  // The move must be under way, otherwise there would be nothing for the finger to stop. The touch
  // then starts at this point, not at the spot where the field was created.
  ASSERT_NE(at, Vec2(300, 300));
  Touch t = touchAt(at);
  ASSERT_TRUE(field->ccTouchBegan(&t, nullptr));
  t.moveTo(Vec2(200, 150));
  field->ccTouchMoved(&t, nullptr);
  // Long enough for the old move to finish. Had it kept running, the field would now be at (700,
  // 500) and not under the finger.
  step(0.6f);
  EXPECT_EQ(field->getPosition(), Vec2(200, 150) + field->getGrabOffset());
}

TEST_F(FieldDrag, WithoutDragNothingFollowsAndNothingIsReported) {
  // The touch is still claimed and reported as begun. Moves and the release are silent, and with
  // no report of a move nothing changes the position.
  field->setDrag(false, false);
  drag(Vec2(700, 500));
  EXPECT_EQ(delegate.events, std::vector<std::string>{"began 202"});
  step(1);
  EXPECT_EQ(field->getPosition(), Vec2(300, 300));
}

TEST_F(FieldDrag, ACancelledTouchOnlyStopsTouching) {
  Touch t = touchAt(Vec2(300, 300));
  ASSERT_TRUE(field->ccTouchBegan(&t, nullptr));
  field->ccTouchCancelled(&t, nullptr);
  EXPECT_FALSE(field->isTouching());
  // No "ended" report: the question is not asked to judge a drop that did not take place.
  EXPECT_EQ(delegate.events, std::vector<std::string>{"began 202"});
}

// A question destroyed while its field is dragged is not called again; the field then does
// not bounce back, as with no delegate at all.
TEST_F(FieldDrag, ADelegateDestroyedMidDragIsNotCalled) {
  auto gone = std::make_unique<RecordingFieldDelegate>();
  field->setDelegate(gone.get());
  Touch t = touchAt(Vec2(300, 300));
  ASSERT_TRUE(field->ccTouchBegan(&t, nullptr));
  // The delegate goes away between the start of the touch and its first move. The field's pointer
  // has to become null by itself, since nobody calls setDelegate() again.
  gone.reset();
  EXPECT_EQ(field->getDelegate(), nullptr);
  t.moveTo(Vec2(700, 500));
  field->ccTouchMoved(&t, nullptr);
  field->ccTouchEnded(&t, nullptr);
  step(1);
  // The position was not changed, because moving the field is the delegate's part. The count of
  // running actions is what shows that no bounce was started.
  EXPECT_EQ(field->getPosition(), Vec2(300, 300));
  EXPECT_EQ(field->numberOfRunningActions(), 0u);
  // The fixture's own delegate was not set on this field and must not step in for the one that is
  // gone.
  EXPECT_TRUE(delegate.events.empty());
}

struct DragLineCase {
  const char* name;
  // The z order tells the columns apart: 2 gets the shorter length of the left column, 0 and 1 the
  // plain distance.
  int z;
  float scale;
  Vec2 finger;
  float pictureScaleX;  // the line's stretch over its 100-pixel picture
};

void PrintTo(const DragLineCase& c, std::ostream* os) { *os << c.name; }

class FieldDragLine : public FieldTest, public ::testing::WithParamInterface<DragLineCase> {};

TEST_P(FieldDragLine, FollowsTheFingerWhileDragging) {
  const DragLineCase& c = GetParam();
  bootFields();
  // Made without a parent because make() adds the field without a z order, and here the z order
  // decides the length.
  BareField* f = BareField::make(nullptr, "labelLeft", Size(200, 50), Vec2(300, 300));
  question->addChild(f, c.z);
  f->setTag(203);
  f->withBackground("questionconnectleft.png");
  SpriteContainer* line = f->withDragLine(Vec2(0.065f, 0.5f));
  line->setScale(c.scale);
  // A stretch left over from earlier, so that the 0 expected after the touch proves a reset. In
  // the case of scale 0 the same 0 also has to survive the move.
  line->getPlainSprite()->setScaleX(0.7f);
  f->setDrag(true, true);
  f->setDelegate(&delegate);

  Touch t = touchAt(Vec2(300, 300));
  ASSERT_TRUE(f->ccTouchBegan(&t, nullptr));
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::PlayEffect), 1u);
  EXPECT_EQ(sound.last(RecordingSoundEngine::Op::PlayEffect)->name, "ClickLink.mp3");
  EXPECT_EQ(pictureScaleX(line), 0) << "the line starts with no length";
  step(0.55f);
  EXPECT_EQ(opacityOf(line), 255);

  t.moveTo(c.finger);
  f->ccTouchMoved(&t, nullptr);
  EXPECT_NEAR(pictureScaleX(line), c.pictureScaleX, 1e-4);
  const Vec2 v = Vec2(300, 300) - c.finger;
  // The angle points from the finger back to the field, turned by half a circle. For a finger at
  // (600, 400) the vector is (-300, -100), its angle about -161.6 degrees, and the rotation about
  // 341.6.
  EXPECT_NEAR(line->getRotation(), 180 - std::atan2(v.y, v.x) * 180 / 3.14159265f, 1e-3);
  EXPECT_EQ(f->getPosition(), Vec2(300, 300)) << "the field itself stays";
  EXPECT_EQ(delegate.events, std::vector<std::string>{"began 203"}) << "no moveMe for a line";

  f->ccTouchEnded(&t, nullptr);
  step(0.55f);
  EXPECT_EQ(opacityOf(line), 0);
  EXPECT_EQ(delegate.events.back(), "ended 203");
}

// Lengths count along x and are divided by the picture's 100 pixels: 600 - 300 gives 3, and a
// finger on the left at 100 gives -2. The left column comes to 287 / 1.5 / 100, about 1.91, which
// scale 0.5 doubles. Scale 0 cannot be divided by, so the stretch stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldDragLine,
    ::testing::Values(DragLineCase{"LeftColumn", 2, 1, {600, 400}, (600 - 313) / 1.5f / 100},
                      DragLineCase{"LeftColumnScaled", 2, 0.5f, {600, 400}, (600 - 313) / 1.5f / 0.5f / 100},
                      DragLineCase{"OtherColumn", 1, 1, {600, 200}, 3.0f},
                      DragLineCase{"Backwards", 0, 1, {100, 300}, -2.0f},
                      DragLineCase{"ScaleZeroChangesNoLength", 2, 0, {600, 400}, 0}),
    [](const ::testing::TestParamInfo<DragLineCase>& info) { return std::string(info.param.name); });

// A field taken out of the scene while its line is drawn reads the finger in window points.
TEST_F(FieldTest, ALineDrawnByAFieldTakenOffItsParentFollowsWindowPoints) {
  bootFields();
  // The reference keeps the field alive after removeFromParent(), which would otherwise drop the
  // parent's hold on it in the middle of the touch.
  RefPtr<BareField> f = BareField::make(question.get(), "labelLeft", Size(200, 50), Vec2(300, 300));
  f->withBackground("questionconnectleft.png");
  SpriteContainer* line = f->withDragLine(Vec2(0.065f, 0.5f));
  f->setDrag(true, true);
  Touch t = touchAt(Vec2(300, 300));
  ASSERT_TRUE(f->ccTouchBegan(&t, nullptr));
  f->removeFromParent();
  t.moveTo(Vec2(500, 300));
  f->ccTouchMoved(&t, nullptr);
  // With no parent to convert through, the finger's 500 is taken as it is: (500 - 300) / 100 = 2.
  EXPECT_NEAR(pictureScaleX(line), 2.0f, 1e-4);
  // Ending must work without a parent and without a delegate, as none was set here.
  f->ccTouchEnded(&t, nullptr);
  EXPECT_FALSE(f->isTouching());
}

TEST_F(FieldTest, TheConnectionLineDimsWhileANewLineIsDrawn) {
  bootFields();
  BareField* f = BareField::make(nullptr, "labelLeft", Size(200, 50), Vec2(300, 300));
  question->addChild(f, 2);
  f->withBackground("questionconnectleft.png");
  f->withDragLine(Vec2(0.065f, 0.5f));
  f->setDrag(true, true);
  BareField* partner = BareField::make(question.get(), "labelRight", Size(200, 50), Vec2(700, 300));
  // The existing link comes first. The new touch then has an old line to dim, to 100 and not to 0,
  // so that the pupil still sees it until the release restores it.
  f->setCovalue(partner, true);
  SpriteContainer* connection = f->getConnectionLine();
  ASSERT_NE(connection, nullptr);
  Touch t = touchAt(Vec2(300, 300));
  ASSERT_TRUE(f->ccTouchBegan(&t, nullptr));
  step(0.55f);
  EXPECT_EQ(opacityOf(connection), 100);
  f->ccTouchEnded(&t, nullptr);
  step(0.55f);
  EXPECT_EQ(opacityOf(connection), 255);
}

// --- moves into, over and out of other fields -----------------------------------------------------

class FieldMoves : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
  }
  BareField* box(Vec2 at, int number = 90) {
    BareField* b = BareField::make(question.get(), "box", Size(250, 200), at, number);
    // As on a real box, the background stays when something is put in and the box becomes
    // selected.
    b->keepsBackground_ = true;
    return b;
  }
  BareField* label(float width, int number) {
    BareField* l = BareField::make(question.get(), "draglabel", Size(width, 40), Vec2(100, 100), number);
    // The background is what a touch is tested against, and the label carries the text colour.
    // Tests here use both.
    l->withBackground("questionbuttonshort.png");
    l->withLabel("question:boxlabel", "mot");
    return l;
  }
};

// Each label is placed, counted and clipped within the call, while the slide and the turn take
// until later. That is why the loop checks the first group without stepping the clock.
TEST_F(FieldMoves, MovingInsideABoxClipsWideLabelsStacksAndCountsValues) {
  BareField* b = box(Vec2(500, 400));
  const struct {
    float width;
    float value;
    // The clip is in the label's own space around its centre: half the box's width to the left,
    // half the label's height down, and 237.5 wide, which is 0.95 of the box's 250.
    Rect clip;
    // The z order rises with each label, so a later one lies on top. A value of 0 does not raise
    // the count of valued items, which therefore goes 1, 1, 2.
    int z, valued;
  } cases[] = {
      {300, 1, Rect(-125, -20, 237.5f, 40), 1, 1},
      {100, 0, Rect(), 2, 1},
      {250, 0.5f, Rect(), 3, 2},  // as wide as the box: not cut
  };
  int number = 1;
  for (const auto& c : cases) {
    BareField* l = label(c.width, number++);
    // Tilted, so that the turn has something to straighten. It ends at 360, which looks like 0.
    l->setRotation(30);
    l->moveInside(b, c.value, 0);
    EXPECT_EQ(l->getBox(), b);
    EXPECT_TRUE(l->isPlaced());
    EXPECT_EQ(l->getInsideValue(), c.value);
    EXPECT_EQ(l->getClipRect(), c.clip) << c.width;
    EXPECT_EQ(l->getZOrder(), c.z);
    EXPECT_EQ(b->getValuedCount(), c.valued);
  }
  BareField* first = static_cast<BareField*>(b->attachedFields()[0]);
  step(0.45f);
  // Half of the counted width from the left edge: 300 x 0.9 / 2 = 135, so x is 510.
  EXPECT_NEAR(first->getPosition().x, 500 - 125 + 135, 1e-3);
  EXPECT_NEAR(first->getPosition().y, 400 + 100 - 40 / 1.8f, 1e-3);
  EXPECT_EQ(first->getRotation(), 360);
  EXPECT_EQ(first->getNewPosition(), Vec2(100, 100)) << "the slide does not record newPosition";
}

TEST_F(FieldMoves, MovingIntoAnotherBoxLeavesTheFirst) {
  BareField* one = box(Vec2(300, 400), 90);
  BareField* two = box(Vec2(700, 400), 91);
  BareField* l = label(300, 1);
  l->moveInside(one, 1, 0);
  // The label has to leave the first box by itself; a box that still listed it would count it
  // twice and stay selected.
  l->moveInside(two, 1, 0);
  EXPECT_EQ(l->getBox(), two);
  EXPECT_EQ(one->getAttachedCount(), 0);
  EXPECT_FALSE(one->getCheck());
  EXPECT_EQ(two->getAttachedCount(), 1);
  EXPECT_TRUE(two->getCheck());
  // Leaving a box clears the clip, so the clip for the new box has to be set after that. In the
  // other order the wide label would stick out uncut.
  EXPECT_EQ(l->getClipRect(), Rect(-125, -20, 237.5f, 40));
}

// A move replaces the one under way, whatever started it; the turn into the box goes on even
// when the finger takes the field on its way in.
TEST_F(FieldMoves, AMoveIntoABoxReplacesTheMoveUnderWayAndEndsUpright) {
  BareField* b = box(Vec2(500, 400));
  BareField* l = label(100, 1);
  l->setDrag(true, false);
  // This move alone would end at (100, 300), well left of the box, which begins at x 375. If it
  // went on running beside the slide, the label would end up outside.
  l->setPositionWithAnimation(Vec2(100, 300));  // lined up again by the question
  step(0.1f);
  l->moveInside(b, 0, 0);
  step(0.6f);
  const Vec2 inBox = l->getPosition();
  EXPECT_TRUE(b->insideBounds().containsPoint(inBox)) << inBox.x << ", " << inBox.y;

  l->setRotation(30);
  // The same box again, with a tilt this time. The finger then stops the slide but not the turn,
  // otherwise the label would stay at an odd angle in the hand.
  l->moveInside(b, 0, 0);
  step(0.1f);
  Touch t = touchAt(l->getPosition());
  ASSERT_TRUE(l->ccTouchBegan(&t, nullptr));
  step(0.5f);
  EXPECT_EQ(l->getRotation(), 360);
  l->ccTouchCancelled(&t, nullptr);
}

TEST_F(FieldMoves, OnlyDraggedLabelsAreCut) {
  BareField* b = box(Vec2(500, 400));
  // Wider than the box by 150, so its size would call for a clip. The kind is what spares it.
  BareField* picture = BareField::make(question.get(), "image", Size(400, 100), Vec2(), 1);
  picture->moveInside(b, 1, 0);
  EXPECT_EQ(picture->getClipRect(), Rect());
}

TEST_F(FieldMoves, MovingOverABoxPlacesTheFieldOnIt) {
  BareField* one = box(Vec2(300, 400), 90);
  BareField* two = box(Vec2(700, 400), 91);
  BareField* piece = BareField::make(question.get(), "image", Size(100, 100), Vec2(50, 50), 1);
  piece->setRotation(15);
  piece->moveOver(one, 1, 0);
  piece->moveOver(two, 1, 0);
  EXPECT_EQ(piece->getBox(), two);
  // Checked without a step of the clock: moveOver() puts the piece on the box's centre at once and
  // straightens it to 0, unlike the slide of moveInside().
  EXPECT_EQ(piece->getPosition(), Vec2(700, 400));
  EXPECT_EQ(piece->getRotation(), 0);
  EXPECT_TRUE(piece->isPlaced());
  EXPECT_EQ(one->getAttachedCount(), 0);
  EXPECT_EQ(two->attachedFields(), std::vector<PreschoolField*>{piece});
}

class FieldHole : public FieldMoves {
 protected:
  void SetUp() override {
    FieldMoves::SetUp();
    // 150 wide against a word of 220, so the hole has to grow by 70 to take the word in.
    hole = BareField::make(question.get(), "dragplaceholder", Size(150, 60), Vec2(600, 300), 90);
    hole->withBackground("questionbuttonshort-placeholder.png");
    hole->setDelegate(&delegate);
    word = label(220, 1);
    word->insideValue_ = 1;
  }
  BareField* hole = nullptr;
  BareField* word = nullptr;
};

TEST_F(FieldHole, AWordDroppedIntoAHoleWidensItAndSlidesOntoIt) {
  word->setRotation(20);
  word->moveOverAndAdjust(hole, 1, 0);
  EXPECT_EQ(word->getBox(), hole);
  EXPECT_EQ(hole->attachedFields(), std::vector<PreschoolField*>{word});
  EXPECT_TRUE(hole->getCheck());
  EXPECT_EQ(word->getRotation(), 0);
  // The hole remembers its own width before it grows. Losing it would leave the hole wide after
  // the word is gone.
  EXPECT_EQ(hole->getSavedContentSize(), Size(150, 60));
  EXPECT_EQ(textColour(word->getLabel()), kColourOn);
  // Nothing is reported yet: the hole widens after its fade, and "render" follows the new size so
  // that the question can lay out the line again.
  EXPECT_TRUE(delegate.events.empty());
  step(0.6f);
  // The width comes from the word, the height stays the hole's own 60.
  EXPECT_EQ(hole->getContentSize(), Size(220, 60));
  EXPECT_EQ(delegate.events, std::vector<std::string>{"render"});
  EXPECT_EQ(word->getPosition(), Vec2(600, 300));
  EXPECT_EQ(word->getNewPosition(), Vec2(100, 100));
  EXPECT_EQ(opacityOf(word->getBackground()), 0);
  EXPECT_EQ(hole->getOpacity(), 0);
}

TEST_F(FieldHole, AWordTakenOutGoesBackAndTheHoleShrinks) {
  word->moveOverAndAdjust(hole, 1, 0);
  step(0.6f);
  // Forgets the report of the widening, so the one below must come from moveOut().
  delegate.events.clear();
  word->moveOut(Vec2(100, 100));
  EXPECT_EQ(word->getBox(), nullptr);
  EXPECT_EQ(hole->getAttachedCount(), 0);
  EXPECT_FALSE(hole->getCheck());
  // Shrinking happens within the call and reports at once, while widening waits for the fade. The
  // word's way back and the fades still need the clock.
  EXPECT_EQ(hole->getContentSize(), Size(150, 60));
  EXPECT_EQ(delegate.events, std::vector<std::string>{"render"});
  EXPECT_EQ(textColour(word->getLabel()), kColour);
  step(0.55f);
  EXPECT_EQ(word->getPosition(), Vec2(100, 100));
  EXPECT_EQ(opacityOf(word->getBackground()), 255);
  EXPECT_EQ(opacityOf(hole->getBackground()), 255);
}

TEST_F(FieldHole, MovingOutToStayLeavesTheWordWhereItIs) {
  word->moveOverAndAdjust(hole, 1, 0);
  step(0.6f);
  // With true, the word is detached but not sent to the given point. It counts as placed, so it
  // does not bounce back either.
  word->moveOut(Vec2(100, 100), true);
  step(0.5f);
  EXPECT_EQ(word->getPosition(), Vec2(600, 300));
  EXPECT_TRUE(word->isPlaced());
  EXPECT_EQ(word->getBox(), nullptr);
}

// Quick hands: a word taken out before its hole has widened leaves the hole its own width;
// the hole moved to its new place meanwhile still widens.
TEST_F(FieldHole, AHoleKeepsTheWidthOfWhatLiesInItWhateverTheTiming) {
  // In both cases something happens 0.1 s after the drop, while the widening is still waiting.
  // Taking the word out must call the widening off; moving the hole must not, although it replaces
  // moves under way.
  const struct {
    const char* name;
    bool takenOut;
    bool movedMeanwhile;
    float width;
  } cases[] = {
      {"taken out at once", true, false, 150},
      {"moved by the question meanwhile", false, true, 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A hole and a word of their own in each round, so that a width left by the first case cannot
    // carry over to the second.
    BareField* h = BareField::make(question.get(), "dragplaceholder", Size(150, 60), Vec2(600, 300), 91);
    h->withBackground("questionbuttonshort-placeholder.png");
    h->setDelegate(&delegate);
    BareField* w = label(220, 2);
    w->insideValue_ = 1;
    w->moveOverAndAdjust(h, 1, 0);
    step(0.1f);
    if (c.takenOut) w->moveOut(Vec2(100, 100), true);
    if (c.movedMeanwhile) h->setPositionWithAnimation(Vec2(650, 300));
    step(0.6f);
    EXPECT_EQ(h->getContentSize(), Size(c.width, 60));
    if (c.movedMeanwhile) {
      EXPECT_EQ(h->getPosition(), Vec2(650, 300));
    }
  }
}

// The hole widens after its fade; a word destroyed meanwhile gives it no width to take.
TEST_F(FieldHole, AWordDestroyedBeforeTheHoleWidensLeavesItsWidth) {
  RefPtr<BareField> gone = BareField::make(question.get(), "draglabel", Size(300, 40), Vec2(), 2);
  // Called directly, without attaching the word, so that the hole has no other hold on it.
  hole->resizeTo(gone.get());
  gone->removeFromParent();
  // Lets go of the last reference kept here. The delayed widening must notice that the word is
  // gone, and neither read its width nor ask for a new layout.
  gone = nullptr;
  step(0.6f);
  EXPECT_EQ(hole->getContentSize(), Size(150, 60));
  EXPECT_TRUE(delegate.events.empty());
}

struct MoveCase {
  const char* name;
  // Disabled blocks a move unless it is forced. moveLeft() takes no force, so nothing lifts the
  // block there.
  bool disabled, force;
  int op;  // 0 moveToXY, 1 moveTo, 2 moveLeft
  Vec2 end;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class FieldPlainMoves : public FieldMoves, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FieldPlainMoves, MoveUnlessDisabledOrForced) {
  const MoveCase& c = GetParam();
  BareField* f = label(100, 1);
  Touch t = touchAt(Vec2(100, 100));
  ASSERT_TRUE(f->ccTouchBegan(&t, nullptr));  // touchStartPosition (100, 100)
  f->setPosition(Vec2(200, 250));
  // Set after the touch, because a disabled field would not have claimed it and no start position
  // would have been stored.
  f->setDisabled(c.disabled);
  if (c.op == 0) f->moveToXY(Vec2(400, 420), c.force);
  // Only x is given; y comes from the start of the touch. The field stands at y 250 but ends at
  // (400, 100).
  if (c.op == 1) f->moveTo(400, c.force);
  // Counted from where the field is now, not from the start of the touch: 200 - 50 = 150, at the
  // same y of 250.
  if (c.op == 2) f->moveLeft(50);
  // An expected end equal to the current position stands for a refused move, which must not mark
  // the field as placed either.
  const bool moves = c.end != Vec2(200, 250);
  EXPECT_EQ(f->isPlaced(), moves);
  step(0.55f);
  EXPECT_EQ(f->getPosition(), c.end);
  // Animated moves leave newPosition at the last value that setPosition() recorded.
  EXPECT_EQ(f->getNewPosition(), Vec2(200, 250));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldPlainMoves,
    ::testing::Values(MoveCase{"ToXY", false, false, 0, {400, 420}},
                      MoveCase{"ToXYDisabled", true, false, 0, {200, 250}},
                      MoveCase{"ToXYForced", true, true, 0, {400, 420}},
                      MoveCase{"ToXKeepsTheStartY", false, false, 1, {400, 100}},
                      MoveCase{"ToXDisabled", true, false, 1, {200, 250}},
                      MoveCase{"ToXForced", true, true, 1, {400, 100}},
                      MoveCase{"Left", false, false, 2, {150, 250}},
                      MoveCase{"LeftDisabled", true, false, 2, {200, 250}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(FieldMoves, BackToTheLastPositionAndAnimatedPlacing) {
  BareField* f = label(100, 1);
  Touch t = touchAt(Vec2(100, 100));
  ASSERT_TRUE(f->ccTouchBegan(&t, nullptr));
  f->setPosition(Vec2(300, 300));
  f->setPlaced(true);
  // Goes back to where the touch found the field, (100, 100), and takes away the placed mark,
  // since the field is no longer where it was put.
  f->moveToLastPosition();
  EXPECT_FALSE(f->isPlaced());
  step(0.65f);
  EXPECT_EQ(f->getPosition(), Vec2(100, 100));

  f->setPositionWithAnimation(Vec2(500, 200));
  // Recorded when the move starts, half a second before the field gets there. This sets it apart
  // from the moves tested above, which leave newPosition alone.
  EXPECT_EQ(f->getNewPosition(), Vec2(500, 200));
  step(0.55f);
  EXPECT_EQ(f->getPosition(), Vec2(500, 200));
}

// --- geometry ----------------------------------------------------------------------------------

TEST_F(FieldTest, BeforeAndAfterCompareWithTheCentreOfTheBounds) {
  bootFields();
  BareField* f = BareField::make(question.get(), "label", Size(200, 100), Vec2(300, 300));
  BareField* left = BareField::make(question.get(), "label", Size(50, 50), Vec2(250, 100));
  BareField* level = BareField::make(question.get(), "label", Size(80, 50), Vec2(300, 500));
  EXPECT_EQ(f->insideBounds(), Rect(200, 250, 200, 100));
  const struct {
    float x;
    bool before, after;
  } points[] = {{299, true, false}, {300, true, true}, {301, false, true}};
  // The dividing line is the centre x 300, and it counts for both sides, so a point on it is
  // before and after at once. The y plays no part.
  for (const auto& p : points) {
    EXPECT_EQ(f->pointBeforeBounds(Vec2(p.x, 0)), p.before) << p.x;
    EXPECT_EQ(f->pointAfterBounds(Vec2(p.x, 0)), p.after) << p.x;
  }
  EXPECT_TRUE(f->touchBeforeBounds(left));
  EXPECT_FALSE(f->touchAfterBounds(left));
  // This one is centred on x 300 as well, 200 higher up, and so gives true for both.
  EXPECT_TRUE(f->touchBeforeBounds(level));
  EXPECT_TRUE(f->touchAfterBounds(level));
  // A touch is taken in the field's own space (x 0 at its left edge) against the centre x 300.
  Touch t = touchAt(Vec2(450, 300));  // own x 250
  // The field's left edge is at 200, so the touch has own x 450 - 200 = 250, less than 300. On the
  // window it is right of the field's centre and even outside the field, as the last check shows.
  EXPECT_TRUE(f->touchBeforeBounds(&t));
  EXPECT_FALSE(f->touchAfterBounds(&t));
  Touch far = touchAt(Vec2(550, 300));  // own x 350
  EXPECT_FALSE(f->touchBeforeBounds(&far));
  EXPECT_TRUE(f->touchAfterBounds(&far));
  EXPECT_FALSE(f->ccTouchInBounds(&t, nullptr));
}

// --- built fields --------------------------------------------------------------------------------

// The same behaviour on fields built from their definitions, touched through the dispatcher.
class BuiltFields : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    bootFields();
  }
};

TEST_F(BuiltFields, ALongLabelJudgedWrongShowsTheWrongDiscAndTheRedLayer) {
  // The definition alone has to bring the discs and colour layers that withDiscsAndLayers() adds
  // by hand for the bare fields.
  PreschoolField* f = addField(R"(["longlabel","mot"])");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->getRedLayer(), nullptr);
  // Judged without having been selected, so the verdict must take down the plain disc and the
  // neutral layer directly.
  f->setCorrect(false);
  step(1);
  EXPECT_EQ(opacityOf(f->getBadCircle()), 255);
  EXPECT_EQ(opacityOf(f->getCircle()), 0);
  EXPECT_EQ(opacityOf(f->getGoodCircle()), 0);
  EXPECT_EQ(opacityOf(f->getRedLayer()), 50);
  EXPECT_EQ(opacityOf(f->getNeutralLayer()), 0);
  EXPECT_EQ(textColour(f->getLabel()), kWrongText);
}

// Once the keyboard is hidden, the same touch goes through.
TEST_F(BuiltFields, ALetterIgnoresTouchesWhileTheKeyboardShows) {
  PreschoolField* f = addField(R"(["letter","a"])");
  ASSERT_NE(f, nullptr);
  // Between the digits' upper row and the panel's top edge: no key there.
  f->setPosition(Vec2(300, 240));
  // The digits' layout leaves a gap where the field was put. On a key the tap would be taken by
  // the keyboard, and the test would say nothing about the field.
  keyboard()->setType(true);
  keyboard()->showKeyboard(0);
  step(0.3f);  // up, so that the touch lands on its panel (which lets it through)
  tapAt(backgroundCentre(f));
  // Makes sure that the tap did not close the keyboard, which would leave no reason for the empty
  // list of events.
  ASSERT_TRUE(keyboard()->isKeyboardVisible());
  EXPECT_TRUE(delegate.events.empty());
  keyboard()->hideKeyboard();
  // No time passes after hiding: the field goes by whether the keyboard counts as visible, not by
  // where its panel is on the way down.
  tapAt(backgroundCentre(f));
  EXPECT_EQ(delegate.events, std::vector<std::string>{"began 200"});
}

TEST_F(BuiltFields, ADraggedLabelLeftWhereNothingTakesItSlidesBack) {
  PreschoolField* f = addField(R"(["draglabel","mot"])");
  ASSERT_NE(f, nullptr);
  f->setPosition(Vec2(300, 300));
  f->setDrag(true, false);
  delegate.onMove = [f](int, Touch* t, const Vec2& offset) { f->setPosition(t->getLocation() + offset); };
  // The finger goes down on the middle of the picture, wherever the built field has it. The grab
  // offset evens out any difference to the field's position, so a move by (250, 120) shifts the
  // field from (300, 300) to exactly (550, 420).
  const Vec2 start = backgroundCentre(f);
  touchDown(start);
  touchMove(start + Vec2(250, 120));
  EXPECT_EQ(f->getPosition(), Vec2(550, 420));
  touchUp(start + Vec2(250, 120));
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"began 200", "move 200", "ended 200"}));
  step(0.65f);
  EXPECT_EQ(f->getPosition(), Vec2(300, 300));
}

TEST_F(BuiltFields, AConnectItemTwoRowsAboveItsPartnerGetsTheThirdLine) {
  PreschoolField* left = addField(R"(["labelLeft","un"])", 0);
  PreschoolField* right = addField(R"(["labelRight","deux"])", 1);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  const float h = left->getContentSize().height;
  // The height comes from the definition. At 0 the two fields would count as level, and the row
  // distance below would mean nothing.
  ASSERT_GT(h, 0);
  left->setPosition(Vec2(200, 500));
  // Two of the field's own heights lower, which makes -2 rows, the same case as the first one in
  // the table of the bare fields.
  right->setPosition(Vec2(700, 500 - 2 * h));
  left->setCovalue(right, true);
  ASSERT_NE(left->getConnectionLine(), nullptr);
  EXPECT_EQ(pictureOf(left->getConnectionLine()), "line-3.png");
  EXPECT_NEAR(left->getConnectionLine()->getAnchorPoint().x, 0.065f, 1e-6);
  EXPECT_NEAR(left->getConnectionLine()->getAnchorPoint().y, 1.0f, 1e-6);
}

}  // namespace
