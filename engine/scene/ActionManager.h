#pragma once
// Runs the actions of every node. A node with actions is retained until its last action ends
// or is removed, so an action never outlives the node it moves. Adding and removing actions,
// also from inside an action's own step, is safe; actions added during a tick start next tick.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ~ActionManager();

  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  std::size_t numberOfRunningActionsInTarget(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  void update(float dt);

 private:
  struct Element {
    Node* target;
    std::vector<Action*> actions;  // each retained; null once removed during a tick
    bool paused;
  };
  Element* find(const Node* target) const;
  void detach(Element& e, std::size_t i);
  void compact();

  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<const Node*, Element*> byTarget_;
  bool locked_ = false;
  bool dirty_ = false;
};

}  // namespace engine
