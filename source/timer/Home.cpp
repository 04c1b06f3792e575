#include "source/timer/Home.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

ContractionLog Home::log_;
RefPtr<PlistDictionary> Home::db_;
RefPtr<CollegeMenu> Home::overlay_;

namespace {
const char* const kMenuPictures[Home::kMenuItemCount] = {"list.png", "info.png", "reset.png", "yes.png", "no.png"};

// The styled label of `scene`/`element` laid out in `layoutParent`, centred.
KivoLabelNode* centredLabel(Node* layoutParent, const char* scene, const char* element, const std::string& text) {
  return KivoLabelNode::create(layoutParent, scene, element, text, TextHAlignment::Center);
}

void shadow(KivoLabelNode* node, float dy, float opacity, float blur) {
  if (node && node->textLabel()) node->textLabel()->enableShadow(Vec2(0, dy), opacity, blur);
}

void hideText(KivoLabelNode* node) {
  if (node && node->textLabel()) node->textLabel()->setOpacity(0);
}
}  // namespace
Home::Store Home::store_ = Home::Store::Unchecked;

namespace {
std::string& termsSetting() {
  static std::string address = LUMARET_TERMS_ADDRESS;
  return address;
}
}  // namespace

const std::string& Home::termsAddress() { return termsSetting(); }
void Home::setTermsAddress(const std::string& address) { termsSetting() = address; }

Scene* Home::scene() {
  Scene* s = Scene::create();
  if (Home* layer = Home::create()) s->addChild(layer, 0, kTag);
  return s;
}

Home* Home::create() { return createAutoreleased<Home>(); }

bool Home::init() {
  if (!Layer::init()) return false;
  readDb();
  const Size frame = Director::instance().getWinSize();
  setContentSize(frame);
  LayerColor* background = LayerColor::create(Color4B(191, 64, 64, 255), frame.width, frame.height);
  addChild(background);
  addChild(LayerColor::create(Color4B(255, 255, 255, 0), frame.width, frame.height), kLoaderZ, kLoaderTag);
  if (KivoDesigner::sceneDictionary("baby")) buildScreen();
  return true;
}

void Home::buildScreen() {
  Node* background = getChildren().empty() ? this : getChildren().front();
  logo_ = KivoSpriteNode::create(this, "logo", "logo.png", false);
  if (logo_) addChild(logo_.get());
  bigButton_ = KivoSpriteNode::create(this, "baby", "button.png", false);
  if (!bigButton_) return;
  addChild(bigButton_.get());
  startCaption_ = centredLabel(bigButton_.get(), "baby", "start", "mam\nskurcz!");
  endCaption_ = centredLabel(bigButton_.get(), "baby", "end", "już\nkoniec");
  clock_ = centredLabel(bigButton_.get(), "baby", "last", "");
  if (startCaption_) bigButton_->addChild(startCaption_.get(), 10, kStartCaptionTag);
  if (endCaption_) bigButton_->addChild(endCaption_.get(), 10, kEndCaptionTag);
  if (clock_) bigButton_->addChild(clock_.get(), 10);  // above the picture (z 10 too, added first)
  shadow(startCaption_.get(), -2, 0.15f, 0.5f);
  shadow(endCaption_.get(), -2, 0.15f, 0.5f);
  hideText(endCaption_.get());

  headline_ = centredLabel(background, "baby", "label", "Jeszcze nie czas.");
  detail_ = centredLabel(background, "baby", "label2", "skurcze są nieregularne.");
  intervals_ = centredLabel(background, "baby", "timeDiff", "skurcze co:\n5-10 minut");
  durations_ = centredLabel(background, "baby", "timeLong", "czas trwania:\n30-90 sekund");
  shadow(headline_.get(), -2, 0.05f, 0.5f);
  shadow(detail_.get(), -1, 0.02f, 1.5f);
  shadow(intervals_.get(), -2, 0.05f, 0.5f);
  shadow(durations_.get(), -2, 0.05f, 0.5f);
  for (KivoLabelNode* l : {headline_.get(), detail_.get(), intervals_.get(), durations_.get()}) {
    if (!l) continue;
    addChild(l);
    hideText(l);
  }

  menu_ = Node::create();
  menu_->setPosition(0, 0);
  addChild(menu_.get());
  for (int i = 0; i < kMenuItemCount; ++i) {
    items_[i] = KivoSpriteNode::create(this, "menu", kMenuPictures[i], false);
    if (!items_[i]) continue;
    menu_->addChild(items_[i].get(), 1, kFirstMenuTag + i);
    if (KivoLabelNode* caption = centredLabel(items_[i].get(), "menu", "label",
                                              localizedString(kMenuPictures[i], "menu item"))) {
      items_[i]->addChild(caption, 15);
    }
  }
  question_ = centredLabel(this, "menu", "history", localizedString("delete_history", "menu item"));
  if (question_) menu_->addChild(question_.get(), 15);

  // Made once and kept; the director draws it above every scene.
  if (!overlay_) overlay_ = CollegeMenu::create();
  Director::instance().setNotificationNode(overlay_.get());
}

