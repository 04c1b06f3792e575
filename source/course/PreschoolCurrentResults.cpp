/*
 * Builds a chapter's results page once, in init, from values read at that moment; later changes to
 * the store do not show. The chapter's kind picks the panel's content: one level text chosen by
 * the sum of its scores, or a picture with two caption and value rows. The panel then goes into a
 * container and the container into a scroll view, whose offset is worked out from the container's
 * height. A missing picture or label is skipped, while a missing panel, container or scroll view
 * makes init fail.
 */
#include "source/course/PreschoolCurrentResults.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "source/course/CourseDatabase.h"
#include "source/course/KivoResultsCounter.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

// Ordered from the lowest level to the highest, as levelText picks them by index. They are kept as
// std::string because levelText returns a reference to one.
const std::string kLevelTexts[] = {
    "RÉSULTATS:\nFélicitations !  Vous avez passé la version courte du KAPRIS avec succès ! Vous savez "
    "utiliser des phrases et des expressions simples, vous présenter, poser des questions personnelles et "
    "y répondre. C'est un bon début ! Pour être à l'aise dans les conversations de tous les jours, "
    "perfectionnez votre grammaire, enrichissez votre vocabulaire et entraînez-vous avec un professeur de "
    "langue.",
    "RÉSULTATS:\nFélicitations ! Vous avez passé la version courte de l'KAPRIS avec succès ! Votre niveau "
    "d'anglais est intermédiaire : vous comprenez les conversations sur la vie de tous les jours et les "
    "loisirs, vous vous faites comprendre dans la plupart des situations en voyage, et vous savez raconter "
    "une expérience, donner votre avis et discuter avec des anglophones de naissance.\nPour parler "
    "couramment, élargissez votre répertoire d'expressions idiomatiques et votre vocabulaire, et pratiquez "
    "l'oral aussi souvent que possible.",
    "RÉSULTATS:\nVous avez passé le test la version courte KAPRIS avec succès ! Votre niveau d'anglais est "
    "avancé : vous communiquez avec aisance et vous comprenez la plupart des textes et des discussions. Pour "
    "devenir bilingue et vous exprimer aussi facilement qu'un locuteur natif, apprenez les expressions "
    "idiomatiques du pays et le vocabulaire d'un domaine précis : vous approfondirez du même coup votre "
    "connaissance de sa culture.",
};

// The engine's scroll view puts a container shorter than its view back at its bottom after any
// touch. Such a container has nothing to scroll: this view takes no touch then, so the panel
// stays where it was put.
class ShortContainerScrollView : public ScrollView {
 public:
  bool ccTouchBegan(Touch* touch, Event* event) override {
    // The height is compared as scaled, since that is what fills the view. The container made in
    // init is 1.2 / 2.5 = 0.48 of the frame high and the view is a full frame, so at scale 1 the
    // touch is refused.
    if (container_->getContentSize().height * container_->getScaleY() <= viewSize_.height) return false;
    return ScrollView::ccTouchBegan(touch, event);
  }
};

}  // namespace

const Color4B PreschoolCurrentResults::kPanelColor(25, 21, 59, 100);

Scene* PreschoolCurrentResults::scene(int chapter, int questionIndex) {
  return sceneWith(create(chapter, questionIndex), kLayerTag);
}

PreschoolCurrentResults* PreschoolCurrentResults::create(int chapter, int questionIndex) {
  return createAutoreleased<PreschoolCurrentResults>(chapter, questionIndex);
}

int PreschoolCurrentResults::questionScoreSum(int n) {
  const int count = KivoResultsCounter::getChapterCount(n);
  // Summed in 64 bits so that large stored scores cannot overflow before the limit is applied at
  // the end.
  int64_t sum = 0;
  for (int q = 0; q < count; ++q) {
    const int score = KivoResultsCounter::getQuestionScore(n, q);
    if (score >= 0) sum += score;
  }
  // Scores come from the settings file; a sum past an int shows as the largest.
  return sum > INT_MAX ? INT_MAX : int(sum);
}

const std::string& PreschoolCurrentResults::levelText(int sum) {
  // The limits belong to the lower level: 40 gives the first text, 41 and 70 the second, 71 the
  // third. A chapter without scores sums to 0 and gets the first.
  if (sum <= 40) return kLevelTexts[0];
  if (sum <= 70) return kLevelTexts[1];
  return kLevelTexts[2];
}

