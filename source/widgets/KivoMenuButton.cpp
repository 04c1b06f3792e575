/*
 * Turns a scene and element name into a finished button and carries its touches to a receiver.
 * look() gives the pictures, texts and styles, and init() builds the children from it in one of
 * two layouts: a lone icon over an empty touch area, or two pictures with an optional caption and
 * icon. A touch runs from ccTouchBegan() through endTouch() to press(), with touching_ marking the
 * time between. In the icon layout pressed_ and caption_ stay null, and picture-only buttons have
 * no icon, so the later methods check each part before using it. The endless animations run on the
 * normal picture under their own tags.
 */
#include "source/widgets/KivoMenuButton.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {

constexpr float kMarkerFadeSeconds = 0.5f;
// blink() and forward() run on the same picture; separate tags let each stop its own action and
// leave the other running.
constexpr int kBlinkTag = 0x6B62;    // the normal picture's blink
constexpr int kForwardTag = 0x6B66;  // the normal picture's forward swing and its return
constexpr int kMarkerFadeTag = 0x6B6D;

// The touch area of a share button: sized like its icon, drawing nothing (a sprite without a
// texture would fill its box with its colour).
class EmptyPicture : public Sprite {
 public:
  void draw(Renderer&, const AffineTransform&) override {}
};

// An ease by a power of the progress: t^rate easing in, t^(1/rate) easing out.
class RateEase : public ActionInterval {
 public:
  // Wraps another timed action and changes only the progress it is given, so the wrapped action
  // still decides what is animated.
  static RateEase* create(ActionInterval* action, float rate, bool in) {
    return createAutoreleased<RateEase>(action, rate, in);
  }
  bool init(ActionInterval* action, float rate, bool in) {
    // Written as !(rate > 0) so that NaN is refused along with zero and negatives; easing out
    // divides by the rate.
    if (!action || !(rate > 0)) return false;
    inner_ = action;
    rate_ = rate;
    in_ = in;
    // Taking over the inner duration keeps the timing of a surrounding sequence unchanged.
    return initWithDuration(action->getDuration());
  }
  Action* clone() const override {
    // The inner action is cloned too, because it holds the state of its own run and two eases must
    // not share it.
    return create(static_cast<ActionInterval*>(inner_->clone()), rate_, in_);
  }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    // The inner action is never run on its own, so it has to be given its target here before
    // update() can drive it.
    inner_->startWithTarget(target);
  }
  void stop() override {
    inner_->stop();
    ActionInterval::stop();
  }
  // With rate 0.5, a quarter of the time gives 0.25^0.5 = 0.5 easing in, but 0.25^2 = 0.0625
  // easing out. Progress 0 and 1 map to themselves, so start and end values are kept.
  void update(float t) override { inner_->update(std::pow(t, in_ ? rate_ : 1.0f / rate_)); }

 private:
  RefPtr<ActionInterval> inner_;
  float rate_ = 1;
  bool in_ = true;
};

// One icon per exact button name. A code of 0 selects the plain text, which may itself be empty:
// "next" shows "OK", while "clueicon" starts with no text.
struct IconRow {
  const char* name;
  char32_t code;      // 0: the text below
  const char* plain;  // the icon text when there is no code point
  bool iconOnly;
};

// Icons of every button outside "share:button", "nextBIG" and "qnext"; a name not listed has
// no icon text and keeps its caption.
constexpr IconRow kIcons[] = {
    {"sound", 0xF028, "", false},        {"catalog", 0xF009, "", false},
    {"info", 0xF05A, "", false},         {"home", 0xF015, "", false},
    {"results", 0xF116, "", false},      {"reset", 0xF0D0, "", false},
    {"glossary", 0xF031, "", false},     {"islands", 0xF0AC, "", false},
    {"clueinfo", 0xF0EB, "", false},     {"clue", 0xF0EB, "", true},
    {"explanation", 0xF046, "", true},   {"backhome", 0xF053, "", true},
    {"explanationicon", 0, "", true},    {"clueicon", 0, "", true},
    {"next", 0, "OK", true},             {"back", 0xF053, "", true},
    {"close", 0xF00D, "", true},         {"explanationinfo", 0xF046, "", true},
    {"clueinfo2", 0xF0EB, "", true},     {"zoomin", 0, "+", true},
    {"zoomout", 0, "-", true},
};

