/*
 * Builds a card that shows one scrollable text or one picture, and opens and closes it by fading
 * its parts. A title passed to setText is either plain text or a small JSON array naming a
 * picture; whichever it is replaces the former content and resizes the scrolled node. Whether the
 * panel counts as open is read from the close button's visibility, which open() and close() switch
 * at once while the animations still run. While open, the panel claims touches on the card itself
 * and hands each one to the close button or the scroll view until it ends.
 */
#include "source/exercise/FoliaExplanation.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoButtonDelegate.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

// Fades and slides carry different tags so that one can be stopped and restarted without ending
// the other.
constexpr int kFadeTag = 0x4645;
constexpr int kSlideTag = 0x4653;
constexpr const char* kSponsorKey = "explanation_test";

// Lets a unique_ptr own the parsed tree, so each early return in readImageTitle frees it.
struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A running fade on the node is stopped first; otherwise the old and new fades would both set the
// opacity, for instance when the panel is closed while still fading in. A null node is ignored, so
// callers can pass a picture or text that does not exist.
void fade(Node* node, uint8_t opacity, float seconds) {
  if (!node) return;
  node->stopActionByTag(kFadeTag);
  Action* action = FadeTo::create(seconds, opacity);
  action->setTag(kFadeTag);
  node->runAction(action);
}

Label* textOf(const KivoLabelNode* label) { return label ? label->textLabel() : nullptr; }

// The overlay's keyboard is drawn over every scene, the panel's too: what lands on it is its.
bool onShownKeyboard(const Vec2& location) {
  // Without a menu or a keyboard that is visible and shown in its tree, no point counts as
  // covered. The keyboard's frame gives the area when there is one, its panel otherwise.
  const CollegeMenu* menu = Application::getMenu();
  const PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr;
  if (!keyboard || !keyboard->isKeyboardVisible() || !KivoButton::isShownInTree(keyboard)) return false;
  const Node* area = keyboard->getFrame() ? static_cast<const Node*>(keyboard->getFrame()) : keyboard->getPanel();
  return area && area->worldBoundingBox().containsPoint(location);
}

}  // namespace

FoliaExplanation* FoliaExplanation::create(Node* parent, const std::string& sceneName,
                                           const std::string& elementName) {
  return createAutoreleased<FoliaExplanation>(parent, sceneName, elementName);
}

bool FoliaExplanation::init(Node* parent, const std::string& sceneName, const std::string& elementName) {
  if (!KivoNode::init(parent, sceneName, elementName, true, false)) return false;
  home_ = getLaidOutPosition();
  openName_.clear();

  const char* backgroundScene = Application::kivoEngineIsTablet ? "explanation:bg" : "explanation:bgphone";
  background_ = KivoSpriteNode::create(this, backgroundScene, "explanation.png", false);
  if (!background_) return false;
  addChild(background_.get(), 0, kBackgroundTag);
  // The content width and view height constants are multiplied by the card's own layout scale, so
  // the view keeps its proportion to the picture behind it.
  const float s = background_->getLayoutScaleX();

  contentWidth_ = kContentWidth * s;
  content_ = Node::create();
  if (!content_) return false;
  content_->setContentSize(Size(contentWidth_, 0));
  // Our own copy of the composed name: the label keeps its scene name as a string of its own.
  const std::string labelScene = sceneName_ + "label";
  label_ = KivoLabelNode::create(content_.get(), labelScene, "label", "", TextHAlignment::Left);
  if (!label_) return false;
  content_->addChild(label_.get());
  const float laidOut = label_->getContentSize().width;
  // The text is never wider than the content; a label laid out with no width takes the full
  // content width.
  labelWidth_ = laidOut > 0 ? std::min(laidOut, contentWidth_) : contentWidth_;

  const std::string sponsorText = localizedString(kSponsorKey, "explanation");
  sponsor_ = KivoLabelNode::create(content_.get(), "explanationsponsor", "label", sponsorText);
  if (!sponsor_) return false;
  // When the lookup hands back the key itself there is no text to show, and the label stays
  // hidden.
  sponsor_->setVisible(sponsorText != kSponsorKey);
  content_->addChild(sponsor_.get());
  content_->setContentSize(Size(contentWidth_, label_->getContentSize().height));

  scroll_ = ScrollView::create(Size(contentWidth_, kViewHeight * s), content_.get());
  if (!scroll_) return false;
  scroll_->setDirection(ScrollView::Direction::Vertical);
  background_->addChild(scroll_.get(), kScrollZ, kScrollTag);
  // The view starts one card height below the card's origin, the same place close() slides it to.
  // The x comes from openPosition() because closedPosition() reads the view's current x, which is
  // not set before this line.
  scroll_->setPosition(Vec2(openPosition().x, -background_->getContentSize().height));

  close_ = KivoButton::create(background_.get(), "question:menubutton", "close-button");
  if (!close_) return false;
  background_->addChild(close_.get(), kCloseZ, kCloseTag);
  close_->setVisible(false);

  // The parts start transparent rather than invisible, so that fadeAll can bring them in by
  // opacity alone.
  if (Sprite* picture = background_->sprite()) picture->setOpacity(0);
  if (Label* text = textOf(label_.get())) text->setOpacity(0);
  if (Label* text = textOf(sponsor_.get())) text->setOpacity(0);
  return true;
}

