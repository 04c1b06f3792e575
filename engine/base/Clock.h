#pragma once
// Wall-clock time, injected so that tests and the headless host can move it.

#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Whole seconds since the Unix epoch.
  virtual int64_t now() const = 0;

  // The clock the engine reads; the system clock unless a host or test installed another.
  static Clock& current();
  // Installs `clock` (not owned; it must outlive its use). Null restores the system clock.
  static void setCurrent(Clock* clock);
};

class SystemClock final : public Clock {
 public:
  int64_t now() const override;
};

// A clock that moves only when told; fractions of a second accumulate.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : seconds_(start) {}
  int64_t now() const override;
  void set(double seconds) { seconds_ = seconds; }
  void advance(double seconds) { seconds_ += seconds; }
  double exact() const { return seconds_; }

 private:
  double seconds_;
};

}  // namespace engine