KivoSpriteNode* Home::menuItem(int index) const {
  return index >= 0 && index < kMenuItemCount ? items_[index].get() : nullptr;
}

bool Home::hits(const Node* node, const Touch* touch) {
  if (!node || !node->getParent()) return false;
  return node->boundingBox().containsPoint(node->getParent()->convertTouchToNodeSpace(touch));
}

bool Home::ccTouchBegan(Touch* touch, Event*) {
  if (hits(bigButton_.get(), touch)) return true;
  for (const auto& item : items_)
    if (hits(item.get(), touch)) return true;
  return false;
}

void Home::ccTouchEnded(Touch* touch, Event*) {
  if (hits(bigButton_.get(), touch)) tapBigButton();
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (!hits(items_[i].get(), touch)) continue;
    const float width = getContentSize().width;
    if (i == 2) menu_->runAction(easeExponentialOut(MoveTo::create(1.5f, Vec2(-width, 0))));
    if (i == 3) deleteHistory();
    if (i == 3 || i == 4) menu_->runAction(easeExponentialOut(MoveTo::create(1.5f, Vec2(0, 0))));
    break;
  }
}

void Home::onEnter() {
  if (overlay_ && hasScreen()) overlay_->onEnter();
  if (hasScreen()) Director::instance().touchDispatcher().addTargetedDelegate(this, 0, true);
  Layer::onEnter();
  reanimate();
  if (items_[0] && items_[0]->sprite()) items_[0]->sprite()->setOpacity(log_.currentReading() > 0 ? 255 : 100);
}

void Home::onExit() {
  saveDb();
  Director::instance().touchDispatcher().removeDelegate(this);
  Layer::onExit();
}

// --- the log and its store ---------------------------------------------------------------------

std::string Home::dbPath() { return FileUtils::instance().getWritablePath() + kStoreFileName; }

void Home::resetState() {
  log_.clear();
  db_ = nullptr;
  store_ = Store::Unchecked;
  overlay_ = nullptr;
}

// Reads the store into `parsed` (null when there is none) and loads `into` from it. A store
// that exists but does not read as a dictionary is moved aside, so that no save can overwrite
// it; false then, and `into` is empty.
bool Home::checkStore(RefPtr<PlistDictionary>& parsed, ContractionLog& into) {
  parsed = nullptr;
  into.clear();
  const std::string path = dbPath();
  std::vector<uint8_t> bytes;
  if (FileUtils::readFile(path, bytes)) {
    store_ = Store::Writable;
    // Most stores are as saveDb wrote them: those load without the general reader.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (into.loadCanonicalXml(text, parsed)) return true;
    RefPtr<PlistValue> root = parsePlist(bytes.data(), bytes.size());
    if (PlistDictionary* dict = plistCast<PlistDictionary>(root.get())) {
      parsed = dict;
      into.loadDictionary(dict);
      return true;
    }
  } else if (errno == ENOENT) {
    store_ = Store::Writable;
    return true;
  }
  // moveAside logs the one line, whether it moves the file or not.
  store_ = FileUtils::moveAside(path).empty() ? Store::Blocked : Store::Writable;
  return false;
}