// Chooses the "Next" variants of the icon styles in look(). Names are compared whole, so
// "backhome" does not count as "back".
bool isNextFamily(const std::string& name) {
  for (const char* n : {"next", "back", "close", "explanationinfo", "clueinfo2", "zoomin", "zoomout"})
    if (name == n) return true;
  return false;
}

bool isMarkerButton(const std::string& name) { return name == "explanationicon" || name == "clueicon"; }

}  // namespace

// --- the table ----------------------------------------------------------------------------------

std::string KivoMenuButton::utf8(char32_t c) {
  // The leading byte tells how many bytes follow, and each following byte carries six bits. 0xF028
  // takes the three-byte branch and becomes EF 80 A8.
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::string KivoMenuButton::shareIconText(const std::string& name) {
  static constexpr struct {
    const char* name;
    char32_t code;
  } kShareIcons[] = {{"facebook", 0xF09A}, {"twitter", 0xF099}, {"mail", 0xF0E0},
                     {"play", 0xF04B},     {"pause", 0xF04C},   {"share", 0xF045}};
  for (const auto& row : kShareIcons)
    if (name == row.name) return utf8(row.code);
  // An unknown name still gets a visible glyph, so the icon label that gives a share button its
  // size is not left without text.
  return "?";
}

KivoMenuButton::Look KivoMenuButton::look(const std::string& sceneName, const std::string& name) {
  Look l;
  // Tested before the scene, so these two names get pictures even in "share:button". Caption and
  // icon stay false, which makes init() stop after the pictures. "nextBIG" gives "next.png" and
  // "next-on.png".
  if (name == "nextBIG" || name == "qnext") {
    const std::string base = name == "nextBIG" ? "next" : "qnext";
    l.normalPicture = base + ".png";
    l.pressedPicture = base + "-on.png";
    return l;
  }
  // The picture names stay empty here, and init() recognises the icon-only layout by that. The
  // icon text comes from the share list and not from kIcons.
  if (sceneName == kShareScene) {
    l.icon = true;
    l.iconOnly = true;
    l.iconText = shareIconText(name);
    l.iconElement = "bigIcon";
    return l;
  }

  if (name == "next" || name == "back") {
    l.normalPicture = "menu-button-ok.png", l.pressedPicture = "menu-button-ok-on.png";
  } else if (name == "explanationinfo" || name == "clueinfo2" || name == "zoomin" || name == "zoomout") {
    // With the same file for both states, a press shows mainly in the colour of the labels.
    l.normalPicture = l.pressedPicture = "qmark2.png";
  } else if (name == "close") {
    l.normalPicture = "menu-button-close.png", l.pressedPicture = "menu-button-close-on.png";
  } else if (isMarkerButton(name)) {
    l.normalPicture = l.pressedPicture = name + ".png";
  } else {
    l.normalPicture = "menu-button.png", l.pressedPicture = "menu-button-on.png";
  }

  // Set for all names that get this far, listed or not. A name missing from kIcons gets an icon
  // label with empty text, which updateIcon() can fill later.
  l.caption = l.icon = true;
  for (const IconRow& row : kIcons) {
    if (name != row.name) continue;
    l.iconText = row.code ? utf8(row.code) : std::string(row.plain);
    l.iconOnly = row.iconOnly;
    break;
  }
  if (name == "reset") l.captionScale = 0.8f;
  const bool next = isNextFamily(name);
  if (next) {
    // For example "next" takes "iconOnlyNextSans" and "close" takes "iconOnlyNext", while "clue"
    // ends in the other branch with "iconOnly" and "sound" with "icon".
    l.iconElement = l.iconOnly ? (name == "next" ? "iconOnlyNextSans" : "iconOnlyNext") : "iconNext";
  } else {
    l.iconElement = l.iconOnly ? (name == "next" ? "iconOnlySans" : "iconOnly") : "icon";
  }
  return l;
}

// --- construction -------------------------------------------------------------------------------

KivoMenuButton* KivoMenuButton::create(Node* parent, const std::string& sceneName, const std::string& elementName) {
  return createAutoreleased<KivoMenuButton>(parent, sceneName, elementName);
}

bool KivoMenuButton::init(Node* parent, const std::string& sceneName, const std::string& elementName) {
  // Has to come first: look() below reads the scene and element names from the members, and the
  // layout calls depend on the base node.
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  delegate_ = nullptr;
  touching_ = false;
  const Look l = look(sceneName_, elementName_);

  // The scene name alone is not enough, since "nextBIG" and "qnext" have pictures in this scene
  // too and take the other layout.
  if (sceneName_ == kShareScene && l.normalPicture.empty()) {
    // The icon is laid out in the button's parent; the button then takes its place and size, so
    // its box (and its empty touch area) is where the icon shows.
    KivoLabelNode* icon = KivoLabelNode::create(parent, kLabelScene, l.iconElement, l.iconText,
                                                TextHAlignment::Center, TextVAlignment::Center);
    normal_ = createAutoreleased<EmptyPicture>();
    if (!icon || !normal_) return false;
    const Size size = icon->getContentSize();
    setContentSize(size);
    // Read while the icon still holds its place in the parent's coordinates; further down the icon
    // is moved to the button's own centre.
    setPosition(icon->getPosition());
    // positionElement() is not called in this layout, so the laid-out place is recorded by hand.
    laidOut_ = icon->getPosition();
    normal_->setContentSize(size);
    normal_->setPosition(centre());
    addChild(normal_.get(), kNormalZ);
    // The icon becomes a child of the button, so its position must now count from the button's
    // box. Keeping the old one would add the offset in the parent twice.
    icon->setPosition(centre());
    addChild(icon, kPressedZ, kIconTag);
    return true;
  }

  normal_ = SureSprite::create(l.normalPicture);
  pressed_ = SureSprite::create(l.pressedPicture);
  if (!normal_ || !pressed_) return false;
  // Must run before the labels are made: they are laid out inside this button and need its final
  // box.
  setPositionAndDimension(normal_.get(), pressed_.get());
  addChild(normal_.get(), kNormalZ);
  // The pressed picture lies above the normal one and would cover it if it were opaque while idle.
  pressed_->setOpacity(0);
  addChild(pressed_.get(), kPressedZ);
  if (!l.caption && !l.icon) return true;  // "nextBIG", "qnext": pictures only

  const std::string key = "button_" + elementName_;
  std::string text = localizedString(key, "button");
  // Getting the key itself back counts as having no translation, and the bare element name is
  // shown. For "reset" the key is "button_reset".
  if (text == key) text = elementName_;
  caption_ = KivoLabelNode::create(this, kLabelScene, "label", text, TextHAlignment::Center,
                                   TextVAlignment::Center);
  if (!caption_) return false;
  addChild(caption_.get(), kLabelZ);

  KivoLabelNode* icon = KivoLabelNode::create(this, kLabelScene, l.iconElement, l.iconText,
                                              TextHAlignment::Center, TextVAlignment::Center);
  if (!icon) return false;
  if (l.captionScale != 1.0f) {
    Label* t = caption_->textLabel();
    // Scales the size that the "label" style has already set, so a change of the style carries
    // through to "reset".
    t->setFontSize(t->getFontSize() * l.captionScale);
  }
  // Hiding the caption node itself keeps it hidden when toggle() shows the button's texts.
  if (l.iconOnly) caption_->setVisible(false);
  const bool chevron = elementName_ == "back" || elementName_ == "backhome";
  // Both chevron names show the glyph 0xF053, which gets an anchor of its own; the other icons
  // share one.
  icon->setLabelAnchorPoint(chevron ? Vec2(0.53f, 0.21f) : Vec2(0.5f, 0.25f));
  addChild(icon, kLabelZ, kIconTag);
  return true;
}

Vec2 KivoMenuButton::centre() const {
  // In the button's own coordinates, as the children need it, and not the button's place in its
  // parent.
  const Size box = getContentSize();
  return Vec2(box.width * 0.5f, box.height * 0.5f);
}

void KivoMenuButton::setPositionAndDimension(Sprite* normal, Sprite* pressed) {
  // An empty picture has no size to give; the scene file's size (if any) stays in charge.
  const Size natural = normal ? normal->getContentSize() : Size();
  // The size must be in the layout dimensions before positionElement() works with them. The box
  // and the scale used for the pictures are read only afterwards.
  if (dimensions_ && !natural.isZero()) dimensions_->setContentSize(natural);
  positionElement(false);
  for (Sprite* picture : {normal, pressed}) {
    if (!picture) continue;
    picture->setPosition(centre());
    // One factor for both axes keeps the proportions of the picture.
    picture->setScale(layoutScaleX_);
  }
}

KivoLabelNode* KivoMenuButton::getIcon() const { return dynamic_cast<KivoLabelNode*>(getChildByTag(kIconTag)); }

// --- visibility and registration ----------------------------------------------------------------

void KivoMenuButton::setVisible(bool visible) {
  // The pressed picture is not switched separately; as a child it disappears with the button. For
  // captions hidden by iconOnly only the text inside is switched, so showing the button does not
  // bring them back.
  KivoNode::setVisible(visible);
  if (KivoLabelNode* icon = getIcon()) icon->textLabel()->setVisible(visible);
  if (caption_) caption_->textLabel()->setVisible(visible);
  if (normal_) normal_->setVisible(visible);
}

void KivoMenuButton::toggle(bool visible) { setVisible(visible); }

void KivoMenuButton::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  // Removing first keeps a single registration when the button is entered again.
  touches.removeDelegate(this);
  touches.addTargetedDelegate(this, 0, true);
}