// --- texts --------------------------------------------------------------------------------------

bool FoliaExplanation::readImageTitle(std::string_view text, std::string& file) {
  const char* end = nullptr;
  // Parsing may stop before the end of the text, and `end` then tells where. That lets the loop
  // below turn down an array followed by other words, which is shown as ordinary text instead.
  std::unique_ptr<cJSON, JsonDeleter> root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
  if (!root || !cJSON_IsArray(root.get())) return false;
  // The whole text must be the one array.
  for (const char* p = end; p && p < text.data() + text.size(); ++p)
    if (!isJsonSpace(*p)) return false;
  // Two entries are needed, the picture marker and the file name; further entries are ignored.
  if (cJSON_GetArraySize(root.get()) < 2) return false;
  const cJSON* first = cJSON_GetArrayItem(root.get(), 0);
  const cJSON* second = cJSON_GetArrayItem(root.get(), 1);
  if (!cJSON_IsString(first) || !first->valuestring || std::string_view(first->valuestring) != kImageTitle)
    return false;
  if (!cJSON_IsString(second) || !second->valuestring) return false;
  file = second->valuestring;
  return true;
}

void FoliaExplanation::setText(const std::string& text, int) {
  std::string file;
  if (readImageTitle(text, file)) {
    showPicture(file);
  } else {
    showText(text);
  }
}

// Clearing the pointer matters as much as leaving the tree: hasContent() and fadeAll() both go by
// it.
void FoliaExplanation::removePicture() {
  if (!picture_) return;
  picture_->removeFromParent();
  picture_ = nullptr;
}

void FoliaExplanation::showPicture(const std::string& file) {
  label_->setVisible(false);
  removePicture();
  // The height is zeroed before loading, so a refused, empty or unloadable name leaves an empty
  // panel instead of the former content's scroll range. With the label hidden too, hasContent() is
  // then false and open() shows nothing.
  content_->setContentSize(Size(contentWidth_, 0));
  if (!FoliaImageBox::isContentName(file)) {
    log("explanation: refused the picture name %s", file.c_str());
  } else if (!file.empty()) {
    picture_ = Sprite::create(file);
  }
  if (!picture_) {
    scrollToTop();
    return;
  }
  // Phones show the picture at half the tablet factor. With a design scale of 1, a 400 by 200
  // picture becomes 200 by 100 on a phone, and its centre is placed at (100, 50).
  const float scale = KivoDesigner::getScale().x / (Application::kivoEngineIsTablet ? 1.0f : 2.0f);
  picture_->setAnchorPoint(Vec2(0.5f, 0.5f));
  picture_->setScale(scale);
  // A picture set while the panel is open appears at once; otherwise it waits transparent for the
  // fade of open().
  picture_->setOpacity(isOpen() ? 255 : 0);
  const Size own = picture_->getContentSize();
  const Size shown(own.width * scale, own.height * scale);
  content_->setContentSize(shown);
  picture_->setPosition(shown.width * 0.5f, shown.height * 0.5f);
  content_->addChild(picture_.get());
  scrollToTop();
}

void FoliaExplanation::showText(const std::string& text) {
  removePicture();
  label_->setVisible(true);
  Label* t = label_->textLabel();
  // The width is fixed and the height left at 0, so the wrapped text decides its own height. It
  // has to be read after setString, since the label and content sizes below are taken from it.
  t->setDimensions(Size(labelWidth_, 0));
  t->setString(text);
  const Size size(labelWidth_, t->getContentSize().height);
  label_->setContentSize(size);
  t->setPosition(size.width * 0.5f, size.height * 0.5f);
  label_->setPosition(size.width * 0.5f, size.height * 0.5f);
  content_->setContentSize(Size(contentWidth_, size.height));
  scrollToTop();
}

// Call it after the content size is set, as the offset is computed from it. Offsets place the
// content's bottom edge: in a view 300 high, content of 500 gets -200, which puts its top at the
// view's top, while content of 100 gets 100 and stands centred.
void FoliaExplanation::scrollToTop() {
  const Size view = scroll_->getViewSize(), content = content_->getContentSize();
  const float y = view.height > content.height ? (view.height - content.height) * 0.5f
                                               : view.height - content.height;
  scroll_->setContentOffset(Vec2((view.width - content.width) * 0.5f, y), false);
}

// The label has to be visible as well as filled, because a picture title only hides it and leaves
// the earlier text inside.
bool FoliaExplanation::hasContent() const {
  if (picture_) return true;
  return label_->isVisible() && !label_->getString().empty();
}

// --- opening and closing ------------------------------------------------------------------------

Vec2 FoliaExplanation::openPosition() const {
  const Size bg = background_->getContentSize(), view = scroll_->getViewSize();
  return Vec2((bg.width - view.width) * 0.5f, (bg.height - view.height) * 0.5f);
}

