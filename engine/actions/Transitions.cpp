/*
 * Draws the change from one scene to another as a function of progress 0..1. The fade and the move
 * adjust a veil or the scene positions in setProgress, while the cross-fade and the page turn
 * compute everything from getProgress while drawing. Apart from the move, each supplies its own
 * drawScenes, where the visiting order decides which scene lies on top. The outgoing scene may be
 * null and is checked before use; the incoming one is used unchecked by all but the fade.
 */
#include "engine/actions/Transitions.h"

#include "engine/actions/Ease.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
}  // namespace

// --- fade ---------------------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float d, Scene* s, const Color3B& c) {
  return createAutoreleased<TransitionFade>(d, s, c);
}

bool TransitionFade::init(float d, Scene* s, const Color3B& c) {
  if (!initWithDuration(d, s)) return false;
  // The veil has the target colour but starts at opacity 0, so it hides nothing at first.
  veil_ = LayerColor::create(Color4B(c, 0));
  return veil_ != nullptr;
}

void TransitionFade::setProgress(float p) {
  TransitionScene::setProgress(p);
  // Rises to 1 at the midpoint and falls back to 0: p = 0.25 gives 0.5, which rounds to opacity
  // 128.
  float a = p < 0.5f ? p * 2 : (1 - p) * 2;
  veil_->setOpacity(uint8_t(a * 255 + 0.5f));
}

void TransitionFade::drawScenes(Renderer& r, const AffineTransform& world) {
  // The scenes swap at the midpoint, when the veil is opaque and hides the cut.
  Scene* shown = getProgress() < 0.5f ? outScene() : inScene();
  if (shown) shown->visit(r, world);
  veil_->visit(r, world);
}

// --- cross-fade ---------------------------------------------------------------------------------

TransitionCrossFade* TransitionCrossFade::create(float d, Scene* s) {
  return createAutoreleasedWith<TransitionCrossFade>(
      [&](TransitionCrossFade& t) { return t.initWithDuration(d, s); });
}

void TransitionCrossFade::drawScenes(Renderer& r, const AffineTransform& world) {
  if (outScene()) outScene()->visit(r, world);
  // The outgoing scene stays at full opacity underneath; the pushed opacity covers just the
  // incoming one and must be popped after it.
  r.pushOpacity(getProgress());
  inScene()->visit(r, world);
  r.popOpacity();
}

// --- move in / slide in -------------------------------------------------------------------------

TransitionMoveIn* TransitionMoveIn::create(float d, Scene* s, From from, bool push) {
  return createAutoreleased<TransitionMoveIn>(d, s, from, push);
}

bool TransitionMoveIn::init(float d, Scene* s, From from, bool push) {
  from_ = from;
  push_ = push;
  return initWithDuration(d, s);
}

void TransitionMoveIn::setProgress(float p) {
  TransitionScene::setProgress(p);
  const float w = Director::instance().getWinSize().width;
  const float sign = from_ == From::Left ? -1.0f : 1.0f;
  const float eased = easeValue(EaseCurve::SineOut, p);
  // With a width of 800, From::Right and eased = 0.5, the incoming scene is at 400 and a pushed
  // outgoing one at -400. They stay exactly one width apart, so no gap opens between them.
  inScene()->setPosition(sign * w * (1 - eased), 0);
  if (push_ && outScene()) outScene()->setPosition(-sign * w * eased, 0);
}

// --- page turn ----------------------------------------------------------------------------------

TransitionPageTurn* TransitionPageTurn::create(float d, Scene* s, bool backwards) {
  return createAutoreleased<TransitionPageTurn>(d, s, backwards);
}

bool TransitionPageTurn::init(float d, Scene* s, bool backwards) {
  backwards_ = backwards;
  return initWithDuration(d, s);
}

void TransitionPageTurn::drawScenes(Renderer& r, const AffineTransform& world) {
  const Size win = Director::instance().getWinSize();
  const float p = getProgress();
  if (!backwards_) {
    // The old page shrinks towards the left edge, uncovering the new one.
    inScene()->visit(r, world);
    if (outScene()) {
      // Clips just the outgoing scene: at p = 0.25 and a width of 800 its left 600 units remain.
      // The pop keeps the clip off later drawing.
      r.pushScissor(Rect(0, 0, win.width * (1 - p), win.height));
      outScene()->visit(r, world);
      r.popScissor();
    }
  } else {
    if (outScene()) outScene()->visit(r, world);
    // The mirror case: the incoming scene is on top, and its clip grows from zero width at the
    // left edge.
    r.pushScissor(Rect(0, 0, win.width * p, win.height));
    inScene()->visit(r, world);
    r.popScissor();
  }
}

}  // namespace engine
