/*
 * Shows the stored time, score and answer count of each section in a scrolling list. init reads
 * the values from KivoResultsCounter once while it builds the panels, so a later change in the
 * counter does not show on an open page. The list is laid out from its top downwards in
 * coordinates that grow upwards, and the scroll view is then shifted so that the top shows first.
 * Both buttons end in the same back command; reset empties the counter before it.
 */
#include "source/course/Results.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "source/course/KivoResultsCounter.h"
#include "source/course/PreschoolCurrentResults.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

std::string decimal(int64_t value) {
  // The longest int64_t takes 20 characters with its sign, plus the terminator, so 32 is enough.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return text;
}

// The values of section s on a new panel.
LayerColor* sectionPanel(int s, float width, float height) {
  LayerColor* panel = PreschoolCurrentResults::createPanel(width, height);
  if (!panel) return nullptr;
  PreschoolCurrentResults::addLogo(panel, s);
  PreschoolCurrentResults::addRow(panel, "label", "TEMPS", "label-result", KivoResultsCounter::getSectionTime(s));
  PreschoolCurrentResults::addRow(panel, "labelgood", "RÉPONSES CORRECTES", "labelgood-result",
                                  decimal(KivoResultsCounter::getSectionScore(s)));
  const int answered = KivoResultsCounter::getSectionCount(s);
  // A count of 7 shows 8, and 0 or less shows 0. Widening to int64_t before adding keeps INT_MAX
  // from overflowing.
  PreschoolCurrentResults::addRow(panel, "labelgray", "TOTAL", "labelgray-result",
                                  decimal(answered >= 1 ? int64_t(answered) + 1 : 0));
  return panel;
}

}  // namespace

Scene* Results::scene() {
  return sceneWith(create(), kLayerTag);
}

Results* Results::create() { return createAutoreleased<Results>(); }

bool Results::init() {
  if (!KivoLayer::init()) return false;
  const Size frame = Director::instance().getWinSize();
  setContentSize(frame);

  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);
  if (KivoMenuButton* reset = KivoMenuButton::create(this, "main:menubutton", "reset")) {
    reset->setDelegate(this);
    addChild(reset, 2, kResetTag);
  }

  const float width = Application::scaleRatio * kPanelDesignWidth;
  const float height = frame.height / 2.5f;
  // With a frame 750 high and a scaleRatio of 1, a panel is 300 high and the list 4 x 360 + 200 =
  // 1640.
  const float listHeight = kSectionCount * 1.2f * height + Application::scaleRatio * kListDesignMargin;
  Layer* list = Layer::create();
  if (!list) return false;
  list->setContentSize(Size(width, listHeight));
  for (int i = 0; i < kSectionCount; ++i) {
    LayerColor* panel = sectionPanel(i + 1, width, height);
    // Unlike the background or the buttons, a missing panel fails the whole page.
    if (!panel) return false;
    // With those sizes the centres are at 1520, 1160, 800 and 440. Half a panel is then taken off
    // because the position set is the panel's lower edge, so the first one sits at 1370.
    const float centre = listHeight - 0.4f * height - 1.2f * height * float(i);
    panel->setPosition(Vec2(0, centre - height * 0.5f));
    list->addChild(panel, 0, kFirstPanelTag + i);
  }
  ScrollView* scroll = ScrollView::create(Size(width, frame.height), list);
  if (!scroll) return false;
  scroll->setDirection(ScrollView::Direction::Vertical);
  scroll->setPosition(Vec2(frame.width * 0.5f - 0.3f * width, 0));
  // The offset moves the list inside the view: 750 - 1640 = -890 brings the list's top edge level
  // with the view's top. An offset of 0 would show the bottom of the list first.
  scroll->setContentOffset(Vec2(0, frame.height - listHeight));
  addChild(scroll, 1, kScrollTag);

  if (KivoButton* back = KivoButton::create(this, "navigation:back", "qbackscroll")) {
    back->setDelegate(this);
    addChild(back, 2, kBackTag);
  }
  return true;
}

// Looked up by tag rather than stored, so it is null until init has added the view.
ScrollView* Results::getScrollView() const { return dynamic_cast<ScrollView*>(getChildByTag(kScrollTag)); }

Node* Results::getList() const {
  ScrollView* scroll = getScrollView();
  return scroll ? scroll->getContainer() : nullptr;
}

void Results::onEnter() {
  KivoLayer::onEnter();
  if (CollegeMenu* menu = Application::getMenu()) {
    menu->switchView(false);
    menu->showBackButton(false);
  }
  // After the children's enter: the buttons and the scroll view see each touch first.
  registerTouches(0, false);
}

void Results::onExit() {
  unregisterTouches();
  KivoLayer::onExit();
}

bool Results::ccTouchBegan(Touch*, Event*) { return true; }

void Results::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "reset") {
    resetQ();
  } else if (name == "qbackscroll") {
    // The button's own name, "qbackscroll", differs from the command it runs, "back".
    Application::buttonPressed("navigation:back", "back", nullptr, nullptr);
  }
}

void Results::resetQ() {
  // Erased before the navigation command, so the results are already gone when the next page is
  // asked for.
  KivoResultsCounter::removeAll();
  Application::buttonPressed("navigation:back", "back", nullptr, nullptr);
}
