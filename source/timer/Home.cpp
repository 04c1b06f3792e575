/*
 * Runs the contraction timer's home screen: a big button that starts and ends readings, a running
 * clock, the verdict labels, a sliding menu and a window with the history or the about text. Taps
 * change the shared log, save it and call reanimate, which fades the labels out and has
 * recalculate fill them again shortly after. The log, its store state and the overlay are static,
 * so they outlive a single layer, while the running flag belongs to the layer. init must read the
 * store before the screen is built and entered.
 */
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
#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/timer/HistoryRow.h"

using namespace engine;

// Shared by all home layers: a new layer's init reloads it from the store, which drops a reading
// still in progress.
ContractionLog Home::log_;
RefPtr<PlistDictionary> Home::db_;
RefPtr<CollegeMenu> Home::overlay_;
std::string Home::apiToken, Home::minibarList, Home::breakdownList, Home::stateList;

namespace {
// The position here is the item number that ccTouchEnded acts on: 0 history, 1 about, 2 ask before
// deleting, 3 delete, 4 cancel. Reordering the pictures means changing that code and
// dimHistoryItem, which takes item 0 for the history.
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
// Unchecked until checkStore has looked at the file; Writable when a save may replace it; Blocked
// when an unreadable file could not be moved aside.
Home::Store Home::store_ = Home::Store::Unchecked;

namespace {
// The getter and the setter share this one string, which is built on first use and so does not
// depend on the order in which static objects are initialised.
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

CustomTableViewCell* CustomTableViewCell::create() { return createAutoreleased<CustomTableViewCell>(); }

const char* Home::aboutText() {
  return "\"Lumaret\" pomoże Ci ustalić czy już zbliża sie ten moment... Aplikacja pozwala rejestrować "
         "występowanie i czas trwania skurczów, na podstawie czego wylicza ich częstotliwość. Dzięki temu "
         "otrzymujesz klarowną wskazówkę czy jechać na porodówkę i szykować się na wielkie powitanie:)\n\n"
         "Pamiętaj jednak, że aplikacja ma Ci tylko podpowiedzieć czy już Twoje maleństwo chce przyjść na "
         "świat i nie bierzemy żadnej odpowiedzialności za zdrowie Waszej dwójki.\nCzytaj regulamin "
         "aplikacji.";
}

bool Home::init() {
  if (!Layer::init()) return false;
  readDb();
  const Size frame = Director::instance().getWinSize();
  setContentSize(frame);
  // Added before anything else, because buildScreen takes the first child as the layout parent of
  // the verdict labels.
  LayerColor* background = LayerColor::create(Color4B(191, 64, 64, 255), frame.width, frame.height);
  addChild(background);
  createLoader(this);
  // Without the "baby" layout the layer stays a plain background with its loader, so the code
  // below tests its nodes for null before using them.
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
  // The layer starts idle, so only the start caption shows; from the first tap on, showCaptions
  // swaps the two.
  hideText(endCaption_.get());

  headline_ = centredLabel(background, "baby", "label", "Jeszcze nie czas.");
  detail_ = centredLabel(background, "baby", "label2", "skurcze są nieregularne.");
  intervals_ = centredLabel(background, "baby", "timeDiff", "skurcze co:\n5-10 minut");
  durations_ = centredLabel(background, "baby", "timeLong", "czas trwania:\n30-90 sekund");
  shadow(headline_.get(), -2, 0.05f, 0.5f);
  shadow(detail_.get(), -1, 0.02f, 1.5f);
  shadow(intervals_.get(), -2, 0.05f, 0.5f);
  shadow(durations_.get(), -2, 0.05f, 0.5f);
  // Made invisible, so the sample texts above are not seen before showVerdict puts in the real
  // ones and fades them up.
  for (KivoLabelNode* l : {headline_.get(), detail_.get(), intervals_.get(), durations_.get()}) {
    if (!l) continue;
    addChild(l);
    hideText(l);
  }

  // One node carries the items and the delete question, so moving it by a screen width to the
  // left, and back to 0, slides them all together.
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
  buildWindow();

  // Made once and kept; the director draws it above every scene.
  if (!overlay_) overlay_ = CollegeMenu::create();
  Director::instance().setNotificationNode(overlay_.get());
}

void Home::buildWindow() {
  window_ = KivoSpriteNode::create(this, "window", "winbg.png", true);
  if (!window_ || !window_->sprite()) {
    // Leaving here keeps a rule that openWindow relies on: whenever window_ is set, table_ has
    // been made, so it is used there without a test.
    window_ = nullptr;  // no window picture: the menu items that open it do nothing
    return;
  }
  addChild(window_.get(), kWindowZ);
  window_->positionBelow();
  const Size w = window_->getContentSize();

  close_ = KivoSpriteNode::create(window_.get(), "window", "check.png", false);
  float closeHeight = 0;
  if (close_) {
    window_->addChild(close_.get(), 25);
    closeHeight = close_->getContentSize().height;
  }
  // The bars have z 24, above the table and the about text at 20 and below the title and the check
  // button at 25, so rows scroll beneath them.
  LayerColor* bar = LayerColor::create(Color4B(178, 48, 48, 200), w.width, closeHeight * 1.5f);
  bar->setPosition(0, 0);
  window_->addChild(bar, 24);

  // The table takes 0.7 of the window's height and a row a tenth of it, so seven rows fit at once.
  table_ = TableView::create(this, Size(w.width * 0.9f, w.height * 0.7f));
  table_->setDirection(ScrollView::Direction::Vertical);
  table_->setVerticalFillOrder(TableView::FillOrder::TopDown);
  table_->setTableDelegate(this);
  table_->setPosition(w.width * 0.05f, w.height * 0.2f);
  table_->setVisible(false);
  window_->addChild(table_, 20);

  title_ = centredLabel(window_.get(), "table", "title", "Historia skurczy");
  if (title_) {
    window_->addChild(title_.get(), 25, kTitleTag);
    // Twice the text height, centred on the title: a text 40 high at y 900 gives a bar from 860 to
    // 940.
    const float barHeight = 2 * (title_->textLabel() ? title_->textLabel()->getContentSize().height : 0);
    LayerColor* titleBar = LayerColor::create(Color4B(178, 48, 48, 200), w.width, barHeight);
    titleBar->setPosition(0, title_->getPosition().y - barHeight * 0.5f);
    window_->addChild(titleBar, 24);
  }

  about_ = KivoLabelNode::create(window_.get(), "window", "info", aboutText(), TextHAlignment::Left);
  if (about_) {
    shadow(about_.get(), -2, 0.05f, 0.5f);
    about_->setVisible(false);
    window_->addChild(about_.get(), 20);
  }
}

// Shows either the table or the about text in the one window. The rows are reloaded on each
// opening of the history, since readings may have been added since the last.
void Home::openWindow(bool history) {
  if (!window_) return;
  if (title_ && title_->textLabel()) title_->textLabel()->setString(history ? "Historia skurczy" : "O aplikacji");
  if (history) table_->reloadData();
  table_->setVisible(history);
  if (about_) about_->setVisible(!history);
  // Ends a closing slide that is still running; otherwise it would keep pulling the window down
  // against the opening move.
  window_->stopAllActions();
  window_->moveBack(1);
}

// Goes by complete readings alone, so a first contraction still in progress leaves the item dim.
// Dimming is only a look: the item still answers taps.
void Home::dimHistoryItem() {
  if (items_[0] && items_[0]->sprite()) items_[0]->sprite()->setOpacity(log_.currentReading() > 0 ? 255 : 100);
}

// --- the history table -------------------------------------------------------------------------

std::size_t Home::numberOfCellsInTableView(TableView*) { return std::size_t(log_.currentReading()); }

Size Home::tableCellSizeForIndex(TableView*, std::size_t) {
  const Size w = window_ ? window_->getContentSize() : getContentSize();
  return Size(w.width * 0.9f, w.height / 10);
}

TableViewCell* Home::tableCellAtIndex(TableView* table, std::size_t idx) {
  const std::size_t count = std::size_t(log_.currentReading());
  // Rows run newest first while the log is oldest first: of 5 readings, row 0 shows reading 4 and
  // row 4 shows reading 0, which has no interval. A row past the end gets empty texts instead of
  // an index out of range.
  const HistoryRowTexts texts =
      idx < count ? historyRowTexts(log_.readings(), count - 1 - idx) : HistoryRowTexts{};
  auto* cell = static_cast<CustomTableViewCell*>(table->dequeueCell());
  if (cell) {
    // A recycled cell keeps its labels and their places; only the texts change, found by the tags
    // given when the cell was built. All three are set, or an old row's text would remain.
    for (auto [tag, text] : {std::pair{kDateTag, &texts.date}, {kDurationTag, &texts.duration},
                             {kIntervalTag, &texts.interval}}) {
      auto* label = dynamic_cast<KivoLabelNode*>(cell->getChildByTag(tag));
      if (label && label->textLabel()) label->textLabel()->setString(*text);
    }
    return cell;
  }
  cell = CustomTableViewCell::create();
  // Set before the labels are made, since they are laid out within the cell.
  cell->setContentSize(tableCellSizeForIndex(table, idx));
  KivoLabelNode* date = KivoLabelNode::create(cell, "table", "label", texts.date, TextHAlignment::Left);
  KivoLabelNode* duration = KivoLabelNode::create(cell, "table", "label2", texts.duration, TextHAlignment::Right);
  KivoLabelNode* interval = KivoLabelNode::create(cell, "table", "label3", texts.interval, TextHAlignment::Center);
  const float dateHeight = date && date->textLabel() ? date->textLabel()->getContentSize().height : 0;
  // These two share a baseline one date-text height above the cell's bottom; the interval label
  // keeps the place its layout gives it.
  for (KivoLabelNode* l : {date, duration}) {
    if (!l) continue;
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(0, dateHeight);
  }
  if (date) cell->addChild(date, 0, kDateTag);
  if (duration) cell->addChild(duration, 0, kDurationTag);
  if (interval) cell->addChild(interval, 0, kIntervalTag);
  return cell;
}

// --- the loader --------------------------------------------------------------------------------

void Home::createLoader(Layer* layer) {
  if (!layer) return;
  const Size win = Director::instance().getWinSize();
  // Starts with alpha 0, so it is invisible until turnOnLoader, which finds it by its tag, fades
  // it to opaque white.
  layer->addChild(LayerColor::create(Color4B(255, 255, 255, 0), win.width, win.height), kLoaderZ, kLoaderTag);
}

void Home::turnOnLoader(Layer* layer) {
  if (!layer) return;
  // Touches go first, so no tap reaches the layer while the veil is still fading in.
  layer->unregisterTouches();
  if (Node* veil = layer->getChildByTag(kLoaderTag)) {
    veil->stopAllActions();
    veil->runAction(easeSineOut(FadeTo::create(0.5f, 255)));
  }
}

void Home::turnOffLoader(Layer* layer) {
  if (!layer) return;
  layer->registerTouches(0, true);  // the dispatcher keeps one registration per delegate
  if (Node* veil = layer->getChildByTag(kLoaderTag)) veil->runAction(easeSineOut(FadeTo::create(0.5f, 0)));
}

KivoSpriteNode* Home::menuItem(int index) const {
  return index >= 0 && index < kMenuItemCount ? items_[index].get() : nullptr;
}

// A bounding box is given in the parent's space, so the touch is converted to that space; this
// keeps menu items tappable wherever menu_ has slid. A missing or detached node is never hit.
// Visibility is not looked at, so a caller that cares must test it.
bool Home::hits(const Node* node, const Touch* touch) {
  if (!node || !node->getParent()) return false;
  return node->boundingBox().containsPoint(node->getParent()->convertTouchToNodeSpace(touch));
}

bool Home::ccTouchBegan(Touch* touch, Event*) {
  // The check button lies inside the window, so it must be asked before the window test below,
  // which turns the touch away. Returning true claims the touch, and only then does ccTouchEnded
  // follow.
  if (hits(close_.get(), touch)) return true;
  // The about text lies inside the window, so it is asked first or it could never be tapped.
  if (about_ && about_->isVisible() && hits(about_.get(), touch)) {
    PlatformBridge::shared().openUrl(termsAddress());
    return false;
  }
  if (hits(window_.get(), touch)) return false;  // the table scrolls
  if (hits(bigButton_.get(), touch)) return true;
  for (const auto& item : items_)
    if (hits(item.get(), touch)) return true;
  return false;
}

// Goes by the node under the finger when it lifts, not the one where the touch began.
void Home::ccTouchEnded(Touch* touch, Event*) {
  if (hits(close_.get(), touch)) {
    // Stops an opening slide first, then sends the window down by its own height, to y = -height,
    // where it no longer covers the screen or takes its touches.
    window_->stopAllActions();
    window_->runAction(easeExponentialOut(
        MoveTo::create(1.0f, Vec2(window_->getPosition().x, -window_->getContentSize().height))));
    return;
  }
  if (hits(bigButton_.get(), touch)) tapBigButton();
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (!hits(items_[i].get(), touch)) continue;
    const float width = getContentSize().width;
    if (i == 0 || i == 1) openWindow(i == 0);
    if (i == 2) menu_->runAction(easeExponentialOut(MoveTo::create(1.5f, Vec2(-width, 0))));
    if (i == 3) deleteHistory();
    // Both answers bring the menu back; item 3 has already deleted the history by then.
    if (i == 3 || i == 4) menu_->runAction(easeExponentialOut(MoveTo::create(1.5f, Vec2(0, 0))));
    break;
  }
}

void Home::onEnter() {
  apiToken.clear();
  minibarList.clear();
  breakdownList.clear();
  stateList.clear();
  if (overlay_ && hasScreen()) overlay_->onEnter();
  if (hasScreen()) registerTouches(0, true);
  if (CollegeMenu* menu = Application::getMenu()) menu->showBackButton(true);
  Layer::onEnter();
  // Entering again restarts the clock and works out the verdict afresh, as readings may have left
  // the one-hour window in the meantime.
  reanimate();
  dimHistoryItem();
}

void Home::onExit() {
  // Writes complete readings only; one in progress stays in the static log but not in the file.
  saveDb();
  Layer::onExit();  // unregisters the touches
}

// --- the log and its store ---------------------------------------------------------------------

std::string Home::dbPath() { return FileUtils::instance().getWritablePath() + kStoreFileName; }

void Home::resetState() {
  log_.clear();
  db_ = nullptr;
  // Back to Unchecked, so that a save made without a read first looks at the file again instead of
  // trusting the old answer.
  store_ = Store::Unchecked;
  overlay_ = nullptr;
}

// Reads the store into `parsed` (null when there is none) and loads `into` from it. A store
// that exists but does not read as a dictionary is moved aside, so that no save can overwrite
// it; false then, and `into` is empty.
bool Home::checkStore(RefPtr<PlistDictionary>& parsed, ContractionLog& into) {
  // Both results are emptied first, so each early return leaves them either fully loaded or empty.
  parsed = nullptr;
  into.clear();
  const std::string path = dbPath();
  std::vector<uint8_t> bytes;
  if (FileUtils::readFile(path, bytes)) {
    // Holds for both successful returns below; if the bytes turn out not to be a dictionary, the
    // last assignment replaces it.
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
    // No file yet is a normal first run: the log is empty and a save may create the store. Any
    // other read error may mean that a file is there, so it falls through to moveAside.
    store_ = Store::Writable;
    return true;
  }
  // moveAside logs the one line, whether it moves the file or not.
  store_ = FileUtils::moveAside(path).empty() ? Store::Blocked : Store::Writable;
  return false;
}

// Loads the shared log and makes sure db_ is not null afterwards: a missing or unreadable store
// gives an empty dictionary.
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
  // Covers a save before any read, and one after a failed move, which is tried again here. The
  // check loads into a scratch log, because loading into log_ would wipe the readings about to be
  // saved.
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

// Toggles between idle and running. Both taps store the current time, so the clock counts from the
// latest one: taps at 1000 and 1060 log {1000,1060}, and the clock starts again from 00:00:00 at
// 1060.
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
  // Called after the log has changed; its recalculation runs 0.3 s later and so counts the reading
  // just ended.
  reanimate();
  if (ended) saveDb();
  running_ = false;
  setCurr(now);
  showCaptions();
  dimHistoryItem();
}

