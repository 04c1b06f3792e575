// Building a question: its frame (navigation bar, picture, title, question node), the answer
// fields of each kind and where they go, the draggable answers' layout, the lift above the
// keyboard, the buttons and the small operations.

#include "source/exercise/Question.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolFieldDefinition.h"
#include "source/exercise/PreschoolFieldPuzzle.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolMascotDelegate.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/QuestionLayout.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;
using QuestionLayout::Item;

namespace {

// Tags 200 to 299 are the fields: a question holds at most this many.
constexpr int kMaxFields = Question::kLastFieldTag - Question::kFirstFieldTag + 1;
// clearQuestions and disableQuestions reach the fields 200 to 249.
constexpr int kLastSwitchedTag = 249;
// Exact number of definitions a puzzle needs. It also splits the field indexes: 0 to 5 are the
// fixed bases and 6 to 11 the movable pieces.
constexpr int kPuzzlePieces = 6;
// Shared by both moves of the whole question, so that normalizeQuestionNode can stop a lift that
// is still running before it starts the way back.
constexpr int kQuestionMoveTag = 7301;
constexpr float kQuestionMoveSeconds = 0.5f;
constexpr const char* kStartPlayingKey = "question:startPlaying";
// Above the title panel's own picture (KivoSpriteNode::kSpriteZ).
constexpr int kTitleContentZ = KivoSpriteNode::kSpriteZ + 1;

bool tablet() { return Application::kivoEngineIsTablet != 0; }
// Chapters are stored from 0 and used here from 1, so a current chapter of 4 gives 5. INT_MAX is
// returned as it is, because adding 1 would overflow.
int chapterNumber() { return Application::currentChapter < INT_MAX ? Application::currentChapter + 1 : INT_MAX; }

bool kindIs(const std::string& kind, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds)
    if (kind == k) return true;
  return false;
}
bool isHoleKind(const std::string& kind) { return kindIs(kind, {"keysholder", "keysholderbig"}); }
bool isPictureKind(const std::string& kind) { return kind == "image"; }

// The kind a definition names, "" when it does not read.
std::string definitionKind(const std::string& definition) {
  FieldDefinition d;
  return readFieldDefinition(definition, d) ? d.kind : std::string();
}

// Reduces a field to the numbers the QuestionLayout rules work on. The size includes the field's
// own scale but not the question node's: 100 wide at scale 0.5 counts as 50. The index is derived
// from the tag, so the field must already be tagged.
Item itemOf(const PreschoolField* field) {
  Item item;
  const Size c = field->getContentSize();
  item.width = c.width * field->getScaleX();
  item.height = c.height * field->getScaleY();
  item.index = field->getTag() - Question::kFirstFieldTag;
  const std::string& kind = field->getType();
  item.longLabel = kind == "longlabel";
  item.word = kindIs(kind, {"word", "wordbig"});
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // "img" and not for "img" somewhere inside the kind.
  item.picture = kind.rfind("img", 0) == 0 || isPictureKind(kind);
  item.scale = field->getInsideValue();
  return item;
}

std::vector<Item> itemsOf(const std::vector<PreschoolField*>& fields) {
  std::vector<Item> items;
  items.reserve(fields.size());
  for (const PreschoolField* f : fields) items.push_back(itemOf(f));
  return items;
}

// The rules that centre a row on x = 0 centre it on the question node's middle, so that their
// fields stand inside the node like those of every other kind.
std::vector<Vec2> centredOn(float middle, std::vector<Vec2> positions) {
  for (Vec2& p : positions) p.x += middle;
  return positions;
}

// Pairs by list order, not by tag: when a definition was refused, the next field built takes the
// next position and no gap is left. The loop ends with the shorter list, and fields beyond it keep
// the position they have.
void placeAll(const std::vector<PreschoolField*>& fields, const std::vector<Vec2>& positions) {
  for (std::size_t i = 0; i < fields.size() && i < positions.size(); ++i) fields[i]->setPosition(positions[i]);
}

// What a field shows, in its parent's space: its background picture, else its own box. A
// picture answer draws its picture centred on its own lower-left corner, not on its middle.
Rect drawnBox(const PreschoolField* field) {
  const Node* background = field->getChildByTag(PreschoolField::kBackgroundTag);
  // A hidden or empty background says nothing about what can be seen, so the field's own box is
  // used then. The background's box is in the field's space and has to go through the field's
  // transform to be comparable with the other boxes.
  if (background && background->isVisible() && background->getContentSize().width > 0 &&
      background->getContentSize().height > 0)
    return field->nodeToParentTransform().applyToRect(background->boundingBox());
  return field->boundingBox();
}

// The letter a text answer shows: "A" for the first, then on; past "Z" two letters ("AA"), so
// that a long list never shows a character that is no letter.
std::string answerLetter(int index) {
  if (index < 26) return std::string(1, char('A' + index));
  // Index 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so "AA"; 51 gives "AZ", 52 gives "BA" and 99,
  // the last field index, gives "CV". The index must not be negative.
  return std::string(1, char('A' + (index / 26 - 1) % 26)) + char('A' + index % 26);
}

// --- fitting the answers on the screen ---------------------------------------------------------

// How far the answers keep from the screen's edges, the bar and the title panel (scaled).
constexpr float kAnswerMargin = 16;

// Grows a box step by step. The first box is returned alone, since uniting it with the empty
// starting rectangle could stretch the result to the origin. The caller's flag also tells
// afterwards whether there was a box at all.
Rect unionOf(const Rect& a, const Rect& b, bool& any) {
  if (!any) {
    any = true;
    return b;
  }
  return a.unionWithRect(b);
}

// The lowest edge of what stands along the top of `frame` (the bar with its buttons, the banner,
// the title panel: whatever lies wholly in its upper half), in the question's space; the frame's
// top when nothing does.
float answersTop(const Question& q, const Size& frame) {
  float top = frame.height;
  for (const Node* child : q.getChildren()) {
    // The question node is the thing being fitted and cannot limit itself. The picture box is
    // passed to answerAreas separately, through pictureBoxArea.
    if (!child->isVisible() || child == q.getQuestionNode() || child == q.getPictureBox() ||
        child == q.getBackground())
      continue;
    // A part may reach below the box of the child that holds it, so the visible parts are measured
    // as well. The search goes one level deep; what lies inside a part is not looked at.
    std::vector<Rect> boxes{child->boundingBox()};
    const AffineTransform toQuestion = child->nodeToParentTransform();
    for (const Node* part : child->getChildren())
      if (part->isVisible()) boxes.push_back(toQuestion.applyToRect(part->boundingBox()));
    // With a frame 1000 high, a box from 700 to 950 lowers the top to 700, while one from 450 to
    // 900 is ignored because it begins below the middle at 500. Empty boxes are skipped, as a
    // zero-sized container would otherwise count with its position.
    for (const Rect& box : boxes)
      if (box.size.width > 0 && box.size.height > 0 && box.minY() > frame.height / 2) top = std::min(top, box.minY());
  }
  return top;
}

