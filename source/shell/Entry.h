#pragma once
// The way in for every host: the platform's renderer initialisation with the surface size.
// The first call creates the one Application and launches it; later calls (the drawing
// context was lost and made again) only reload what the renderer holds.

namespace shell {

// `notificationPayload` is what the platform hands the launch when a notification started the
// application (null: none); later calls ignore it.
void rendererInit(int width, int height, const char* notificationPayload = nullptr);
// How many times the application was launched in this process (0 or 1).
int launchCount();

}  // namespace shell