void KivoMenuButton::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  // Sets the idle look at once, where endTouch() would start a cross-fade on a button that is
  // leaving. Stopping all actions also ends a running blink() or forward(); without a touch in
  // progress they are left alone.
  if (touching_) {
    touching_ = false;
    for (Sprite* picture : {normal_.get(), pressed_.get()}) {
      if (picture) picture->stopAllActions();
    }
    if (normal_) normal_->setOpacity(255);
    if (pressed_) pressed_->setOpacity(0);
    if (caption_) caption_->changeTapState(false);
    if (KivoLabelNode* icon = getIcon()) icon->changeTapState(false);
  }
  KivoNode::onExit();
}

// --- touches and presses ------------------------------------------------------------------------

void KivoMenuButton::setDelegate(KivoButtonDelegate* delegate) { delegate_ = delegate; }

void KivoMenuButton::removeDelegate() { delegate_ = nullptr; }

bool KivoMenuButton::ccTouchBegan(Touch* touch, Event*) {
  // Refuses a second finger while one is held, a button whose delegate has been destroyed, and a
  // button that is not shown. Returning false leaves the touch to others.
  if (touching_ || delegateGone() || !KivoButton::isShownInTree(this)) return false;
  if (!KivoButton::touchHitsPicture(this, normal_.get(), touch)) return false;
  touching_ = true;
  KivoButton::crossFade(normal_.get(), pressed_.get());
  if (caption_) caption_->changeTapState(true);
  if (KivoLabelNode* icon = getIcon()) icon->changeTapState(true);
  return true;
}