void Home::deleteHistory() {
  log_.clear();
  // Saving the emptied log replaces the file's contents; without it the old history would return
  // with the next readDb.
  saveDb();
  // The reading in progress went with the history: the next tap must be a start tap.
  running_ = false;
  // The clock restarts from zero as well, as it does after a tap.
  setCurr(Clock::current().now());
  showCaptions();
  reanimate();
  dimHistoryItem();
  // An open history must not list what was just deleted.
  if (table_ && table_->isVisible()) table_->reloadData();
}

void Home::recalculate() {
  // The current time goes in, so the verdict can change without a new reading, once old ones pass
  // the hour.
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
    // Set even when the text is empty, so a line that no longer applies disappears.
    node->textLabel()->setString(*text);
    node->textLabel()->runAction(easeExponentialOut(FadeTo::create(0.5f, 255)));
  }
  if (verdict_.pulsing && headline_) headline_->glow(1.0f);
}

// Only one of the two captions is opaque, following running_, so call it after each change of that
// flag.
void Home::showCaptions() {
  if (startCaption_ && startCaption_->textLabel()) startCaption_->textLabel()->setOpacity(running_ ? 0 : 255);
  if (endCaption_ && endCaption_->textLabel()) endCaption_->textLabel()->setOpacity(running_ ? 255 : 0);
}

