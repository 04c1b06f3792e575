/*
 * Keeps a plain, unsynchronised counter; an unmatched end() leaves it at zero.
 */
#include "engine/base/BackgroundWork.h"

namespace engine::BackgroundWork {
namespace {
int count = 0;
}

void begin() { ++count; }
void end() {
  if (count > 0) --count;
}
int pending() { return count; }

}  // namespace engine::BackgroundWork