void KivoMenuButton::ccTouchMoved(Touch*, Event*) {}

void KivoMenuButton::endTouch() {
  // Cleared before the visuals are restored, so the button can take a new touch while the pictures
  // are still fading back.
  touching_ = false;
  KivoButton::crossFade(pressed_.get(), normal_.get());
  if (caption_) caption_->changeTapState(false);
  if (KivoLabelNode* icon = getIcon()) icon->changeTapState(false);
}

void KivoMenuButton::ccTouchEnded(Touch* touch, Event* event) {
  // onExit() may already have dropped this touch, and then no press may follow.
  if (!touching_) return;
  // The button goes back to idle before the receiver is called, because the receiver may remove it
  // from the scene.
  endTouch();
  // Lifting the finger away from the button cancels the press.
  if (KivoButton::touchHitsPicture(this, normal_.get(), touch)) press(touch, event);
}

void KivoMenuButton::ccTouchCancelled(Touch*, Event*) {
  if (touching_) endTouch();
}

// Skips the checks on visibility, position and touch state, and receivers must cope with a null
// touch and event.
void KivoMenuButton::tap() { press(nullptr, nullptr); }

void KivoMenuButton::press(Touch* touch, Event* event) {
  // The receiver may drop the button (leave the scene); keep it and its names until done.
  RefPtr<KivoMenuButton> keep(this);
  const std::string scene = sceneName_, name = elementName_;
  // get() is null both when no delegate was set and when it has been destroyed; delegateGone()
  // tells the two apart. Only the first case goes on to the application, the second does nothing.
  if (KivoButtonDelegate* d = delegate_.get()) {
    d->touchFinished(name, touch, event);
  } else if (!delegateGone()) {
    Application::buttonPressed(scene, name, touch, this);
  }
}