LayerColor* PreschoolCurrentResults::createPanel(float width, float height) {
  return LayerColor::create(kPanelColor, width, height);
}

void PreschoolCurrentResults::addLogo(Node* panel, int number) {
  // Room enough for any int: 8 characters before the number, at most 11 for it, 4 after and the
  // closing zero make 24.
  char picture[32];
  std::snprintf(picture, sizeof picture, "chapter-%d.png", number);
  if (KivoSpriteNode* logo = KivoSpriteNode::create(panel, "results:logo", picture, false)) panel->addChild(logo, 1);
}

void PreschoolCurrentResults::addRow(Node* panel, const char* captionElement, const std::string& caption,
                                     const char* valueElement, const std::string& value) {
  // Caption and value are made independently, so if one label cannot be created the other still
  // shows.
  if (KivoLabelNode* label = KivoLabelNode::create(panel, "result-good", captionElement, caption))
    panel->addChild(label, 1);
  if (KivoLabelNode* label = KivoLabelNode::create(panel, "result", valueElement, value)) panel->addChild(label, 1);
}

bool PreschoolCurrentResults::init(int chapter, int) {
  if (!KivoLayer::init()) return false;
  // Callers count chapters from 0, the database and the score store from 1: index 0 is chapter 1.
  // The largest int stays as it is, because adding 1 would overflow.
  number_ = chapter < INT_MAX ? chapter + 1 : INT_MAX;
  weight_ = CourseDatabase::isWeightChapter(Application::db.get(), number_);
  const Size frame = Director::instance().getWinSize();
  setContentSize(frame);

  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);

  // The width follows the design scale but the height follows the real frame, so the panel's
  // proportions change with the screen.
  const float width = Application::scaleRatio * kPanelDesignWidth;
  const float height = frame.height / 2.5f;
  LayerColor* panel = createPanel(width, height);
  if (!panel) return false;
  if (weight_) {
    if (KivoLabelNode* text =
            KivoLabelNode::create(panel, "resultBox:label", "resultlabel", levelText(questionScoreSum(number_)))) {
      text->refitLabelSize();
      panel->addChild(text, 1);
    }
  } else {
    addLogo(panel, number_);
    addRow(panel, "label", "TEMPS", "label-result", KivoResultsCounter::getSectionTime(number_));
    char answers[48];
    // Seven points in a chapter of ten questions read "7/10". The first number is a sum of scores,
    // so it counts right answers only where each scores 1.
    std::snprintf(answers, sizeof answers, "%d/%d", KivoResultsCounter::getSectionScore(number_),
                  KivoResultsCounter::getChapterCount(number_));
    addRow(panel, "labelgood", "RÉPONSES", "labelgood-result", answers);
  }

  Layer* container = Layer::create();
  if (!container) return false;
  // The panel sits at the container's bottom, so the extra fifth is empty space above it: for a
  // 400 high panel, 80 of the container's 480.
  container->setContentSize(Size(width, height * 1.2f));
  container->setTag(kContainerTag);
  panel->setPosition(Vec2());
  container->addChild(panel);
  // Created as the subclass by name, because its ccTouchBegan is what keeps the short container in
  // place.
  ScrollView* scroll = createAutoreleased<ShortContainerScrollView>(Size(width, frame.height), container);
  if (!scroll) return false;
  scroll->setDirection(ScrollView::Direction::Vertical);
  // The view is as wide as the panel, so this puts its right side on the frame's edge: a 750 wide
  // panel in a 2000 wide frame starts at 1250.
  scroll->setPosition(Vec2(frame.width - width, 0));
  // The offset places the container's bottom edge. In a frame 1000 high the container is 480 high
  // and the offset 520, which puts its top at 1000.
  scroll->setContentOffset(Vec2(0, frame.height - container->getContentSize().height));
  addChild(scroll, 1, kScrollTag);

  if (KivoButton* back = KivoButton::create(this, "navigation:back", "qbackscroll")) {
    back->setDelegate(this);
    // Order 2 draws the arrow above the scroll view at 1 and the background at 0.
    addChild(back, 2, kBackTag);
  }
  return true;
}

// The button's name is not looked at, so another button given this delegate would go home too.
void PreschoolCurrentResults::touchFinished(const std::string&, Touch* touch, Event*) {
  Application::buttonPressed("question:menubutton", "home", touch, nullptr);
}