// The picture box's frame and zoom button, in the question's space; empty without a box.
Rect pictureBoxArea(const Question& q) {
  const FoliaImageBox* box = q.getPictureBox();
  if (!box || !box->isVisible()) return Rect();
  const AffineTransform toQuestion = box->nodeToParentTransform();
  Rect area;
  bool any = false;
  // Measured by tag and not by the whole box node, so that its other children, if visible, do not
  // take room away from the answers.
  for (int tag : {FoliaImageBox::kFrameTag, FoliaImageBox::kZoomInTag})
    if (const Node* part = box->getChildByTag(tag); part && part->isVisible())
      area = unionOf(area, toQuestion.applyToRect(part->boundingBox()), any);
  return area;
}

// Once the fields stand where the rules put them: when what they show (the draggable answers
// at their start places among them) leaves the screen's answer area, the question node shrinks
// (never grows) and moves so that the block stands inside it, centred across (fitBlock). The
// fields keep their own coordinates, so drops and the checking, which go through the node's
// transform, hold.
void fitAnswersOnScreen(Question& q) {
  KivoNode* node = q.getQuestionNode();
  if (!node) return;
  Rect block;
  bool any = false;
  // Walks every possible index, since a refused definition leaves a gap. Hidden fields and line
  // breaks do not count. When no field is left, as for a review, the function returns and the node
  // stays where the layout put it.
  for (int i = 0; i <= Question::kLastFieldTag - Question::kFirstFieldTag; ++i)
    if (const PreschoolField* f = q.fieldAt(i); f && f->isVisible() && !QuestionLayout::isLineBreak(itemOf(f)))
      block = unionOf(block, drawnBox(f), any);
  if (!any) return;
  Size frame = q.getContentSize();
  // Written as "not greater than zero" so that a NaN size is also replaced by the window's size.
  if (!(frame.width > 0) || !(frame.height > 0)) frame = Director::instance().getWinSize();
  const float margin = kAnswerMargin * Application::scaleRatio;
  const std::vector<Rect> areas =
      QuestionLayout::answerAreas(frame, answersTop(q, frame), pictureBoxArea(q), margin);
  // The block is measured in the node's space and the areas in the question's, so it is taken
  // through the node's transform before the two are compared.
  const QuestionLayout::BlockFit fit =
      QuestionLayout::fitBlock(node->nodeToParentTransform().applyToRect(block), areas);
  if (fit.moves) {
    // The scale is multiplied in, so a scale already set by the letter row is kept: 0.8 with a fit
    // of 0.5 gives 0.4. It must be set before the centre is measured, because scaling moves the
    // block's middle. If that middle then lies at (300, 200) and belongs at (320, 260), the node
    // moves by (20, 60).
    node->setScale(node->getScaleX() * fit.scale);
    const Vec2 centre = node->nodeToParentTransform().apply(Vec2(block.midX(), block.midY()));
    node->setPosition(node->getPosition() + (fit.centre - centre));
  }

  // The domino shade is as wide as the screen: it spans it, from its left edge, wherever the
  // node stands.
  if (Node* shade = node->getChildByTag(Question::kDominoLayerTag); shade && node->getScaleX() > 0) {
    // Takes the question's left edge back into the node's space. The width is divided by the
    // node's scale for the same reason: a frame 1000 wide needs a shade of 2000 in a node at scale
    // 0.5. The check for a positive scale keeps both the inverse and the division defined.
    const float left = node->nodeToParentTransform().inverse().apply(Vec2(0, 0)).x;
    shade->setPosition(Vec2(left, shade->getPosition().y));
    shade->setContentSize(Size(frame.width / node->getScaleX(), shade->getContentSize().height));
  }
}

// The delegate type is named by the caller because a question has several delegate bases at
// different addresses; the comparison has to use the pointer of the base that the holder keeps. A
// null holder gives false.
template <class Delegate, class Holder>
bool isDelegateOf(const Holder* holder, const Delegate* delegate) {
  return holder && holder->getDelegate() == delegate;
}

}  // namespace

// --- creation -----------------------------------------------------------------------------------

Question* Question::create(Node* parent, KivoButtonDelegate* buttonDelegate, PlistDictionary* dictionary,
                           PreschoolSound* sound) {
  return createAutoreleasedWith<Question>(
      [&](Question& q) { return q.init(parent, buttonDelegate, dictionary, sound); });
}

Question::Question() = default;

Question::~Question() {
  // Runs while the question is still whole, since it compares and clears the delegates of the
  // shared controls.
  releaseOverlay();
  // The sound area comes from outside and may already report to another question, so it is cleared
  // only while it still points here.
  if (sound_ && sound_->getDelegate() == static_cast<PreschoolSoundDelegate*>(this)) sound_->setDelegate(nullptr);
  // The fields and buttons go with the node tree after this: none may reach a half-destroyed
  // question through its handles.
  PreschoolSoundDelegate::invalidateWeakReferences();
  PreschoolFieldDelegate::invalidateWeakReferences();
  KivoButtonDelegate::invalidateWeakReferences();
  PreschoolKeyboardDelegate::invalidateWeakReferences();
}

// The order of the steps matters. The data is read before anything is built from it; buildPicture
// settles shortTitle_ for buildTitle; buildQuestionNode chooses its box by whether a title exists;
// the fields need the node. The answers are fitted last, because the fit measures the bar, the
// banner, the title and the picture box where they finally stand.
bool Question::init(Node* parent, KivoButtonDelegate* buttonDelegate, PlistDictionary* dictionary,
                    PreschoolSound* sound) {
  if (!KivoNode::init(parent, kSceneName, kElementName, true, false)) return false;
  buttonDelegate_ = buttonDelegate;
  background_ = parent ? parent->getChildByTag(kBackgroundTag) : nullptr;
  sound_ = sound;
  if (sound_) sound_->setDelegate(this);
  takeOverlay();

  // Our own copy: the caller may change or drop its dictionary.
  dictionary_ = PlistDictionary::create();
  // Without a dictionary the copy stays empty, and readQuestionData still gets an object to read.
  if (dictionary)
    for (const auto& [key, value] : *dictionary) dictionary_->setObject(value.get(), key);
  data_ = readQuestionData(*dictionary_);
  type_ = data_.type;
  isMath_ = data_.isMath;
  log("QUESTION %s correct answer %s %s", type_.c_str(), data_.answerText.c_str(), data_.originalId.c_str());

  buildNavigationBar();
  buildPicture();
  buildTitle();
  buildQuestionNode();

  scheduleOnce([this](float) { startPlaying(); }, kStartPlayingKey, kStartPlayingDelay);

  orderList_.clear();
  const bool registered = UserDefault::instance().getIntegerForKey("isRegistered", 0) == 1;
  // The two element names match the two banner branches of touchFinished, which lead to signing up
  // or to the information page. The banner is added before the fit, so that answersTop can count
  // it.
  if (KivoButton* banner = KivoButton::create(this, "banner", registered ? "banner2" : "banner")) {
    banner->setDelegate(this);
    addChild(banner, 5);
  }

  buildFields();
  fitAnswersOnScreen(*this);
  // Replaces the value saved by buildQuestionNode, as the fit may have moved the node since.
  if (questionNode_) questionNodeHome_ = questionNode_->getPosition();

  placedCount_ = 0;
  // At the start every answer lies outside. The count comes from buildFields, so this has to
  // follow it.
  outsideCount_ = answerCount_;
  if (clueButton_) clueButton_->blink(true);
  // The place to which normalizeQuestionNode brings the whole question back after a lift above the
  // keyboard. It is separate from questionNodeHome_, which belongs to the inner node.
  homePosition_ = getPosition();
  return true;
}

