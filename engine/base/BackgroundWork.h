#pragma once
// A count of the jobs that run off the main thread and still have their result to hand over
// there, so that a host can wait for the application to settle (the headless `wait`).
// Main thread only.

namespace engine::BackgroundWork {

void begin();
void end();  // the result was handled on the main thread, or the job was cancelled
int pending();

}  // namespace engine::BackgroundWork
