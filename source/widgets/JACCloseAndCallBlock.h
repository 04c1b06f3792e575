#pragma once
// The two small nodes that carry a button's target and member function through the closing of a
// modal alert (JACModalAlert.h). Both are children of the alert's cover, so they go with it.
//
// JACCloseAndCallBlock runs when a button is touched: it scales the box away and fades the
// cover out (0.4 s each), then hands over to a JACWhenDoneBlock, which removes the cover and
// only then calls the member function. The first Execute of any close block of a cover wins:
// it disables every button of the box, and later ones (a second finger, the other button)
// do nothing.

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

// A member function of an engine object taking nothing; null for none.
using JACSelector = void (engine::Ref::*)();

// The selector of a member function of a class derived from engine::Ref.
template <class T>
JACSelector jacSelector(void (T::*fn)()) {
  return static_cast<JACSelector>(fn);
}

class JACCloseAndCallBlock : public engine::Node {
 public:
  static JACCloseAndCallBlock* closeAndCallBlockWithOptions(engine::Node* cover, engine::Ref* target,
                                                            JACSelector selector);
  using engine::Node::init;
  // Adds the block to `cover` and keeps target (retained) and selector. False without a cover.
  virtual bool initWithOptions(engine::Node* cover, engine::Ref* target, JACSelector selector);
  const char* className() const override { return "JACCloseAndCallBlock"; }

  engine::Ref* getSelectorTarget() const { return target_.get(); }
  void setSelectorTarget(engine::Ref* target) { target_ = target; }
  JACSelector getSelector() const { return selector_; }
  void setSelector(JACSelector selector) { selector_ = selector; }

  virtual void Execute();

 protected:
  engine::RefPtr<engine::Ref> target_;
  JACSelector selector_ = nullptr;
};

class JACWhenDoneBlock : public JACCloseAndCallBlock {
 public:
  static JACWhenDoneBlock* whenDone(engine::Node* cover, engine::Ref* target, JACSelector selector);
  const char* className() const override { return "JACWhenDoneBlock"; }
  // Removes the cover (with the box and the blocks) from its parent, then calls the selector on
  // the target, if there is one.
  void Execute() override;
};