// Takes handles to the menu's shared controls; without a menu they stay as they are, and the later
// uses check for null. The panel gets its delegate here already, while the keyboard and the two
// buttons get theirs in onEnter.
void Question::takeOverlay() {
  CollegeMenu* menu = Application::getMenu();
  if (!menu) return;
  keyboard_ = menu->getKeyboard();
  clueButton_ = menu->getClueButton();
  explanationButton_ = menu->getExplanationButton();
  explanationPanel_ = menu->getExplanationPanel();
  if (explanationPanel_) explanationPanel_->setDelegate(this);
}

void Question::releaseOverlay() {
  // Only what still points to this question: the next question may have taken them already.
  if (isDelegateOf<PreschoolKeyboardDelegate>(keyboard_.get(), this)) keyboard_->removeDelegate();
  releaseOverlayControls();
}

void Question::releaseOverlayControls() {
  if (isDelegateOf<KivoButtonDelegate>(clueButton_.get(), this)) clueButton_->removeDelegate();
  if (isDelegateOf<KivoButtonDelegate>(explanationButton_.get(), this)) explanationButton_->removeDelegate();
  // The panel is judged by the delegate of its close button, which stands for the question the
  // panel currently serves.
  if (explanationPanel_ && isDelegateOf<KivoButtonDelegate>(explanationPanel_->getCloseButton(), this))
    explanationPanel_->removeDelegate();
}

// --- the frame ----------------------------------------------------------------------------------

void Question::buildNavigationBar() {
  const float sr = Application::scaleRatio;
  const Rect frame = QuestionLayout::navigationBar(getContentSize().width, Director::instance().getWinSize().height,
                                                   sr, tablet());
  // Alpha 0 makes the layer invisible: it only gives the buttons, the badge and the number a
  // common box and position.
  navigationBar_ = LayerColor::create(Color4B(0, 0, 0, 0), frame.size.width, frame.size.height);
  if (!navigationBar_) return;
  navigationBar_->setPosition(frame.origin);
  addChild(navigationBar_.get(), 0, kNavigationBarTag);
  LayerColor* bar = navigationBar_.get();

  if (KivoButton* back = KivoButton::create(bar, "navigation:back", "qback")) {
    // Back and next report to the delegate given to init, not to this question; the banner, in
    // contrast, reports to the question itself.
    back->setDelegate(buttonDelegate_.get());
    bar->addChild(back);
  }
  nextButton_ = KivoMenuButton::create(bar, "navigation:next", "nextBIG");
  if (nextButton_) {
    nextButton_->setDelegate(buttonDelegate_.get());
    bar->addChild(nextButton_.get());
  }

  const std::string badgePicture = "chapter-" + std::to_string(Application::courseSection(chapterNumber())) + ".png";
  if (KivoSpriteNode* badge = KivoSpriteNode::create(bar, "question:chapter", badgePicture, false)) {
    bar->addChild(badge);
    // The badge of this one chapter is drawn smaller and moved left by a tenth of its content
    // width, so a width of 200 moves it by 20.
    if (Application::currentChapter == 2) {
      badge->setScale(QuestionLayout::kSmallBadgeScale);
      badge->setPosition(badge->getPosition() - Vec2(badge->getContentSize().width / 10, 0));
    }
    badge->wobble();
  }
  if (KivoSpriteNode* mark = KivoSpriteNode::create(bar, "question:qmark", "qmark2.png", false)) bar->addChild(mark);

  // Shown from 1: index 0 of ten questions reads "1/10". Both numbers are held at INT_MAX, so
  // neither the addition nor the narrowing of the count can overflow. Without a question list the
  // count is 0.
  const int number = Application::currentQuestion < INT_MAX ? Application::currentQuestion + 1 : INT_MAX;
  const int count = Application::questions ? int(std::min<std::size_t>(Application::questions->count(), INT_MAX)) : 0;
  const std::string text = std::to_string(number) + "/" + std::to_string(count);
  if (KivoLabelNode* label = KivoLabelNode::create(bar, "question:numbermark", "label", text,
                                                   TextHAlignment::Center)) {
    if (QuestionLayout::halvesNumberFont(number) && label->textLabel())
      label->textLabel()->setFontSize(label->textLabel()->getFontSize() / 2);
    bar->addChild(label);
    label->wobble();
  }
}

void Question::buildPicture() {
  if (data_.image.empty()) return;
  RefPtr<Sprite> picture = FoliaImageBox::coursePicture(data_.image);
  if (!picture) return;
  // Decided here because buildTitle runs next and chooses its label by it. A tall picture leads to
  // the short title, but only if there is a title.
  shortTitle_ = QuestionLayout::isTallPicture(picture->getContentSize()) && !data_.title.empty();
  pictureBox_ = FoliaImageBox::create(this, "question:imagezoombox", "box", picture.get());
  if (!pictureBox_) return;
  addChild(pictureBox_.get(), 6);
  hasPicture_ = true;

  // The picture zooms up from the box: where nothing is typed (the box then need not stay above
  // the keyboard) the box moves down as far as its zoomed picture needs to stay on the screen.
  const bool typing = data_.kind == QuestionKind::TypeOnKeyboard || data_.kind == QuestionKind::FillEmptyPlaces;
  // Without the frame its height is unknown, so the box stays at its laid-out place, just as it
  // does where the keyboard is used.
  const Node* frame = pictureBox_->getChildByTag(FoliaImageBox::kFrameTag);
  if (typing || !frame) return;
  const float origin = pictureBox_->nodeToParentTransform().apply(Vec2()).y;
  // A picture 200 high with a zoom factor of 3 needs 600. This height, the box's origin and half
  // the frame's height tell pictureBoxLowering how far the box must go down.
  const float zoomed = pictureBox_->zoomFactor() * pictureBox_->getPicture()->getContentSize().height;
  const float lower = QuestionLayout::pictureBoxLowering(origin, zoomed, frame->boundingBox().size.height / 2,
                                                        Director::instance().getWinSize().height,
                                                        kAnswerMargin * Application::scaleRatio);
  // Happens before the answers are fitted, since pictureBoxArea reads the box at its final place.
  pictureBox_->setPosition(pictureBox_->getPosition() - Vec2(0, lower));
}

