#pragma once
// Targeted touch dispatch.
//
// Delegates are ordered by priority (lower first), ties by registration order. On began, each
// delegate in turn may claim the touch; a claimer receives that touch's moved / ended /
// cancelled. A swallowing claimer ends the dispatch of that touch; a claim without swallowing
// lets later delegates see it too. Adding, removing or re-adding delegates while a dispatch runs
// takes effect when it returns; delegates that are Refs are kept alive until then.
// Delegates are not retained otherwise: a delegate removes itself when destroyed.

#include <cstddef>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class Ref;
class TouchDispatcher;

class TouchDelegate {
 public:
  virtual ~TouchDelegate();
  // Return true to claim the touch.
  virtual bool ccTouchBegan(Touch*, Event*) { return false; }
  virtual void ccTouchMoved(Touch*, Event*) {}
  virtual void ccTouchEnded(Touch*, Event*) {}
  virtual void ccTouchCancelled(Touch*, Event*) {}

 private:
  friend class TouchDispatcher;
  TouchDispatcher* registeredWith_ = nullptr;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
 public:
  ~TouchDispatcher();

  // Registering an already registered delegate changes nothing.
  void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
  void removeDelegate(TouchDelegate* delegate);
  void removeAllDelegates();
  bool isRegistered(const TouchDelegate* delegate) const;
  std::size_t delegateCount() const;

  // Off while scene transitions run: touches are then dropped.
  void setDispatchEvents(bool on) { dispatchEvents_ = on; }
  bool isDispatchingEvents() const { return dispatchEvents_; }

  void dispatch(TouchPhase phase, Touch* touch);

 private:
  struct Handler {
    TouchDelegate* delegate = nullptr;
    Ref* owner = nullptr;  // the delegate as a Ref, when it is one
    int priority = 0;
    bool swallows = false;
    bool removed = false;
    std::vector<int> claimed;  // ids of touches this delegate claimed
  };
  struct Change {
    bool add;
    TouchDelegate* delegate;
    int priority;
    bool swallows;
  };
  void addNow(TouchDelegate* delegate, int priority, bool swallows);
  void removeNow(TouchDelegate* delegate);
  bool pendingRegistered(const TouchDelegate* delegate) const;

  std::vector<Handler> handlers_;
  std::vector<Change> pending_;
  int locked_ = 0;
  bool dispatchEvents_ = true;
};

}  // namespace engine
