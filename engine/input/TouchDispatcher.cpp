#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

TouchDelegate::~TouchDelegate() {
  if (registeredWith_) registeredWith_->removeDelegate(this);
}

TouchDispatcher::~TouchDispatcher() {
  for (Handler& h : handlers_) h.delegate->registeredWith_ = nullptr;
}

bool TouchDispatcher::pendingRegistered(const TouchDelegate* delegate) const {
  // The last queued change for the delegate decides, else the current list.
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
    if (it->delegate == delegate) return it->add;
  for (const Handler& h : handlers_)
    if (h.delegate == delegate && !h.removed) return true;
  return false;
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
  return pendingRegistered(delegate);
}

std::size_t TouchDispatcher::delegateCount() const {
  return std::size_t(std::count_if(handlers_.begin(), handlers_.end(),
                                   [](const Handler& h) { return !h.removed; }));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
  if (!delegate) return;
  if (locked_) {
    if (!pendingRegistered(delegate)) pending_.push_back({true, delegate, priority, swallows});
    delegate->registeredWith_ = this;
    return;
  }
  addNow(delegate, priority, swallows);
}

void TouchDispatcher::addNow(TouchDelegate* delegate, int priority, bool swallows) {
  for (const Handler& h : handlers_)
    if (h.delegate == delegate) return;
  Handler h;
  h.delegate = delegate;
  h.owner = dynamic_cast<Ref*>(delegate);
  h.priority = priority;
  h.swallows = swallows;
  // After every delegate of the same or a lower priority: ties keep registration order.
  auto at = std::upper_bound(handlers_.begin(), handlers_.end(), priority,
                             [](int p, const Handler& x) { return p < x.priority; });
  handlers_.insert(at, std::move(h));
  delegate->registeredWith_ = this;
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
  if (!delegate) return;
  if (locked_) {
    // It receives nothing more in the running dispatch.
    for (Handler& h : handlers_)
      if (h.delegate == delegate) h.removed = true;
    // A queued add of a delegate that is going away must never run.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Change& c) { return c.delegate == delegate; }),
                   pending_.end());
    pending_.push_back({false, delegate, 0, false});
    delegate->registeredWith_ = nullptr;
    return;
  }
  removeNow(delegate);
}

void TouchDispatcher::removeNow(TouchDelegate* delegate) {
  // The delegate may already be gone when this runs for a queued removal: touch it only if listed.
  auto it = std::find_if(handlers_.begin(), handlers_.end(),
                         [&](const Handler& h) { return h.delegate == delegate; });
  if (it == handlers_.end()) return;
  handlers_.erase(it);
  delegate->registeredWith_ = nullptr;
}

void TouchDispatcher::removeAllDelegates() {
  if (locked_) {
    for (Handler& h : handlers_) {
      h.removed = true;
      pending_.push_back({false, h.delegate, 0, false});
      h.delegate->registeredWith_ = nullptr;
    }
    return;
  }
  for (Handler& h : handlers_) h.delegate->registeredWith_ = nullptr;
  handlers_.clear();
}

void TouchDispatcher::dispatch(TouchPhase phase, Touch* touch) {
  if (!dispatchEvents_ || !touch) return;
  ++locked_;
  // Keep Ref delegates alive for the whole dispatch, even if a callback drops the last owner.
  std::vector<Ref*> kept;
  for (const Handler& h : handlers_)
    if (h.owner) {
      h.owner->retain();
      kept.push_back(h.owner);
    }
  Event event;
  const int id = touch->getId();
  // Indexes stay valid: the list does not change shape while locked.
  for (std::size_t i = 0; i < handlers_.size(); ++i) {
    Handler& h = handlers_[i];
    if (h.removed) continue;
    bool claimedNow = false;
    if (phase == TouchPhase::Began) {
      if (h.delegate->ccTouchBegan(touch, &event)) {
        if (!h.removed) h.claimed.push_back(id);
        claimedNow = true;
      }
    } else {
      auto it = std::find(h.claimed.begin(), h.claimed.end(), id);
      if (it == h.claimed.end()) continue;
      claimedNow = true;
      if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) h.claimed.erase(it);
      switch (phase) {
        case TouchPhase::Moved: h.delegate->ccTouchMoved(touch, &event); break;
        case TouchPhase::Ended: h.delegate->ccTouchEnded(touch, &event); break;
        case TouchPhase::Cancelled: h.delegate->ccTouchCancelled(touch, &event); break;
        case TouchPhase::Began: break;
      }
    }
    if (claimedNow && h.swallows) break;
  }
  --locked_;
  if (!locked_) {
    std::vector<Change> changes;
    changes.swap(pending_);
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [](const Handler& h) { return h.removed; }),
                    handlers_.end());
    for (const Change& c : changes) {
      if (c.add) {
        addNow(c.delegate, c.priority, c.swallows);
      } else {
        removeNow(c.delegate);
      }
    }
  }
  for (Ref* r : kept) r->release();
}

}  // namespace engine