void Question::buildTitle() {
  // Without a title titleNode_ stays null. buildQuestionNode then uses "boxfull", and buildFields
  // takes the node's width in place of the panel's.
  if (data_.title.empty()) return;
  RefPtr<KivoSpriteNode> panel = KivoSpriteNode::create(this, "question:questiontitle", "questiontitlebg.png", false);
  if (!panel) return;
  titleNode_ = panel.get();
  addChild(panel.get(), 4);
  const Size size = panel->getContentSize();

  if (isMath_ && !data_.mathPicture.empty()) {
    // The name is course data: it must stay inside the content folders.
    RefPtr<Sprite> picture;
    if (FoliaImageBox::isContentName(data_.mathPicture)) {
      picture = SureSprite::create(data_.mathPicture);
    } else {
      log("question: refused the title picture name %s", data_.mathPicture.c_str());
      // An empty sprite stands in for a refused name, so the panel appears without a picture and
      // the question is still built.
      picture = Sprite::create();
    }
    if (!picture) return;
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setScale(QuestionLayout::mathTitleScale(picture->getContentSize().width, size.width,
                                                     KivoDesigner::getScale().x, tablet()));
    picture->setPosition(size.width / 2, size.height / 2);
    panel->addChild(picture.get(), kTitleContentZ);
    return;
  }

  RefPtr<KivoLabelNode> label =
      KivoLabelNode::create(panel.get(), shortTitle_ ? "question:titlelabelshort" : "question:titlelabel", "label",
                            data_.title);
  // The short label is tried first. If the title does not fit into it, the label is built again
  // with the normal layout, and shortTitle_ is cleared so that it agrees with what is shown.
  if (label && shortTitle_ && !label->isFitted(false)) {
    shortTitle_ = false;
    label = KivoLabelNode::create(panel.get(), "question:titlelabel", "label", data_.title);
  }
  if (!label) return;
  panel->addChild(label.get(), kTitleContentZ);
  const Rect shade = QuestionLayout::titleShade(label->getContentSize(), Application::scaleRatio);
  if (LayerColor* layer = LayerColor::create(Color4B(13, 16, 43, 100), shade.size.width, shade.size.height)) {
    // The shade is a child of the label at z -1, so it moves with the label and lies behind the
    // text.
    layer->setPosition(shade.origin);
    label->addChild(layer, -1);
  }
}

void Question::buildQuestionNode() {
  questionNode_ = KivoNode::create(this, "question:node", titleNode_ ? "box" : "boxfull", true);
  if (!questionNode_) return;
  questionNodeHome_ = questionNode_->getPosition();
  addChild(questionNode_.get(), 3);
  // Starts as the node's upper edge. buildFields changes it for dominoes and boxes before further
  // fields are placed from it.
  top_ = questionNode_->getContentSize().height;
}

// --- the fields ---------------------------------------------------------------------------------

void Question::addField(PreschoolField* field, int z) {
  if (!field || !questionNode_) return;
  // The field must have its tag before it comes here, as the index is taken from it: tag 207 is
  // index 7.
  const int index = field->getTag() - kFirstFieldTag;
  field->setDelegate(this);
  questionNode_->addChild(field, z, kFirstFieldTag + index);
  if (index >= 0 && index < kMaxFields) {
    // The list grows to the highest index added. Indexes of refused definitions in between hold
    // empty handles, for which fieldAt falls back to the search among the children.
    if (fieldIndex_.size() <= size_t(index)) fieldIndex_.resize(size_t(index) + 1);
    fieldIndex_[size_t(index)] = field;
  }
}

PreschoolField* Question::fieldAt(int index) const {
  if (!questionNode_ || index < 0 || index >= kMaxFields) return nullptr;
  // Judging a drop asks for every field several times: the index answers without a walk of
  // the children, as long as the field is still where it was added.
  if (size_t(index) < fieldIndex_.size()) {
    PreschoolField* f = fieldIndex_[size_t(index)].get();
    if (f && f->getParent() == questionNode_.get() && f->getTag() == kFirstFieldTag + index) return f;
  }
  // The cast gives null when the child with this tag is missing or is not a field, so callers have
  // just one case to check.
  return dynamic_cast<PreschoolField*>(questionNode_->getChildByTag(kFirstFieldTag + index));
}

namespace {

// Builds the field of `definition` with index `index` (tag 200 + index) for the question; null,
// with one log line, when the definition is refused or the index lies past the last tag.
PreschoolField* makeField(Node* node, int index, const std::string& definition) {
  if (index < 0 || index >= kMaxFields) return nullptr;
  PreschoolField* field = PreschoolField::create(node, index, definition);
  if (!field) {
    log("question: field %d not built from its definition", index);
    return nullptr;
  }
  field->setTag(Question::kFirstFieldTag + index);
  return field;
}

// How many of `count` definitions from `first` on get a field index.
int fitting(int first, std::size_t count) {
  // With 95 indexes in use and 10 definitions, the room is 5 and the fields 95 to 99 are built.
  // The maximum with 0 covers a start beyond the last index, and counting in long long avoids
  // narrowing the size before it is limited.
  const long long room = std::max(0, kMaxFields - first);
  if ((long long)count > room) log("question: only the first %d fields are built", kMaxFields);
  return int(std::min<long long>((long long)count, room));
}

}  // namespace

