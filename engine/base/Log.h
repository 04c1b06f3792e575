#pragma once
// The engine's log call. The format is always a constant; data goes in the arguments.

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go (standard error by default). Tests install a sink to read them;
// passing an empty function restores the default.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace engine