// The fade out takes 0.2 s and the recalculation waits 0.3 s, so the texts change while they are
// invisible. Shortening the delay below the fade would make the change visible and set two fades
// against each other.
void Home::reanimate() {
  for (KivoLabelNode* l : {headline_.get(), detail_.get(), intervals_.get(), durations_.get()}) {
    if (!l) continue;
    l->stopAllActions();  // the node's and its text's
    if (l->textLabel()) l->textLabel()->runAction(easeExponentialOut(FadeTo::create(0.2f, 0)));
  }
  // Drops the clock loop and any recalculation still pending from an earlier call; otherwise each
  // tap would add another loop. It also ends any other action run on the layer itself.
  stopAllActions();
  // Two ticks a second keep the shown time at most about half a second behind.
  runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([this] { curr(); }), DelayTime::create(0.5f))));
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { recalculate(); })));
}

void Home::curr() {
  // Read as a double: a stored real (past 2038) or a damaged value must not overflow.
  const double stored = UserDefault::instance().getDoubleForKey(kCurrKey, 0);
  // The bound lies below 2^53, up to which a double holds whole numbers exactly, and well inside
  // int64_t, so the cast is defined. Anything else becomes 0, which the clock shows as "00:00:00".
  const int64_t t0 = std::isfinite(stored) && std::fabs(stored) < 9.0e15 ? int64_t(stored) : 0;
  clockText_ = ::clockText(t0, Clock::current().now());
  if (clock_ && clock_->textLabel()) clock_->textLabel()->setString(clockText_);
}