// Each kind builds its fields, records its counts and then places them. Where a kind has fixed
// fields and separate answers, the fixed ones take the first indexes and the answers follow, and
// renderPositions depends on that split. Positions are given in the question node's space.
void Question::buildFields() {
  if (!questionNode_) return;
  KivoNode* node = questionNode_.get();
  const Size nodeSize = node->getContentSize();
  const QuestionLayout::Reference ref =
      QuestionLayout::reference(KivoDesigner::getNodeSize("question:imagebox", "image"), top_);
  const float width = titleNode_ ? titleNode_->getContentSize().width : nodeSize.width;
  const float middle = nodeSize.width / 2;
  const QuestionKind kind = data_.kind;
  int slots = 0;  // the field indexes in use

  // The fields of `definitions`, indexes from `first`, each added at z `z` (or z + j when
  // `zByIndex`); refused ones leave their index free.
  auto build = [&](const std::vector<std::string>& definitions, int first, int z, bool zByIndex) {
    // Holds the fields that were really built. If the second of three definitions is refused, it
    // has two entries, with the tags 200 and 202 when the start index is 0.
    std::vector<PreschoolField*> built;
    const int n = fitting(first, definitions.size());
    for (int j = 0; j < n; ++j) {
      PreschoolField* f = makeField(node, first + j, definitions[std::size_t(j)]);
      if (!f) continue;
      addField(f, zByIndex ? z + j : z);
      built.push_back(f);
    }
    // Refused definitions are counted too, because their indexes stay reserved: a start at 3 with
    // 4 definitions gives 7.
    slots = std::max(slots, first + n);
    return built;
  };

  switch (kind) {
    case QuestionKind::ConnectItems: {
      std::vector<PreschoolField*> left = build(data_.fixed, 0, 2, false);
      // The right column starts after the number of definitions on the left, not after the fields
      // built, so its indexes match the data even when a left one is refused.
      std::vector<PreschoolField*> right = build(data_.items, int(data_.fixed.size()), 1, false);
      for (PreschoolField* f : left) f->setDrag(true, true);
      for (PreschoolField* f : right) f->setDrag(true, true);
      answerCount_ = slots;
      placeAll(left, QuestionLayout::connectColumn(itemsOf(left), true, top_, nodeSize.width));
      placeAll(right, QuestionLayout::connectColumn(itemsOf(right), false, top_, nodeSize.width));
      break;
    }
    case QuestionKind::Review: {
      success_ = true;
      const Rect view = QuestionLayout::reviewView(nodeSize);
      RefPtr<Layer> page = Layer::create();
      if (!page) break;
      page->setContentSize(Size(view.size.width, view.size.height));
      RefPtr<KivoLabelNode> label = KivoLabelNode::create(page.get(), "question:review", "label", data_.reviewText,
                                                          TextHAlignment::Left, TextVAlignment::Top);
      if (!label) break;
      // The whole text shows: the label is as tall as the text wrapped at its width.
      const float labelWidth = label->getContentSize().width;
      const float textHeight = label->getPreferedSizeVertical(Rect(), 1).height;
      const Size labelSize(labelWidth, std::max(label->getContentSize().height, textHeight));
      label->setContentSize(labelSize);
      if (Label* text = label->textLabel()) {
        // The inner text has a box of its own. Resizing the label alone would leave the text with
        // its old height and at its old middle.
        text->setDimensions(labelSize);
        text->setPosition(labelSize.width / 2, labelSize.height / 2);
      }
      page->setContentSize(Size(view.size.width, labelSize.height));
      label->setPosition(view.size.width / 2, labelSize.height / 2);
      page->addChild(label.get());
      ScrollView* scroll = ScrollView::create(view.size, page.get());
      if (!scroll) break;
      scroll->setDirection(ScrollView::Direction::Vertical);
      scroll->setPosition(view.origin);
      // With y growing upwards, offset 0 would show the page's lower end. A text 900 high in a
      // view of 400 gets 400 - 900 = -500, which brings its first lines into view.
      scroll->setContentOffset(Vec2(0, view.size.height - labelSize.height));
      node->addChild(scroll);
      break;
    }
    case QuestionKind::Domino: {
      top_ = QuestionLayout::dominoTop(top_, nodeSize.height, tablet());
      std::vector<PreschoolField*> format = build(data_.fixed, 0, 1, false);
      for (PreschoolField* f : format) f->setClickable(false);
      // Counts definitions, not built fields, because the answers' indexes start here. It has to
      // be set before renderPositions is called.
      fixedCount_ = int(data_.fixed.size());
      const std::vector<Item> pieces = itemsOf(format);
      const Rect shade = QuestionLayout::dominoShade(Director::instance().getWinSize().width,
                                                     pieces.empty() ? Item() : pieces.front(), Application::scaleRatio);
      if (LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 16), shade.size.width, shade.size.height)) {
        layer->setPosition(shade.origin);
        // Must be in the node before renderPositions runs, which finds it by this tag and places
        // the answers by its height. Without the shade that height counts as 0.
        node->addChild(layer, -1, kDominoLayerTag);
      }
      placeAll(format, QuestionLayout::dominoFormat(pieces, top_, nodeSize.width));
      renderPositions();
      break;
    }
    case QuestionKind::PutInBox:
    case QuestionKind::PutAroundBox: {
      std::vector<PreschoolField*> boxes = build(data_.fixed, 0, 0, false);
      for (PreschoolField* f : boxes) f->setClickable(false);
      fixedCount_ = int(data_.fixed.size());
      const bool pictures = !data_.fixed.empty() && isPictureKind(definitionKind(data_.fixed.front()));
      const QuestionLayout::BoxRow row =
          QuestionLayout::boxRow(itemsOf(boxes), pictures, int(data_.items.size()), ref, nodeSize.width);
      // Picture boxes are placed around x = 0 and need half the node's width added: in a node 800
      // wide, -50 becomes 350. The start of the loose answers is shifted by the same amount. It
      // and the new top must be stored before renderPositions, which reads both.
      placeAll(boxes, pictures ? centredOn(middle, row.positions) : row.positions);
      looseStartX_ = pictures ? row.looseStartX + middle : row.looseStartX;
      top_ = row.top;
      renderPositions();
      break;
    }
    case QuestionKind::PutInBlackHoleBox: {
      std::vector<PreschoolField*> boxes = build(data_.fixed, 0, 0, false);
      for (PreschoolField* f : boxes) f->setClickable(false);
      fixedCount_ = int(data_.fixed.size());
      // The copies the counts of "answer" ask for; none when the counts are out of bounds.
      long long copies = 0;
      if (data_.answerValid)
        for (int n : data_.answerNumbers) copies += n;
      if (copies < 0 || copies > kMaxQuestionCount || data_.items.empty()) copies = 0;
      // All copies use the definition of the first item: the counts 2 and 3 give five equal
      // pieces. The empty text is just a filler for the case of no items, where copies is already
      // 0.
      const std::vector<std::string> definitions(std::size_t(copies), data_.items.empty() ? "" : data_.items.front());
      std::vector<PreschoolField*> pieces = build(definitions, fixedCount_, 0, true);
      for (PreschoolField* f : pieces) {
        f->setDrag(true, false);
        // Numbers the copies from 0, without the boxes: index 5 after two boxes is copy 3. The
        // number selects the place below, so a refused copy leaves its own place empty and does
        // not move the others up.
        f->setSlotNumber(f->getTag() - kFirstFieldTag - fixedCount_);
      }
      answerCount_ = int(copies);
      placeAll(boxes, centredOn(middle, QuestionLayout::blackHoleBoxes(int(boxes.size()), ref)));
      const std::vector<Vec2> places = centredOn(middle, QuestionLayout::blackHoleCopies(answerCount_, ref, hasPicture_));
      // With no places there is no first one to read, and the loose start keeps its value.
      if (!places.empty()) looseStartX_ = places.front().x;
      for (PreschoolField* f : pieces) {
        const std::size_t j = std::size_t(f->getSlotNumber());
        if (j < places.size()) f->setPosition(places[j]);
      }
      break;
    }
    case QuestionKind::Puzzle: {
      // With another number of definitions no puzzle is built at all; the loops below read the
      // definitions by index and rely on all six being there.
      if (data_.fixed.size() != std::size_t(kPuzzlePieces)) break;
      std::vector<PreschoolField*> bases;
      for (int i = 0; i < kPuzzlePieces; ++i) {
        FieldDefinition base;
        base.kind = "image";
        // Piece 0 gets "puzzleset6__0000s_0000_A1.png" and piece 5
        // "puzzleset6__0000s_0005_A6.png". The name is quoted as JSON because it stands for the
        // value of a field definition.
        base.value = JsonWriter::quote("puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) +
                                       ".png");
        base.elements = 2;
        PreschoolFieldPuzzle* piece = PreschoolFieldPuzzle::create(i, base, kPuzzlePieces, true);
        if (!piece) continue;
        piece->setTag(kFirstFieldTag + i);
        piece->setClickable(false);
        addField(piece, i);
        bases.push_back(piece);
      }
      // Each movable piece takes a free slot at random, so they lie stacked in a random order.
      bool taken[kPuzzlePieces] = {};
      for (int i = 0; i < kPuzzlePieces; ++i) {
        // Draws again until a free slot comes up. At most five slots are taken when a piece is
        // drawn, so one is free and the loop can end.
        int slot = Random::shared().uniformInt(0, kPuzzlePieces - 1);
        while (taken[slot]) slot = Random::shared().uniformInt(0, kPuzzlePieces - 1);
        taken[slot] = true;
        PreschoolFieldPuzzle* piece =
            PreschoolFieldPuzzle::create(i + kPuzzlePieces, data_.fixed[std::size_t(i)], kPuzzlePieces, false);
        if (!piece) {
          log("question: puzzle piece %d not built from its definition", i);
          continue;
        }
        piece->setTag(kFirstFieldTag + kPuzzlePieces + i);
        piece->setDrag(true, false);
        // The movable pieces take z 100 to 105, above the bases at 0 to 5. They all start at the
        // same point, so the random slot alone decides which piece lies on top.
        addField(piece, 100 + slot);
        piece->setPosition(QuestionLayout::puzzlePieceStart(ref.unit) + Vec2(middle, 0));
      }
      // Set by hand, since this kind does not use build: six bases and six pieces take 12 indexes.
      slots = 2 * kPuzzlePieces;
      answerCount_ = fixedCount_ = kPuzzlePieces;
      const std::vector<Item> baseItems = itemsOf(bases);
      placeAll(bases, centredOn(middle, QuestionLayout::keepPuzzlePlacesApart(
                                            QuestionLayout::puzzlePlaces(baseItems, ref.unit), baseItems)));
      break;
    }
    case QuestionKind::Listening:
      // Nothing to answer: right once its sounds have been heard, as a review is once read.
      success_ = true;
      break;
    case QuestionKind::MarkCorrectWords:
    case QuestionKind::FillEmptyPlaces: {
      std::vector<PreschoolField*> fields = build(data_.fixed, 0, 0, false);
      int hole = 0;
      // Only holes are numbered: word, hole, word, hole becomes -1, 0, -1, 1. The value -1 marks a
      // field that is no hole.
      for (PreschoolField* f : fields) f->setSlotNumber(isHoleKind(f->getType()) ? hole++ : -1);
      fixedCount_ = int(data_.fixed.size());
      // Raises the node from z 3 above the title at 4, the banner at 5 and the picture box at 6.
      reorderChild(node, 10);
      // Unlike placeAll, this leaves a field alone when the flow reports it as not placed.
      const QuestionLayout::Flow flow = QuestionLayout::flowLines(itemsOf(fields), top_, width, nodeSize.width, ref.unit);
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (flow.placed[i]) fields[i]->setPosition(flow.positions[i]);
      textArea_ = flow.textArea;
      break;
    }
    case QuestionKind::PutOnPlace:
    case QuestionKind::PutOnPlaceAnswerText:
      // This kind builds nothing here itself: the first run of renderPositions makes both the
      // places and the answers.
      renderPositions();
      break;
    case QuestionKind::PutInOrder:
    case QuestionKind::PutInOrderAnswerText: {
      std::vector<PreschoolField*> fields = build(data_.fixed, 0, 0, false);
      for (PreschoolField* f : fields) {
        f->setDrag(true, false);
        f->setSlotNumber(f->getTag() - kFirstFieldTag);
      }
      answerCount_ = slots;
      placeAll(fields, QuestionLayout::orderRows(itemsOf(fields), top_ + titleOffset_, width));
      break;
    }
    case QuestionKind::TypeOnKeyboard: {
      // One empty letter field for each letter of the answer. The length comes from the data, so
      // it is clamped first; a negative number would turn into a huge size.
      const std::vector<std::string> letters(std::size_t(std::clamp(data_.answerLength, 0, kMaxQuestionCount)),
                                             "[\"letter\",\"\"]");
      std::vector<PreschoolField*> fields = build(letters, 0, 0, false);
      for (PreschoolField* f : fields) f->setSlotNumber(f->getTag() - kFirstFieldTag);
      // Tells onEnter which field to select and to lift above the keyboard. With no letters it is
      // not set, and onEnter skips both steps.
      if (!fields.empty()) firstHoleTag_ = kFirstFieldTag;
      // The typed word counts as a single answer, however many letter fields it has.
      answerCount_ = 1;
      reorderChild(node, 10);
      const QuestionLayout::LetterRow row =
          QuestionLayout::letterRow(itemsOf(fields), top_, nodeSize.width, getContentSize().width, width);
      node->setScale(row.nodeScale);
      placeAll(fields, row.positions);
      break;
    }
    case QuestionKind::MarkCorrectAnswers:
    case QuestionKind::WeightQuestions: {
      const bool pictures = !data_.fixed.empty() && isPictureKind(definitionKind(data_.fixed.front()));
      std::vector<PreschoolField*> fields = build(data_.fixed, 0, 0, false);
      answerCount_ = slots;
      if (pictures) {
        const std::vector<Vec2> places =
            centredOn(middle, QuestionLayout::pictureAnswers(answerCount_, ref, width, hasPicture_));
        for (PreschoolField* f : fields) {
          f->setScale(QuestionLayout::pictureAnswerScale(f->getContentSize().width, ref));
          // The place follows from the field's tag, so a refused picture leaves a gap and the
          // others keep the places that belong to their indexes.
          const std::size_t j = std::size_t(f->getTag() - kFirstFieldTag);
          if (j < places.size()) f->setPosition(places[j]);
        }
        // A picture answer draws its picture centred on its own origin, half a picture left of
        // and below its middle: the node moves by that much, so that the pictures stand on
        // their places while the fields keep them as their positions.
        if (!fields.empty()) {
          // Measured on the first field, after its scale and position are set, and applied to the
          // whole node. A field at (300, 200) whose picture has its middle at (250, 160) gives
          // (50, 40). This is multiplied by the node's scale, because the node's own position is
          // in the question's space.
          const Rect shown = drawnBox(fields.front());
          const Vec2 offset = fields.front()->getPosition() - Vec2(shown.midX(), shown.midY());
          node->setPosition(node->getPosition() + offset * node->getScaleX());
        }
      } else {
        for (PreschoolField* f : fields) {
          // The letter follows the index, not the order of the fields built: if the second answer
          // is refused, the remaining ones show "A" and "C".
          KivoLabelNode* letter = f->getLetterLabel();
          if (letter && letter->textLabel()) letter->textLabel()->setString(answerLetter(f->getTag() - kFirstFieldTag));
        }
        placeAll(fields, QuestionLayout::textAnswers(itemsOf(fields), top_, Application::scaleRatio));
      }
      if (kind == QuestionKind::WeightQuestions) success_ = true;
      break;
    }
    case QuestionKind::None:
      break;
  }

  // One entry a field index; the order kinds start in definition order.
  slots = std::max(slots, fixedCount_ + answerCount_);
  // Kinds whose answers are made in renderPositions do not raise slots themselves, so the sum of
  // the two counts is considered too: 3 fixed fields and 4 answers give 7 entries. The size is
  // held at the number of field tags.
  orderList_.assign(std::size_t(std::clamp(slots, 0, kMaxFields)), 0);
  if (kind == QuestionKind::PutInOrder || kind == QuestionKind::PutInOrderAnswerText)
    for (std::size_t j = 0; j < orderList_.size(); ++j) orderList_[j] = int(j);
}