Vec2 FoliaExplanation::closedPosition() const {
  return Vec2(scroll_->getPosition().x, -background_->getContentSize().height);
}

void FoliaExplanation::fadeAll(uint8_t opacity, float seconds) {
  fade(background_->sprite(), opacity, seconds);
  fade(textOf(label_.get()), opacity, seconds);
  fade(textOf(sponsor_.get()), opacity, seconds);
  fade(picture_.get(), opacity, seconds);
}

// The name is recorded even when there is nothing to show, but the panel then stays closed. A
// closing slide still under way is stopped before the view is put in place, or it would carry the
// view down again.
void FoliaExplanation::open(const std::string& name) {
  openName_ = name;
  if (!hasContent()) return;
  scroll_->stopActionByTag(kSlideTag);
  scroll_->setPosition(openPosition());
  Application::playClick();
  fadeAll(255, kFadeSeconds);
  close_->setVisible(true);
}

// Hiding the button makes isOpen() false immediately, so new touches pass the panel by while it is
// still fading and sliding out.
void FoliaExplanation::close() {
  openName_.clear();
  scroll_->stopActionByTag(kSlideTag);
  Action* slide = easeExponentialOut(MoveTo::create(kCloseSeconds, closedPosition()));
  slide->setTag(kSlideTag);
  scroll_->runAction(slide);
  fadeAll(0, kFadeSeconds);
  close_->setVisible(false);
}

// The delegate hears the close button directly. Nothing in this class calls close() on a press, so
// that is up to the delegate.
void FoliaExplanation::setDelegate(KivoButtonDelegate* delegate) { close_->setDelegate(delegate); }

void FoliaExplanation::removeDelegate() { close_->setDelegate(nullptr); }

bool FoliaExplanation::isOpen() const { return close_->isVisible(); }

// --- touches ------------------------------------------------------------------------------------

void FoliaExplanation::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  // Removing first keeps the panel registered just once if it enters again.
  touches.removeDelegate(this);
  touches.addTargetedDelegate(this, kTouchPriority, true);
}

void FoliaExplanation::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  handed_.clear();
  KivoNode::onExit();
}

// The keyboard is asked before the card, so it wins where the two overlap.
bool FoliaExplanation::takesTouchAt(const Vec2& location) const {
  if (!isOpen() || !isRunning() || !KivoButton::isShownInTree(this)) return false;
  if (onShownKeyboard(location)) return false;
  if (background_->worldBoundingBox().containsPoint(location)) return true;
  // The close button may stand out past the card's edge.
  const Sprite* picture = close_->getNormalPicture();
  return picture && picture->getContentSize().width > 0 && picture->getContentSize().height > 0 &&
         picture->worldBoundingBox().containsPoint(location);
}

// The pointer leads into handed_ and is good only until a record is added or erased.
FoliaExplanation::Handed* FoliaExplanation::handedFor(const Touch* touch) {
  if (!touch) return nullptr;
  for (Handed& h : handed_)
    if (h.touchId == touch->getId()) return &h;
  return nullptr;
}

void FoliaExplanation::forget(const Touch* touch) {
  if (!touch) return;
  std::erase_if(handed_, [&](const Handed& h) { return h.touchId == touch->getId(); });
}

bool FoliaExplanation::ccTouchBegan(Touch* touch, Event* event) {
  if (!touch || !takesTouchAt(touch->getLocation())) return false;
  // Drops a leftover record with the same touch id, so that handedFor() cannot find an outdated
  // one.
  forget(touch);
  Handed handed;
  handed.touchId = touch->getId();
  // The close button first: it lies over the view.
  if (close_->ccTouchBegan(touch, event)) {
    handed.part = close_.get();
    handed.keep = close_.get();
  } else if (scroll_->ccTouchBegan(touch, event)) {
    handed.part = scroll_.get();
    handed.keep = scroll_.get();
  }
  // The record is added even when neither part took the touch. Its part is then null and later
  // events go nowhere, but the touch is still claimed and does not act on what lies under the
  // card.
  handed_.push_back(std::move(handed));
  return true;
}

void FoliaExplanation::ccTouchMoved(Touch* touch, Event* event) {
  if (Handed* h = handedFor(touch); h && h->part) h->part->ccTouchMoved(touch, event);
}

void FoliaExplanation::ccTouchEnded(Touch* touch, Event* event) {
  Handed* h = handedFor(touch);
  if (!h) return;
  // The part may close the panel or end the scene: kept until the call returns.
  const Handed handed = *h;
  forget(touch);
  if (handed.part) handed.part->ccTouchEnded(touch, event);
}

void FoliaExplanation::ccTouchCancelled(Touch* touch, Event* event) {
  Handed* h = handedFor(touch);
  if (!h) return;
  // Copied because forget() erases the record `h` points to, and the copy keeps the part alive
  // during the call.
  const Handed handed = *h;
  forget(touch);
  if (handed.part) handed.part->ccTouchCancelled(touch, event);
}

void FoliaExplanation::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("open").value(isOpen());
  out.key("name").value(openName_);
}
