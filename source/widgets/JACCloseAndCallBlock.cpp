#include "source/widgets/JACCloseAndCallBlock.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/ControlButton.h"
#include "source/widgets/JACModalAlert.h"

using engine::CallFunc;
using engine::ControlButton;
using engine::FadeTo;
using engine::Node;
using engine::Ref;
using engine::RefPtr;
using engine::ScaleTo;
using engine::Sequence;

namespace {

template <class Block>
Block* makeBlock(Node* cover, Ref* target, JACSelector selector) {
  return engine::createAutoreleasedWith<Block>([&](Block& b) { return b.initWithOptions(cover, target, selector); });
}

}  // namespace

JACCloseAndCallBlock* JACCloseAndCallBlock::closeAndCallBlockWithOptions(Node* cover, Ref* target,
                                                                         JACSelector selector) {
  return makeBlock<JACCloseAndCallBlock>(cover, target, selector);
}

bool JACCloseAndCallBlock::initWithOptions(Node* cover, Ref* target, JACSelector selector) {
  if (!Node::init()) return false;
  if (!cover) {
    engine::log("JACModalAlert: a block needs the cover it closes");
    return false;
  }
  target_ = target;
  selector_ = selector;
  cover->addChild(this);
  return true;
}

void JACCloseAndCallBlock::Execute() {
  auto* cover = dynamic_cast<JACModalCover*>(getParent());
  if (!cover) {
    engine::log("JACModalAlert: a close block outside its cover does nothing");
    return;
  }
  // The first touch closes; a second finger or the other button must not run its call too.
  if (cover->isClosing()) return;
  cover->setClosing();
  Node* box = cover->getChildByTag(JACModalAlert::kBoxTag);
  if (box) {
    for (Node* child : box->getChildren())
      if (auto* button = dynamic_cast<ControlButton*>(child)) button->setEnabled(false);
    box->runAction(ScaleTo::create(JACModalAlert::kSeconds, 0));
  }
  RefPtr<JACWhenDoneBlock> done(JACWhenDoneBlock::whenDone(cover, target_.get(), selector_));
  if (!done) return;
  cover->runAction(Sequence::create(FadeTo::create(JACModalAlert::kSeconds, 0), CallFunc::create([done] {
    // The call removes the cover, and with it this action: hold the block on the stack.
    RefPtr<JACWhenDoneBlock> keep = done;
    keep->Execute();
  })));
}

JACWhenDoneBlock* JACWhenDoneBlock::whenDone(Node* cover, Ref* target, JACSelector selector) {
  return makeBlock<JACWhenDoneBlock>(cover, target, selector);
}

void JACWhenDoneBlock::Execute() {
  // The cover owns this block; both must outlive the call that follows their removal.
  RefPtr<Node> cover(getParent());
  RefPtr<Ref> target = target_;
  const JACSelector selector = selector_;
  if (cover) cover->removeFromParent(true);
  if (target && selector) (target.get()->*selector)();
}