// --- laying the draggable answers out -----------------------------------------------------------

void Question::renderPositions() {
  if (!questionNode_) return;
  KivoNode* node = questionNode_.get();
  const float nodeWidth = node->getContentSize().width;
  // The first run creates the fields and puts them in place at once. Later runs find the existing
  // fields by tag and slide them to their new places.
  const bool first = firstRender_;
  firstRender_ = false;
  const QuestionKind kind = data_.kind;
  const bool domino = kind == QuestionKind::Domino;
  const bool boxes = kind == QuestionKind::PutInBox || kind == QuestionKind::PutAroundBox;
  const bool onPlace = kind == QuestionKind::PutOnPlace || kind == QuestionKind::PutOnPlaceAnswerText;
  if (!domino && !boxes && !onPlace) return;

  // The format fields of "PutOnPlace" come first; every kind's answers follow the fixed fields.
  std::vector<PreschoolField*> format, answers;
  if (first) {
    auto make = [&](const std::vector<std::string>& definitions, int from, bool fixed) {
      std::vector<PreschoolField*> built;
      const int n = fitting(from, definitions.size());
      for (int j = 0; j < n; ++j) {
        PreschoolField* f = makeField(node, from + j, definitions[std::size_t(j)]);
        if (!f) continue;
        if (fixed) {
          // What lies on a place must be picked up again: places take no touches.
          f->setClickable(false);
          addField(f, 0);
        } else {
          // The slot number counts the answers from 0, without the fixed fields. The same number
          // is the z, so later answers lie above earlier ones.
          f->setSlotNumber(j);
          if (!domino) f->setDrag(true, false);
          if (kind == QuestionKind::PutAroundBox) f->setFreeMode(true);
          addField(f, j);
        }
        built.push_back(f);
      }
      return built;
    };
    if (onPlace) {
      format = make(data_.fixed, 0, true);
      // Must be set before the answers are made, as their indexes start at it: with 3 places the
      // first answer gets tag 203. For dominoes and boxes buildFields has already set it.
      fixedCount_ = int(data_.fixed.size());
    }
    answers = make(data_.items, fixedCount_, false);
    answerCount_ = int(data_.items.size());
  } else {
    for (int tag = kFirstFieldTag; tag <= kLastFieldTag; ++tag) {
      auto* f = dynamic_cast<PreschoolField*>(node->getChildByTag(tag));
      if (!f) continue;
      const int index = tag - kFirstFieldTag;
      // With 2 fixed fields and 3 answers, indexes 0 and 1 are fixed, 2 to 4 are answers and the
      // rest is skipped. Fixed fields are collected only for the kinds whose places move along;
      // dominoes and boxes keep theirs. Walking by tag restores the definition order that the
      // layout rules expect.
      if (index < fixedCount_) {
        if (onPlace) format.push_back(f);
      } else if (index < fixedCount_ + answerCount_) {
        answers.push_back(f);
      }
    }
  }

  std::vector<Vec2> places;
  if (domino) {
    const Node* shade = node->getChildByTag(kDominoLayerTag);
    places = QuestionLayout::dominoAnswers(itemsOf(answers), shade ? shade->getContentSize().height : 0, nodeWidth);
  } else if (boxes) {
    places = QuestionLayout::itemRows(itemsOf(answers), top_, looseStartX_, nodeWidth);
  } else {
    const QuestionLayout::PlaceFlow flow = QuestionLayout::placeFlow(itemsOf(format), itemsOf(answers), top_, nodeWidth);
    looseRowY_ = flow.looseRowY;
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (QuestionLayout::isLineBreak(itemOf(format[i]))) continue;
      if (first) {
        format[i]->setPosition(flow.format[i]);
      } else {
        // The places must be told to move before the answers are handled below: an answer lying on
        // one follows it through getNewPosition().
        format[i]->setPositionWithAnimation(flow.format[i]);
      }
    }
    places = flow.answers;
  }

  for (std::size_t j = 0; j < answers.size() && j < places.size(); ++j) {
    PreschoolField* f = answers[j];
    if (first) {
      f->setPosition(places[j]);
    } else if (PreschoolField* target = f->getBox()) {
      // An answer on a placeholder goes where its placeholder went; one in a box stays.
      if (onPlace) f->setPositionWithAnimation(target->getNewPosition());
    } else if (!f->getCovalue()) {
      // Reached only by an answer that lies in no box and has no covalue. One with a covalue is
      // left where it is.
      f->setPositionWithAnimation(places[j]);
    }
  }
}

