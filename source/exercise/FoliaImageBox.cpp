/*
 * Shows a question's picture in a frame and moves both between a small place and an enlarged one.
 * init fits the picture into the frame and adds the buttons. A lifted tap (ccTouchEnded) and a
 * menu button both arrive at touchFinished, which picks zoomIn or zoomOut by name. Those two flip
 * zoomed_, swap which button is visible and hand the scale and move actions to runZoom. The box is
 * registered for touches from onEnter to onExit.
 */
#include "source/exercise/FoliaImageBox.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "source/exercise/QuestionMedia.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {
constexpr int kZoomActionTag = 0x5a4d;

// A scale from a picture of size 0 (or a window of size 0) would not be finite.
float finiteOrOne(double v) { return std::isfinite(v) ? float(v) : 1.0f; }
}  // namespace

FoliaImageBox* FoliaImageBox::create(Node* parent, const std::string& sceneName, const std::string& elementName,
                                     Sprite* picture) {
  return createAutoreleased<FoliaImageBox>(parent, sceneName, elementName, picture);
}

bool FoliaImageBox::isContentName(const std::string& name) { return name.empty() || isCourseFileName(name); }

Sprite* FoliaImageBox::coursePicture(const std::string& name) {
  if (!isContentName(name)) {
    log("picture box: refused the picture name %s", name.c_str());
    return Sprite::create();
  }
  return SureSprite::create("content/" + name);
}

bool FoliaImageBox::init(Node* parent, const std::string& sceneName, const std::string& elementName, Sprite* picture) {
  if (!KivoNode::init(parent, sceneName, elementName, true, false)) return false;
  zoomed_ = false;
  home_ = getLaidOutPosition();
  // picture_ holds the picture from here on, so taking it out of an old parent further down cannot
  // destroy it.
  picture_ = picture ? picture : Sprite::create();
  frame_ = SureSprite::create(kFramePicture);
  if (!picture_ || !frame_) return false;

  const float s = layoutScaleX_;
  frame_->setScale(s);
  addChild(frame_.get(), 0, kFrameTag);

  const Size frame = frame_->getContentSize(), own = picture_->getContentSize();
  // The smaller ratio wins, so the whole picture fits within 80% of the frame. A 200 x 150 frame
  // at s = 1 and an 800 x 600 picture give min(160 / 800, 120 / 600) = 0.2.
  baseScale_ = finiteOrOne(std::min(double(frame.width) * s * 0.8 / own.width,
                                    double(frame.height) * s * 0.8 / own.height));
  picture_->setScale(baseScale_);
  picture_->setPosition(Vec2());
  // The picture may come from another parent (a question rebuilding its box).
  if (picture_->getParent()) picture_->removeFromParent(false);
  addChild(picture_.get(), 0, kPictureTag);

  zoomIn_ = KivoMenuButton::create(this, kButtonScene, "zoomin");
  zoomOut_ = KivoMenuButton::create(this, kButtonScene, "zoomout");
  close_ = KivoMenuButton::create(this, kButtonScene, "close");
  if (!zoomIn_ || !zoomOut_ || !close_) return false;
  zoomIn_->setDelegate(this);
  addChild(zoomIn_.get(), kButtonZ, kZoomInTag);
  zoomOut_->setDelegate(this);
  zoomOut_->setVisible(false);
  addChild(zoomOut_.get(), kButtonZ, kZoomOutTag);
  close_->setVisible(false);
  addChild(close_.get(), kButtonZ, kCloseTag);
  return true;
}

float FoliaImageBox::zoomFactor() const {
  const Size win = Director::instance().getWinSize();
  const double w = picture_->getContentSize().width, h = picture_->getContentSize().height;
  // The result never exceeds 1, so zooming does not enlarge a picture past its own size. An 800 x
  // 600 picture in a 1024 x 768 window gives min(512 / 800, 600 / 600) = 0.64.
  return finiteOrOne(std::min(std::min(w, 0.5 * win.width) / w, std::min(h, 0.8 * win.height) / h));
}

void FoliaImageBox::runZoom(Node* node, Action* action) {
  if (!node || !action) return;
  // Without this, a tap during a running zoom would leave two moves pulling the node to different
  // places. Actions under other tags go on.
  node->stopActionByTag(kZoomActionTag);
  action->setTag(kZoomActionTag);
  node->runAction(action);
}

void FoliaImageBox::zoomIn() {
  zoomed_ = true;
  zoomIn_->setVisible(false);
  zoomOut_->setVisible(true);
  const float f = zoomFactor();
  const Size own = picture_->getContentSize();
  // With f = 0.64 and an 800 x 600 picture this is (-256, 128), and the buttons below go to (-512,
  // -64).
  const Vec2 to(-0.5f * f * own.width, f * own.height / 3);
  runZoom(picture_.get(), Spawn::create(ScaleTo::create(kZoomSeconds, f), MoveTo::create(kZoomSeconds, to)));
  // The frame grows as much as the picture does.
  const float frameScale = finiteOrOne(double(f) / baseScale_ * layoutScaleX_);
  runZoom(frame_.get(), Spawn::create(ScaleTo::create(kZoomSeconds, frameScale), MoveTo::create(kZoomSeconds, to)));
  const Vec2 buttons(-f * own.width, f * own.height / 3 - f * own.height * 0.5f);
  // The hidden button moves too, so that it is already in place when the next zoom shows it.
  for (KivoMenuButton* button : {zoomIn_.get(), zoomOut_.get()})
    runZoom(button, MoveTo::create(kZoomSeconds, buttons));
}

void FoliaImageBox::zoomOut() {
  zoomed_ = false;
  zoomOut_->setVisible(false);
  zoomIn_->setVisible(true);
  runZoom(picture_.get(),
          Spawn::create(ScaleTo::create(kZoomSeconds, baseScale_), MoveTo::create(kZoomSeconds, Vec2())));
  runZoom(frame_.get(),
          Spawn::create(ScaleTo::create(kZoomSeconds, layoutScaleX_), MoveTo::create(kZoomSeconds, Vec2())));
  // The buttons return to their own laid-out positions, not to the origin as the picture and frame
  // do.
  for (KivoMenuButton* button : {zoomIn_.get(), zoomOut_.get()})
    runZoom(button, MoveTo::create(kZoomSeconds, button->getLaidOutPosition()));
}

void FoliaImageBox::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "zoomin") {
    zoomIn();
  } else if (name == "zoomout") {
    zoomOut();
  }
}

bool FoliaImageBox::onFrame(const Touch* touch) const {
  if (!touch) return false;
  const Rect box = frame_->boundingBox();
  // A frame of size 0 would still "contain" the one point at its corner.
  if (!(box.size.width > 0) || !(box.size.height > 0)) return false;
  return box.containsPoint(convertTouchToNodeSpace(touch));
}

bool FoliaImageBox::ccTouchBegan(Touch* touch, Event*) { return onFrame(touch); }

void FoliaImageBox::ccTouchEnded(Touch* touch, Event* event) {
  // The lift is tested against the frame as it is now, even in mid-zoom. zoomed_ changes when a
  // zoom starts, so a tap during the move turns it back.
  if (onFrame(touch)) touchFinished(zoomed_ ? "zoomout" : "zoomin", touch, event);
}

void FoliaImageBox::ccTouchMoved(Touch*, Event*) {}

void FoliaImageBox::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  touches.removeDelegate(this);
  touches.addTargetedDelegate(this, 0, true);
}

void FoliaImageBox::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  KivoNode::onExit();
}

void FoliaImageBox::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("zoomed").value(zoomed_);
}
