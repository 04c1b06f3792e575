/*
 * Builds and animates one island of the map: a turning disc in a bobbing holder, with an optional
 * ribbon and a row of score marks. init assembles the nodes and starts the endless actions;
 * afterwards the fading methods reach the ribbon, disc and marks by tag through forFaded, and
 * setScore replaces the marks under the same tags. A touch only switches the big state, and only
 * for an island that registered itself in onEnter. The order inside init matters, since the marks
 * are placed from the ribbon or the disc.
 */
#include "source/course/FoliaIsland.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {
std::string ribbonPicture(int island) {
  char name[64];
  std::snprintf(name, sizeof name, "chapters/rib-chapter%d.png", island);
  return name;
}
// Island 3 gives "islands/Island3ScoreSel.png" when selected and "islands/Island3Score.png" when
// not.
std::string markPicture(int island, bool selected) {
  char name[64];
  std::snprintf(name, sizeof name, "islands/Island%dScore%s.png", island, selected ? "Sel" : "");
  return name;
}
}  // namespace

FoliaIsland* FoliaIsland::create(Node* parent, const std::string& sceneName, const std::string& elementName,
                                 int islandNumber, int value, bool withRibbon, bool createdBig, bool enabled,
                                 int scoreCount) {
  return createAutoreleased<FoliaIsland>(parent, sceneName, elementName, islandNumber, value, withRibbon,
                                         createdBig, enabled, scoreCount);
}

bool FoliaIsland::init(Node* parent, const std::string& sceneName, const std::string& elementName,
                       int islandNumber, int, bool withRibbon, bool createdBig, bool enabled, int scoreCount) {
  if (!KivoNode::init(parent, sceneName, elementName, true, false)) return false;
  islandNumber_ = islandNumber;
  scoreCount_ = scoreCount;
  withRibbon_ = withRibbon;
  createdBig_ = createdBig;
  enabled_ = enabled;
  touchable_ = !withRibbon;
  big_ = false;
  scaled_ = 0;

  holder_ = Node::create();
  discHolder_ = Node::create();
  disc_ = SureSprite::create(kDiscPicture);
  if (!holder_ || !discHolder_ || !disc_) return false;
  holder_->addChild(discHolder_.get());

  // The holder's box is the island's; inside it, design units (see the header).
  const Size box = getKivoSize();
  // A zero, negative, infinite or NaN scale falls back to 1, because the box is divided by it
  // next. At scale 0.5 a box 300 wide gives an inner width of 600, which is drawn 300 wide again.
  const float scale = layoutScaleX_ > 0 && std::isfinite(layoutScaleX_) ? layoutScaleX_ : 1.0f;
  const Size inner(box.width / scale, box.height / scale);
  holder_->setAnchorPoint(Vec2(0.5f, 0.5f));
  holder_->setPosition(box.width * 0.5f, box.height * 0.5f);
  holder_->setContentSize(inner);
  holder_->setScale(scale);

  discHolder_->addChild(disc_.get(), 0, kDiscTag);
  disc_->runAction(RepeatForever::create(RotateTo::create(kTurnSeconds, kTurnDegrees)));

  setScoreNumber();

  if (withRibbon_) {
    ribbon_ = SureSprite::create(ribbonPicture(islandNumber_));
    if (!ribbon_) return false;
    const double k = Application::kivoEngineIsTablet ? kRibbonTablet : kRibbonPhone;
    // Measured from the holder's origin, where the disc's centre lies: with an inner height of 600
    // and a ribbon 100 high, a tablet gives -300 + 70 = -230.
    ribbon_->setPosition(0, float(-double(inner.height) * 0.5 + double(ribbon_->getContentSize().height) * k));
    holder_->addChild(ribbon_.get(), kRibbonZ, kRibbonTag);
  }

  // Has to follow the ribbon's creation, because the marks stand on the ribbon's lower edge when
  // there is one.
  setScore(totalScore_);
  addChild(holder_.get());

  // Both targets are computed once from the resting place, so repeated rounds do not drift. For a
  // disc 500 high on an island that is not touchable they lie 10 below and 7 above it.
  const Vec2 at = discHolder_->getPosition();
  const double dh = disc_->getContentSize().height;
  const double down = touchable_ ? kDownTouchable : kDownFixed, up = touchable_ ? kUpTouchable : kUpFixed;
  discHolder_->runAction(RepeatForever::create(
      Sequence::create(MoveTo::create(kDownSeconds, Vec2(at.x, float(double(at.y) - dh * down))),
                       MoveTo::create(kUpSeconds, Vec2(at.x, float(double(at.y) + dh * up))))));

  // goBig ignores a disabled island, so one created big but disabled does not enter the big state.
  if (createdBig_) goBig(true);
  return true;
}

// TouchDelegate's teardown leaves the dispatcher the island registered with, which may not be
// the director's instance any more.
FoliaIsland::~FoliaIsland() = default;

// The range is checked before the cast because converting a double that does not fit an int is
// undefined. -2.7 gives -2.
int FoliaIsland::wholeNumber(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(INT_MIN)) return INT_MIN;
  if (value >= double(INT_MAX)) return INT_MAX;
  return int(value);
}

Sprite* FoliaIsland::getMark(int k) const {
  return dynamic_cast<Sprite*>(discHolder_->getChildByTag(kFirstMarkTag + k));
}