// --- moving the question ------------------------------------------------------------------------

void Question::normalizeQuestionNode() {
  // A lift that is still running would work against this move, so it is stopped first. The goal is
  // the fixed home position, which makes the move right from whatever height the question has
  // reached.
  stopActionByTag(kQuestionMoveTag);
  Action* move = easeExponentialOut(MoveTo::create(kQuestionMoveSeconds, homePosition_));
  if (!move) return;
  move->setTag(kQuestionMoveTag);
  runAction(move);
}

void Question::placeQuestionNodeCallerAboveKeyboard(Node* field) {
  if (!field || !keyboard_ || !field->getParent()) return;
  // The keyboard's height is measured on the screen, so the field's position is converted from its
  // parent's space, which includes the node's scale and any earlier lift.
  const Vec2 onScreen = field->getParent()->convertToWorldSpace(field->getPosition());
  const float lift =
      QuestionLayout::keyboardLift(onScreen.y, field->worldBoundingBox().size.height, keyboard_->actualHeight());
  if (lift <= 0) return;
  // The lift is relative and was worked out for the place where the question is now. An earlier
  // move that kept running would be added to it and carry the question too far.
  stopAllActions();
  Action* move = MoveBy::create(kQuestionMoveSeconds, Vec2(0, lift));
  if (!move) return;
  move->setTag(kQuestionMoveTag);
  runAction(move);
}

