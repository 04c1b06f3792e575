/*
 * Keeps per-frame updates and keyed timers and runs the due ones from update(). While update()
 * walks the lists, locked_ is set: additions wait in newUpdates_ and newTimers_, and removals only
 * set a flag, so the vectors neither grow nor shrink under the loops. compact() then drops flagged
 * entries, merges the waiting ones and restores the order. Update targets are held as plain
 * pointers and called through them, so a node must be unscheduled before it is destroyed.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
  // Removed entries do not count, so a node can unschedule and schedule its update again within
  // one tick.
  auto same = [&](const UpdateEntry& u) { return u.target == target && !u.removed; };
  if (std::any_of(updates_.begin(), updates_.end(), same) ||
      std::any_of(newUpdates_.begin(), newUpdates_.end(), same))
    return;
  UpdateEntry entry{target, priority, paused, false, nextOrder_++};
  if (locked_) {
    newUpdates_.push_back(entry);
  } else {
    updates_.push_back(entry);
    // The new entry sits at the end and the sort is stable, so it lands after the entries of equal
    // priority.
    std::stable_sort(updates_.begin(), updates_.end(),
                     [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
  }
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (UpdateEntry& u : updates_)
    if (u.target == target) u.removed = true;
  for (UpdateEntry& u : newUpdates_)
    if (u.target == target) u.removed = true;
  if (!locked_) compact();
}

// Searches the waiting timers too, so one added earlier in the same tick is already found; a
// removed timer no longer blocks its key.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
  for (const auto& list : {&timers_, &newTimers_})
    for (const auto& t : *list)
      if (!t->removed && t->target == target && t->key == key) return t.get();
  return nullptr;
}

void Scheduler::schedule(Callback callback, const void* target, const std::string& key,
                         float interval, unsigned repeat, float delay, bool paused) {
  if (!callback) return;
  // A live timer gets the new interval and callback only: the repeat, delay and paused arguments
  // are not applied, and its count of firings goes on.
  if (Timer* existing = findTimer(key, target)) {
    existing->interval = std::max(interval, 0.0f);
    existing->callback = std::move(callback);
    return;
  }
  auto t = std::make_unique<Timer>();
  t->callback = std::move(callback);
  t->target = target;
  t->key = key;
  t->interval = std::max(interval, 0.0f);
  t->repeat = repeat;
  t->delay = std::max(delay, 0.0f);
  t->useDelay = delay > 0;
  // A timer added to a paused target starts paused, whatever the caller passed.
  t->paused = paused || pausedTargets_.count(target) > 0;
  (locked_ ? newTimers_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  if (Timer* t = findTimer(key, target)) t->removed = true;
  if (!locked_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  for (const auto& list : {&timers_, &newTimers_})
    for (const auto& t : *list)
      if (t->target == target) t->removed = true;
  for (UpdateEntry& u : updates_)
    if (u.target == target) u.removed = true;
  for (UpdateEntry& u : newUpdates_)
    if (u.target == target) u.removed = true;
  pausedTargets_.erase(target);
  if (!locked_) compact();
}

void Scheduler::unscheduleAll() {
  for (const auto& list : {&timers_, &newTimers_})
    for (const auto& t : *list) t->removed = true;
  for (UpdateEntry& u : updates_) u.removed = true;
  for (UpdateEntry& u : newUpdates_) u.removed = true;
  pausedTargets_.clear();
  if (!locked_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return findTimer(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
  // The set remembers the pause for timers scheduled later; the flags below stop the entries that
  // already exist.
  pausedTargets_.insert(target);
  for (const auto& list : {&timers_, &newTimers_})
    for (const auto& t : *list)
      if (t->target == target) t->paused = true;
  for (UpdateEntry& u : updates_)
    if (u.target == target) u.paused = true;
  for (UpdateEntry& u : newUpdates_)
    if (u.target == target) u.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  pausedTargets_.erase(target);
  for (const auto& list : {&timers_, &newTimers_})
    for (const auto& t : *list)
      if (t->target == target) t->paused = false;
  for (UpdateEntry& u : updates_)
    if (u.target == target) u.paused = false;
  for (UpdateEntry& u : newUpdates_)
    if (u.target == target) u.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const { return pausedTargets_.count(target) > 0; }

void Scheduler::performInMainThread(std::function<void()> task) {
  std::lock_guard lock(tasksMutex_);
  tasks_.push_back(std::move(task));
}

void Scheduler::update(float dt) {
  dt *= timeScale_;
  // Runs before locked_ is set, so an update scheduled by an action goes straight into updates_
  // and takes part in this tick.
  if (actionManager_) actionManager_->update(dt);

  locked_ = true;
  // Entries live in vectors that do not grow during the tick (new ones wait), so indexes hold.
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    if (updates_[i].removed || updates_[i].paused) continue;
    updates_[i].target->update(dt);
  }
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->removed || t->paused) continue;
    t->elapsed += dt;
    double due = t->useDelay ? t->delay : t->interval;
    // The small tolerance lets a sum of frame times that rounding left just short of the due time
    // still fire.
    if (t->elapsed + 1e-6 < due) continue;
    // The surplus carries over, so late frames do not add up: with interval 0.5 and dt 0.2 the
    // timer fires on the third tick at 0.6 and keeps 0.1.
    t->elapsed -= due;
    // Firing within the tolerance can leave a tiny negative rest.
    if (t->elapsed < 0) t->elapsed = 0;
    t->useDelay = false;
    // Tested before fired is raised: with repeat 2, the firings at counts 0 and 1 go on and the
    // one at 2 is the last, three in total.
    bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
    ++t->fired;
    // Flagged before the callback runs, so the callback can schedule the same key again as a new
    // timer.
    if (last) t->removed = true;
    // Keep the callback alive even if it unschedules itself.
    Callback cb = t->callback;
    // Passes the nominal interval, not the time really elapsed; a timer with interval 0 gets the
    // scaled dt.
    cb(float(t->interval > 0 ? t->interval : dt));
  }
  locked_ = false;
  compact();

  std::vector<std::function<void()>> tasks;
  {
    // The lock covers only the swap, so a running task can post another without deadlock; that one
    // waits for the next tick.
    std::lock_guard lock(tasksMutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

void Scheduler::compact() {
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                [](const UpdateEntry& u) { return u.removed; }),
                 updates_.end());
  for (UpdateEntry& u : newUpdates_)
    if (!u.removed) updates_.push_back(u);
  newUpdates_.clear();
  // The order number breaks ties, so merged entries of equal priority keep the order in which they
  // were scheduled.
  std::stable_sort(updates_.begin(), updates_.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
  });
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [](const std::unique_ptr<Timer>& t) { return t->removed; }),
                timers_.end());
  for (auto& t : newTimers_)
    if (!t->removed) timers_.push_back(std::move(t));
  newTimers_.clear();
}

}  // namespace engine
