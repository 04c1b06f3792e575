/*
 * Steps the actions of nodes, grouped in one Element per target; elements_ owns the groups and
 * sets their order, byTarget_ finds them. The manager holds one reference to each target and one
 * to each action in its lists. While update runs, removals only null the slot and set dirty_, so
 * its indexes stay valid; compact sweeps the null slots afterwards, drops empty groups and
 * releases their targets.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    // Elements live on the heap, so pointers in byTarget_ and in a running update survive growth
    // of elements_.
    auto owned = std::make_unique<Element>();
    e = owned.get();
    e->target = target;
    // `paused` counts only for a target without a group; an existing group keeps its own state.
    e->paused = paused;
    target->retain();
    byTarget_[target] = e;
    elements_.push_back(std::move(owned));
  }
  // An action already in the list is left running, neither retained again nor restarted.
  if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) return;
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::detach(Element& e, std::size_t i) {
  Action* a = e.actions[i];
  if (!a) return;
  // The slot is given up before the release, so code run by the action's destruction no longer
  // finds it here.
  if (locked_) {
    e.actions[i] = nullptr;
    dirty_ = true;
  } else {
    e.actions.erase(e.actions.begin() + std::ptrdiff_t(i));
  }
  a->release();
  if (!locked_) compact();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  // Only the group of the action's original target is searched; an action not in it is ignored.
  Node* target = action->getOriginalTarget();
  Element* e = find(target);
  if (!e) return;
  for (std::size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i] == action) {
      detach(*e, i);
      return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (std::size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i] && e->actions[i]->getTag() == tag) {
      detach(*e, i);
      return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (Action*& a : e->actions) {
    if (!a) continue;
    Action* gone = a;
    // Nulling instead of erasing keeps the loop's place in the list.
    a = nullptr;
    gone->release();
  }
  dirty_ = true;
  // Outside update this may release the last reference to the target, so it may be gone on return.
  if (!locked_) compact();
}

void ActionManager::removeAllActions() {
  // Targets are copied first: releasing actions must not disturb the list being walked.
  std::vector<Node*> targets;
  for (auto& e : elements_) targets.push_back(e->target);
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* e = find(target);
  if (!e) return nullptr;
  for (Action* a : e->actions)
    if (a && a->getTag() == tag) return a;
  return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  // Slots nulled earlier in a running update are not counted.
  return std::size_t(std::count_if(e->actions.begin(), e->actions.end(),
                                   [](const Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
  locked_ = true;
  // Both counts are fixed before their loops, so additions made by a step wait for the next
  // update: if the second of 3 actions adds a fourth, only indexes 0 to 2 run now.
  const std::size_t elementCount = elements_.size();
  for (std::size_t i = 0; i < elementCount; ++i) {
    Element* e = elements_[i].get();
    if (e->paused) continue;
    const std::size_t actionCount = e->actions.size();
    // A step that pauses its own target also holds back that target's remaining actions.
    for (std::size_t j = 0; j < actionCount && !e->paused; ++j) {
      Action* a = e->actions[j];
      if (!a) continue;
      a->retain();  // a step may remove its own action
      a->step(dt);
      // A step that removed its own action has emptied the slot, and the action is then not
      // stopped here.
      if (e->actions[j] == a && a->isDone()) {
        a->stop();
        // Checked again because stop() may remove the action too; a second release would give back
        // a reference already returned.
        if (e->actions[j] == a) {
          e->actions[j] = nullptr;
          a->release();
          dirty_ = true;
        }
      }
      a->release();
    }
  }
  locked_ = false;
  compact();
}

void ActionManager::compact() {
  if (!dirty_) return;
  // Cleared before the sweep, so removals triggered by the releases below can set it again.
  dirty_ = false;
  // Releasing targets can run destructors that remove more actions: collect first.
  std::vector<Node*> toRelease;
  for (auto it = elements_.begin(); it != elements_.end();) {
    Element& e = **it;
    e.actions.erase(std::remove(e.actions.begin(), e.actions.end(), nullptr), e.actions.end());
    if (e.actions.empty()) {
      byTarget_.erase(e.target);
      // The target is saved before the erase below destroys `e`.
      toRelease.push_back(e.target);
      it = elements_.erase(it);
    } else {
      ++it;
    }
  }
  for (Node* n : toRelease) n->release();
}

}  // namespace engine