void Question::moveMe(int tag, Touch* touch, const Vec2& offset) {
  if (!touch || !questionNode_) return;
  auto* field = dynamic_cast<PreschoolField*>(questionNode_->getChildByTag(tag));
  if (!field) return;
  // Converting into the question node's space accounts for the scale and shift that the fit gave
  // the node, so the field stays under the finger.
  Vec2 at = questionNode_->convertTouchToNodeSpace(touch);
  if (offset.x != 0 && offset.y != 0) at = at + offset;
  field->setPosition(at);
}

// --- buttons ------------------------------------------------------------------------------------

void Question::touchFinished(const std::string& name, Touch*, Event*) {
  FoliaExplanation* panel = explanationPanel_.get();
  KivoMenuButton* clue = clueButton_.get();
  KivoMenuButton* explanation = explanationButton_.get();
  // Read before any branch runs, because opening or closing the panel changes which text it counts
  // as showing.
  const bool showsClue = panel && panel->getOpenName() == "clue";
  const bool showsExplanation = panel && panel->getOpenName() == "explanation";

  if (name == "banner") {
    Application::operationGoToSignUp();
  } else if (name == "banner2") {
    Application::operationGoToInfo();
  } else if (name == "clue" || name == "clueinfo") {
    if (!clue || !clue->isVisible()) return;
    if (panel) {
      panel->setText(data_.clue, 1);
      panel->open("clue");
    }
    clue->toggle(false);
  } else if (name == "clueicon") {
    if (!clue || !clue->isVisible()) return;
    // The panel shows one text at a time. When the clue replaces the explanation, the
    // explanation's button is switched back, and the clue's own button is switched off below.
    if (showsExplanation && explanation) explanation->toggle(true);
    if (panel) {
      panel->setText(data_.clue, 2);
      panel->open("clue");
    }
    clue->toggle(false);
  } else if (name == "explanationicon") {
    if (!explanation || !explanation->isVisible()) return;
    if (showsClue && clue) clue->toggle(true);
    if (panel) {
      panel->setText(data_.explanation, 2);
      panel->open("explanation");
    }
    explanation->toggle(false);
  } else if (name == "close") {
    if (showsClue && clue) clue->toggle(true);
    // The explanation's button returns only when the question has an explanation to show again.
    if (showsExplanation && !data_.explanation.empty() && explanation) explanation->toggle(true);
    if (panel) panel->close();
  } else if (name == "close-button") {
    if (showsClue && clue) clue->toggle(true);
    if (showsExplanation && explanation) explanation->setVisible(true);
    if (panel) panel->close();
  }
}

// --- the small operations -----------------------------------------------------------------------

void Question::resumeKivoNode() {
  // Past a refused definition too: later fields keep their tags.
  for (int index = 0; index < kMaxFields; ++index)
    if (PreschoolField* f = fieldAt(index)) f->resumeKivoNode();
}

void Question::clearQuestions() {
  for (int tag = kFirstFieldTag; tag <= kLastSwitchedTag; ++tag)
    if (PreschoolField* f = fieldAt(tag - kFirstFieldTag)) f->setCheck(false);
}

void Question::disableQuestions() {
  answered_ = true;
  for (int tag = kFirstFieldTag; tag <= kLastSwitchedTag; ++tag)
    if (PreschoolField* f = fieldAt(tag - kFirstFieldTag)) f->setDisabled(true);
}

// Uses the same entry as the delayed start set up in init, so a tap replays the instruction.
void Question::soundTapped() { startPlaying(); }
// Changes only the handle. The keyboard gets this question as its delegate in onEnter, so a
// replacement takes effect there.
void Question::setKeyboard(PreschoolKeyboard* keyboard) { keyboard_ = keyboard; }
void Question::setMascot(PreschoolMascotDelegate* mascot) { mascot_ = mascot; }
void Question::hide() { setVisible(false); }
void Question::show() { setVisible(true); }

// --- lifecycle ----------------------------------------------------------------------------------

void Question::onEnter() {
  KivoNode::onEnter();
  // What the exit let go of is taken again: the question may come back from a page pushed over it.
  if (explanationPanel_) explanationPanel_->setDelegate(this);
  if (clueButton_) {
    clueButton_->setDelegate(this);
    // The clue button depends on the data, whereas the explanation button starts hidden on every
    // entry.
    clueButton_->setVisible(!data_.clue.empty());
  }
  if (explanationButton_) {
    explanationButton_->setDelegate(this);
    explanationButton_->setVisible(false);
  }
  if (explanationPanel_) explanationPanel_->close();
  // The value is kept and handed back to stopCourseTimer in onExit, so the two calls belong
  // together.
  startTime_ = Application::startCourseTimer(chapterNumber());

  const bool typing = data_.kind == QuestionKind::TypeOnKeyboard || data_.kind == QuestionKind::FillEmptyPlaces;
  if (typing) {
    if (keyboard_) {
      // Set before the keyboard is shown, so that what it reports while appearing already reaches
      // this question.
      keyboard_->setDelegate(this);
      keyboard_->showKeyboard(0);
    }
    if (firstHoleTag_ >= 0) {
      if (PreschoolField* f = fieldAt(firstHoleTag_ - kFirstFieldTag)) {
        // Lifts the whole question, if needed, so that the first letter field stays visible, and
        // then selects that field.
        placeQuestionNodeCallerAboveKeyboard(f);
        f->setCheck(true);
      }
    }
  } else {
    // Where nothing is typed, a keyboard left open is hidden and the question returns to its home
    // position.
    if (keyboard_) keyboard_->hideKeyboard();
    normalizeQuestionNode();
  }
}

void Question::onExit() {
  // Stops a lift or return that is still running. onEnter starts the move it needs again.
  stopAllActions();
  if (explanationPanel_) explanationPanel_->close();
  Application::stopCourseTimer(chapterNumber(), startTime_);
  if (sound_) sound_->stop();
  // Comes after the panel is closed, so that this question is still its delegate at that moment.
  // Letting go here leaves the shared controls free for another question, and onEnter takes them
  // back on return.
  releaseOverlay();
  KivoNode::onExit();
}

// The question has no picture of its own; what is seen comes from its child nodes.
void Question::draw(Renderer&, const AffineTransform&) {}

void Question::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("type").value(type_);
  out.key("success").value(success_);
  out.key("answered").value(answered_);
  out.key("touched").value(touched_);
  out.key("answerText").value(answerText_);
  // One number for each field index, refused definitions included, so a position in the array
  // corresponds to tag 200 plus that position.
  out.key("orderList").beginArray();
  for (int i : orderList_) out.value(i);
  out.endArray();
  out.key("chosenWeight").value(chosenWeight_);
  out.key("nextAllowed").value(nextAllowed_);
  out.key("placed").value(placedCount_);
  out.key("outside").value(outsideCount_);
}

