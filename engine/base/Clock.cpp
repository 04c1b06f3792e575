#include "engine/base/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace engine {
namespace {
SystemClock systemClock;
std::atomic<Clock*> installed{nullptr};
}  // namespace

Clock& Clock::current() {
  Clock* c = installed.load();
  return c ? *c : systemClock;
}

void Clock::setCurrent(Clock* clock) { installed.store(clock); }

int64_t SystemClock::now() const { return int64_t(std::time(nullptr)); }

// A nanosecond of slack: sums of frame times land a rounding error below the whole second.
int64_t ManualClock::now() const { return int64_t(std::floor(seconds_ + 1e-9)); }

}  // namespace engine
