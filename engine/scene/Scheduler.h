#pragma once
// Per-frame updates, repeating callbacks and the main-thread task queue.
//
// One tick runs, in order: the action manager, the per-frame updates (by priority, lower
// first, ties in order of scheduling), the repeating callbacks, then the tasks other threads
// posted. Scheduling and unscheduling during a tick is safe: removed entries are skipped at
// once, new ones start with the next tick.
//
// A repeating callback first fires `delay` seconds after it is scheduled (or `interval` seconds
// when there is no delay), then every `interval` seconds; it fires at most once per tick.
// `repeat` counts the firings after the first (kRepeatForever for no end), so repeat 0 fires
// once.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class ActionManager;
class Node;

class Scheduler {
 public:
  static constexpr unsigned kRepeatForever = ~0u;
  using Callback = std::function<void(float dt)>;

  Scheduler();
  ~Scheduler();

  void setActionManager(ActionManager* manager) { actionManager_ = manager; }

  void scheduleUpdate(Node* target, int priority, bool paused);
  void unscheduleUpdate(Node* target);

  // Re-scheduling an existing (target, key) changes its interval, keeps its elapsed time.
  void schedule(Callback callback, const void* target, const std::string& key, float interval,
                unsigned repeat, float delay, bool paused);
  void unschedule(const std::string& key, const void* target);
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();
  bool isScheduled(const std::string& key, const void* target) const;

  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  // Thread-safe: runs `task` on the main thread during the next tick.
  void performInMainThread(std::function<void()> task);

  void update(float dt);

  // Multiplies every dt (1 = normal speed).
  void setTimeScale(float scale) { timeScale_ = scale; }

 private:
  struct UpdateEntry {
    Node* target;
    int priority;
    bool paused;
    bool removed;
    uint64_t order;
  };
  struct Timer {
    Callback callback;
    const void* target;
    std::string key;
    float interval;
    unsigned repeat;
    float delay;
    bool paused;
    bool removed = false;
    bool useDelay;
    unsigned fired = 0;
    double elapsed = 0;
  };
  Timer* findTimer(const std::string& key, const void* target) const;
  void compact();

  ActionManager* actionManager_ = nullptr;
  std::vector<UpdateEntry> updates_;
  std::vector<UpdateEntry> newUpdates_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Timer>> newTimers_;
  std::unordered_set<const void*> pausedTargets_;
  bool locked_ = false;
  uint64_t nextOrder_ = 0;
  float timeScale_ = 1;

  std::mutex tasksMutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
