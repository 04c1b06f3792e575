/*
 * Formats a line outside the lock, then delivers it to the installed sink or standard error under
 * the lock.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // This pass only measures the length; it uses up its argument list, hence the copy.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (n > 0) {
    line.resize(size_t(n) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(size_t(n));
  }
  va_end(args);

  std::lock_guard lock(sinkMutex());
  if (sink()) {
    // Runs with the mutex held, so a sink must not call log or setLogSink itself.
    sink()(line);
  } else {
    std::fprintf(stderr, "lumaret: %s\n", line.c_str());
  }
}

}  // namespace engine