void Home::readDb() {
  RefPtr<PlistDictionary> parsed;
  checkStore(parsed, log_);
  if (!parsed) {
    parsed = new PlistDictionary();  // not autoreleased: readDb may run outside any frame
    parsed->release();               // the creation reference; `parsed` holds it now
  }
  db_ = parsed;
}

bool Home::saveDb() {
  if (store_ != Store::Writable) {
    RefPtr<PlistDictionary> unused;
    ContractionLog scratch;
    checkStore(unused, scratch);
    if (store_ == Store::Blocked) return false;  // the unreadable file stays; moveAside logged
  }
  // The XML libplist would write for the store, built straight from the readings.
  return FileUtils::writeFileAtomically(dbPath(), log_.toXml());  // logs one line on failure
}

// --- taps, deletion, refresh -------------------------------------------------------------------

void Home::setCurr(int64_t now) {
  UserDefault& settings = UserDefault::instance();
  if (now >= INT_MIN && now <= INT_MAX) {
    settings.setIntegerForKey(kCurrKey, int(now));
  } else {
    settings.setDoubleForKey(kCurrKey, double(now));  // past 2038 an int no longer holds it
  }
}

void Home::tapBigButton() {
  const int64_t now = Clock::current().now();
  if (!running_) {
    log_.start(double(now));
    running_ = true;
    setCurr(now);
    showCaptions();
    return;  // nothing is saved until the contraction ends
  }
  // Another home layer may have reloaded the log since the start tap, dropping the open
  // reading: then there is nothing to end, and the layer just goes idle.
  const bool ended = log_.end(double(now));
  reanimate();
  if (ended) saveDb();
  running_ = false;
  setCurr(now);
  showCaptions();
  if (items_[0] && items_[0]->sprite()) items_[0]->sprite()->setOpacity(log_.currentReading() > 0 ? 255 : 100);
}

void Home::deleteHistory() {
  log_.clear();
  saveDb();
  // The reading in progress went with the history: the next tap must be a start tap.
  running_ = false;
  setCurr(Clock::current().now());
  showCaptions();
  reanimate();
  if (items_[0] && items_[0]->sprite()) items_[0]->sprite()->setOpacity(100);
}

void Home::recalculate() {
  verdict_ = analyseContractions(log_.readings(), log_.currentReading(), Clock::current().now());
  showVerdict();
}

void Home::showVerdict() {
  const std::pair<KivoLabelNode*, const std::string*> texts[] = {
      {headline_.get(), &verdict_.headline},
      {detail_.get(), &verdict_.detail},
      {intervals_.get(), &verdict_.intervalLine},
      {durations_.get(), &verdict_.durationLine}};
  for (const auto& [node, text] : texts) {
    if (!node || !node->textLabel()) continue;
    node->textLabel()->setString(*text);
    node->textLabel()->runAction(easeExponentialOut(FadeTo::create(0.5f, 255)));
  }
  if (verdict_.pulsing && headline_) headline_->glow(1.0f);
}

void Home::showCaptions() {
  if (startCaption_ && startCaption_->textLabel()) startCaption_->textLabel()->setOpacity(running_ ? 0 : 255);
  if (endCaption_ && endCaption_->textLabel()) endCaption_->textLabel()->setOpacity(running_ ? 255 : 0);
}

void Home::reanimate() {
  for (KivoLabelNode* l : {headline_.get(), detail_.get(), intervals_.get(), durations_.get()}) {
    if (!l) continue;
    l->stopAllActions();  // the node's and its text's
    if (l->textLabel()) l->textLabel()->runAction(easeExponentialOut(FadeTo::create(0.2f, 0)));
  }
  stopAllActions();
  runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([this] { curr(); }), DelayTime::create(0.5f))));
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { recalculate(); })));
}

void Home::curr() {
  // Read as a double: a stored real (past 2038) or a damaged value must not overflow.
  const double stored = UserDefault::instance().getDoubleForKey(kCurrKey, 0);
  const int64_t t0 = std::isfinite(stored) && std::fabs(stored) < 9.0e15 ? int64_t(stored) : 0;
  clockText_ = ::clockText(t0, Clock::current().now());
  if (clock_ && clock_->textLabel()) clock_->textLabel()->setString(clockText_);
}
