#pragma once
// A small scene the host shows until the application's own start-up takes over: a colour
// layer, a picture, a label and an action, so the window, the drawing and the headless
// commands can be seen working.

#include "engine/scene/Scene.h"

namespace host {

engine::Scene* createDemoScene();

}  // namespace host