// The ribbon hangs on the holder and the other pictures on the disc holder, so both are searched.
// The disc holder itself is not visited. Tags without a child are skipped.
template <class F>
void FoliaIsland::forFaded(F&& f) {
  if (Node* ribbon = holder_->getChildByTag(kRibbonTag)) f(ribbon);
  for (int tag = kDiscTag; tag <= kLastFadedTag; ++tag)
    if (Node* child = discHolder_->getChildByTag(tag)) f(child);
}

// Values wrap rather than clamp: 256 gives 0, fully transparent.
void FoliaIsland::setOpacity(int value) {
  const uint8_t opacity = low8(value);
  forFaded([opacity](Node* n) { n->setOpacity(opacity); });
}

void FoliaIsland::fadeTo(float opacity, float duration) {
  const uint8_t target = low8(wholeNumber(opacity));
  forFaded([target, duration](Node* n) { n->runAction(FadeTo::create(duration, target)); });
}

void FoliaIsland::stopActions() {
  // This ends the disc's turning too, and only init starts that.
  forFaded([](Node* n) { n->stopAllActions(); });
}

// The total is only stored; which marks look selected depends on scoreCount_. A negative count
// leaves the row out altogether.
void FoliaIsland::setScore(int total) {
  totalScore_ = total;
  if (scoreCount_ < 0) return;
  const double baseY = ribbon_ ? double(ribbon_->getPosition().y) - double(ribbon_->getContentSize().height) * 0.5
                               : double(disc_->getPosition().y) - double(disc_->getContentSize().height) * 0.5;
  const int base = wholeNumber(baseY);
  const double discWidth = disc_->getContentSize().width;
  int x = 0, y = 0;
  for (int k = 0; k < kMarkCount; ++k) {
    uint8_t opacity = 255;
    if (Node* old = discHolder_->getChildByTag(kFirstMarkTag + k)) {
      // Carried over so that rebuilding the row on a faded island does not make the marks
      // reappear.
      opacity = old->getOpacity();
      discHolder_->removeChild(old);
    }
    // With a score count of 3, marks 0, 1 and 2 are selected and 3 and 4 are not.
    Sprite* mark = SureSprite::create(markPicture(islandNumber_, k < scoreCount_));
    if (!mark) continue;
    const double scale = discWidth / kMarkDesignDisc;
    mark->setScale(float(scale));
    const double mw = double(mark->getContentSize().width) * scale;
    // The first mark fixes the row's height and left end; later ones step right by 1.1 mark
    // widths. With marks 100 wide and the disc at x 0, the row is 550 wide and the first centre is
    // at -275 + 50 = -225.
    if (k == 0) {
      y = wholeNumber(base + double(mark->getContentSize().height) * scale * 0.5);
      x = wholeNumber(double(disc_->getPosition().x) - mw * 1.1 * 5 * 0.5 + mw * 0.5);
    }
    mark->setPosition(float(x), float(y));
    mark->setOpacity(opacity);
    discHolder_->addChild(mark, 0, kFirstMarkTag + k);
    x = wholeNumber(x + mw * 1.1);
  }
}

void FoliaIsland::iterate() {
  KivoSpriteNode* won = KivoSpriteNode::create(this, "main:bg", "soundWon.png", true);
  if (!won) return;
  addChild(won, kWonZ);
  won->setPosition(0, 0);
  // Made transparent before the fade starts, so the picture does not show at full strength first.
  if (Sprite* picture = won->sprite()) picture->setOpacity(0);
  won->opacity(0.6f, 255, 1.5f, 1.4f, 0);
}

// The stored total is read first, since setScore is handed the field that setScoreNumber fills.
void FoliaIsland::refresh() {
  setScoreNumber();
  setScore(totalScore_);
}

void FoliaIsland::setScoreNumber() { totalScore_ = UserDefault::instance().getIntegerForKey(kTotalScoreKey, 0); }

void FoliaIsland::setScaled(float) {
  scaled_ = 1.0f;
  savedPosition_ = getPosition();
}

void FoliaIsland::goBig(bool) {
  if (enabled_) big_ = true;
}

// Returning true claims the touch. The disc's area is tested only in the small state: while the
// island is big, a touch anywhere ends that state.
bool FoliaIsland::ccTouchBegan(Touch* touch, Event*) {
  if (!enabled_ || !touch) return false;
  if (big_) {
    // An island created big refuses here before big_ is cleared, so it stays big.
    if (createdBig_) return false;
    big_ = false;
    return true;
  }
  // The disc's centre is the holder's origin: half the holder's box back makes it the box's middle.
  const Rect box = holder_->boundingBox();
  const Vec2 p = convertTouchToNodeSpace(touch);
  // With a holder box from 0 to 300, a touch at the disc's centre (0, 0) is tested as (150, 150),
  // so touches from -150 to 150 on each axis count.
  if (!box.containsPoint(Vec2(p.x + box.maxX() * 0.5f, p.y + box.maxY() * 0.5f))) return false;
  stopActions();
  goBig(true);
  return true;
}

void FoliaIsland::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  // Removed before adding, so entering again does not register the island twice.
  touches.removeDelegate(this);
  if (touchable_) touches.addTargetedDelegate(this, 0, true);
}

void FoliaIsland::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  KivoNode::onExit();
}
