#pragma once
// The sound area: the laid-out box "question:soundplaying" / "trumpet" over which a tap replays
// the question's spoken instruction. It draws nothing of its own (a debug box may show it).
//
// While it is in the running scene it takes touches (priority 0, swallowing what it accepts):
// a touch that begins inside its laid-out box (kivoBoundingBox, compared in its parent's space)
// while the node itself is visible tells the delegate soundTapped() and is accepted; any other
// touch passes through to the nodes below. The delegate is held weakly and never retained.

#include "engine/base/WeakRef.h"
#include "engine/input/TouchDispatcher.h"
#include "source/exercise/PreschoolSoundDelegate.h"
#include "source/layout/KivoNode.h"

class PreschoolSound : public KivoNode, public engine::TouchDelegate {
 public:
  static constexpr const char* kSceneName = "question:soundplaying";
  static constexpr const char* kElementName = "trumpet";

  // Laid out at once, with no layout parent (the window is its parent's size).
  static PreschoolSound* create();
  using KivoNode::init;
  bool init() override;
  const char* className() const override { return "PreschoolSound"; }

  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // The area shows no playing state of its own: these change nothing.
  virtual void stop() {}
  virtual void start(float duration) { (void)duration; }
  virtual void checkStop() {}
  // The receiver of soundTapped, not retained; null for none.
  virtual void setDelegate(PreschoolSoundDelegate* delegate);

  // The delegate, or null when none is set or it has been destroyed.
  PreschoolSoundDelegate* getDelegate() const { return delegate_.get(); }

 private:
  engine::WeakPtr<PreschoolSoundDelegate> delegate_;
};
