#pragma once
// The way in for every host: the platform's renderer initialisation with the surface size.
// The first call creates the one Application and launches it; later calls (the drawing
// context was lost and made again) only reload what the renderer holds.

namespace shell {

void rendererInit(int width, int height);
// How many times the application was launched in this process (0 or 1).
int launchCount();

}  // namespace shell