// --- icon, markers and animations ---------------------------------------------------------------

void KivoMenuButton::updateIcon(const std::string& text) {
  if (KivoLabelNode* icon = getIcon()) icon->textLabel()->setString(text);
}

void KivoMenuButton::soundSwitchChanged(bool on) { updateIcon(Application::soundIconText(on)); }

void KivoMenuButton::fadeMarker(uint8_t opacity) {
  // The marker is the owning scene's; it may not be there (yet).
  Node* marker = getChildByTag(kMarkerTag);
  if (!marker) return;
  // Ends an opposite fade still under way, so that state1() and state2() called in quick
  // succession do not pull at the same opacity. The new fade starts from the opacity reached so
  // far.
  marker->stopActionByTag(kMarkerFadeTag);
  Action* fade = FadeTo::create(kMarkerFadeSeconds, opacity);
  fade->setTag(kMarkerFadeTag);
  marker->runAction(fade);
}

void KivoMenuButton::state1() {
  // Has no effect on "next", whose change in state2() is not undone here.
  if (isMarkerButton(elementName_)) fadeMarker(255);
}

void KivoMenuButton::state2() {
  if (elementName_ == "next") {
    KivoLabelNode* icon = getIcon();
    if (!icon) return;
    Label* glyph = icon->textLabel();
    glyph->setString(utf8(0xF054));
    // Size and position build on the current values, so calls add up: two of them give 1.2 * 1.2 =
    // 1.44 times the size.
    glyph->setFontSize(glyph->getFontSize() * 1.2f);
    glyph->setFontName(kIconFont);
    const Vec2 at = icon->getPosition();
    // The width is measured after text, size and font are set, so the shift fits the new glyph: a
    // width of 40 moves it by 1.2.
    icon->setPosition(at.x + glyph->getTextSize().width * 0.03f, at.y);
    return;
  }
  if (isMarkerButton(elementName_)) fadeMarker(0);
}

void KivoMenuButton::blink(bool on) {
  if (!normal_) return;
  // Done for both values of the flag, so switching on twice restarts the blink and does not stack
  // a second one.
  normal_->stopActionByTag(kBlinkTag);
  if (!on) {
    // The stopped loop may have left the picture half faded.
    normal_->setOpacity(255);
    return;
  }
  // One round takes 0.7 + 0.5 + 0.7 = 1.9 s. The fade out drops fast at first, to about 75 of 255
  // at half time (0.5^0.5 = 0.71 done); the fade in starts slowly, at about 64 by half time (0.5^2
  // = 0.25 done).
  Action* loop = RepeatForever::create(Sequence::create(DelayTime::create(0.7f),
                                                        RateEase::create(FadeTo::create(0.5f, 0), 0.5f, true),
                                                        RateEase::create(FadeTo::create(0.7f, 255), 0.5f, false)));
  loop->setTag(kBlinkTag);
  normal_->runAction(loop);
}

void KivoMenuButton::forward(bool on, bool) {
  if (!normal_) return;
  // The way back carries the same tag, so switching on also cancels a return still under way.
  normal_->stopActionByTag(kForwardTag);
  Action* move;
  if (on) {
    // The box is read once per call, so a later change of size is not followed. In a box of 200 by
    // 100 the picture swings between (100, 50) and (140, 50).
    const Size box = getContentSize();
    move = RepeatForever::create(
        Sequence::create(easeExponentialOut(MoveTo::create(1.0f, Vec2(box.width * 0.7f, box.height * 0.5f))),
                         easeExponentialOut(MoveTo::create(1.0f, centre()))));
  } else {
    // Starts from wherever the swing was stopped, so the picture glides back without a jump.
    move = MoveTo::create(0.5f, centre());
  }
  move->setTag(kForwardTag);
  normal_->runAction(move);
}
